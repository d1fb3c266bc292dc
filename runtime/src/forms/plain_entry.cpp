// PlainEntry: the values that typing, the entry checks and the alignment
// leave as they stand, or only shift to their field's right side. The tables
// below are the ASCII bytes check_entries takes for each type; a left field
// also starts with a byte its alignment step takes at once, so that nothing
// moves; a right field holds no blank that the alignment would have to keep
// or drop, so that it only moves the value to the right end.
#include "kv/plain_entry.h"

#include <array>
#include <cstring>

#include "forms/grid.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/screen.h"

namespace kv::forms {
namespace {

using Bytes = std::array<bool, 256>;

template <class Take>
Bytes table(Take take) {
  Bytes t{};
  for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = take(static_cast<unsigned char>(b));
  return t;
}

bool name_mark(unsigned char c) { return c == ',' || c == '\'' || c == '.' || c == '-' || c == ':'; }

const Bytes kLetters = table(is_letter);
const Bytes kLettersBlanks = table([](unsigned char c) { return is_letter(c) || is_blank(c); });
const Bytes kName = table([](unsigned char c) { return is_letter(c) || name_mark(c); });
const Bytes kNameBlanks = table([](unsigned char c) { return is_letter(c) || name_mark(c) || is_blank(c); });
const Bytes kDigits = table(is_digit);
const Bytes kAlpNum = table([](unsigned char c) {
  return is_letter(c) || is_digit(c) || is_blank(c) || c == '-' || c == '.' || c == '#' || c == '/' || c == ',';
});
const Bytes kAscii = table([](unsigned char c) { return c >= 0x20 && c <= 0x7E; });

bool field_cell(int i) { return inside(i) && is_field_code(type_at(i)); }

// The cell of the End-of-data marker in wdbuf, or kCells.
int marker_cell() {
  const void *at = std::memchr(wdbuf, END_OF_DATA, kCells);
  return at == nullptr ? kCells : static_cast<int>(static_cast<const char *>(at) - wdbuf);
}

}  // namespace

PlainEntry::PlainEntry(std::span<const kv::records::Field> fields) {
  if (wbuf == nullptr || wdbuf == nullptr || temp_buffer == nullptr) return;
  // The full way ends with the types put back from temp_buffer and the
  // marker at (eod_row, eod_col): this one leaves both as they are.
  if (std::memcmp(wbuf, temp_buffer, kCells) != 0) return;
  const int marker = marker_cell();
  const int eod = eod_row * max_col + eod_col;
  if (marker != (eod < kCells ? eod : kCells)) return;
  int field_cells = 0;
  for (int i = 0; i < marker; ++i) field_cells += field_cell(i) ? 1 : 0;
  int covered = 0;
  for (const kv::records::Field &f : fields) {
    Slot s{f.start, f.cells};
    switch (f.code) {
      case FLD_ALPHA_L:
      case FLD_ALPKY_L: s = {f.start, f.cells, Side::left, kLettersBlanks.data(), kLetters.data()}; break;
      case FLD_ALPNAME:
      case FLD_ALPNAMEKY: s = {f.start, f.cells, Side::left, kNameBlanks.data(), kName.data()}; break;
      case FLD_NUM_L:
      case FLD_NUMKY_L: s = {f.start, f.cells, Side::left, kDigits.data(), kDigits.data()}; break;
      case FLD_ALPHA_R:
      case FLD_ALPKY_R: s = {f.start, f.cells, Side::right, kLetters.data(), nullptr}; break;
      case FLD_NUM_R:
      case FLD_NUMKY_R: s = {f.start, f.cells, Side::right, kDigits.data(), nullptr}; break;
      case FLD_ALPNUM:
      case FLD_ALNMKY: s = {f.start, f.cells, Side::as_typed, kAlpNum.data(), nullptr}; break;
      case FLD_ASCII:
      case FLD_ASCIIKY: s = {f.start, f.cells, Side::as_typed, kAscii.data(), nullptr}; break;
      default: return;  // money, dates and the rest take the full way
    }
    // One run of the field's own code before the marker, with no field
    // cell beside it: the checks and the alignment then see it alone.
    if (s.cells <= 0 || s.start < 0 || s.start + s.cells > marker) return;
    for (int i = s.start; i < s.start + s.cells; ++i)
      if (type_at(i) != f.code) return;
    if (field_cell(s.start - 1) || field_cell(s.start + s.cells)) return;
    covered += s.cells;
    slots_.push_back(s);
  }
  // Every field cell the checks visit is one of these fields.
  usable_ = covered == field_cells;
}

bool PlainEntry::enter(std::span<const std::string> values) const {
  if (!usable_ || values.size() != slots_.size()) return false;
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    const Slot &s = slots_[k];
    std::string_view v = values[k];
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);  // typing drops them
    const auto cells = static_cast<std::size_t>(s.cells);
    if (v.size() > cells) return false;
    for (const char c : v)
      if (!s.takes[static_cast<unsigned char>(c)]) return false;
    if (!v.empty() && s.side == Side::left && !s.first[static_cast<unsigned char>(v.front())]) return false;
    char *const at = wdbuf + s.start;
    const std::size_t blanks = cells - v.size();
    if (s.side == Side::right) {
      std::memset(at, ' ', blanks);
      std::memcpy(at + blanks, v.data(), v.size());
    } else {
      std::memcpy(at, v.data(), v.size());
      std::memset(at + v.size(), ' ', blanks);
    }
  }
  return true;
}

}  // namespace kv::forms
