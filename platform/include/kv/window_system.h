// The window system seen from a host that runs programs inside its own
// process (the test driver, the benchmarks): starting a fresh window system
// for the next program, and an observer that is told what the desktop shows
// besides its cells. Without an observer the window system keeps no record
// of anything it showed.
#pragma once

#include <os2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::win {

// Forgets every window, class, queued message and the focus, so that the
// next program started in this process finds an empty desktop even when the
// last one never reached WinTerminate.
void reset_window_system();

struct ShownButton {
  ULONG id = 0;                     // MBID_*
  int row = 0, col = 0, width = 0;  // desktop cells
};

struct ShownMessageBox {
  std::string text, title;
  ULONG style = 0;
  std::vector<ShownButton> buttons;
};

struct ShownItem {
  ULONG id = 0;
  std::string kind;  // "static", "groupbox", "entry", "button", "radio", "checkbox"
  std::string text;
  bool checked = false, focused = false;
  int row = 0, col = 0, width = 0, height = 0;  // desktop cells
};

struct ShownDialog {
  std::string title;
  int row = 0, col = 0, width = 0, height = 0;
  std::vector<ShownItem> items;
};

// Called on the program's thread; an observer read from another thread
// guards what it keeps.
class Observer {
 public:
  virtual ~Observer() = default;
  // A message box was opened; the value returned comes back with its close.
  virtual int message_box_opened(const ShownMessageBox &box) = 0;
  virtual void message_box_closed(int opened, ULONG result) = 0;
  // The desktop was presented with this dialog on top (nullopt: none).
  virtual void desktop_presented(std::optional<ShownDialog> top_dialog) = 0;
};

// Installs the observer (null: none). The window system shares ownership,
// so a program still running after its host let go cannot reach a freed one.
void set_observer(std::shared_ptr<Observer> observer);

}  // namespace kv::win
