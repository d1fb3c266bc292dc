/*
 * Reads the fields of the record in the cell buffers as typed values and as text for people.
 * field_value() takes the type from the field code and hands the field's text to the reader for
 * that type; when the reader refuses it, the value becomes display text, so unreadable data is
 * still passed on. A field with only blank data cells is null before any reader runs. Form and
 * record must both be in wbuf and wdbuf at the call.
 */
#include "field_values.h"

#include <korvane/cells.h>
#include <korvane/screen.h>
#include <kv/cp437.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "field_text.h"

namespace kvtool {
namespace {

using kv::records::Field;

bool digit(char c) { return c >= '0' && c <= '9'; }
bool field_cell(int i) { return is_field_code(static_cast<unsigned char>(wbuf[i])); }

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

constexpr int kNotDigits = -1;

// Two cells of digits or blanks as a number; kNotDigits when either is another byte.
int two_cells(char a, char b) {
  // A blank on either side is padding: " 5" and "5 " are both 5. Two blanks give 0, which
  // read_date() refuses as a month or day.
  if (!(digit(a) || a == ' ') || !(digit(b) || b == ' ')) return kNotDigits;
  if (a == ' ') return b == ' ' ? 0 : b - '0';
  return b == ' ' ? a - '0' : (a - '0') * 10 + (b - '0');
}

bool read_integer(std::string_view text, FieldValue &v) {
  const bool signed_ = !text.empty() && (text[0] == '-' || text[0] == '+');
  std::size_t i = signed_ ? 1 : 0;
  // Refuses a lone sign. 18 digits fit a long long, so the sum below cannot overflow.
  if (i >= text.size() || text.size() - i > 18) return false;
  long long n = 0;
  for (; i < text.size(); ++i) {
    if (!digit(text[i])) return false;
    n = n * 10 + (text[i] - '0');
  }
  v.integer = signed_ && text[0] == '-' ? -n : n;
  // Written anew from the number, so "+007" becomes "7".
  v.text = std::to_string(v.integer);
  return true;
}

// Money as the field holds it ("  12.50", " -3.5 "): dollars, '.', cents.
bool read_money(std::string_view text, FieldValue &v) {
  const auto dot = text.find('.');
  if (dot == std::string_view::npos) return false;
  // Padding may stand before or after the dollars, so every blank is dropped.
  std::string dollars;
  for (const char c : text.substr(0, dot))
    if (c != ' ') dollars += c;
  const std::string_view cent_cells = text.substr(dot + 1);
  if (cent_cells.size() > 3) return false;
  // Runs from the right so that a blank cell keeps its place as a zero: "5 " gives 50 cents and "
  // 5" gives 5. Afterwards scale is 10 to the number of cent cells.
  long long cents = 0, scale = 1;
  for (std::size_t k = cent_cells.size(); k-- > 0;) {
    const char c = cent_cells[k];
    if (c != ' ' && !digit(c)) return false;
    if (c != ' ') cents += (c - '0') * scale;
    scale *= 10;
  }
  // Kept apart from the number, because the whole part of "-0.50" is 0 and cannot carry a sign.
  bool negative = false;
  std::size_t i = 0;
  if (!dollars.empty() && (dollars[0] == '-' || dollars[0] == '+')) {
    negative = dollars[0] == '-';
    i = 1;
  }
  // 15 digits and at most 3 cent digits make 18, which units can hold.
  if (dollars.size() - i > 15) return false;
  long long whole = 0;
  for (; i < dollars.size(); ++i) {
    if (!digit(dollars[i])) return false;
    whole = whole * 10 + (dollars[i] - '0');
  }
  v.units = whole * scale + cents;
  if (negative) v.units = -v.units;
  v.decimals = static_cast<int>(cent_cells.size());
  // Built without the sign so that zeros can go in front: 5 with 2 decimals becomes "005", then
  // "0.05". A negative zero loses its sign.
  std::string digits = std::to_string(whole * scale + cents);
  if (v.decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(v.decimals))
      digits.insert(0, static_cast<std::size_t>(v.decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(v.decimals), ".");
  }
  v.text = (negative && v.units != 0 ? "-" : "") + digits;
  return true;
}

// MM/DD/YY as the ISO date 19YY-MM-DD.
bool read_date(std::string_view text, FieldValue &v) {
  if (text.size() != 8) return false;
  // kNotDigits is below 1, so one test catches both wrong bytes and blanks. " 3/ 7/85" becomes
  // 1985-03-07.
  const int month = two_cells(text[0], text[1]), day = two_cells(text[3], text[4]);
  if (month < 1 || day < 1 || !digit(text[6]) || !digit(text[7])) return false;
  char iso[32];
  std::snprintf(iso, sizeof iso, "19%c%c-%02d-%02d", text[6], text[7], month, day);
  v.text = iso;
  return true;
}

// A name's parts, each without its padding, with their separators.
std::string name_text(const Field &f) {
  // With a comma label, "SMITH   ,JOHN  " becomes "SMITH, JOHN". Empty parts at the end go
  // together with their separators; an empty part in the middle keeps its own.
  std::vector<std::string_view> parts;
  std::vector<char> separators;
  for (int i = f.start; i < f.start + f.cells;) {
    if (!field_cell(i)) {
      separators.push_back(wbuf[i]);
      ++i;
      continue;
    }
    int end = i;
    while (end < f.start + f.cells && field_cell(end)) ++end;
    parts.push_back(trim(std::string_view(wdbuf + i, static_cast<std::size_t>(end - i))));
    i = end;
  }
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  std::string out;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) {
      out += k - 1 < separators.size() ? separators[k - 1] : ' ';
      if (out.back() != ' ') out += ' ';
    }
    out += parts[k];
  }
  return out;
}

}  // namespace

