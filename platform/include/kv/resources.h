// A program's resources: menus, accelerator tables, string tables and
// dialog templates, written as C++ data tables in the program's own code.
// The program installs its set once at start (before WinCreateStdWindow);
// the window calls then find each resource by id with module handle 0.
//
//   static const kv::res::MenuItem kMenu[] = {
//     {kv::res::kSubmenu, 20000, "~File"},
//     {kv::res::kItem, 20001, "~New...\tCtrl+N"},
//     {kv::res::kSeparator},
//     {kv::res::kItem, 20005, "E~xit\tCtrl+X"},
//     {kv::res::kSubmenu, 20021, "~Help"},
//     {kv::res::kItem, 20022, "~Help\tCtrl+H"},
//   };
//   static const ACCEL kAccel[] = {
//     {AF_CHAR | AF_CONTROL, 'n', 20001}, {AF_CHAR | AF_CONTROL, 'N', 20001},
//     {AF_VIRTUALKEY | AF_ALT, VK_F4, 20005},
//   };
//   static const kv::res::StringEntry kStrings[] = {{1, "KORVANE"}};
//   static const kv::res::DialogItem kDirItems[] = {
//     {kv::res::kGroupBox, 101, "Drives:", 8, 40, 60, 40},
//     {kv::res::kAutoRadio, 102, "a:", 12, 56, 20, 8, WS_GROUP | WS_TABSTOP},
//     {kv::res::kEntryField, 108, "", 80, 56, 128, 8, WS_TABSTOP, 32},
//     {kv::res::kPushButton, 113, "Open", 80, 8, 40, 8, WS_TABSTOP | BS_DEFAULT},
//   };
//   static const kv::res::Menu kMenus[] = {{1, kMenu}};
//   static const kv::res::AccelTable kAccels[] = {{1, kAccel}};
//   static const kv::res::Dialog kDialogs[] = {{2, "Directory/Path", 285, 85, kDirItems}};
//   static const kv::res::ResourceSet kResources = {kMenus, kAccels, kStrings, kDialogs};
//   kv::res::install(&kResources);
//
// Geometry of dialogs is in dialog units, as templates are written: one
// character cell is 4 units wide and 8 units high. Item positions are the
// lower-left corner of the item relative to the lower-left corner of the
// dialog window (its border included); the dialog's cx and cy include its
// border and title bar (one cell each: a border cell on each side and the
// title bar below the top border).
#pragma once

#include <os2.h>

#include <span>

namespace kv::res {

// Dialog units of a number of cells: across (col) and up (row), for
// templates written in cells.
constexpr SHORT col(int cells) { return static_cast<SHORT>(cells * 4); }
constexpr SHORT row(int cells) { return static_cast<SHORT>(cells * 8); }

// Menu tables are flat: a kSubmenu entry starts an action-bar entry, and
// the kItem and kSeparator entries after it, up to the next kSubmenu, are the
// items of its pull-down. A kItem before any kSubmenu stands on the action
// bar itself and sends its command directly. A '~' marks the mnemonic; a
// '\t' separates the accelerator text shown at the right of a pull-down.
enum MenuKind : unsigned char { kItem, kSubmenu, kSeparator };

struct MenuItem {
  MenuKind kind = kItem;
  USHORT id = 0;
  const char *text = "";
  USHORT attributes = 0;  // MIA_DISABLED
};

struct Menu {
  ULONG id = 0;
  std::span<const MenuItem> items;
};

// Accelerator entries are matched in order; the first matching entry wins.
// AF_CHAR entries with AF_CONTROL or AF_ALT on a letter match either case.
struct AccelTable {
  ULONG id = 0;
  std::span<const ACCEL> entries;
};

struct StringEntry {
  ULONG id = 0;
  const char *text = "";
};

enum ItemKind : unsigned char {
  kStatic,        // static text; style DT_LEFT/DT_CENTER/DT_RIGHT
  kGroupBox,      // a frame with its text in the top line
  kEntryField,    // single-line entry field; limit = text limit (0: 32)
  kPushButton,    // sends WM_COMMAND; BS_DEFAULT makes it the default button
  kAutoRadio,     // automatic radio button; WS_GROUP starts a group
  kRadio,         // radio button that the dialog procedure checks itself
  kAutoCheckBox,  // check box that toggles itself
};

struct DialogItem {
  ItemKind kind = kStatic;
  USHORT id = 0;
  const char *text = "";
  SHORT x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  ULONG style = 0;                     // WS_TABSTOP, WS_GROUP, BS_DEFAULT, DT_*, ES_*
  USHORT limit = 0;                    // entry fields: text limit
};

struct Dialog {
  ULONG id = 0;
  const char *title = "";
  SHORT cx = 0, cy = 0;  // dialog units, border and title bar included
  std::span<const DialogItem> items;
  SHORT x = -1, y = -1;  // position over the parent; -1: centred
  ULONG style = 0;       // WS_VISIBLE shows the dialog on WinLoadDlg
};

// The names dialog templates are written with, for a template's
// `using namespace kv::res::template_names;`.
namespace template_names {
using kv::res::col;
using kv::res::kAutoCheckBox;
using kv::res::kAutoRadio;
using kv::res::kEntryField;
using kv::res::kGroupBox;
using kv::res::kPushButton;
using kv::res::kRadio;
using kv::res::kStatic;
using kv::res::row;
}  // namespace template_names

struct ResourceSet {
  std::span<const Menu> menus;
  std::span<const AccelTable> accelerators;
  std::span<const StringEntry> strings;
  std::span<const Dialog> dialogs;
};

// Makes these the resources of module 0. The set must outlive its use.
void install(const ResourceSet *resources);
const ResourceSet *installed();

const Menu *find_menu(ULONG id);
const AccelTable *find_accelerators(ULONG id);
const StringEntry *find_string(ULONG id);
const Dialog *find_dialog(ULONG id);

}  // namespace kv::res
