// Building the member lines from the type cells and reading them back.
#include "member_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "korvane/cells.h"
#include "korvane/screen.h"
#include "reserved_names.h"

namespace part {
namespace {

constexpr std::size_t kDeclarationColumns = 22;
constexpr int kLabelSteps = 10;
// An automatic name of more letters than this is no name but a sentence.
constexpr std::size_t kAutomaticNameChars = 31;

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_alnum(unsigned char c) { return is_letter(c) || is_digit(c); }

// Codes that start a member: the field codes.
bool starts_member(unsigned char code) { return is_field_code(code); }

unsigned char at(const char *cells, int index) { return static_cast<unsigned char>(cells[index]); }

// The label before the field starting at `first`: the whole run of text
// cells to its left in its row, reaching left while the cell before is
// neither NULL, the End-of-data code nor a cell of another field. A field
// at column 0 has the last cells of the previous row, as many as the old
// window of 11 cells reached.
std::string label_before(const char *cells, int first) {
  const int end = first - 1;
  if (end < 0) return {};
  const int row_start = first - first % max_col;
  const int limit = first == row_start ? std::max(0, first - kLabelSteps - 1) : row_start;
  int start = end;
  while (start > limit) {
    const unsigned char left = at(cells, start - 1);
    if (left == CELL_NULL || left == END_OF_DATA || is_field_code(left)) break;
    --start;
  }
  if (const unsigned char c = at(cells, start); c == CELL_NULL || c == END_OF_DATA) ++start;
  std::string label;
  for (int i = start; i <= end; ++i) {
    const unsigned char c = at(cells, i);
    if (c >= 'A' && c <= 'Z') label += static_cast<char>(c + 32);
    else if (is_alnum(c) || c == ' ') label += static_cast<char>(c);
    else label += '_';
  }
  return label;
}

std::string fallback_name(unsigned char code, int n) {
  if (code >= FLD_MONTH && code <= FLD_YEAR) return "date_" + std::to_string(n);
  if (code == FLD_DOLLAR || code == FLD_CENT) return "amount_" + std::to_string(n);
  return "field_" + std::to_string(n);
}

// The label's first word, the symbols that end it ("no." gives "no")
// dropped; a label with fewer than two letters or digits among its first
// ten characters, or whose word starts with a digit (no C name can) or is
// longer than an automatic name may be, gives the name of its kind and
// number. Nothing is cut.
std::string member_name_of(const std::string &label, unsigned char code, int n) {
  int alnums = 0;
  for (std::size_t i = 0; i < label.size() && i < 10; ++i)
    if (is_alnum(static_cast<unsigned char>(label[i]))) ++alnums;
  std::size_t from = 0;
  while (from < label.size() && !is_alnum(static_cast<unsigned char>(label[from]))) ++from;
  if (alnums < 2 || from == label.size() || is_digit(static_cast<unsigned char>(label[from])))
    return fallback_name(code, n);
  const std::size_t to = label.find(' ', from);
  std::string word = label.substr(from, to == std::string::npos ? std::string::npos : to - from);
  while (!word.empty() && word.back() == '_') word.pop_back();
  if (word.size() > kAutomaticNameChars) return fallback_name(code, n);
  return word;
}

struct Extent {
  int cells = 0;  // cells the field covers from its first
  int size = 0;   // the member's size
};

// The field's cells within its row (from column `col`, row base `row0`).
Extent extent_of(const char *cells, int row0, int col, unsigned char code) {
  const int first = row0 + col;
  const int room = max_col - col;
  auto same_run = [&](int from) {
    int n = from;
    while (n < room && (at(cells, first + n) == code || at(cells, first + n) == ',')) ++n;
    return n;
  };
  if (code == FLD_DOLLAR) {
    int dot = 0;
    while (dot < room && at(cells, first + dot) != '.') ++dot;
    if (dot < room) {
      int n = dot + 1;
      while (n < room && at(cells, first + n) == FLD_CENT) ++n;
      return {n, n - 1};
    }
    const int n = same_run(0);
    return {n, n};
  }
  if (code == FLD_MONTH) return {room < 8 ? room : 8, 6};
  const int n = same_run(0);
  return {n, n};
}

// `name`, or when an earlier member of the structure has it, the first of
// name_2, name_3, ... that none has: two members of one name would not
// compile.
std::string unique_name(const std::string &name, std::set<std::string> &taken) {
  std::string unique = name;
  for (int k = 2; taken.contains(unique) || is_reserved_name(unique); ++k) unique = name + "_" + std::to_string(k);
  taken.insert(unique);
  return unique;
}

std::string hex2(unsigned char code) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", code);
  return text;
}

std::string loop_of(int row, int col, unsigned char code) {
  std::string loop = "for (row=" + std::to_string(row) + ",col=" + std::to_string(col) + ",i=0;buf(row,col) == ";
  if (code == FLD_ALPNAME) loop += "0x0c || buf(row,col) == ',';col++,i++)";
  else if (code == FLD_ALPNAMEKY) loop += "0x1b || buf(row,col) == ',';col++,i++)";
  else loop += "0x" + hex2(code) + ";col++,i++)";
  return loop;
}

// The offset of the last comma directly after an AlpNameKy cell; -1 when none.
int last_comma(const char *cells, int first, int n) {
  int offset = -1;
  for (int i = 1; i < n; ++i)
    if (at(cells, first + i) == ',' && at(cells, first + i - 1) == FLD_ALPNAMEKY) offset = i;
  return offset;
}

std::string padded(std::string declaration) {
  if (declaration.size() < kDeclarationColumns) declaration.resize(kDeclarationColumns, ' ');
  return declaration;
}

constexpr int kNotFound = -1;

int number_after(const char *line, const char *marker) {
  const char *p = std::strstr(line, marker);
  if (p == nullptr) return kNotFound;
  p += std::strlen(marker);
  if (!is_digit(static_cast<unsigned char>(*p))) return kNotFound;
  int n = 0;
  while (is_digit(static_cast<unsigned char>(*p)) && n < 100000) n = n * 10 + (*p++ - '0');
  return n;
}

}  // namespace

