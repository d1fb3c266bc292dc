// The printer device "PRN". Where its output goes is the setting
// KORVANE_PRINTER, read at each open:
//   unset or empty  append to PRN.TXT in the root of drive C:
//   "|command"      pipe the output into the shell command (such as "|lp");
//                   the command runs for each open. A thread of its own
//                   feeds it, so a slow or stuck command never holds up
//                   the program: DosWrite queues the bytes, DosClose waits
//                   a moment for the command to end and reports its
//                   failure, and leaves a command still running to finish
//                   in the background
//   anything else   append to that host file
#pragma once

#include "handle_table.h"

namespace kv::dos {

APIRET open_printer(OpenFile &file);
APIRET write_printer(OpenFile &file, const void *data, ULONG size, ULONG &written);
// Flushes and closes; reports ERROR_WRITE_FAULT when output was lost or the
// command failed.
APIRET close_printer(OpenFile &file);

}  // namespace kv::dos
