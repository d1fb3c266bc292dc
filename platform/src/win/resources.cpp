// The program's resources (module 0) and WinLoadString.
#include "kv/resources.h"

#include <algorithm>
#include <cstring>

#include "win/system.h"

namespace kv::res {

namespace {
const ResourceSet* g_resources = nullptr;
}

void install(const ResourceSet* resources) { g_resources = resources; }
const ResourceSet* installed() { return g_resources; }

const Menu* find_menu(ULONG id) {
  if (!g_resources) return nullptr;
  for (const Menu& m : g_resources->menus)
    if (m.id == id) return &m;
  return nullptr;
}

const AccelTable* find_accelerators(ULONG id) {
  if (!g_resources) return nullptr;
  for (const AccelTable& a : g_resources->accelerators)
    if (a.id == id) return &a;
  return nullptr;
}

const StringEntry* find_string(ULONG id) {
  if (!g_resources) return nullptr;
  for (const StringEntry& s : g_resources->strings)
    if (s.id == id) return &s;
  return nullptr;
}

const Dialog* find_dialog(ULONG id) {
  if (!g_resources) return nullptr;
  for (const Dialog& d : g_resources->dialogs)
    if (d.id == id) return &d;
  return nullptr;
}

}  // namespace kv::res

extern "C" LONG APIENTRY WinLoadString(HAB, HMODULE, ULONG id, LONG cchMax, PSZ pchBuffer) {
  if (!pchBuffer || cchMax <= 0) return 0;
  const kv::res::StringEntry* s = kv::res::find_string(id);
  if (!s || !s->text) {
    pchBuffer[0] = 0;
    kv::win::set_error(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  LONG n = std::min<LONG>(cchMax - 1, static_cast<LONG>(std::strlen(s->text)));
  std::memcpy(pchBuffer, s->text, static_cast<size_t>(n));
  pchBuffer[n] = 0;
  return n;
}
