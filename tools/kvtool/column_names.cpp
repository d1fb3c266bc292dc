#include "column_names.h"

#include <korvane/cells.h>
#include <korvane/forms.h>
#include <korvane/screen.h>
#include <kv/cp437.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace kvtool {
namespace {

using kv::records::Field;

unsigned char type_at(int i) { return static_cast<unsigned char>(wbuf[i]); }

// A cell that holds no text: a NULL cell, a label shown as a blank, a blank.
bool gap(unsigned char t) { return t == ' ' || t == CELL_NULL || t == CELL_BLANK_LABEL; }
bool label_char(unsigned char t) { return !is_field_code(t) && t != CELL_NULL && t != CELL_BLANK_LABEL; }

// $, and the cent, pound, yen, peseta and florin signs of code page 437.
bool currency_sign(unsigned char t) { return t == '$' || (t >= 0x9B && t <= 0x9F); }

bool has_letter_or_digit(std::string_view text) {
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// A label's text without surrounding blanks and without the dots and colons
// that lead up to a field.
std::string tidy(std::string text) {
  const auto last = text.find_last_not_of(" .:");
  text.erase(last == std::string::npos ? 0 : last + 1);
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return kv::text::file_text(text);
}

// The label run that ends at cell `end` (exclusive), back to a field, a
// NULL cell or a gap of two blanks, not before `row_start`.
int label_start(int row_start, int end) {
  int begin = end;
  while (begin > row_start && label_char(type_at(begin - 1))) {
    if (type_at(begin - 1) == ' ' && begin - 2 >= row_start && type_at(begin - 2) == ' ') break;
    --begin;
  }
  return begin;
}

// The field's own label: the text left of it on its row, across a
// currency sign.
std::string own_label(const Field &f) {
  const int row_start = f.start - f.start % max_col;
  int end = f.start;
  while (end > row_start && gap(type_at(end - 1))) --end;
  while (end > row_start && currency_sign(type_at(end - 1))) {
    --end;
    while (end > row_start && gap(type_at(end - 1))) --end;
  }
  const std::string text = tidy(std::string(wbuf + label_start(row_start, end), wbuf + end));
  return has_letter_or_digit(text) ? text : std::string();
}

// The labels of the cells [from, to) of a row, each run with its text.
struct Run {
  int begin, end;
  std::string text;
};
std::vector<Run> label_runs(int row, int from, int to) {
  std::vector<Run> runs;
  const int row_start = row * max_col;
  for (int end = row_start + to; end > row_start + from;) {
    if (!label_char(type_at(end - 1)) || type_at(end - 1) == ' ') {
      --end;
      continue;
    }
    const int begin = std::max(label_start(row_start, end), row_start + from);
    runs.push_back({begin, end, tidy(std::string(wbuf + begin, wbuf + end))});
    end = begin;
  }
  return runs;
}

// The nearest label of a field without one of its own: on its row, on
// either side (beyond a gap, or after it), the closest; else a heading in
// the row above over the field's cells (read past one ruling line of
// dashes and the like). Row 0 (the form's number and set file) and the
// reserved cells of row 23 hold no labels.
std::string nearest_label(const Field &f) {
  const int row = f.start / max_col, first = f.start % max_col, last = first + f.cells - 1;
  const int row_end = row == REFERENCE_ROW ? REFERENCE_COL - 1 : max_col;
  std::optional<int> best_distance;
  std::string best;
  for (const Run &run : label_runs(row, 0, row_end)) {
    if (!has_letter_or_digit(run.text)) continue;
    const int from = run.begin % max_col, to = (run.end - 1) % max_col;
    if (from >= first && to <= last) continue;  // a name's comma and other labels inside the field
    const int distance = to < first ? first - to : from - last;
    if (!best_distance || distance < *best_distance) {
      best_distance = distance;
      best = run.text;
    }
  }
  if (!best.empty()) return best;
  for (int above = row - 1; above >= 1 && above >= row - 2; --above) {
    bool ruling = false;
    for (int c = first; c <= last; ++c) {
      const unsigned char t = type_at(above * max_col + c);
      if (is_field_code(t)) return {};  // the row above holds another field
    }
    for (const Run &run : label_runs(above, first, last + 1)) {
      // The whole label the cells above belong to.
      const int row_start = above * max_col;
      int end = run.end;
      while (end < row_start + max_col && label_char(type_at(end)) &&
             !(type_at(end) == ' ' && end + 1 < row_start + max_col && type_at(end + 1) == ' '))
        ++end;
      const std::string text = tidy(std::string(wbuf + label_start(row_start, run.begin), wbuf + end));
      if (has_letter_or_digit(text)) return text;
      ruling = ruling || !text.empty();
    }
    if (!ruling) return {};
  }
  return {};
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Blanks around it, case and underscores aside; runs of blanks as one.
std::string comparable(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const char k = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (k == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += k;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::vector<std::string> column_names(const std::vector<Field> &fields) {
  std::vector<std::string> names;
  std::set<std::string> used;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    std::string name = own_label(fields[k]);
    if (name.empty()) name = nearest_label(fields[k]);
    if (name.empty()) name = "field_" + std::to_string(k + 1);
    std::string unique = name;
    for (int n = 2; used.count(comparable(unique)) != 0; ++n) unique = name + " " + std::to_string(n);
    used.insert(comparable(unique));
    names.push_back(unique);
  }
  return names;
}

std::string sql_identifier(std::string_view text, const std::string &fallback, std::set<std::string> &used) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) name += c;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) name = fallback;
  if (std::isdigit(static_cast<unsigned char>(name[0])) || lower_ascii(name).rfind("sqlite_", 0) == 0)
    name = "F_" + name;
  std::string unique = name;
  for (int k = 2; used.count(lower_ascii(unique)) != 0; ++k) unique = name + "_" + std::to_string(k);
  used.insert(lower_ascii(unique));
  return unique;
}

std::vector<std::string> sql_columns(const std::vector<Field> &fields) {
  const std::vector<std::string> names = column_names(fields);
  std::set<std::string> used{"recno"};
  std::vector<std::string> columns;
  for (std::size_t k = 0; k < fields.size(); ++k)
    columns.push_back(sql_identifier(names[k], "field_" + std::to_string(k + 1), used));
  return columns;
}

bool names_column(std::string_view cell, std::string_view name) { return comparable(cell) == comparable(name); }

}  // namespace kvtool
