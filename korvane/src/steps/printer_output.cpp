// The run's printer handle.
#include "steps/printer_output.h"
#include "app_state.h"

namespace korvane::steps {
namespace {

constexpr HFILE &printer = g_app.run_printer.handle;
constexpr bool &printer_open = g_app.run_printer.open;

}  // namespace

// Also called by print_bytes before each write, so a second call must leave the handle already
// held alone.
APIRET open_printer() {
  if (printer_open) return NO_ERROR;
  ULONG action = 0;
  const APIRET rc =
      DosOpen("PRN", &printer, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
  // A failed open leaves the flag false, so the next print_bytes tries again.
  printer_open = rc == NO_ERROR;
  return rc;
}

APIRET print_bytes(std::string_view bytes) {
  if (const APIRET rc = open_printer(); rc != NO_ERROR) return rc;
  if (bytes.empty()) return NO_ERROR;
  ULONG written = 0;
  const APIRET rc = DosWrite(printer, bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  if (rc != NO_ERROR) return rc;
  // DosWrite can return NO_ERROR after writing fewer bytes than asked, so the count is compared
  // too.
  return written == bytes.size() ? NO_ERROR : ERROR_WRITE_FAULT;
}

// start_run and end_run both call this, whether or not the run has printed.
void close_printer() {
  if (printer_open) DosClose(printer);
  printer = 0;
  printer_open = false;
}

}  // namespace korvane::steps
