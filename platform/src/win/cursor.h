#pragma once

#include "kv/display.h"

namespace kv::win {

// The display's cursor for the text cursor as it stands now.
display::Cursor display_cursor();

}  // namespace kv::win
