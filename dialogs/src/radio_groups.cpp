// A dialog's items in template order are the dialog's children from the
// bottom of the z-order up; a group runs from an item with WS_GROUP to the
// next one.
#include "kv/dialogs/radio_groups.h"

#include <cstring>
#include <vector>

namespace kv::dialogs {
namespace {

bool is_radio(HWND item) {
  char name[8] = {};
  WinQueryClassName(item, sizeof name, name);
  if (std::strcmp(name, reinterpret_cast<const char *>(WC_BUTTON)) != 0) return false;
  // The primary style is a number in the low bits, not a set of flags, so it is masked out and
  // compared whole.
  const ULONG kind = WinQueryWindowULong(item, QWL_STYLE) & BS_PRIMARYSTYLES;
  return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool starts_group(HWND item) { return (WinQueryWindowULong(item, QWL_STYLE) & WS_GROUP) != 0; }

// The radio buttons of the dialog, one list per group.
std::vector<std::vector<HWND>> radio_groups(HWND dlg) {
  // Starts with one open list, so that radio buttons ahead of the first WS_GROUP item have a place
  // to go.
  std::vector<std::vector<HWND>> groups(1);
  for (HWND item = WinQueryWindow(dlg, QW_BOTTOM); item != NULLHANDLE; item = WinQueryWindow(item, QW_PREV)) {
    // A list without radio buttons is used again, so only the last one can be empty. A grouped
    // text, a grouped radio button, a second radio button and a grouped push button give one list
    // of two and one empty list.
    if (starts_group(item) && !groups.back().empty()) groups.emplace_back();
    if (is_radio(item)) groups.back().push_back(item);
  }
  return groups;
}

// The result points into groups, so callers keep that vector in a named variable for as long as
// they use it.
const std::vector<HWND> *group_holding(const std::vector<std::vector<HWND>> &groups, HWND button) {
  for (const auto &group : groups)
    for (HWND item : group)
      if (item == button) return &group;
  return nullptr;
}

bool is_checked(HWND item) { return WinSendMsg(item, BM_QUERYCHECK, nullptr, nullptr) != nullptr; }

}  // namespace

// Sets the one button and clears the others of its group. An id that is not a radio button of this
// dialog changes nothing.
void check_radio(HWND dlg, USHORT id) {
  const HWND button = WinWindowFromID(dlg, id);
  const auto groups = radio_groups(dlg);
  const auto *group = group_holding(groups, button);
  if (group == nullptr) return;
  for (HWND item : *group) WinSendMsg(item, BM_SETCHECK, MPFROMSHORT(item == button ? 1 : 0), nullptr);
}

// The id may be that of any button in the group. 0 means that none is checked or that the id is
// not a radio button here.
USHORT checked_radio(HWND dlg, USHORT id) {
  const auto groups = radio_groups(dlg);
  const auto *group = group_holding(groups, WinWindowFromID(dlg, id));
  if (group == nullptr) return 0;
  for (HWND item : *group)
    if (is_checked(item)) return WinQueryWindowUShort(item, QWS_ID);
  return 0;
}

void settle_radio_groups(HWND dlg) {
  for (const auto &group : radio_groups(dlg)) {
    if (group.empty()) continue;
    bool chosen = false;
    for (HWND item : group) chosen = chosen || is_checked(item);
    // The front of the list is the group's first radio button in template order.
    if (!chosen) WinSendMsg(group.front(), BM_SETCHECK, MPFROMSHORT(1), nullptr);
  }
}

}  // namespace kv::dialogs
