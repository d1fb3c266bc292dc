# Generated programs link with the 32-bit libraries; scripts/build-program
# builds them in a build tree of their own beside this one (m32). They are
# part of every build, so that no test has to wait for them and so that
# `cmake --install` has them to install, wherever the 32-bit toolchain
# (gcc-multilib and the i386 libtickit) is there.
set(KV_M32_DIR ${CMAKE_BINARY_DIR}/m32)
file(GLOB KV_GCC_M32 /usr/lib/gcc/x86_64-linux-gnu/*/32)
if(EXISTS /usr/lib/i386-linux-gnu/libtickit.so.3 AND KV_GCC_M32)
  add_custom_target(m32_libraries ALL
    COMMAND ${CMAKE_COMMAND} -E env KV_M32_BUILD=${KV_M32_DIR}
            ${CMAKE_SOURCE_DIR}/scripts/build-program --libraries
    BYPRODUCTS ${KV_M32_DIR}/lib/libkorvane.a ${KV_M32_DIR}/lib/libkvplatform.a
    COMMENT "Building the 32-bit libraries of generated programs"
    USES_TERMINAL)
  foreach(tests IN ITEMS test_generated test_part test_install)
    if(TARGET ${tests})
      add_dependencies(${tests} m32_libraries)
    endif()
  endforeach()
else()
  message(STATUS "No 32-bit toolchain (gcc-multilib, libtickit3:i386): the 32-bit libraries are not built")
endif()
