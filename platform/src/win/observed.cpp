/*
 * Keeps a record of the latest message boxes and the current dialog for a reader on another
 * thread. Each function takes the one mutex, and readers get copies, so nothing they hold changes
 * under them.
 */
#include "win/observed.h"

#include <deque>
#include <mutex>

namespace kv::win::observed {

namespace {

std::mutex g_mutex;
// The latest boxes only: a long-running program shows boxes without end.
constexpr std::size_t kBoxesKept = 1024;
std::deque<Box> g_boxes;
int g_first_box = 0;  // the number of g_boxes.front() among all boxes shown
std::optional<Dialog> g_dialog;

}  // namespace

int box_opened(const Box& box) {
  std::lock_guard lock(g_mutex);
  g_boxes.push_back(box);
  if (g_boxes.size() > kBoxesKept) {
    g_boxes.pop_front();
    ++g_first_box;
  }
  // Numbers run on when old boxes are dropped: the 1025th box gets 1 + 1024 - 1 = 1024.
  return g_first_box + static_cast<int>(g_boxes.size()) - 1;
}

void box_closed(int index, ULONG result) {
  std::lock_guard lock(g_mutex);
  const int at = index - g_first_box;
  // A box that has been dropped meanwhile gives a negative position; its result is discarded.
  if (at < 0 || at >= static_cast<int>(g_boxes.size())) return;
  g_boxes[static_cast<size_t>(at)].open = false;
  g_boxes[static_cast<size_t>(at)].result = result;
}

std::vector<Box> boxes() {
  std::lock_guard lock(g_mutex);
  return {g_boxes.begin(), g_boxes.end()};
}

void publish_dialog(std::optional<Dialog> dialog) {
  std::lock_guard lock(g_mutex);
  g_dialog = std::move(dialog);
}

std::optional<Dialog> dialog() {
  std::lock_guard lock(g_mutex);
  return g_dialog;
}

void reset() {
  std::lock_guard lock(g_mutex);
  g_boxes.clear();
  g_first_box = 0;
  g_dialog.reset();
}

}  // namespace kv::win::observed
