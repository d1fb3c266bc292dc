// The status pair every library routine reports through.
#include <cstring>

#include <korvane/status.h>

#include "process_state.h"

extern "C" {
int errcde = 0;
char errfunc[ERRFUNC_SIZE] = "";
}

void kv::reset::status() {
  errcde = 0;
  std::memset(errfunc, 0, sizeof errfunc);
}
