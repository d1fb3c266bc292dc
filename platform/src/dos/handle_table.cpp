/*
 * Keeps the open files in one table, where a handle is the slot's index plus first_handle, so slot
 * 0 is handle 3. Removing a file empties its slot without shrinking the table: other handles keep
 * their numbers, and add_handle reuses the lowest empty slot before it grows the table. Nothing
 * here locks, so callers hold layer_mutex() for the call and while they use the pointer.
 */
#include "handle_table.h"

namespace kv::dos {
namespace {

// As many as the host lets one process open; the host says no before this does.
constexpr std::size_t max_handles = 65536;

std::vector<std::unique_ptr<OpenFile>> &slots() {
  static std::vector<std::unique_ptr<OpenFile>> table;
  return table;
}

}  // namespace

HFILE add_handle(std::unique_ptr<OpenFile> file) {
  auto &table = slots();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!table[i]) {
      table[i] = std::move(file);
      return first_handle + i;
    }
  }
  if (table.size() >= max_handles) return 0;
  table.push_back(std::move(file));
  return first_handle + (table.size() - 1);
}

OpenFile *find_handle(HFILE handle) {
  auto &table = slots();
  // Testing the lower bound first keeps the unsigned subtraction from wrapping.
  if (handle < first_handle || handle - first_handle >= table.size()) return nullptr;
  return table[handle - first_handle].get();
}

void for_each_open_file(const std::function<void(OpenFile &)> &each) {
  for (auto &slot : slots())
    if (slot) each(*slot);
}

std::unique_ptr<OpenFile> remove_handle(HFILE handle) {
  auto &table = slots();
  if (find_handle(handle) == nullptr) return nullptr;
  return std::move(table[handle - first_handle]);
}

}  // namespace kv::dos
