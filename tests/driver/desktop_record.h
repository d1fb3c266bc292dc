// What the driver sees besides the cells: every message box the program
// showed (the latest 1024, with the cells of their buttons) and the dialog on
// top. Written on the program's thread, read on the test's; guarded.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "kv/window_system.h"

namespace kv::headless {

struct RecordedBox {
  win::ShownMessageBox shown;
  ULONG result = 0;  // MBID_*; 0 while open
  bool open = true;
};

class DesktopRecord final : public win::Observer {
 public:
  int message_box_opened(const win::ShownMessageBox &box) override;
  void message_box_closed(int opened, ULONG result) override;
  void desktop_presented(std::optional<win::ShownDialog> top_dialog) override;

  std::vector<RecordedBox> boxes() const;
  std::optional<win::ShownDialog> dialog() const;

 private:
  // The latest boxes only: a long-running program shows boxes without end.
  static constexpr std::size_t kBoxesKept = 1024;
  mutable std::mutex mutex_;
  std::deque<RecordedBox> boxes_;
  int first_box_ = 0;  // the number of boxes_.front() among all boxes shown
  std::optional<win::ShownDialog> dialog_;
};

}  // namespace kv::headless
