// Template 5, "Source": 120 by 72 dialog units (30 by 9 cells). Positions
// are dialog units from the dialog's lower-left corner; one cell is 4 units
// wide and 8 high.
#include "dialog_templates.h"
#include "steps/source_dialog.h"

namespace korvane {
namespace {

const kv::res::DialogItem kItems[] = {
    {kStatic, SID_STEP_LABEL, "Step #", col(2), row(6), col(7), row(1), DT_LEFT},
    {kEntryField, SID_STEP, "", col(10), row(6), col(5), row(1), WS_TABSTOP | WS_GROUP, 3},
    {kStatic, SID_TO_LABEL, "To #", col(17), row(6), col(5), row(1), DT_LEFT},
    {kEntryField, SID_TO, "", col(23), row(6), col(5), row(1), WS_TABSTOP, 3},
    {kPushButton, SID_SWAP, "Swap", col(2), row(3), col(8), row(1), WS_TABSTOP | WS_GROUP},
    {kPushButton, SID_DELETE, "Delete", col(11), row(3), col(8), row(1), WS_TABSTOP},
    {kPushButton, SID_MODIFY, "Modify", col(20), row(3), col(8), row(1), WS_TABSTOP},
    {kPushButton, SID_LIST, "List", col(2), row(1), col(8), row(1), WS_TABSTOP | BS_DEFAULT},
    {kPushButton, SID_CANCEL, "Cancel", col(20), row(1), col(8), row(1), WS_TABSTOP},
};

const kv::res::Dialog kSourceDialog = {IDD_SOURCE, "Source", 120, 72, kItems};

}  // namespace

const kv::res::Dialog &source_dialog_template() { return kSourceDialog; }

}  // namespace korvane
