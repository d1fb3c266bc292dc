// The program's resources (module 0) and WinLoadString.
#include "kv/resources.h"

#include <algorithm>
#include <cstring>

#include "win/system.h"

namespace kv::res {

namespace {

// Borrowed, not owned: the installed set must outlive every lookup. While it is null, the finders
// below answer null.
const ResourceSet *g_resources = nullptr;

// Linear search in table order, so the first of two entries with the same id wins. The result
// points into the table itself and is null when nothing matches.
template <typename T>
const T *by_id(std::span<const T> table, ULONG id) {
  for (const T &entry : table)
    if (entry.id == id) return &entry;
  return nullptr;
}

}  // namespace

void install(const ResourceSet *resources) { g_resources = resources; }
const ResourceSet *installed() { return g_resources; }

const Menu *find_menu(ULONG id) { return g_resources ? by_id(g_resources->menus, id) : nullptr; }
const AccelTable *find_accelerators(ULONG id) { return g_resources ? by_id(g_resources->accelerators, id) : nullptr; }
const StringEntry *find_string(ULONG id) { return g_resources ? by_id(g_resources->strings, id) : nullptr; }
const Dialog *find_dialog(ULONG id) { return g_resources ? by_id(g_resources->dialogs, id) : nullptr; }

}  // namespace kv::res

extern "C" LONG APIENTRY WinLoadString(HAB, HMODULE, ULONG id, LONG cchMax, PSZ pchBuffer) {
  // Without room for even the terminator, the buffer stays untouched and no error is recorded.
  if (!pchBuffer || cchMax <= 0) return 0;
  const kv::res::StringEntry *s = kv::res::find_string(id);
  if (!s || !s->text) {
    pchBuffer[0] = 0;
    kv::win::set_error(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  // One place is kept for the terminator: with cchMax 5, "Settings" gives n = 4, the buffer holds
  // "Sett" and a zero, and 4 is returned.
  LONG n = std::min<LONG>(cchMax - 1, static_cast<LONG>(std::strlen(s->text)));
  std::memcpy(pchBuffer, s->text, static_cast<size_t>(n));
  pchBuffer[n] = 0;
  return n;
}
