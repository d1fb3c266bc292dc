// The resources of a generated program: the menu and accelerator table of its
// frame window (id 1), its string table and the Path/File dialog (id 2). The
// program's main loads its class name and title from the string table.
#include "program_resources.h"

#include <kv/resources.h>

namespace kv::program {
namespace {

using namespace kv::res::template_names;
using kv::res::kItem;
using kv::res::kSeparator;
using kv::res::kSubmenu;

const kv::res::MenuItem kActionBar[] = {
    {kSubmenu, kMenuFile, "~File"},      {kItem, kMenuFileNew, "~New"},        {kItem, kMenuFileOpen, "~Open..."},
    {kItem, kMenuFileSave, "~Save"},     {kItem, kMenuFileSaveAs, "Save~ as"}, {kSeparator},
    {kItem, kMenuFileExit, "E~xit\tF3"},
};

const ACCEL kAccelerators[] = {
    {AF_VIRTUALKEY, VK_F3, kMenuFileExit},
};

const kv::res::StringEntry kStrings[] = {
    {1, "Project"},
    {2, "PROJECT.EXE"},
    {3, "Window positioning failed!"},
    {4, "An error occurred while creating a window. Error code: 0x%X."},
    {5, "Unable to run program.  Error Code: %ld"},
    {6, "Unable to allocate memory for structure %s."},
    {7, "Thread error: %s"},
    {8, "Project"},
};

const kv::res::DialogItem kPathFileItems[] = {
    {kStatic, kPathFileLabel, "Path/File:", col(2), row(4), col(10), row(1), DT_LEFT},
    {kEntryField, kPathFileEntry, "", col(13), row(4), col(40), row(1), WS_TABSTOP, 79},
    {kPushButton, DID_OK, "OK", col(13), row(1), col(9), row(1), WS_TABSTOP | BS_DEFAULT},
    {kPushButton, DID_CANCEL, "Cancel", col(25), row(1), col(9), row(1), WS_TABSTOP},
};

const kv::res::Menu kMenus[] = {{kMainWindowId, kActionBar}};
const kv::res::AccelTable kAccelTables[] = {{kMainWindowId, kAccelerators}};
const kv::res::Dialog kDialogs[] = {{kPathFileDialogId, "Path/File", col(57), row(7), kPathFileItems}};
const kv::res::ResourceSet kResources = {kMenus, kAccelTables, kStrings, kDialogs};

}  // namespace

void install_program_resources() { kv::res::install(&kResources); }

}  // namespace kv::program
