// Creation, sizing and destruction of the client window: the cell metrics
// of the monospaced font, the cell buffers and the text cursor.
#include "korvane/screen.h"
#include "kv/app_shell.h"
#include "shell.h"
#include "window.h"

namespace part {

MRESULT on_create(HWND hwnd) {
  set_main_window(hwnd);
  return kv::shell::create_client(hwnd, "Project");
}

MRESULT on_size(HWND hwnd, MPARAM mp2) {
  kv::shell::size_client(hwnd, mp2, "Project");
  return 0;
}

}  // namespace part
