// The resources of korvane: menu 1 (the action bar), accelerator table 1
// and string table 1.
#include <iterator>

#include "dialog_templates.h"
#include "handlers.h"
#include "kv/resources.h"

namespace korvane {
namespace {

using kv::res::kItem;
using kv::res::kSeparator;
using kv::res::kSubmenu;

// The list is flat, and order alone places an item: the rows after a kSubmenu row, up to the next
// one, form its pull-down, so moving a row can put it in another menu. The text after the tab is
// only shown; the key itself works through kAccelerators, so a shortcut has to be changed in both
// tables.
const kv::res::MenuItem kActionBar[] = {
    {kSubmenu, IDM_FILE, "~File"},
    {kItem, IDM_FILE_NEW, "~New...\tCtrl+N"},
    {kItem, IDM_FILE_OPEN, "~Open\tCtrl+O"},
    {kSeparator},
    {kItem, IDM_FILE_SAVE, "~Save\tCtrl+S"},
    {kItem, IDM_FILE_SAVEAS, "S~ave as\tCtrl+A"},
    {kSeparator},
    {kItem, IDM_FILE_EXIT, "E~xit\tCtrl+X"},
    {kSubmenu, IDM_FORM, "F~orm"},
    {kItem, IDM_FORM_CREATE, "~Create\tCtrl+C"},
    {kItem, IDM_FORM_FIELD, "~Field...\tCtrl+F"},
    {kItem, IDM_FORM_BUILD, "~Build\tCtrl+B"},
    {kSeparator},
    {kItem, IDM_FORM_OPTION, "O~ption\tCtrl+P"},
    {kSubmenu, IDM_TABLE, "~Table"},
    {kItem, IDM_TABLE_ALLOC, "~Alloc\tCtrl+M"},
    {kItem, IDM_TABLE_LOAD, "~Load\tCtrl+L"},
    {kItem, IDM_TABLE_STORE, "~Store\tCtrl+U"},
    {kSeparator},
    {kItem, IDM_TABLE_OPTION, "O~ption\tCtrl+P"},
    {kSubmenu, IDM_OOP, "Oo~p"},
    {kItem, IDM_OOP_OPEN, "~Open\tAlt+O"},
    {kSeparator},
    {kItem, IDM_OOP_SYNTAX, "~Syntax...\tAlt+4"},
    {kItem, IDM_OOP_SOURCE, "S~ource...\tAlt+5"},
    {kSeparator},
    {kItem, IDM_OOP_RUN, "~Run\tAlt+6"},
    {kSubmenu, IDM_HELP, "~Help"},
    {kItem, IDM_HELP_HELP, "~Help\tCtrl+H"},
    {kSeparator},
    {kItem, IDM_HELP_ABOUT, "A~bout\tAlt+A"},
};

// AF_CHAR makes the key a character code instead of a virtual key or scan code. Character codes
// differ by case: with 'n' alone, Ctrl+N typed with Caps Lock on would not match.
constexpr USHORT kCtrl = AF_CHAR | AF_CONTROL;
// A digit has no case, so Alt+4 needs one entry where Alt+O needs two.
constexpr USHORT kAlt = AF_CHAR | AF_ALT;

// Each letter in both cases. Ctrl+P stands twice; the first entry, Form
// Option, is the one that takes effect. Alt+5 and Alt+6 have no entries.
const ACCEL kAccelerators[] = {
    {kCtrl, 'n', IDM_FILE_NEW},     {kCtrl, 'N', IDM_FILE_NEW},     {kCtrl, 'o', IDM_FILE_OPEN},
    {kCtrl, 'O', IDM_FILE_OPEN},    {kCtrl, 's', IDM_FILE_SAVE},    {kCtrl, 'S', IDM_FILE_SAVE},
    {kCtrl, 'a', IDM_FILE_SAVEAS},  {kCtrl, 'A', IDM_FILE_SAVEAS},  {kCtrl, 'x', IDM_FILE_EXIT},
    {kCtrl, 'X', IDM_FILE_EXIT},    {kCtrl, 'c', IDM_FORM_CREATE},  {kCtrl, 'C', IDM_FORM_CREATE},
    {kCtrl, 'f', IDM_FORM_FIELD},   {kCtrl, 'F', IDM_FORM_FIELD},   {kCtrl, 'b', IDM_FORM_BUILD},
    {kCtrl, 'B', IDM_FORM_BUILD},   {kCtrl, 'p', IDM_FORM_OPTION},  {kCtrl, 'P', IDM_FORM_OPTION},
    {kCtrl, 'm', IDM_TABLE_ALLOC},  {kCtrl, 'M', IDM_TABLE_ALLOC},  {kCtrl, 'l', IDM_TABLE_LOAD},
    {kCtrl, 'L', IDM_TABLE_LOAD},   {kCtrl, 'u', IDM_TABLE_STORE},  {kCtrl, 'U', IDM_TABLE_STORE},
    {kCtrl, 'p', IDM_TABLE_OPTION}, {kCtrl, 'P', IDM_TABLE_OPTION}, {kAlt, 'o', IDM_OOP_OPEN},
    {kAlt, 'O', IDM_OOP_OPEN},      {kAlt, '4', IDM_OOP_SYNTAX},    {kCtrl, 'h', IDM_HELP_HELP},
    {kCtrl, 'H', IDM_HELP_HELP},    {kAlt, 'a', IDM_HELP_ABOUT},    {kAlt, 'A', IDM_HELP_ABOUT},
};

// The program never loads these; they stay in the resources as listed.
const kv::res::StringEntry kStrings[] = {
    {0, ""},
    {1, "KORVANE"},
    {2, "KORVANE.EXE"},
    {3, "Window positioning failed!"},
    {4, "An error occurred while creating a window. Error code: 0x%X."},
    {5, "Unable to run program.  Error Code: %ld"},
    {6, "Unable to allocate memory for structure %s."},
    {7, ""},
    {8, "Korvane for OS/2-PM Ver. 1.0"},
    {9, ""},
    {10, ""},
    {11, ""},
    {12, ""},
    {13, ""},
    {14, ""},
    {15, ""},
};

// OS/2 tells resources apart by type and id together, so this menu and the accelerator table can
// both be number 1.
const kv::res::Menu kMenus[] = {{1, kActionBar}};
const kv::res::AccelTable kAccelTables[] = {{1, kAccelerators}};

// Dialog templates 2 to 5 (Directory/Path, Field types, Syntax, Source)
// are defined beside their dialog procedures.
const kv::res::Dialog kDialogs[] = {
    directory_dialog_template(),
    field_types_dialog_template(),
    syntax_dialog_template(),
    source_dialog_template(),
};
// The members go by position: menus, accelerators, strings, dialogs. The set stands last because
// objects in one file are initialised in the order of their definitions, and kDialogs is filled by
// calls to the template functions.
const kv::res::ResourceSet kResources = {kMenus, kAccelTables, kStrings, kDialogs};

}  // namespace

// The address passed stays valid after the return, because kResources has static storage. A call
// from another file's static initialiser could come before kDialogs is filled.
void install_resources() { kv::res::install(&kResources); }

}  // namespace korvane
