// The terminal draws cells and reads typed characters through the one code
// page 437 table of the platform (kv/cp437.h).
#pragma once

#include "kv/cp437.h"

namespace kv::display::terminal {

using kv::text::append_utf8;
using kv::text::cp437_to_utf8;
using kv::text::unicode_to_cp437;

}  // namespace kv::display::terminal
