// The dialog templates of korvane, each defined beside its dialog
// procedure; resources.cpp gathers them into the program's resources.
#pragma once

#include "kv/resources.h"

namespace korvane {

// The names korvane's templates are written with.
using kv::res::col;
using kv::res::kAutoRadio;
using kv::res::kEntryField;
using kv::res::kGroupBox;
using kv::res::kPushButton;
using kv::res::kStatic;
using kv::res::row;

const kv::res::Dialog &directory_dialog_template();    // 2 "Directory/Path"
const kv::res::Dialog &field_types_dialog_template();  // 3 "Field types"
const kv::res::Dialog &syntax_dialog_template();       // 4 "Syntax"
const kv::res::Dialog &source_dialog_template();       // 5 "Source"

}  // namespace korvane
