// Template 2, "Directory/Path": 285 by 85 dialog units (71 by 11 cells).
// Positions are dialog units from the dialog's lower-left corner; one cell
// is 4 units wide and 8 high. Row 2 stays free for the progress line of
// the form-file creation.

#include "dialog_templates.h"
#include "files/directory_dialog.h"

namespace korvane {
namespace {

using kv::res::kAutoRadio;
using kv::res::kEntryField;
using kv::res::kGroupBox;
using kv::res::kPushButton;
using kv::res::kStatic;

constexpr SHORT col(int c) { return static_cast<SHORT>(c * 4); }
constexpr SHORT row(int r) { return static_cast<SHORT>(r * 8); }

const kv::res::DialogItem kItems[] = {
    {kGroupBox, DID_DRIVES, "Drives:", col(2), row(3), col(12), row(6)},
    {kAutoRadio, DID_DRIVE_A, "a:", col(4), row(7), col(8), row(1), WS_GROUP | WS_TABSTOP},
    {kAutoRadio, DID_DRIVE_B, "b:", col(4), row(6), col(8), row(1)},
    {kAutoRadio, DID_DRIVE_C, "c:", col(4), row(5), col(8), row(1)},
    {kAutoRadio, DID_DRIVE_D, "d:", col(4), row(4), col(8), row(1)},
    {kPushButton, DID_SET, "Set", col(4), row(1), col(8), row(1), WS_GROUP | WS_TABSTOP},
    {kStatic, DID_PATH_LABEL, "Path/File:", col(16), row(7), col(10), row(1), DT_LEFT},
    {kEntryField, DID_PATH, "", col(27), row(7), col(40), row(1), WS_TABSTOP, 32},
    {kPushButton, DID_MKDIR, "Mkdir", col(16), row(4), col(9), row(1), WS_TABSTOP},
    {kPushButton, DID_CHDIR, "Chdir", col(28), row(4), col(9), row(1), WS_TABSTOP},
    {kPushButton, DID_RMDIR, "Rmdir", col(40), row(4), col(9), row(1), WS_TABSTOP},
    {kPushButton, DID_CREATE, "Create", col(16), row(1), col(9), row(1), WS_TABSTOP},
    {kPushButton, DID_OPEN, "Open", col(28), row(1), col(9), row(1), WS_TABSTOP | BS_DEFAULT},
    {kPushButton, DID_DIR_CANCEL, "Cancel", col(40), row(1), col(9), row(1), WS_TABSTOP},
};

const kv::res::Dialog kDirectoryDialog = {IDD_DIRECTORY, "Directory/Path", 285, 85, kItems};

}  // namespace

const kv::res::Dialog &directory_dialog_template() { return kDirectoryDialog; }

}  // namespace korvane
