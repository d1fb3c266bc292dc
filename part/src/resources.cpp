// The resources of part: menu 1 (the action bar), accelerator table 1,
// string table 1 and the dialogs Path/File (2) and Headers (3).
#include "resources.h"

#include "headers_dialog.h"
#include "kv/resources.h"
#include "part_app.h"
#include "path_file_dialog.h"

namespace part {
namespace {

using kv::res::kItem;
using kv::res::kSubmenu;

// Static tables describe the program's menu, accelerators, strings and dialogs, and
// install_resources hands them over as one set. Menu and accelerators meet in their command ids:
// choosing a command either way sends the same id in WM_COMMAND. The tables have static storage,
// so the address passed to install stays valid for the whole run.
const kv::res::MenuItem kActionBar[] = {
    {kSubmenu, IDM_WINDOWINTERNAL_WIN_FILE, "~File"},
    {kItem, IDM_WINDOWINTERNAL_WIN_FILE_NEW, "~New\tAlt+N"},
    {kItem, IDM_WINDOWINTERNAL_WIN_FILE_OPEN, "~Open...\tAlt+O"},
    {kItem, IDM_WINDOWINTERNAL_WIN_FILE_SAVE, "~Save\tAlt+S"},
    {kItem, IDM_WINDOWINTERNAL_WIN_FILE_SAVE_AS, "Save~ as\tCtrl+S"},
    {kItem, IDM_WINDOWINTERNAL_WIN_FILE_EXIT, "~Exit\tAlt+E"},
    {kSubmenu, IDM_WINDOWINTERNAL_WIN_HEADERS, "~Headers"},
    {kItem, IDM_WINDOWINTERNAL_WIN_HEADERS_STRUCT, "S~truct...\tAlt+T"},
};

// AF_CHAR matches the character typed rather than a virtual key, so 's' and 'S' need an entry
// each.
constexpr USHORT kCtrl = AF_CHAR | AF_CONTROL;
constexpr USHORT kAlt = AF_CHAR | AF_ALT;

// Each letter in both cases.
const ACCEL kAccelerators[] = {
    {kAlt, 'n', IDM_WINDOWINTERNAL_WIN_FILE_NEW},       {kAlt, 'N', IDM_WINDOWINTERNAL_WIN_FILE_NEW},
    {kAlt, 'o', IDM_WINDOWINTERNAL_WIN_FILE_OPEN},      {kAlt, 'O', IDM_WINDOWINTERNAL_WIN_FILE_OPEN},
    {kAlt, 's', IDM_WINDOWINTERNAL_WIN_FILE_SAVE},      {kAlt, 'S', IDM_WINDOWINTERNAL_WIN_FILE_SAVE},
    {kCtrl, 's', IDM_WINDOWINTERNAL_WIN_FILE_SAVE_AS},  {kCtrl, 'S', IDM_WINDOWINTERNAL_WIN_FILE_SAVE_AS},
    {kAlt, 'e', IDM_WINDOWINTERNAL_WIN_FILE_EXIT},      {kAlt, 'E', IDM_WINDOWINTERNAL_WIN_FILE_EXIT},
    {kAlt, 't', IDM_WINDOWINTERNAL_WIN_HEADERS_STRUCT}, {kAlt, 'T', IDM_WINDOWINTERNAL_WIN_HEADERS_STRUCT},
};

// part_main reads the title into an 8-byte buffer: "Project" takes 7 bytes plus the terminator, so
// a longer title needs a larger buffer there.
const kv::res::StringEntry kStrings[] = {
    {IDS_APP_NAME, "PROJECT"},
    {IDS_APP_EXE_NAME, "PART.EXE"},
    {IDS_ERR_WINDOW_POS, "Window positioning failed!"},
    {IDS_ERR_WINDOW_CREATE_FORMAT, "An error occurred while creating a window. Error code: 0x%X."},
    {IDS_ERR_PROGRAM_LAUNCH, "Unable to run program.  Error Code: %ld"},
    {IDS_ERR_MEMORY_ALLOC, "Unable to allocate memory for structure %s."},
    {IDS_THREAD_ERR_FORMAT, ""},
    {IDS_WINDOWINTERNAL_WIN_TITLE, "Project"},
};

// The frame looks up its menu and its accelerator table by one resource id, so both must keep the
// id part_main passes to kwCreateWindow.
const kv::res::Menu kMenus[] = {{ID_WINDOWINTERNAL_WIN, kActionBar}};
const kv::res::AccelTable kAccelTables[] = {{ID_WINDOWINTERNAL_WIN, kAccelerators}};
// These calls run during static initialization, so neither template can depend on state that
// part_main sets up.
const kv::res::Dialog kDialogs[] = {path_file_dialog_template(), headers_dialog_template()};
const kv::res::ResourceSet kResources = {kMenus, kAccelTables, kStrings, kDialogs};

}  // namespace

void install_resources() { kv::res::install(&kResources); }

}  // namespace part
