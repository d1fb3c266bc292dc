// Movers, date checks and converters.
#include "emit.h"

#include "korvane/screen.h"
#include "member_list.h"

namespace part {
namespace {

std::string num(int n) { return std::to_string(n); }

// Double and float members share the cell loop with '.' and ',' as separators, and their converter
// takes the last two digits as cents.
bool is_money(Kind k) { return k == Kind::double_precision || k == Kind::floating; }
bool is_date(Kind k) { return k == Kind::date; }
bool loops_by_cell(Kind k) { return is_money(k) || is_date(k); }

// The loop head of money and date members and the test that skips their
// separators; plain members use the member line's own loop.
void write_cell_loop(OutputFile &out, const MemberCode &m, Kind kind) {
  // The emitted loop runs while buf holds one of the kind's codes or separators, so it finds the
  // end of the member by itself and uses no size.
  const std::string head = "for (row=" + num(m.row) + ",col=" + num(m.col) + ",i=0;buf(row,col) == ";
  if (is_money(kind)) {
    put_line(out, head + "0x11 || buf(row,col) == 0x12 || buf(row,col) == '.' || buf(row,col) == ',';col++) {");
    // Here col moves on but i does not, so separators take no place in the field: 1,234 fills
    // elements 0 to 3.
    put_line(out, "if (buf(row,col) == '.' || buf(row,col) == ',')continue;");
  } else {
    put_line(out, head + "0x16 || buf(row,col) == 0x17 || ");
    put_line(out, "buf(row,col) == 0x18 || buf(row,col) == '/' || buf(row,col) == '-';col++) {");
    put_line(out, "if (buf(row,col) == '/' || buf(row,col) == '-')continue;");
  }
  // Leaves two blocks open, the for and this else; close_cell_loop must follow the body.
  put_line(out, "else {");
}

void close_cell_loop(OutputFile &out) {
  // i is counted inside the else branch, past the continue, so it rises only for cells that were
  // copied.
  put_line(out, "++i;");
  put_char_line(out, '}');
  put_char_line(out, '}');
}

struct TypeWords {
  const char *type;
  const char *phrase;
  const char *conversion;
};

// Each conversion reads public_buffer into n, the names write_converter emits around it. Any kind
// beyond the first three gets the float words, so callers must pass only the four numeric kinds.
TypeWords words_of(Kind kind) {
  switch (kind) {
    case Kind::integer: return {"int", "an integer value", "n = atoi(public_buffer);"};
    case Kind::long_integer: return {"long", "a long integer value", "n = atol(public_buffer);"};
    case Kind::double_precision: return {"double", "a double precision value", "n = strtod(public_buffer,NULL);"};
    default: return {"float", "a floating point value", "n = atof(public_buffer);"};
  }
}

}  // namespace

// Reads the lines of the current form, so it must be called while that form is the current one;
// the strings in the result are copies.
MemberCode member_code(int n) {
  const char *l = line(n).data();
  MemberCode m;
  m.structure = structure_name();
  m.name = member_name(l);
  m.number = n;
  m.size = member_size(l);
  m.row = member_row(l);
  m.col = member_col(l);
  m.loop = member_loop(l);
  m.form = form_own_number();
  return m;
}

std::string write_movers(OutputFile &out, const MemberCode &m, Kind kind) {
  const std::string field = m.structure + "." + m.name;
  const std::string cell = "dbuf(" + num(m.row) + "," + num(m.col) + ")";
  // Dates carry their member number in the mover names: member 3 gives dbufTOS_M_3 and
  // S_M_3_TOdbuf. write_date_checks builds the first name again for its calls, so the two must
  // change together.
  const std::string suffix = is_date(kind) ? "_" + num(m.number) : "";

  put_comment(out, "Moves " + cell + " to " + field + ".");
  put_line(out, "void dbufTO" + m.structure + "_" + m.name + suffix + "(void)");
  put_char_line(out, '{');
  put_line(out, "int row,col,i;");
  // A plain member's loop line gets no brace here, so the single assignment below is its whole
  // body.
  if (loops_by_cell(kind)) write_cell_loop(out, m, kind);
  else put_line(out, m.loop);
  put_line(out, field + "[i] = dbuf(row,col);");
  if (loops_by_cell(kind)) close_cell_loop(out);
  put_char_line(out, '}');
  put_blank_lines(out);

  const std::string heading = "Moves " + field + " to " + cell + ".";
  put_comment(out, heading);
  put_line(out, "void " + m.structure + "_" + m.name + (is_date(kind) ? suffix + "_" : "") + "TOdbuf(HWND hwnd)");
  put_char_line(out, '{');
  put_line(out, "int row,col,i;");
  if (loops_by_cell(kind)) write_cell_loop(out, m, kind);
  else put_line(out, m.loop + " {");
  put_line(out, "dbuf(row,col) = " + field + "[i];");
  put_comment(out, "display column of data");
  put_line(out, "mvaddch(hwnd,row,col,dbuf(row,col));");
  if (loops_by_cell(kind)) close_cell_loop(out);
  else put_char_line(out, '}');
  put_char_line(out, '}');
  put_blank_lines(out);
  return heading;
}

std::string write_date_checks(OutputFile &out, const MemberCode &m) {
  // Form and member number together make the function names: form 2, member 5 gives
  // call_gregor_data_25.
  const std::string fd = num(m.form) + num(m.number);
  const std::string where = num(m.row) + "," + num(m.col);
  const std::string mover = "dbufTO" + m.structure + "_" + m.name + "_" + num(m.number) + "();";
  put_line(out, "extern int gregor_date(int n_row,int n_col);");
  put_line(out, "extern int gregor_due(HWND hwnd,int i,int n_row,int n_col);");
  put_blank_lines(out);

  put_comment(out, "Examines the given date.");
  put_comment(out, "Returns: errcde = -1 : invalid month");
  put_comment(out, "         errcde = -2 : invalid day");
  put_comment(out, "         errcde = -3 : invalid year");
  put_comment(out, "@" + num(m.number) + "$errcde = call_gregor_data_" + fd + "(hwnd," + where + ");");
  put_line(out, "int call_gregor_data_" + fd + "(HWND hwnd,int n_row,int n_col)");
  put_char_line(out, '{');
  put_line(out, "extern int errcde;");
  put_line(out, "gregor_date(n_row,n_col);");
  // Ordered by error code: entry code - 1 belongs to errcde == -code, so -2 picks "Invalid day."
  const char *const texts[] = {"\"Invalid month.\",", "\"Invalid day.\",", "\"Invalid year.\","};
  for (int code = 1; code <= 3; ++code) {
    put_line(out, "if (errcde == -" + num(code) + ") {");
    put_line(out, "WinMessageBox(HWND_DESKTOP,hwnd,");
    put_line(out, std::string(14, ' ') + texts[code - 1]);
    put_line(out, std::string(14, ' ') + "\"Error:\",");
    put_line(out, "              0,MB_OK | MB_ERROR);");
    put_line(out, "return errcde;");
    put_char_line(out, '}');
  }
  // Reached only when none of the three checks returned, so a date with one of these errors is not
  // moved into the structure.
  put_line(out, mover);
  put_line(out, "return errcde;");
  put_char_line(out, '}');
  put_blank_lines(out);

  const std::string heading = "the given date.";
  put_comment(out, "Sets the due date one month after the");
  put_comment(out, "given date or the number of days after");
  put_comment(out, heading);
  put_comment(out, "@" + num(m.number) + "$call_gregor_due_" + fd + "(hwnd,0," + where + ");");
  put_line(out, "void call_gregor_due_" + fd + "(HWND hwnd,int i,int n_row,int n_col)");
  put_char_line(out, '{');
  put_line(out, "gregor_due(hwnd,i,n_row,n_col);");
  put_line(out, mover);
  put_char_line(out, '}');
  put_blank_lines(out);
  return "Sets the due date one month after the given date or the number of days after the given date.";
}

std::string write_converter(OutputFile &out, const MemberCode &m, Kind kind) {
  const TypeWords w = words_of(kind);
  const std::string ty = w.type;
  const std::string field = m.structure + "." + m.name;
  const std::string size = num(m.size);
  const std::string heading = "Converts " + field + " to " + w.phrase + ".";
  put_comment(out, heading);
  // For kind double and member PRICE the text reads double double_double_PRICE =
  // double_PRICE(void); and write_model_block takes such a line apart at its first blank, its '='
  // and its '(', so this shape must stay.
  put_comment(
      out, "@" + num(m.number) + "$" + ty + " " + ty + "_" + ty + "_" + m.name + " = " + ty + "_" + m.name + "(void);");
  put_line(out, ty + " " + ty + "_" + ty + "_" + m.name + ";");
  put_blank_lines(out);
  put_line(out, ty + " " + ty + "_" + m.name + "(void)");
  put_char_line(out, '{');
  put_line(out, ty + " n;");
  // Clearing the buffer first provides the terminating zero that the conversion functions need
  // after the copied digits.
  put_line(out, "memset(public_buffer,'\\0',80);");
  // A field of one cell has no room for cents: its digit is taken whole
  // (the cent copy would start before the member and its length be -1).
  if (is_money(kind) && m.size >= 2) {
    // With size 5 and digits 12345, three digits are copied, '.' goes to index 3 and the two cents
    // to indexes 4 and 5, giving 123.45.
    put_line(out, "memmove(public_buffer,&" + field + "," + size + "-2);");
    put_line(out, "public_buffer[" + size + "-2] = '.'; // decimal point");
    put_line(out, "memmove(&public_buffer[" + size + "-1],&" + field + "[" + size + "-2],2); // cent");
  } else {
    put_line(out, "memmove(public_buffer,&" + field + "," + size + ");");
  }
  put_line(out, w.conversion);
  put_line(out, "return n;");
  put_char_line(out, '}');
  put_blank_lines(out);
  return heading;
}

}  // namespace part
