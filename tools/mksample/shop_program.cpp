// SHOP.OOP: a fresh table made and loaded with the table container, as
// Table-Alloc and Table-Load do, the steps written into its elements as the
// Syntax dialog writes them, and the table stored as Table-Store does.
//
//  1 FORM        the order form; the user fills in quantity and price
//  2 LOAD        the quantity
//  3 > 0
//  4 IFF 6       something ordered: on to the total
//  5 GOTO 1      nothing ordered: fill in the form again
//  6 GOSUB 8     the total
//  7 GOTO 12
//  8 FLOAT       the unit price
//  9 *           times the quantity
// 10 STORE       into the total
// 11 RETURN
// 12 PRINTER
// 13 PRINT       the order form with its data
// 14 SPACE 30
// 15 /*          a comment line for the printer
// 16 Thank you.
// 17 */
// 18 LF
// 19 FF
// 20 HALT
#include <os2.h>

#include <cstring>

#include "korvane/table.h"
#include "kv/table_format.h"
#include "shop.h"

namespace mksample {
namespace {

constexpr char kProgramFile[] = "C:\\SHOP.OOP";

struct Cell {
  int row, col;
};
constexpr Cell kQuantity{10, 18}, kPrice{12, 19}, kTotal{16, 19};

struct Step {
  Cell cell;
  const char *statement;
};

constexpr Step kSteps[] = {
    {kQuantity, "FORM"},   {kQuantity, "LOAD"},     {kQuantity, "> 0"},     {kQuantity, "IFF 6"},
    {kQuantity, "GOTO 1"}, {kQuantity, "GOSUB 8"},  {kQuantity, "GOTO 12"}, {kPrice, "FLOAT"},
    {kQuantity, "*"},      {kTotal, "STORE"},       {kQuantity, "RETURN"},  {kQuantity, "PRINTER"},
    {kQuantity, "PRINT"},  {kQuantity, "SPACE 30"}, {kQuantity, "/*"},      {kQuantity, "Thank you."},
    {kQuantity, "*/"},     {kQuantity, "LF"},       {kQuantity, "FF"},      {kQuantity, "HALT"},
};

constexpr int kOrderForm = 2;

}  // namespace

std::string write_step_program() {
  std::strcpy(tbl_name, kProgramFile);
  ULONG action = 0;
  if (DosOpen(kProgramFile, &tbl_handle, &action, 0, FILE_NORMAL,
              OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,
              nullptr) != NO_ERROR)
    return "cannot create SHOP.OOP";
  const int allocated = tbl_alloc(0, TBL_GROUPS, TBL_PER_GROUP);
  if (tbl_handle != 0) DosClose(tbl_handle);
  tbl_handle = 0;
  if (allocated != 0) return "tbl_alloc failed for SHOP.OOP";
  if (tbl_load(0) != 0) return "tbl_load failed for SHOP.OOP";
  int n = 0;
  for (const Step &s : kSteps) {
    if (tbl_element(++n) == nullptr || tbl_current == nullptr) return "SHOP.OOP has too few steps";
    kv::table::write_step(tbl_current, {kOrderForm, s.cell.row, s.cell.col, s.statement});
  }
  if (tbl_store(0) != 0) return "tbl_store failed for SHOP.OOP";
  return {};
}

}  // namespace mksample
