// A form held in the cell buffers, laid out cell by cell from the tests:
// fields, labels and typed data, with the End-of-data marker placed as the
// form reader places it.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/screen.h"

namespace kvtest {

class FormCells {
 public:
  FormCells() {
    types_.fill(' ');
    data_.fill(' ');
    spare_.fill(' ');
    wbuf = types_.data();
    wdbuf = data_.data();
    temp_buffer = spare_.data();
  }
  // Points the cell buffers at this form again (after another FormCells).
  void use() {
    wbuf = types_.data();
    wdbuf = data_.data();
    temp_buffer = spare_.data();
  }
  ~FormCells() { wbuf = wdbuf = temp_buffer = nullptr; }
  FormCells(const FormCells &) = delete;
  FormCells &operator=(const FormCells &) = delete;

  static int at(int row, int col) { return row * max_col + col; }

  // `width` cells of field code `code` from (row, col).
  FormCells &field(int row, int col, unsigned char code, int width) {
    for (int i = 0; i < width; ++i) types_[at(row, col) + i] = static_cast<char>(code);
    return *this;
  }
  // Label characters (type bytes) from (row, col).
  FormCells &label(int row, int col, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) types_[at(row, col) + i] = text[i];
    return *this;
  }
  // Typed data (data bytes) from (row, col).
  FormCells &type(int row, int col, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) data_[at(row, col) + i] = text[i];
    return *this;
  }
  // The whole row 0 .. 23 fill of NULL cells (a form that ends its fields
  // with NULL cells everywhere).
  FormCells &nulls() {
    types_.fill(0);
    return *this;
  }
  // Copies the types into temp_buffer and puts the End-of-data marker after
  // the last field cell, as form_rd does.
  FormCells &finish() {
    int last = at(23, 76);
    for (int i = 0; i < max_row * max_col; ++i)
      if (is_field_code(static_cast<unsigned char>(types_[i]))) last = i;
    spare_ = types_;
    eod_row = (last + 1) / max_col;
    eod_col = (last + 1) % max_col;
    if (last + 1 < max_row * max_col) data_[last + 1] = END_OF_DATA;
    return *this;
  }

  std::string data(int row, int col, int width) const {
    return std::string(&data_[at(row, col)], static_cast<std::size_t>(width));
  }
  unsigned char type_at(int row, int col) const { return static_cast<unsigned char>(types_[at(row, col)]); }
  unsigned char data_at(int row, int col) const { return static_cast<unsigned char>(data_[at(row, col)]); }

 private:
  std::array<char, max_row * max_col> types_{};
  std::array<char, max_row * max_col> data_{};
  std::array<char, max_row * max_col> spare_{};
};

}  // namespace kvtest
