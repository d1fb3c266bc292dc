// One reset for the OS/2 layer.
#include "kv/platform_state.h"

#include "kv/drives.h"
#include "kv/fonts.h"
#include "kv/lock_leases.h"
#include "kv/window_system.h"

void kv::reset_platform() {
  kv::win::reset_window_system();
  kv::dos::reset_drives();
  kv::dos::reset_leases();
  kv::gpi::reset_fonts();
}
