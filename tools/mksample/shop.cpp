// Building the sample shop through the library, as korvane itself would:
// the forms are laid out cell by cell, checked with form_chk, stored with
// form_wr and given their files with do_Create; every record goes through
// the entry checks, the blank marks and the alignment and then do_Add.
#include <os2.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "korvane/cells.h"
#include "kv/form_tools.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "shop.h"

namespace mksample {
namespace {

constexpr char kFormFile[] = "C:\\SHOP.FRM";

std::array<char, KV_CELLS> g_types, g_data, g_spare;

int at(int row, int col) { return row * max_col + col; }

// A form being laid out: row 0 as the empty form file has it for the slot
// (its number, blanks, and the TAB cells of a form without files), NULL
// cells everywhere else (they end field runs and show as blanks), labels and
// fields placed on top; the two digits of the form number typed over row 0.
class Layout {
 public:
  Layout(int slot, const char *number) {
    g_types.fill(0);
    g_data.fill(' ');
    const std::string image = kv::forms::empty_form_file_image(kFormFile);
    std::memcpy(g_types.data(), image.data() + (slot - 1) * FORM_BYTES, max_col);
    label(0, 0, number);
  }
  Layout &label(int row, int col, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) g_types[at(row, col) + static_cast<int>(i)] = text[i];
    return *this;
  }
  Layout &field(int row, int col, unsigned char code, int width) {
    for (int i = 0; i < width; ++i) g_types[at(row, col) + i] = static_cast<char>(code);
    return *this;
  }
  Layout &money(int row, int col, int dollars) {
    field(row, col, FLD_DOLLAR, dollars);
    label(row, col + dollars, ".");
    return field(row, col + dollars + 1, FLD_CENT, 2);
  }
  Layout &date(int row, int col) {
    field(row, col, FLD_MONTH, 2).label(row, col + 2, "/").field(row, col + 3, FLD_DAY, 2);
    return label(row, col + 5, "/").field(row, col + 6, FLD_YEAR, 2);
  }
  Layout &reference(const char *number) { return label(REFERENCE_ROW, REFERENCE_COL, number); }
};

// The End-of-data marker after the last field cell, as form_rd puts it.
void mark_end_of_data() {
  int last = at(23, 76);
  for (int i = 0; i < KV_CELLS; ++i)
    if (is_field_code(static_cast<unsigned char>(g_types[i]))) last = i;
  g_spare = g_types;
  eod_row = (last + 1) / max_col;
  eod_col = (last + 1) % max_col;
  g_data[last + 1] = END_OF_DATA;
}

void customer_form() {
  Layout(1, "01")
      .label(2, 30, "C U S T O M E R S")
      .label(5, 4, "Customer no.:")
      .field(5, 18, FLD_NUMKY_L, 6)
      .label(7, 4, "Name........:")
      .field(7, 18, FLD_ALPKY_L, 20)
      .label(9, 4, "Contact.....:")
      .field(9, 18, FLD_ALPNAME, 12)
      .label(9, 30, ",")
      .field(9, 31, FLD_ALPNAME, 10)
      .label(9, 43, "(last, first)")
      .label(11, 4, "City........:")
      .field(11, 18, FLD_ALPHA_L, 16)
      .label(13, 4, "Phone.......:")
      .field(13, 18, FLD_ALPNUM, 12)
      .label(15, 4, "Customer since:")
      .date(15, 20)
      .label(15, 30, "(MM/DD/YY)")
      .label(17, 4, "Credit limit:")
      .label(17, 18, "$")
      .money(17, 19, 5)
      .label(21, 4, "Ctrl-F1 finds by number or name, F2 lists names, Insert shows the order.")
      .reference("01");
}

void order_form() {
  Layout(2, "02")
      .label(2, 32, "O R D E R S")
      .label(4, 4, "(the order of the customer found on form 1)")
      .label(6, 4, "Order no....:")
      .field(6, 18, FLD_NUM_R, 6)
      .label(8, 4, "Item........:")
      .field(8, 18, FLD_ALPHA_L, 24)
      .label(10, 4, "Quantity....:")
      .field(10, 18, FLD_NUM_R, 4)
      .label(12, 4, "Unit price..:")
      .label(12, 18, "$")
      .money(12, 19, 4)
      .label(14, 4, "Ordered on..:")
      .date(14, 18)
      .label(16, 4, "Total.......:")
      .label(16, 18, "$")
      .money(16, 19, 6)
      .label(18, 4, "Oop-Run of SHOP.OOP computes the total and prints the order.")
      .reference("01");
}

std::string failure(const char *what) {
  char text[160];
  std::snprintf(text, sizeof text, "%s failed: errcde %d %s", what, errcde, errfunc);
  return text;
}

// Checks, stores and gives files to the form in the buffers, as Form-Build
// does: the set file first, then one index file per key field.
std::string build_form(int number, const char *set_file, const char *const *index_files, int indexes) {
  mark_end_of_data();
  FPT = (number - 1) * FORM_BYTES;
  cur_form = number - 1;
  if (form_chk(0) != 0) return failure("form_chk");
  if (form_wr(0) != 0) return failure("form_wr");
  std::strcpy(dlg_file_name, set_file);
  records_flag = 0;
  int rc = do_Create(0);
  for (int k = 0; k < indexes; ++k) {
    if (rc != NEXT_INDEX_NAME) return failure("do_Create");
    std::strcpy(dlg_file_name, index_files[k]);
    records_flag = 1;
    rc = do_Create(0);
  }
  if (rc != 0) return failure("do_Create");
  return {};
}

std::string two_digits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

void type(int row, int col, std::string_view text, int width, bool right = false) {
  std::string cells(static_cast<std::size_t>(width), ' ');
  const std::size_t n = std::min(text.size(), cells.size());
  cells.replace(right ? cells.size() - n : 0, n, text.substr(0, n));
  std::memcpy(&g_data[at(row, col)], cells.data(), cells.size());
}

// What F4 does with the form on screen.
std::string insert_shown_form() {
  if (check_entries(0) != 0) return failure("check_entries");
  mark_blank_fields();
  align_fields();
  if (do_Add(0, 0, 0) != 0) return failure("do_Add");
  return {};
}

std::string insert_customer(int n) {
  const Customer &c = kCustomers[n];
  type(5, 18, c.number, 6);
  type(7, 18, c.name, 20);
  type(9, 18, c.contact_last, 12);
  type(9, 31, c.contact_first, 10);
  type(11, 18, c.city, 16);
  type(13, 18, c.phone, 12);
  type(15, 20, two_digits(1 + n % 12), 2);
  type(15, 23, two_digits(1 + (n * 7) % 28), 2);
  type(15, 26, two_digits(80 + n % 15), 2);
  type(17, 19, std::to_string(500 + n * 250), 5, true);
  type(17, 25, "00", 2);
  return insert_shown_form();
}

const char *const kItems[] = {"Hammers",    "Paint brushes", "Garden hoses", "Light bulbs",
                              "Copy paper", "Flour sacks",   "Screws",       "Tea towels"};

std::string insert_order(int n) {
  type(6, 18, std::to_string(5001 + n), 6, true);
  type(8, 18, kItems[n % 8], 24);
  type(10, 18, std::to_string(1 + (n * 13) % 90), 4, true);
  type(12, 19, std::to_string(2 + (n * 7) % 40), 4, true);
  type(12, 24, n % 2 ? "50" : "95", 2);
  type(14, 18, two_digits(1 + n % 12), 2);
  type(14, 21, two_digits(1 + (n * 3) % 28), 2);
  type(14, 24, "96", 2);
  return insert_shown_form();
}

}  // namespace

