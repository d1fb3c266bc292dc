/*
 * Numbers message boxes from 0 in the order shown and keeps the latest ones, so that the number
 * returned at opening still finds the right box at closing after older ones were dropped.
 */
#include "desktop_record.h"

#include <utility>

namespace kv::headless {

int DesktopRecord::message_box_opened(const win::ShownMessageBox &box) {
  std::lock_guard lock(mutex_);
  boxes_.push_back(RecordedBox{box});
  if (boxes_.size() > kBoxesKept) {
    boxes_.pop_front();
    ++first_box_;
  }
  // After the 1025th box, box 0 is gone and first_box_ is 1, giving 1 + 1024 - 1 = 1024.
  return first_box_ + static_cast<int>(boxes_.size()) - 1;
}

void DesktopRecord::message_box_closed(int opened, ULONG result) {
  std::lock_guard lock(mutex_);
  const int at = opened - first_box_;
  // A box dropped while still open has a negative index here, and its result is discarded.
  if (at < 0 || at >= static_cast<int>(boxes_.size())) return;
  boxes_[static_cast<std::size_t>(at)].open = false;
  boxes_[static_cast<std::size_t>(at)].result = result;
}

void DesktopRecord::desktop_presented(std::optional<win::ShownDialog> top_dialog) {
  std::lock_guard lock(mutex_);
  dialog_ = std::move(top_dialog);
}

std::vector<RecordedBox> DesktopRecord::boxes() const {
  std::lock_guard lock(mutex_);
  // The copy is made before the lock is released, so callers can read it while new boxes arrive.
  return {boxes_.begin(), boxes_.end()};
}

std::optional<win::ShownDialog> DesktopRecord::dialog() const {
  std::lock_guard lock(mutex_);
  return dialog_;
}

}  // namespace kv::headless
