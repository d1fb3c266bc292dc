// The field-type table: one row per field code, as the Field types dialog
// lists them, with the alignment, mark and layout-check code of each.
#include "korvane/cells.h"
#include "korvane/status_codes.h"

#include <array>

namespace {

// A Ky row repeats in its fifth value the code of the plain type it is based on: FLD_ALPKY_L
// carries FLD_ALPHA_L, while a plain row carries its own code. Month, Day and Year share
// MARK_NONE, so a mark cannot tell them apart. Keep the array size equal to the number of rows: a
// missing row would become a zero-filled one that a search for code 0 finds.
constexpr std::array<kv_field_type, 19> kFieldTypes{{
    {FLD_ALPHA_L, "Alpha (L)", 117, 0, FLD_ALPHA_L, ALIGN_LEFT, MARK_ALPHA_L, KV_LAYOUT_ALPHA_L},
    {FLD_ALPHA_R, "Alpha (R)", 118, 0, FLD_ALPHA_R, ALIGN_RIGHT, MARK_ALPHA_R, KV_LAYOUT_ALPHA_R},
    {FLD_ALPNAME, "AlpName", 119, 0, FLD_ALPNAME, ALIGN_LEFT, MARK_ALPNAME, KV_LAYOUT_ALPNAME},
    {FLD_NUM_L, "Num (L)", 120, 0, FLD_NUM_L, ALIGN_LEFT, MARK_NUM_L, KV_LAYOUT_NUM_L},
    {FLD_NUM_R, "Num (R)", 121, 0, FLD_NUM_R, ALIGN_RIGHT, MARK_NUM_R, KV_LAYOUT_NUM_R},
    {FLD_ALPNUM, "AlpNum", 122, 0, FLD_ALPNUM, ALIGN_NONE, MARK_ALPNUM, KV_LAYOUT_ALPNUM},
    {FLD_MONTH, "Month", 123, 0, FLD_MONTH, ALIGN_NONE, MARK_NONE, KV_LAYOUT_MONTH},
    {FLD_DAY, "Day", 124, 0, FLD_DAY, ALIGN_NONE, MARK_NONE, 0},
    {FLD_YEAR, "Year", 125, 0, FLD_YEAR, ALIGN_NONE, MARK_NONE, 0},
    {FLD_DOLLAR, "Dollar", 126, 0, FLD_DOLLAR, ALIGN_RIGHT, MARK_DOLLAR, KV_LAYOUT_MONEY_CENT},
    {FLD_CENT, "Cent", 127, 0, FLD_CENT, ALIGN_NONE, MARK_CENT, 0},
    {FLD_ALPKY_L, "AlpKy (L)", 128, 1, FLD_ALPHA_L, ALIGN_LEFT, MARK_ALPKY_L, KV_LAYOUT_ALPKY_L},
    {FLD_ALPKY_R, "AlpKy (R)", 129, 1, FLD_ALPHA_R, ALIGN_RIGHT, MARK_ALPKY_R, KV_LAYOUT_ALPKY_R},
    {FLD_ALPNAMEKY, "AlpNameKy", 130, 1, FLD_ALPNAME, ALIGN_LEFT, MARK_ALPNAMEKY, KV_LAYOUT_ALPNAMEKY},
    {FLD_NUMKY_L, "NumKy (L)", 131, 1, FLD_NUM_L, ALIGN_LEFT, MARK_NUMKY_L, KV_LAYOUT_NUMKY_L},
    {FLD_NUMKY_R, "NumKy (R)", 132, 1, FLD_NUM_R, ALIGN_RIGHT, MARK_NUMKY_R, KV_LAYOUT_NUMKY_R},
    {FLD_ALNMKY, "AlNmKy", 133, 1, FLD_ALPNUM, ALIGN_NONE, MARK_ALNMKY, KV_LAYOUT_ALNMKY},
    {FLD_ASCIIKY, "AsciiKy", 134, 1, FLD_ASCII, ALIGN_NONE, MARK_ASCIIKY, KV_LAYOUT_ASCIIKY},
    {FLD_ASCII, "ASCII", 135, 0, FLD_ASCII, ALIGN_NONE, MARK_ASCII, KV_LAYOUT_ASCII},
}};

}  // namespace

// The pointer leads into the constant table, so it stays valid and is not freed; a code without a
// row gives null.
extern "C" const kv_field_type *field_type_of(unsigned char code) {
  for (const auto &row : kFieldTypes)
    if (row.code == code) return &row;
  return nullptr;
}

// MARK_NONE answers both for an unknown code and for the three date types.
extern "C" unsigned char mark_of(unsigned char code) {
  const kv_field_type *row = field_type_of(code);
  return row ? row->mark : static_cast<unsigned char>(MARK_NONE);
}

extern "C" unsigned char code_of_mark(unsigned char mark) {
  // The mark is tested before the scan because a scan for MARK_NONE would stop at FLD_MONTH, the
  // first row holding it.
  if (!is_field_mark(mark)) return 0;
  for (const auto &row : kFieldTypes)
    if (row.mark == mark) return row.code;
  return 0;
}

extern "C" const char *field_type_name(unsigned char code) {
  // These two cell values are named ahead of the table search; any other code without a row gives
  // an empty text, never null.
  if (code == CELL_NULL) return "NULL";
  if (code == END_OF_DATA) return "End-of-data";
  const kv_field_type *row = field_type_of(code);
  return row ? row->name : "";
}