ColumnType column_type(const Field &f) {
  switch (f.code) {
    case FLD_NUM_L:
    case FLD_NUM_R:
    case FLD_NUMKY_L:
    case FLD_NUMKY_R: return ColumnType::integer;
    case FLD_DOLLAR: return ColumnType::money;
    case FLD_MONTH: return ColumnType::date;
    default: return ColumnType::text;
  }
}

double FieldValue::money() const {
  // 1250 units with 2 decimals give 12.5. A double cannot hold every cent amount exactly; units
  // and text can.
  double scale = 1;
  for (int k = 0; k < decimals; ++k) scale *= 10;
  return static_cast<double>(units) / scale;
}

// Data under label cells does not count.
bool empty_field(const Field &f) {
  for (int i = f.start; i < f.start + f.cells; ++i)
    if (field_cell(i) && wdbuf[i] != ' ') return false;
  return true;
}

// Afterwards empty_field() holds for each of these fields, so field_value() gives null.
void clear_fields(const std::vector<Field> &fields) {
  for (const Field &f : fields) std::fill(wdbuf + f.start, wdbuf + f.start + f.cells, ' ');
}

std::string display_text(const Field &f) {
  if (empty_field(f)) return {};
  if (f.code == FLD_ALPNAME || f.code == FLD_ALPNAMEKY) return kv::text::file_text(name_text(f));
  const std::string text = field_text(f);
  // The view points into text, which must outlive it. Types other than money and dates keep their
  // leading blanks.
  const std::string_view shown = f.code == FLD_DOLLAR || f.code == FLD_MONTH ? trim(text) : std::string_view(text);
  return kv::text::file_text(shown);
}

FieldValue field_value(const Field &f) {
  FieldValue v;
  v.type = column_type(f);
  if (empty_field(f)) {
    // The type stays that of the column, though there is no value.
    v.null = true;
    return v;
  }
  const std::string text = field_text(f);
  bool read = false;
  switch (v.type) {
    case ColumnType::integer: read = read_integer(text, v); break;
    case ColumnType::money: read = read_money(text, v); break;
    case ColumnType::date: read = read_date(text, v); break;
    case ColumnType::text: break;
  }
  // The type can now differ from column_type(), so callers must go by v.type. A reader that
  // refuses has not written to v.
  if (!read) {
    // Text, or data that does not read as its type, as the person reads it.
    v.type = ColumnType::text;
    v.text = display_text(f);
  }
  return v;
}

}  // namespace kvtool