std::string build_shop(bool records) {
  wbuf = g_types.data();
  wdbuf = g_data.data();
  temp_buffer = g_spare.data();
  std::strcpy(fmname, kFormFile);
  {
    // An empty form file as File-Open creates one; the forms are written into it.
    HFILE file = 0;
    ULONG action = 0;
    if (DosOpen(kFormFile, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
      return "cannot create SHOP.FRM";
    const int rc = kv::forms::write_empty_form_file(file, kFormFile);
    DosClose(file);
    if (rc != 0) return "cannot write SHOP.FRM";
  }
  for (int &r : related_forms) r = 32;

  customer_form();
  const char *const customer_indexes[] = {"C:\\CUSTNO.IDX", "C:\\CUSTNAME.IDX"};
  if (auto e = build_form(1, "C:\\CUSTOMER.SET", customer_indexes, 2); !e.empty()) return e;
  order_form();
  if (auto e = build_form(2, "C:\\ORDERS.SET", nullptr, 0); !e.empty()) return e;

  // Each customer and its order are one set of relational records: F4 on
  // the customer form brings up the order form, F4 there ends the set.
  related_forms[0] = 1;
  related_forms[1] = 1;
  for (int n = 0; records && n < kCustomerCount; ++n) {
    cur_form = 0;
    FPT = 0;
    if (form_rd(0) != 0) return failure("form_rd");
    if (do_Open(0) != 0) return failure("do_Open");
    if (auto e = insert_customer(n); !e.empty()) return e;
    if (cur_form != 1) return "the order form did not follow the customer";
    if (auto e = insert_order(n); !e.empty()) return e;
  }
  do_Close();
  wbuf = wdbuf = temp_buffer = nullptr;
  return write_step_program();
}

}  // namespace mksample