std::vector<std::string> build_member_lines(const char *cells) {
  std::vector<std::string> lines;
  std::set<std::string> taken;
  for (int row = 0; row < max_row; ++row) {
    const int row0 = row * max_col;
    for (int col = 0; col < max_col;) {
      const unsigned char code = at(cells, row0 + col);
      if (!starts_member(code)) {
        ++col;
        continue;
      }
      const int n = static_cast<int>(lines.size()) + 1;
      const Extent e = extent_of(cells, row0, col, code);
      const std::string name = unique_name(member_name_of(label_before(cells, row0 + col), code, n), taken);
      std::string text = padded("char " + name + "[" + std::to_string(e.size) + "];");
      text += "// dbuf(" + std::to_string(row) + "," + std::to_string(col) + ") - " + loop_of(row, col, code);
      if (code == FLD_ALPNAMEKY)
        if (const int comma = last_comma(cells, row0 + col, e.cells); comma >= 0) text += " " + std::to_string(comma);
      lines.push_back(text);
      col += e.cells > 0 ? e.cells : 1;
    }
  }
  return lines;
}

std::string closing_line(const std::string &structure_name) { return "} " + structure_name + ";"; }

std::string member_name(const char *line) {
  const std::size_t len = std::strlen(line);
  if (len <= 5) return {};
  const char *open = std::strchr(line + 5, '[');
  return open == nullptr ? std::string(line + 5) : std::string(line + 5, static_cast<std::size_t>(open - line - 5));
}

int member_size(const char *line) { return number_after(line, "["); }
int member_row(const char *line) { return number_after(line, "dbuf("); }

int member_col(const char *line) {
  const char *p = std::strstr(line, "dbuf(");
  if (p == nullptr) return kNotFound;
  return number_after(p, ",");
}

int member_type(const char *line) {
  const char *dash = std::strstr(line, ") - ");
  if (dash == nullptr) return kNotFound;
  const char *close = std::strchr(dash + 4, ')');
  if (close == nullptr) return kNotFound;
  const char *hex = std::strstr(close, "== 0x");
  if (hex == nullptr) return kNotFound;
  unsigned value = 0;
  if (std::sscanf(hex + 5, "%2x", &value) != 1) return kNotFound;
  return static_cast<int>(value);
}

std::string member_loop(const char *line) {
  const char *p = std::strstr(line, "for (");
  if (p == nullptr) return {};
  const char *end = std::strstr(p, "col++,i++)");
  return end == nullptr ? std::string(p) : std::string(p, static_cast<std::size_t>(end - p) + 10);
}

std::string member_declaration(const char *line) {
  const char *semi = std::strchr(line, ';');
  return semi == nullptr ? std::string(line) : std::string(line, static_cast<std::size_t>(semi - line) + 1);
}

std::string renamed_line(const char *line, const std::string &name) {
  const char *open = std::strchr(line, '[');
  const char *semi = std::strchr(line, ';');
  const std::string size_part = open != nullptr && semi != nullptr && semi > open
                                    ? std::string(open, static_cast<std::size_t>(semi - open) + 1)
                                    : "[0];";
  std::string text = line;
  if (text.size() < kDeclarationColumns) text.resize(kDeclarationColumns, ' ');
  const std::string declaration = padded("char " + name + size_part);
  const std::size_t comment = text.find("// ");
  return declaration + (comment == std::string::npos ? std::string() : text.substr(comment));
}

bool is_c_name(const std::string &name, std::size_t limit) {
  if (name.empty() || name.size() > limit || is_digit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!is_alnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace part
