# The version header of the programs (kv_version.h) and the header-only
# target `kvprogram` with the options every program answers (--help, --version).
configure_file(${CMAKE_SOURCE_DIR}/cmake/kv_version.h.in ${CMAKE_BINARY_DIR}/generated/kv_version.h @ONLY)
add_library(kvprogram INTERFACE)
target_include_directories(kvprogram INTERFACE ${CMAKE_SOURCE_DIR}/tools/common/include ${CMAKE_BINARY_DIR}/generated)
