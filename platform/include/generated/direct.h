/* The directory calls of the compiler's library, on the C library's. */
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#define _getcwd(buffer, size) getcwd((buffer), (size))
#define _chdir(path) chdir(path)
#define _mkdir(path) mkdir((path), 0777)
#define _rmdir(path) rmdir(path)
