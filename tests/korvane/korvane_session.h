// korvane on the headless display, driven as a user drives it, with
// helpers to find the client window's cells on the desktop.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include <os2.h>

#include "korvane_app.h"
#include "korvane/screen.h"
#include "kv/headless.h"
#include "../screen/pm_colours.h"

namespace korvane_test {

using kv::display::Key;

struct Place {
  int row = -1, col = -1;
};

class Korvane {
 public:
  Korvane() : session_(korvane_main) {}
  kv::headless::Session &s() { return session_; }

  // The first place on the desktop where `text` appears.
  std::optional<Place> find(const std::string &text) const {
    for (int row = 0; row < kv::display::kRows; ++row) {
      const auto at = session_.row_text(row).find(text);
      if (at != std::string::npos) return Place{row, static_cast<int>(at)};
    }
    return std::nullopt;
  }
  std::optional<Place> find_char(unsigned char ch) const {
    for (int row = 0; row < kv::display::kRows; ++row)
      for (int col = 0; col < kv::display::kColumns; ++col)
        if (session_.cell(row, col).ch == ch) return Place{row, col};
    return std::nullopt;
  }

  // A maximised client lies at the bottom of the desktop.
  void maximise() {
    session_.key(Key::F10, kv::display::kAlt);
    origin_ = Place{kv::display::kRows - cyClient / cyChar, 0};
  }
  void set_origin(Place p) { origin_ = p; }
  kv::display::Cell cell(int row, int col) const { return session_.cell(origin_.row + row, origin_.col + col); }
  std::string text(int row, int col, int length) const {
    return session_.text(origin_.row + row, origin_.col + col, length);
  }
  void click(int row, int col, int button = 1) { session_.click(origin_.row + row, origin_.col + col, button); }
  Place cursor() const {
    const auto c = session_.cursor();
    return Place{c.row - origin_.row, c.col - origin_.col};
  }

 private:
  kv::headless::Session session_;
  Place origin_{};
};

using pm_colours::rgb;

}  // namespace korvane_test
