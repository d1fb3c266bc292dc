/*
 * Lends one prepared presentation space through g_screen.painting: the session that filled it also
 * releases and clears it, and where space_for gives 0 a painter gets its own.
 */
#include "painter.h"
#include "screen_state.h"

namespace kv::screen {
namespace {

constexpr Painting &current = g_screen.painting;

}  // namespace

PaintSession::PaintSession(HWND hwnd) {
  if (current.hps != 0) return;
  const HPS hps = WinGetPS(hwnd);
  if (hps == 0) return;
  prepare_space(hps);
  current = Painting{hwnd, hps};
  owner_ = true;
}

PaintSession::~PaintSession() {
  if (!owner_) return;
  let_go_of_space(current.hps);
  current = Painting{};
}

HPS PaintSession::space_for(HWND hwnd) { return current.hps != 0 && current.hwnd == hwnd ? current.hps : 0; }

}  // namespace kv::screen
