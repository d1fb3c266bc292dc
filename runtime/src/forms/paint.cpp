/*
 * Draws the forms code's characters, selecting the colour pair for their use before placing them
 * in the window. Each living NoPainting raises a shared count that gates both paint calls, so
 * nested ones add up and drawing waits until the count is back at zero. The cursor call ignores
 * that count.
 */
#include "forms/paint.h"

#include <os2.h>

#include "forms/forms_state.h"
#include "korvane/screen.h"

namespace kv::forms {
namespace {

constexpr int &painting_off = g_forms.painting_off;

void select(Ink ink) {
  switch (ink) {
    case Ink::status: init_pair(CLR_WHITE, CLR_BLACK); break;
    case Ink::key_field: init_pair(CLR_BLACK, CLR_CYAN); break;
    case Ink::field: init_pair(CLR_BLACK, CLR_WHITE); break;
    case Ink::label: init_pair(CLR_DARKBLUE, CLR_DARKCYAN); break;
    case Ink::reserved: init_pair(CLR_WHITE, CLR_DARKCYAN); break;
    case Ink::head: init_pair(CLR_BLACK, CLR_DARKCYAN); break;
    case Ink::prompt: init_pair(CLR_WHITE, CLR_DARKCYAN); break;
    case Ink::file_name: init_pair(CLR_WHITE, CLR_PINK); break;
  }
}

}  // namespace

NoPainting::NoPainting() { ++painting_off; }
NoPainting::~NoPainting() { --painting_off; }

bool painting() { return painting_off == 0; }

void paint_cell(HWND hwnd, int row, int col, char ch, Ink ink) {
  if (painting_off > 0) return;
  select(ink);
  mvaddch(hwnd, row, col, ch);
}

void paint_text(HWND hwnd, int row, int col, const char *text, Ink ink) {
  if (painting_off > 0) return;
  select(ink);
  mvaddstr(hwnd, row, col, const_cast<char *>(text));
}

// The add method keeps one byte free for the NUL, so a run holds at most 127 characters. The run
// is emptied even while painting is off.
void CellRun::flush() {
  if (size_ == 0) return;
  text_[size_] = '\0';
  paint_text(hwnd_, row_, col_, text_.data(), ink_);
  size_ = 0;
}

void show_cursor(HWND hwnd, bool show) { WinShowCursor(hwnd, show ? TRUE : FALSE); }

}  // namespace kv::forms
