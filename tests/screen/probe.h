// A small program for testing the screen library on the headless display:
// one maximised window of 80 by 25 cells (like korvane's) whose window
// procedure runs the test's code on the program's thread, so the drawing
// and cursor functions work on a real window and the test reads back the
// desktop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kv/headless.h"
#include "korvane/screen.h"

namespace probe {

// The desktop's colour for a colour-table index.
unsigned rgb(long colour_index);

class Screen {
 public:
  Screen();
  ~Screen();
  // Runs fn(client) inside the window procedure and waits until it is done.
  void run(const std::function<void(HWND)> &fn);
  kv::headless::Session &session() { return *session_; }
  // Desktop cell of a screen cell (row, col) of the client.
  kv::display::Cell cell(int row, int col) const;
  std::string text(int row, int col, int length) const;
  kv::display::Cursor cursor() const;  // in client cells
  // The form: every type byte NULL and every data byte blank.
  void clear_form();
  // Puts a run of field cells of `code` into the type buffer.
  void field(int row, int col, int length, unsigned char code);
  // The End-of-data marker after the last field cell of the form.
  void end_of_data_after_last_field();

 private:
  std::unique_ptr<kv::headless::Session> session_;
};

}  // namespace probe
