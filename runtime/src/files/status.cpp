// The status pair every library routine reports through.
#include <korvane/status.h>

extern "C" {
int errcde = 0;
char errfunc[ERRFUNC_SIZE] = "";
}
