// Template 2, "Directory/Path": 285 by 85 dialog units (71 by 11 cells),
// the items both file dialogs share. Row 2 stays free for the progress
// line of the form-file creation.

#include "dialog_templates.h"
#include "files/directory_dialog.h"

namespace korvane {
namespace {

const auto kItems = directory_items("Path/File:");

const kv::res::Dialog kDirectoryDialog = {IDD_DIRECTORY, "Directory/Path", 285, 85, kItems};

}  // namespace

const kv::res::Dialog &directory_dialog_template() { return kDirectoryDialog; }

}  // namespace korvane
