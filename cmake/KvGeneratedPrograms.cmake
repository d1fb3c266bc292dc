# The tests of generated programs build them with scripts/build-program
# against the 32-bit libraries; those are built once here, in a build tree of
# their own beside this one (m32), so that no test has to wait for them.
if(TARGET test_generated OR TARGET test_part)
  add_custom_target(m32_libraries ALL
    COMMAND ${CMAKE_COMMAND} -E env KV_M32_BUILD=${CMAKE_BINARY_DIR}/m32
            ${CMAKE_SOURCE_DIR}/scripts/build-program --libraries
    COMMENT "Building the 32-bit libraries of generated programs"
    USES_TERMINAL)
  foreach(tests IN ITEMS test_generated test_part)
    if(TARGET ${tests})
      add_dependencies(${tests} m32_libraries)
    endif()
  endforeach()
endif()
