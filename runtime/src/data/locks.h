// The library's byte-range lock pair (exclusive, waiting at most 2000 ms).
#pragma once

#include <os2def.h>

extern "C" {
APIRET lock(HFILE handle, long offset, long nbytes);
APIRET unlock(HFILE handle, long offset, long nbytes);
}
