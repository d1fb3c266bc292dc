# Toolchain of the 32-bit library build that generated programs link with:
#   cmake -S . -B build/m32 -G Ninja --toolchain cmake/m32.cmake
# builds libkorvane and kvplatform for the i386 ABI (gcc-multilib) and
# nothing else; see cmake/KvM32.cmake.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(KV_M32 ON)
