// The dialog templates of korvane, each defined beside its dialog
// procedure; resources.cpp gathers them into the program's resources.
#pragma once

#include "kv/resources.h"

namespace korvane {

using namespace kv::res::template_names;

const kv::res::Dialog &directory_dialog_template();    // 2 "Directory/Path"
const kv::res::Dialog &field_types_dialog_template();  // 3 "Field types"
const kv::res::Dialog &syntax_dialog_template();       // 4 "Syntax"
const kv::res::Dialog &source_dialog_template();       // 5 "Source"

}  // namespace korvane
