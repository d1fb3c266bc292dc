// justify_fields: aligns the data of every field that is not marked empty to
// its type's side. Each pass over the form moves data by at most one cell per
// field cell and marks the fields that are done; passes repeat until every
// field is marked. The type bytes are restored from temp_buffer at the end.
#include <array>
#include <cstring>

#include "forms/forms_state.h"
#include "forms/grid.h"
#include "forms/paint.h"
#include "korvane/forms.h"
#include "screen/painter.h"

namespace {

using namespace kv::forms;

// Set by every pass that changed a byte; a pass without change would repeat
// for ever (data no step accepts), so the loop then marks what is left.
constexpr bool &progress = kv::forms::g_forms.justify_progress;

bool right_number_code(unsigned char t) { return t == FLD_NUM_R || t == FLD_NUMKY_R || t == FLD_DOLLAR; }

// Cells of one field run: the same code, or for right-aligned numbers any of
// their three codes.
struct Run {
  unsigned char code;
  bool same(int i) const {
    if (!inside(i) || at_end(i)) return false;
    const unsigned char t = type_at(i);
    return right_number_code(code) ? right_number_code(t) : t == code;
  }
  bool first(int i) const { return !same(i - 1); }
  bool last(int i) const { return !same(i + 1); }
};

// Marks cell i; its data byte is drawn (with the run, left to right) unless
// the mark is one of those set without drawing.
void mark(CellRun &paint, int i) {
  const unsigned char t = type_at(i);
  const unsigned char m = mark_of(t);
  if (m == MARK_NONE) return;
  set_type(i, m);
  progress = true;
  if (m == MARK_ASCII || m == MARK_ASCIIKY || m == MARK_CENT) return;
  paint.add(row_of(i), col_of(i), static_cast<char>(data_at(i)), is_key_code(t) ? Ink::key_field : Ink::field);
}

void mark(HWND hwnd, int i) {
  CellRun paint(hwnd);
  mark(paint, i);
}

void set_moved(int i, unsigned char byte) {
  if (data_at(i) != byte) progress = true;
  set_data(i, byte);
}

// Marks from i to the end of its run; the scan goes on at the run's end.
int mark_forward(HWND hwnd, const Run &run, int i) {
  CellRun paint(hwnd);
  int j = i;
  while (run.same(j)) mark(paint, j++);
  return j;
}

int mark_backward(HWND hwnd, const Run &run, int i) {
  int start = i;
  while (!run.first(start)) --start;
  CellRun paint(hwnd);
  for (int j = start; j <= i; ++j) mark(paint, j);
  return i + 1;
}

// Left steps: mark once the cell holds an accepted byte, else pull the next
// cell's byte into a blank cell.
template <class Accept>
int left_step(HWND hwnd, int i, Accept accept) {
  const Run run{type_at(i)};
  const unsigned char d = data_at(i);
  if (accept(d, run.first(i))) {
    const int next = mark_forward(hwnd, run, i);
    set_cursor(next);
    return next;
  }
  if (is_blank(d) && !run.last(i)) {
    set_moved(i, data_at(i + 1));
    set_moved(i + 1, ' ');
  }
  set_cursor(i);
  return i + 1;
}

// Right steps: mark once the field's last cell holds an accepted byte, else
// drop this cell's byte by moving everything before it one cell right.
template <class Accept, class Drop>
int right_step(HWND hwnd, int i, Accept accept, Drop drop) {
  const Run run{type_at(i)};
  const unsigned char d = data_at(i);
  if (accept(d) && run.last(i)) {
    int start = i;
    while (!run.first(start)) --start;
    mark_backward(hwnd, run, i);
    set_cursor(start - 1 < 0 ? 0 : start - 1);
    return i + 1;
  }
  if (drop(run, i, d)) {
    int start = i;
    while (!run.first(start)) --start;
    for (int j = i; j > start; --j) set_moved(j, data_at(j - 1));
    set_moved(start, ' ');
  }
  set_cursor(i);
  return i + 1;
}

bool name_byte(unsigned char c) { return is_letter(c) || c == ',' || c == '\'' || c == '.' || c == '-' || c == ':'; }

int step(HWND hwnd, int i) {
  const unsigned char t = type_at(i);
  switch (t) {
    case FLD_ALPHA_L:
    case FLD_ALPKY_L: return left_step(hwnd, i, [](unsigned char d, bool first) { return is_letter(d) && first; });
    case FLD_ALPNAME:
    case FLD_ALPNAMEKY: return left_step(hwnd, i, [](unsigned char d, bool) { return name_byte(d); });
    case FLD_NUM_L:
    case FLD_NUMKY_L:
      return left_step(hwnd, i,
                       [](unsigned char d, bool first) { return is_digit(d) || d == '+' || (d == '-' && first); });
    case FLD_ALPHA_R:
    case FLD_ALPKY_R:
      return right_step(
          hwnd, i, [](unsigned char d) { return is_letter(d); },
          [](const Run &run, int at, unsigned char d) {
            if (!is_blank(d)) return !is_letter(d);
            if (run.first(at)) return false;
            const bool single =
                run.same(at - 1) && !is_blank(data_at(at - 1)) && run.same(at + 1) && !is_blank(data_at(at + 1));
            return !single;
          });
    case FLD_NUM_R:
    case FLD_NUMKY_R:
    case FLD_DOLLAR:
      return right_step(
          hwnd, i, [](unsigned char d) { return is_digit(d); },
          [](const Run &run, int at, unsigned char d) {
            if (is_blank(d)) return !run.first(at);
            return !is_digit(d) && d != '+' && d != '-';
          });
    case FLD_CENT:
      mark(hwnd, i);
      if (type_at(i + 1) == FLD_CENT) mark(hwnd, i + 1);
      return i + 2;
    case FLD_ALPNUM:
    case FLD_ALNMKY:
    case FLD_ASCII:
    case FLD_ASCIIKY: return mark_forward(hwnd, Run{t}, i);
    default: return i + 1;
  }
}

bool waiting(unsigned char t) { return is_field_code(t) && !is_date_code(t); }

// The scans below read the buffers through local pointers: the buffers do
// not move while a record is shown, and the compiler then need not reload
// the global pointers after every byte.
const unsigned char *types() { return reinterpret_cast<const unsigned char *>(wbuf); }
const unsigned char *datas() { return reinterpret_cast<const unsigned char *>(wdbuf); }

constexpr int kNoCell = -1;

// The first field cell before the marker that is not marked yet, or kNoCell.
int first_unmarked() {
  const unsigned char *t = types(), *d = datas();
  for (int i = 0; i < kCells && d[i] != END_OF_DATA; ++i)
    if (waiting(t[i])) return i;
  return kNoCell;
}

// One pass of the steps from cell `from` to the marker; cells that are not
// field cells are passed over.
void pass(HWND hwnd, int from) {
  const unsigned char *t = types(), *d = datas();
  for (int i = from; inside(i) && d[i] != END_OF_DATA;) i = is_field_code(t[i]) ? step(hwnd, i) : i + 1;
}

// Every non-field cell is redrawn: label bytes as themselves (a blank label
// as a blank) in the label colours, NULL cells and the reserved cells of row
// 23 from column 76 as blanks. So are the field cells that no step draws,
// dates and cents, with their data in the field colours: a record read into
// the form (do_Read) shows whole, not with the dates and cents of the one
// before. Each row's neighbouring cells of one colour pair go out as one
// string; the row is scanned here with a table of what each byte draws,
// since this runs for every record shown.
enum Redraw : unsigned char { kSkip, kLabel, kReserved, kUndrawnField };

struct RedrawTable {
  std::array<Redraw, 256> kind{};
  std::array<char, 256> shown{};
  RedrawTable() {
    for (int b = 0; b < 256; ++b) {
      const auto t = static_cast<unsigned char>(b);
      const bool undrawn = t == FLD_CENT || t == FLD_MONTH || t == FLD_DAY || t == FLD_YEAR;
      kind[t] = undrawn ? kUndrawnField : is_field_code(t) ? kSkip : t == CELL_NULL ? kReserved : kLabel;
      shown[t] = t == CELL_NULL || t == CELL_BLANK_LABEL ? ' ' : static_cast<char>(t);
    }
  }
};
const RedrawTable kRedraw;

void restore_form(HWND hwnd) {
  std::memmove(wbuf, temp_buffer, kCells);
  if (!painting()) {
    set_data(eod_row * max_col + eod_col, END_OF_DATA);  // nothing to draw: a read for printing or export
    return;
  }
  const unsigned char *all = types();
  char text[max_col + 1];
  for (int row = 0; row < max_row; ++row) {
    const unsigned char *line = all + row * max_col;
    const int reserved_from = row == max_row - 1 ? 76 : max_col;
    auto kind_at = [&](int col) {
      const Redraw k = kRedraw.kind[line[col]];
      return k == kLabel && col >= reserved_from ? kReserved : k;
    };
    int col = 0;
    while (col < max_col) {
      const Redraw kind = kind_at(col);
      if (kind == kSkip) {
        ++col;
        continue;
      }
      const int start = col;
      int n = 0;
      for (; col < max_col && kind_at(col) == kind; ++col) {
        const char data = datas()[row * max_col + col];
        text[n++] = kind == kReserved       ? ' '
                    : kind == kUndrawnField ? (data >= 0x20 && data <= 0x7E ? data : ' ')
                                            : kRedraw.shown[line[col]];
      }
      text[n] = '\0';
      paint_text(hwnd, row, start, text,
                 kind == kReserved       ? Ink::reserved
                 : kind == kUndrawnField ? Ink::field
                                         : Ink::label);
    }
    // A status text at the right end of the head line ("<Last record>")
    // reaches into column 79, past the form: it goes with the rest of it.
    if (row == 0 && kind_at(max_col - 1) != kSkip) paint_text(hwnd, 0, max_col, " ", Ink::head);
  }
  set_data(eod_row * max_col + eod_col, END_OF_DATA);
}

}  // namespace

extern "C" void justify_fields(HWND hwnd) {
  // Every run drawn below, and the whole redraw, through one space.
  const kv::screen::PaintSession session(hwnd);
  cur_row = 0;
  for (;;) {
    progress = false;
    pass(hwnd, cur_row * max_col);
    const int left = first_unmarked();
    if (left < 0) break;
    if (!progress) {
      // Data that no step accepts (entries that were never checked): mark the
      // rest as it stands instead of looping.
      for (int i = left; inside(i) && !at_end(i); ++i)
        if (waiting(type_at(i))) set_type(i, mark_of(type_at(i)));
      break;
    }
    cur_row = row_of(left);
  }
  restore_form(hwnd);
}

extern "C" void align_fields(void) {
  const NoPainting quiet;
  justify_fields(0);
}
