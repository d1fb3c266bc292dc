// The shared status code. Every library routine leaves its result here.
// Weak, so that whichever area of the library defines it for good wins.
#include "korvane/dates.h"

extern "C" {
__attribute__((weak)) int errcde = 0;
}
