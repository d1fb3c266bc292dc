# The 32-bit build: only the runtime library and the platform layer, the
# libraries a generated C program links with. The terminal display uses the
# i386 libtickit of Debian's multiarch (libtickit3:i386); its headers are the
# ones of the 64-bit libtickit-dev, and the library is linked by its file name
# because the i386 folder has no development symlink.
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
find_file(KV_TICKIT_I386 libtickit.so.3 PATHS /usr/lib/i386-linux-gnu NO_DEFAULT_PATH REQUIRED)
add_library(PkgConfig::TICKIT UNKNOWN IMPORTED)
set_target_properties(PkgConfig::TICKIT PROPERTIES IMPORTED_LOCATION ${KV_TICKIT_I386})

add_subdirectory(platform)
add_subdirectory(runtime)
