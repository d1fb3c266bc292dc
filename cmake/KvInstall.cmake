# What `cmake --install` puts under its prefix. Every installed file finds the
# others relative to its own place (korvane-build from its bin folder, the
# pkg-config files through ${pcfiledir}), so the tree works wherever it is
# unpacked, and nothing installed names the source or the build tree.
#
#   bin/                     korvane, part, kvtool, korvane-build, korvane-web
#   lib/                     the 64-bit libkorvane.a and libkvplatform.a
#   lib/i386-linux-gnu/      the 32-bit ones generated programs link with
#   lib/pkgconfig/           korvane.pc (64-bit), korvane32.pc (32-bit)
#   include/korvane/         the OS/2 interface (os2.h), korvane/*.h (C), kv/ (C++),
#                            generated/ (the C environment of generated programs)
#   share/korvane/           the sample maker mksample and the step program SHOP.OOP;
#                            web/, the page korvane-web serves
#   share/man/man1/          the manual pages
#   share/bash-completion/   kvtool's completion
set(KV_INSTALL_INCLUDE include/korvane)

install(TARGETS korvane_exe part_exe kvtool RUNTIME DESTINATION bin)
install(TARGETS mksample RUNTIME DESTINATION share/korvane)

configure_file(${CMAKE_SOURCE_DIR}/tools/korvane-build/korvane-build.in ${CMAKE_BINARY_DIR}/generated/korvane-build
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                      WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_BINARY_DIR}/generated/korvane-build DESTINATION bin)

# The libraries as archives (not through install(TARGETS), which would strip
# their symbols with --strip).
install(FILES $<TARGET_FILE:korvane> $<TARGET_FILE:kvplatform> DESTINATION lib)
if(TARGET m32_libraries)
  install(FILES ${KV_M32_DIR}/lib/libkorvane.a ${KV_M32_DIR}/lib/libkvplatform.a DESTINATION lib/i386-linux-gnu)
endif()
# With --strip (and in the package) the archives lose their debug
# information, as Debian strips static libraries; their symbols stay.
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB archives "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/libk*.a"
                       "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/i386-linux-gnu/libk*.a")
    foreach(archive IN LISTS archives)
      execute_process(COMMAND strip --strip-debug --enable-deterministic-archives ${archive} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
]])
foreach(pc IN ITEMS korvane korvane32)
  configure_file(${CMAKE_SOURCE_DIR}/tools/korvane-build/${pc}.pc.in ${CMAKE_BINARY_DIR}/generated/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/${pc}.pc DESTINATION lib/pkgconfig)
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/runtime/include/korvane ${CMAKE_SOURCE_DIR}/runtime/include/kv
        DESTINATION ${KV_INSTALL_INCLUDE} FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/platform/include/ DESTINATION ${KV_INSTALL_INCLUDE} FILES_MATCHING PATTERN "*.h")

# The sample step program as mksample writes it.
set(KV_SAMPLE_DIR ${CMAKE_BINARY_DIR}/share/sample)
add_custom_command(OUTPUT ${KV_SAMPLE_DIR}/SHOP.OOP
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KV_SAMPLE_DIR}
  COMMAND mksample ${KV_SAMPLE_DIR} >/dev/null
  DEPENDS mksample
  COMMENT "Writing the sample step program SHOP.OOP")
add_custom_target(sample_step_program ALL DEPENDS ${KV_SAMPLE_DIR}/SHOP.OOP)
install(FILES ${KV_SAMPLE_DIR}/SHOP.OOP DESTINATION share/korvane)

# Manual pages, compressed as Debian keeps them.
set(KV_MAN_PAGES)
foreach(page IN ITEMS korvane part kvtool korvane-build)
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.1)
  set(packed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${source} > ${packed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}.1")
  list(APPEND KV_MAN_PAGES ${packed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${KV_MAN_PAGES})
install(FILES ${KV_MAN_PAGES} DESTINATION share/man/man1)

install(FILES ${CMAKE_SOURCE_DIR}/tools/kvtool/kvtool.bash-completion DESTINATION share/bash-completion/completions
        RENAME kvtool)

# What has to be built before `cmake --install` (and cpack) can run; the
# install needs neither the tests nor the benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(installables DEPENDS korvane_exe part_exe kvtool mksample korvane kvplatform sample_step_program
                                       man_pages korvane-web web_page_files)
if(TARGET m32_libraries)
  add_dependencies(installables m32_libraries)
endif()

# The install and package tests install this build and package it.
if(TARGET test_install)
  target_link_libraries(test_install PRIVATE kvprogram)
  add_dependencies(test_install installables)
endif()
