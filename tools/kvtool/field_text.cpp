/*
 * Turns a field's cells into text and typed text back into cells. The form in wbuf says which
 * cells of a field take data and which are labels; wdbuf holds the data at the same positions, so
 * the form must be loaded first. type_into() blanks the field, cuts it into runs of field cells,
 * and chooses by their number, the text's layout and the field code how to spread the text over
 * them. A refused text comes back as a message, but the field's former data is gone by then.
 */
#include "field_text.h"

#include <korvane/cells.h>
#include <korvane/screen.h>
#include <kv/cp437.h>

#include <algorithm>
#include <vector>

namespace kvtool {
namespace {

using kv::records::Field;

bool unaligned(unsigned char code) {
  return code == FLD_ALPNUM || code == FLD_ALNMKY || code == FLD_ASCII || code == FLD_ASCIIKY;
}

// Asks the form, not the data, so the answer does not depend on what was typed.
bool field_cell(int i) { return is_field_code(static_cast<unsigned char>(wbuf[i])); }

// The result is a view into the caller's bytes and lives no longer than they do.
std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return trim_right(s);
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// The value as the user wrote it (UTF-8), in quotes.
std::string quoted(std::string_view text) { return "\"" + kv::text::file_text(text) + "\""; }

std::string too_long(std::string_view text, int cells) {
  return quoted(text) + " is longer than its field (" + std::to_string(cells) + " cells)";
}

std::string plural(std::size_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The runs of field cells of the field, in order; the label cells between
// them separate them.
std::vector<std::pair<int, int>> segments(const Field &f) {
  // Each pair is a start in the buffers and a length: a date field at 10 with labels at 12 and 15
  // gives (10,2), (13,2), (16,2).
  std::vector<std::pair<int, int>> out;
  for (int i = f.start; i < f.start + f.cells;) {
    if (!field_cell(i)) {
      ++i;
      continue;
    }
    // Cell i is a field cell, so end passes it and the outer loop moves on.
    int end = i;
    while (end < f.start + f.cells && field_cell(end)) ++end;
    out.emplace_back(i, end - i);
    i = end;
  }
  return out;
}

// Checks no length: callers compare the text with the run first, or it would spill into the cells
// behind. Cells after a shorter text keep their blanks.
void put(int start, std::string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k) wdbuf[start + static_cast<int>(k)] = text[k];
}

// The text stands cell for cell: every label of the field within it, and
// none missing, at its place.
bool laid_out(const Field &f, std::string_view text) {
  // A text may stop short after the last label: in an 8-cell date "01/02/8" is laid out, while
  // "1/02/85" is not, having '0' where the first '/' belongs. A field without labels never is.
  if (text.size() > static_cast<std::size_t>(f.cells)) return false;
  bool any_label = false;
  for (int k = 0; k < f.cells; ++k) {
    if (field_cell(f.start + k)) continue;
    any_label = true;
    if (static_cast<std::size_t>(k) >= text.size() || text[static_cast<std::size_t>(k)] != wbuf[f.start + k])
      return false;
  }
  return any_label;
}

// Gives at most `parts` pieces, and the last keeps any further separators: "1/2/3/85" in 3 parts
// ends with "3/85". The pieces are views into text.
std::vector<std::string_view> split(std::string_view text, std::string_view separators, std::size_t parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const auto at = text.find_first_of(separators);
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  out.push_back(text);
  return out;
}

// Each part into its run, left-aligned.
std::optional<std::string> put_parts(const std::vector<std::pair<int, int>> &runs,
                                     const std::vector<std::string_view> &parts, std::string_view text) {
  // Runs without a part stay blank. A part that is too long stops the loop with the earlier runs
  // already filled.
  for (std::size_t k = 0; k < parts.size() && k < runs.size(); ++k) {
    const std::string_view part = trim_right(parts[k]);
    if (part.size() > static_cast<std::size_t>(runs[k].second))
      return "part " + std::to_string(k + 1) + " of " + quoted(text) + " (" + quoted(part) + ") has " +
             plural(part.size(), "character", "characters") + "; the field holds " + std::to_string(runs[k].second) +
             " there";
    put(runs[k].first, part);
  }
  return std::nullopt;
}

// Needs two runs, dollars and cents. With runs of 6 and 2 cells, "12.5" puts "12" at the start of
// the first and "50" into the second. Characters other than digits are not refused here.
std::optional<std::string> type_money(const std::vector<std::pair<int, int>> &runs, std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  const auto dot = t.find('.');
  const std::string_view dollars = t.substr(0, dot);
  // A lone "." has neither dollars nor cents, so it gets no zeros and the field stays blank.
  std::string cents = dot == std::string_view::npos ? std::string() : std::string(t.substr(dot + 1));
  // A decimal number: the missing cent digits are zeros.
  const bool number = !dollars.empty() || !cents.empty();
  while (number && cents.size() < static_cast<std::size_t>(runs[1].second)) cents += '0';
  const auto limit = [&] {
    return "; the field holds " + plural(static_cast<std::size_t>(runs[0].second), "digit", "digits") +
           " before the point (a sign takes one of them) and " +
           plural(static_cast<std::size_t>(runs[1].second), "digit", "digits") + " after it";
  };
  if (dollars.size() > static_cast<std::size_t>(runs[0].second))
    return quoted(text) + " has " +
           (std::all_of(dollars.begin(), dollars.end(), digit) ? plural(dollars.size(), "digit", "digits")
                                                               : plural(dollars.size(), "character", "characters")) +
           " before the point" + limit();
  // Surplus cents are refused, not rounded: "1.505" does not fit two cells.
  if (cents.size() > static_cast<std::size_t>(runs[1].second))
    return quoted(text) + " has " + plural(cents.size(), "digit", "digits") + " after the point" + limit();
  put(runs[0].first, dollars);
  put(runs[1].first, cents);
  return std::nullopt;
}

// Month, day and year of a date in one of the forms a user writes.
std::optional<std::string> type_date(const std::vector<std::pair<int, int>> &runs, std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  auto parts = split(t, "/-", 3);
  if (parts.size() != 3) return quoted(text) + " is not a date MM/DD/YY";
  // "1985-3-7" becomes 3, 7, 1985 here, and "03", "07", "85" further down. The braces copy the
  // views before parts is overwritten.
  if (parts[0].size() == 4) parts = {parts[1], parts[2], parts[0]};  // YYYY-MM-DD
  std::string year(parts[2]);
  if (year.size() == 4) {
    // The field keeps two year digits, which field_values.cpp reads back as 19YY, so another
    // century would be lost.
    if (year.compare(0, 2, "19") != 0) return std::string("Invalid year.");
    year.erase(0, 2);
  }
  std::string month(parts[0]), day(parts[1]);
  if (month.size() == 1 && digit(month[0])) month.insert(month.begin(), '0');
  if (day.size() == 1 && digit(day[0])) day.insert(day.begin(), '0');
  if (month.size() > 2 || day.size() > 2 || year.size() > 2)
    return quoted(text) + " is not a date MM/DD/YY: its " +
           (month.size() > 2 ? "month"
            : day.size() > 2 ? "day"
                             : "year") +
           " has more than 2 digits";
  put(runs[0].first, month);
  put(runs[1].first, day);
  put(runs[2].first, year);
  return std::nullopt;
}

}  // namespace

std::string field_text(const Field &f) {
  if (!unaligned(f.code)) return kv::records::value(f);
  // A copy, since wdbuf changes with the next record.
  return std::string(trim_right(std::string_view(wdbuf + f.start, static_cast<std::size_t>(f.cells))));
}

std::optional<std::string> type_into(const Field &f, std::string_view text) {
  // Later steps write only the cells their text covers; without this, the end of a longer old
  // value would remain. An empty text thus clears the field.
  for (int k = 0; k < f.cells; ++k) wdbuf[f.start + k] = ' ';
  const auto runs = segments(f);
  if (runs.size() == 1) {
    const std::string_view t = trim_right(text);
    if (t.size() > static_cast<std::size_t>(runs[0].second)) return too_long(text, f.cells);
    put(runs[0].first, t);
    return std::nullopt;
  }
  // Tried before the typed forms so that a padded value returns to its own cells; type_money()
  // would move "  12.50" to the left.
  if (laid_out(f, text)) {
    for (std::size_t k = 0; k < text.size(); ++k)
      if (field_cell(f.start + static_cast<int>(k))) wdbuf[f.start + static_cast<int>(k)] = text[k];
    return std::nullopt;
  }
  // The run counts guard the fixed indexes into runs; a field with other counts is split at its
  // labels below.
  if (f.code == FLD_DOLLAR && runs.size() == 2) return type_money(runs, text);
  if (f.code == FLD_MONTH && runs.size() == 3) return type_date(runs, text);
  std::string labels;  // the label characters inside the field: a name's commas
  for (int k = 0; k < f.cells; ++k)
    if (!field_cell(f.start + k)) labels += wbuf[f.start + k];
  return put_parts(runs, split(text, labels, runs.size()), text);
}

}  // namespace kvtool
