// The colour pairs in which the forms code draws cells, and the two drawing
// calls it needs. One place maps each use to its foreground and background.
#pragma once

#include <os2def.h>

#include <array>
#include <cstddef>
#include <string>

namespace kv::forms {

enum class Ink {
  status,     // status texts on rows 24 to 26: white on black
  key_field,  // key field cells: black on cyan
  field,      // other field cells: black on white
  label,      // label characters: dark blue on dark cyan
  reserved,   // row 23, columns 76 to 78: white on dark cyan
  head,       // head-line texts: black on dark cyan
  prompt,     // the ">__" prompt of the referential number: white on dark cyan
  file_name,  // the file name shown while an index is opened: white on pink
};

// While a NoPainting lasts, the calls below draw nothing: the forms code
// then only changes the buffers (a record read for printing, not shown).
class NoPainting {
 public:
  NoPainting();
  ~NoPainting();
  NoPainting(const NoPainting &) = delete;
  NoPainting &operator=(const NoPainting &) = delete;
};

// Whether the calls below draw (no NoPainting lasts).
bool painting();

void paint_cell(HWND hwnd, int row, int col, char ch, Ink ink);
void paint_text(HWND hwnd, int row, int col, const char *text, Ink ink);
void show_cursor(HWND hwnd, bool show);

// Collects cells drawn left to right and draws each run of neighbouring
// cells of one colour pair with one call.
class CellRun {
 public:
  explicit CellRun(HWND hwnd) : hwnd_(hwnd) {}
  ~CellRun() { flush(); }
  CellRun(const CellRun &) = delete;
  CellRun &operator=(const CellRun &) = delete;
  // Inline: the form's redraw adds every cell of the form.
  void add(int row, int col, char ch, Ink ink) {
    // A NUL would end the text early; the screen shows it as a blank anyway.
    if (ch == '\0') ch = ' ';
    if (size_ == 0 || row != row_ || col != col_ + static_cast<int>(size_) || ink != ink_ ||
        size_ + 1 == text_.size()) {
      flush();
      row_ = row;
      col_ = col;
      ink_ = ink;
    }
    text_[size_++] = ch;
  }
  void flush();

 private:
  HWND hwnd_;
  Ink ink_ = Ink::label;
  int row_ = 0, col_ = 0;
  // A run lies within one row; a longer one is drawn in pieces.
  std::array<char, 128> text_{};
  std::size_t size_ = 0;
};

}  // namespace kv::forms
