// The column names of the cells tbl_alloc names its elements with.
#include <array>

#include "korvane/table.h"

namespace {

// Index 0 is "0"; 1..26 are "A".."Z"; then "AA", "AB" .. in two-letter
// order up to "LO" at 327.
struct ColumnNames {
  std::array<std::array<char, 3>, TBL_COLUMNS + 1> names{};
  constexpr ColumnNames() {
    names[0] = {'0', '\0', '\0'};
    for (int i = 1; i <= 26; ++i) names[i] = {static_cast<char>('A' + i - 1), '\0', '\0'};
    for (int i = 27; i <= TBL_COLUMNS; ++i) {
      const int pair = i - 27;
      names[i] = {static_cast<char>('A' + pair / 26), static_cast<char>('A' + pair % 26), '\0'};
    }
  }
};

constexpr ColumnNames kColumns;

}  // namespace

const char *tbl_column_name(int column) {
  if (column < 0 || column > TBL_COLUMNS) return "";
  return kColumns.names[column].data();
}
