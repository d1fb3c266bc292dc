/*
 * Keeps one process-wide record of the window and presentation space in force; the session that
 * filled it alone empties it, and space_for lends the space to painters of that window.
 */
#include "painter.h"

namespace kv::screen {
namespace {

struct Session {
  HWND hwnd = 0;
  HPS hps = 0;
};
Session current;

}  // namespace

PaintSession::PaintSession(HWND hwnd) {
  if (current.hps != 0) return;
  const HPS hps = WinGetPS(hwnd);
  if (hps == 0) return;
  prepare_space(hps);
  current = Session{hwnd, hps};
  owner_ = true;
}

PaintSession::~PaintSession() {
  if (!owner_) return;
  let_go_of_space(current.hps);
  current = Session{};
}

HPS PaintSession::space_for(HWND hwnd) { return current.hps != 0 && current.hwnd == hwnd ? current.hps : 0; }

}  // namespace kv::screen
