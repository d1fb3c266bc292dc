// The display that plays a script named by KORVANE_HEADLESS_SCRIPT.
#pragma once

#include <memory>

#include "kv/display.h"

namespace kv::display::headless {

// The scripted display when KORVANE_HEADLESS_SCRIPT is set, otherwise null.
std::unique_ptr<Display> make_scripted_display();

}  // namespace kv::display::headless
