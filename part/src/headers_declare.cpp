// Enter and Declare: renaming a member before the structure is written,
// declaring it afterwards.
#include <cstdlib>
#include <cstring>

#include "emit.h"
#include "form_code.h"
#include "generator.h"
#include "headers_dialog.h"
#include "korvane/cells.h"
#include "korvane/screen.h"
#include "member_list.h"
#include "messages.h"
#include "part_app.h"
#include "reserved_names.h"
#include "scan_form.h"

namespace part {
namespace {

// Turns a member number typed in the dialog into either a renamed member line or generated code,
// depending on the phase. Before the structure is written, a new name replaces the one in the
// member line; afterwards the line's type code decides which code is appended to the "c1" file.
// Date and text members get their movers at once, while Num and Dollar members get a converter and
// leave their movers pending. Pending movers are written when another member is declared, on
// Continue or on closing, and after_movers then picks the next step from the phase. The current
// member must be read before either path runs.
constexpr std::size_t kNameLimit = 10;

// The buffer has one extra byte for the zero. It starts out zeroed, so the search for '\0' finds
// an end even when the query stores nothing, and the result is then empty.
std::string item_text(HWND dlg, ULONG id, std::size_t chars) {
  std::string text(chars + 1, '\0');
  WinQueryDlgItemText(dlg, id, static_cast<LONG>(text.size()), text.data());
  text.resize(text.find('\0'));
  return text;
}

// The structures go to out_file itself and the converters and movers to this second file:
// "forms.c" gives "forms.c1".
std::string code_file() { return with_first_dot_extension(gen().out_file, "c1"); }

bool code_file_is_empty() {
  std::string bytes;
  return !read_all(code_file(), bytes) || bytes.empty();
}

// Reads "Member #"; false (after its message) when it names no member.
// An input error keeps the names changed so far: they are in the
// structure and must reach the member file too.
bool read_member_number(HWND dlg) {
  auto &g = gen();
  const std::string text = item_text(dlg, IDE_MEMBER, 3);
  if (text.empty() || text[0] < '0' || text[0] > '9') {
    Beep();
    message_box(dlg, "Enter the structure member number now.", "Missing:", MB_OK | MB_INFORMATION);
    // Zero makes the next Declare read the form's own number again.
    g.declaring_form = 0;
    return false;
  }
  // atoi stops at the first character that is no digit, so "12x" gives 12. "0" passes the digit
  // test above and is refused by the range test below.
  const int n = std::atoi(text.c_str());
  if (n < 1 || n > g.member_count || n >= g.capacity) {
    message_box(dlg, "Invalid structure member number.", "Error:", MB_CANCEL | MB_ERROR);
    g.declaring_form = 0;
    return false;
  }
  g.current_member = n;
  return true;
}

// What follows the movers: the pending class is settled, then the next
// form, the end of the dialog, or the declaration (of kind `declared`) is
// recorded.
void after_movers(HWND dlg, HWND hwnd, bool declared_now, Kind declared = Kind::none) {
  auto &g = gen();
  if (movers_pending()) g.pending_class = kPendingDone;
  clear_status(hwnd);
  Beep();
  if (g.phase == GenPhase::coding_from_continue) {
    g.phase = GenPhase::structure;
    if (next_form(hwnd)) WinDismissDlg(dlg, DID_OK);
  } else if (g.phase == GenPhase::coding_from_close) {
    WinDismissDlg(dlg, DID_OK);
  } else if (declared_now) {
    g.last_declared = g.current_member;
    g.last_kind = declared;
  } else {
    // The movers of an earlier member: the member on hand is still to be
    // declared.
    g.last_declared = 0;
  }
}

// The question a date or text member answers with Yes.
bool source_or_destination(HWND dlg) {
  return message_box(dlg, "Source vs. Destination ?", "Do you like to generate code for ", MB_YESNO | MB_QUERY) ==
         MBID_YES;
}

// The radio buttons keep their numeric type: the next declaration of a
// numeric member takes it without another click.
void declare_with_movers(HWND dlg, HWND hwnd, OutputFile &out, Kind kind) {
  auto &g = gen();
  g.last_declared = g.current_member;
  const MemberCode m = member_code(g.current_member);
  // The run's first declaration is the model of the lookups' display code:
  // a text member's is the call that shows it, noted as a converter notes
  // its call. Later text members leave the model to the first.
  if (kind == Kind::other) {
    if (code_file_is_empty())
      put_comment(out, "@" + std::to_string(m.number) + "$" + m.structure + "_" + m.name + "TOdbuf(hwnd);");
    else g.declaring_form = 0;
  }
  g.last_heading = write_movers(out, m, kind);
  if (kind == Kind::date) g.last_heading = write_date_checks(out, m);
  out.close();
  after_movers(dlg, hwnd, true, kind);
}

// Writes only the converter. With a non-zero `pending` the movers wait, so the same member can
// still be declared in another allowed kind; the movers then follow the last kind declared.
void declare_converter(HWND hwnd, OutputFile &out, int pending) {
  auto &g = gen();
  if (pending != 0) g.pending_class = pending;
  g.last_heading = write_converter(out, member_code(g.current_member), g.selected);
  g.last_kind = g.selected;
  g.last_declared = g.current_member;
  out.close();
  clear_status(hwnd);
  Beep();
}

// Relies on the order of Kind: integer (1) to floating (4) are the radio buttons' kinds, date (5)
// and other (6) lie outside.
bool is_numeric(Kind k) { return k >= Kind::integer && k <= Kind::floating; }
bool is_money_kind(Kind k) { return k == Kind::double_precision || k == Kind::floating; }

void declaration(HWND dlg, HWND hwnd) {
  auto &g = gen();
  if (!is_numeric(g.selected)) {
    Beep();
    message_box(dlg, "Point-and-click the radio button.", "Integer ? Long ? Double ? Float ?", MB_OK | MB_INFORMATION);
    g.declaring_form = 0;
    return;
  }
  if (g.current_member == g.last_declared &&
      (g.selected == g.last_kind || g.last_kind == Kind::date || g.last_kind == Kind::other)) {
    Beep();
    message_box(dlg, "Already declared.", g.last_heading.c_str(), MB_OK | MB_INFORMATION);
    return;
  }
  // The movers the last numeric member still waits for come first; the
  // member on hand is declared on the same press.
  if (g.current_member != g.last_declared && g.last_declared > 0 && movers_pending()) write_pending_movers(dlg, hwnd);
  OutputFile out;
  out.open_append(code_file());
  show_status(hwnd, "Coding, wait...");
  const int t = member_type(line(g.current_member).data());
  switch (t) {
    case FLD_MONTH:
      if (source_or_destination(dlg)) declare_with_movers(dlg, hwnd, out, Kind::date);
      else clear_status(hwnd);
      return;
    case FLD_ALPHA_R:
    case FLD_ALPNAME:
    case FLD_ALPHA_L:
    case FLD_ALPNUM:
    case FLD_ASCII:
    case FLD_ALPKY_L:
    case FLD_ALPKY_R:
    case FLD_ALPNAMEKY:
    case FLD_NUMKY_L:
    case FLD_NUMKY_R:
    case FLD_ALNMKY:
    case FLD_ASCIIKY:
      if (source_or_destination(dlg)) declare_with_movers(dlg, hwnd, out, Kind::other);
      else clear_status(hwnd);
      return;
    case FLD_NUM_L:
    case FLD_NUM_R:
      if (is_money_kind(g.selected)) {
        clear_status(hwnd);
        message_box(dlg, "Integer or long type declaration only.", t == FLD_NUM_L ? "Num (R)" : "Num (L)",
                    MB_OK | MB_ERROR);
        return;
      }
      declare_converter(hwnd, out, t);
      return;
    case FLD_DOLLAR:
      if (!is_money_kind(g.selected)) {
        clear_status(hwnd);
        message_box(dlg, "Double or Float type declaration only.", "$Dollar & Cent type.", MB_OK | MB_ERROR);
        return;
      }
      declare_converter(hwnd, out, t);
      return;
    default: declare_converter(hwnd, out, 0); return;
  }
}

}  // namespace

void write_pending_movers(HWND dlg, HWND hwnd) {
  auto &g = gen();
  const int n = g.last_declared;
  // Without a usable member nothing is written, but after_movers still runs, so the pending class
  // is settled and Continue or closing goes on.
  if (n >= 1 && n <= g.member_count) {
    OutputFile out;
    out.open_append(code_file());
    show_status(hwnd, "Coding, wait...");
    // Uses last_kind and not `selected`: a radio button may have been clicked since the member was
    // declared.
    write_movers(out, member_code(n), g.last_kind);
  }
  after_movers(dlg, hwnd, false);
}

void rename_member(HWND dlg, HWND hwnd) {
  auto &g = gen();
  // Read beyond the limit, so that a longer name is refused, not cut.
  const std::string name = item_text(dlg, IDE_VARIABLE, kNameLimit + kNameChars);
  if (name.empty()) {
    Beep();
    message_box(dlg, "Enter the structure variable name now.", "Missing:", MB_OK | MB_INFORMATION);
    return;
  }
  // The name goes into the declaration and into the names of the generated
  // functions: it must be a C name.
  const char *why = nullptr;
  if (!is_c_name(name, name.size())) why = "Use letters, digits and '_', not starting with a digit.";
  else if (name.size() > kNameLimit) why = "At most 10 characters: the name would be cut.";
  else if (is_reserved_name(name)) why = "A word of C or a name the program itself uses.";
  if (why != nullptr) {
    Beep();
    message_box(dlg, why, "Invalid structure member name.", MB_OK | MB_ERROR);
    return;
  }
  // Two members of one name would not compile.
  for (int n = 1; n <= g.member_count; ++n) {
    if (n == g.current_member || member_name(line(n).data()) != name) continue;
    Beep();
    message_box(dlg, "Another member of the structure has this name.", "Invalid structure member name.",
                MB_OK | MB_ERROR);
    return;
  }
  MemberLine &l = line(g.current_member);
  const std::string renamed = renamed_line(l.data(), name);
  l.fill(' ');
  const std::size_t len = renamed.size() < kLineChars ? renamed.size() : kLineChars;
  std::memcpy(l.data(), renamed.data(), len);
  l[len] = '\0';
  const int row = member_row_on_screen(g.current_member);
  init_pair(CLR_RED, CLR_DARKBLUE);
  fill_area(hwnd, row, row, 7, 27);
  mvaddstr(hwnd, row, 7, member_declaration(l.data()).c_str());
  g.names_changed = true;
}

void enter_member(HWND dlg, HWND hwnd) {
  auto &g = gen();
  if (!read_member_number(dlg)) return;
  if (g.phase == GenPhase::structure) {
    declaration(dlg, hwnd);
    return;
  }
  if (run_is_over()) {
    message_box(dlg, "Erase the variable name entry.", "Too late: can't go back to change.", MB_OK | MB_ERROR);
    g.declaring_form = 0;
    return;
  }
  rename_member(dlg, hwnd);
}

void declare_member(HWND dlg, HWND hwnd) {
  auto &g = gen();
  if (g.phase == GenPhase::members) return;
  // Taken once and kept until a step resets it to 0, so further declarations do not read the cells
  // again.
  if (g.declaring_form == 0) g.declaring_form = form_own_number();
  if (!read_member_number(dlg)) return;
  if (g.phase == GenPhase::structure) declaration(dlg, hwnd);
}

}  // namespace part
