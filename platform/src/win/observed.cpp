#include "win/observed.h"

#include <mutex>

namespace kv::win::observed {

namespace {

std::mutex g_mutex;
std::vector<Box> g_boxes;
std::optional<Dialog> g_dialog;

}  // namespace

int box_opened(const Box& box) {
  std::lock_guard lock(g_mutex);
  g_boxes.push_back(box);
  return static_cast<int>(g_boxes.size()) - 1;
}

void box_closed(int index, ULONG result) {
  std::lock_guard lock(g_mutex);
  if (index < 0 || index >= static_cast<int>(g_boxes.size())) return;
  g_boxes[static_cast<size_t>(index)].open = false;
  g_boxes[static_cast<size_t>(index)].result = result;
}

std::vector<Box> boxes() {
  std::lock_guard lock(g_mutex);
  return g_boxes;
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
  g_dialog.reset();
}

}  // namespace kv::win::observed
