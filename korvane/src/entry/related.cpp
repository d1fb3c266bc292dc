// The related-form search (Insert): after a record of a base form has been
// shown, each press shows the record of the same number in the next form
// that refers to the base form, then starts over on the base form.
#include "entry/entry.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"

namespace korvane::entry {
namespace {

constexpr int kTableEnd = 16;  // P at 16 or more: the walk is over

}  // namespace

MRESULT walk_related(HWND hwnd) {
  RelatedSearch &rs = related();
  const int base = related().base;
  int found = -1;
  for (int e = rs.pos < 0 ? 0 : rs.pos; e < MXFILS; ++e)
    if (related_forms[e] == base + 1) {
      found = e;
      break;
    }
  if (found == base) {
    rs.pos = found + 1;
    if (step_code != steps::kSearchGet && !pending_is(PendingCommand::kSearch))
      head_text(hwnd, 0, 55, "<Ins> Search continue....");
    Beep();
    return home_cursor(hwnd);
  }
  if (found >= 0 && rs.step == 1) {
    rs.pos = found;  // shown on the next press
    return home_cursor(hwnd);
  }
  if (found >= 0) {
    close_data_file();
    cur_form = found;
    if (!read_form(hwnd, found)) return restore_cursor(hwnd);
    rs.step = 1;
    rs.pos = found + 1;
    if (const int rc = do_Open(hwnd); rc < 0) {
      library_error(hwnd, rc);
      return restore_cursor(hwnd);
    }
    if (step_code != steps::kSearchGet) head_text(hwnd, 0, 55, "<Ins> Search continue....");
    Beep();
    return show_and_continue(hwnd);
  }
  if (rs.pos <= kTableEnd) rs.pos = kTableEnd;
  if (step_code == steps::kSearchGet) {
    if (step_search_goes_on()) {
      home_cursor(hwnd);
      return step_go_on(hwnd);
    }
    Beep();
    put_text(hwnd, 24, 44, "Click-right-mouse-botton to continue", CLR_PINK, CLR_BLACK);
    return home_cursor(hwnd);
  }
  clrhdln(hwnd);
  head_text(hwnd, 0, 60, "<Ins> Search end....");
  Beep();
  return home_cursor(hwnd);
}

MRESULT search_all(HWND hwnd) {
  const int ref = reference_number();
  if (ref < 1 || ref > MXFILS) {
    find_key_first(hwnd);
    return restore_cursor(hwnd);
  }
  if (!read_form(hwnd, ref - 1)) return restore_cursor(hwnd);
  if (step_code == steps::kSearchGet) {
    home_cursor(hwnd);
    message(hwnd, "Enter index search key.", "Relational Record.", MB_ENTER | MB_INFORMATION);
    return 0;
  }
  if (pending_is(PendingCommand::kRelatedSearch)) {
    do_Close();
    cur_form = ref - 1;
    head_text(hwnd, 0, 60, "<Ins> Search All....");
    Beep();
    related().pos = 0;
    related().base = 0;
    related().step = -1;
  }
  return home_cursor(hwnd);
}

}  // namespace korvane::entry

namespace korvane {

MRESULT related_form_search(HWND hwnd) {
  using namespace entry;
  if (step_code == steps::kLoad || step_code == steps::kFloat || step_code == steps::kSearchGet ||
      step_code == steps::kInsert || step_code == steps::kDelete)
    return restore_cursor(hwnd);
  WinShowCursor(hwnd, FALSE);
  if (mode_is_any({TaskMode::kRepairLookUp, TaskMode::kRepairLastKey, TaskMode::kRepairPrepareInsertKey,
                   TaskMode::kRepairInsertKey})) {
    set_mode(TaskMode::kRepairInsertDbf);
    set_pending(PendingCommand::kRelatedSearch);
    return repair_key(hwnd, VK_INSERT);
  }
  if (in_repair_mode()) return restore_cursor(hwnd);
  RelatedSearch &rs = related();
  if ((pending_is(PendingCommand::kSearch) || pending_is(PendingCommand::kCleared)) &&
      rs.marker != PendingCommand::kRelatedSearch && !is_relational_form()) {
    ++rs.pos;
    rs.step = 1;
  }
  set_pending(PendingCommand::kRelatedSearch);
  if (rs.pos >= kTableEnd) return search_all(hwnd);
  rs.step = -rs.step;
  if (rs.step == 1) return search_from_buffer(hwnd);
  return walk_related(hwnd);
}

// Compared as numbers: the form file writes form 1 as "1 " and the layout
// check writes the referential number as "01", so the bytes of a plain form
// differ although it refers to itself.
bool is_relational_form() {
  if (wbuf == nullptr) return false;
  const int own = kv::records::own_number(), ref = kv::records::reference_number();
  return own > 0 && ref > 0 && own != ref;
}

void reset_related_forms() {
  for (int &form : related_forms) form = 32;  // none known
  entry::related().pos = 0;
  entry::related().base = 0;
}

}  // namespace korvane
