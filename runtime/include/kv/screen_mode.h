// The values of blink, the screen mode, by name. The global keeps its C
// name and int type (screen.h) because generated programs and the C
// headers see it; C++ code reads and writes it only through screen_mode()
// and set_screen_mode(). C++ only.
#pragma once

#include "korvane/screen.h"

namespace kv {

enum class ScreenMode : int {
  kStartUp = -2,     // nothing shown yet: the title box comes first
  kMenu = -1,        // title box, welcome screen, form list or index listing:
                     // keys act on the plain typing surface
  kUnprotected = 0,  // designing a form: typed characters become labels
  kProtected = 1,    // data entry: typed characters go into the fields
};

inline ScreenMode screen_mode() { return static_cast<ScreenMode>(blink); }
inline void set_screen_mode(ScreenMode m) { blink = static_cast<int>(m); }
inline bool screen_mode_is(ScreenMode m) { return screen_mode() == m; }
// A form is on the screen, being designed or in data entry: the keys act
// on it rather than on the typing surface.
inline bool form_on_screen() { return screen_mode() >= ScreenMode::kUnprotected; }

}  // namespace kv
