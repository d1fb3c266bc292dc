// The Headers dialog procedure, its template, Continue and closing.
#include "headers_dialog.h"

#include "generator.h"
#include "korvane/screen.h"
#include "kv/dialogs/dialog_support.h"
#include "messages.h"
#include "part_app.h"
#include "scan_form.h"

namespace part {
namespace {

// Both the table and the form file must be open.
bool files_open(HWND dlg) {
  auto &g = gen();
  // The table is tested first, so when both files are missing only the table is asked for.
  const char *missing = !g.table_open         ? "Open and alloc .TBL file first."
                        : g.form_file.empty() ? "Open .FRM forms file first."
                                              : nullptr;
  if (missing == nullptr) return true;
  Beep();
  message_box(dlg, missing, "Point-and-click File-Open.", MB_ENTER | MB_INFORMATION);
  return false;
}

// Each press does one step, in this order: list a page, write the structure, write pending movers,
// go to the next form. Listing 25 members takes two pages, of 19 and 6. Exactly 19 also take two,
// as the closing line no longer fits on the first.
void continue_run(HWND dlg) {
  auto &g = gen();
  const HWND hwnd = kv::dialogs::dialog_caller(dlg);
  if (!files_open(dlg)) return;
  if (run_is_over()) {
    Beep();
    return;
  }
  show_status(hwnd, "Listing, wait..");
  if (!g.listing_done) {
    list_members(hwnd);
    return;
  }
  if (g.phase == GenPhase::members) {
    write_structure(hwnd);
    return;
  }
  if (movers_pending()) {
    // Must be set before the call: after_movers reads it and goes on to next_form itself. That may
    // dismiss the dialog, so this function returns straight afterwards.
    g.phase = GenPhase::coding_from_continue;
    g.listed = 1;
    write_pending_movers(dlg, hwnd);
    return;
  }
  if (next_form(hwnd)) WinDismissDlg(dlg, DID_OK);
}

void close_dialog(HWND dlg) {
  auto &g = gen();
  const bool text_last = g.last_kind == Kind::date || g.last_kind == Kind::other;
  // The question is left out only when the run is over and the last declaration was a date or text
  // member. Yes keeps the dialog open.
  if (!(run_is_over() && text_last) &&
      message_box(dlg, "before ending this task ?", "Do you like to declare any data type", MB_YESNO | MB_QUERY) ==
          MBID_YES)
    return;
  if (movers_pending()) {
    // In this phase after_movers dismisses the dialog with DID_OK once the movers are written; the
    // plain way out below gives DID_CANCEL.
    g.phase = GenPhase::coding_from_close;
    g.listed = 1;
    write_pending_movers(dlg, kv::dialogs::dialog_caller(dlg));
    return;
  }
  Beep();
  WinDismissDlg(dlg, DID_CANCEL);
}

void choose_kind(HWND dlg, MPARAM mp1) {
  auto &g = gen();
  const USHORT id = SHORT1FROMMP(mp1);
  if (SHORT2FROMMP(mp1) != BN_CLICKED || id < IDR_INTEGER || id > IDR_FLOAT) return;
  // A click made before the structure is written changes no state, so the button has to be clicked
  // again afterwards.
  if (g.phase == GenPhase::members) return;
  static_cast<void>(dlg);
  // Needs the button ids to follow each other in the order of Kind: IDR_DOUBLE lies 2 past
  // IDR_INTEGER, and 1 + 2 gives double_precision.
  g.selected = static_cast<Kind>(static_cast<int>(Kind::integer) + (id - IDR_INTEGER));
  g.phase = GenPhase::structure;
  g.converts_heading = "Converts " + structure_name() + ".";
}

// The dialog stands at the right of the screen, clear of the member list
// at the left.
void place_right(HWND dlg) {
  SWP me{};
  if (!WinQueryWindowPos(dlg, &me)) return;
  const LONG screen_cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  // SWP_MOVE alone makes the call ignore the zero size and the null window handle. A dialog 400
  // wide on a screen of 1024 gets x = 624.
  WinSetWindowPos(dlg, NULLHANDLE, screen_cx - me.cx, me.y, 0, 0, SWP_MOVE);
}

}  // namespace

MRESULT EXPENTRY PanelHEADERSDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      panel_init(hwnd, mp2);
      place_right(hwnd);
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDE_MEMBER));
      // TRUE tells Presentation Manager that the focus has been set here; otherwise it would move
      // it to its own default control.
      return MRFROMLONG(TRUE);
    case WM_CONTROL: choose_kind(hwnd, mp1); return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDB_CONTINUE: continue_run(hwnd); return 0;
        case IDB_ENTER:
          if (files_open(hwnd)) enter_member(hwnd, kv::dialogs::dialog_caller(hwnd));
          return 0;
        case IDB_DECLARE:
          // The phase is tested first, so Declare does nothing at all, not even the message about
          // missing files, while members can still be renamed.
          if (gen().phase != GenPhase::members && files_open(hwnd))
            declare_member(hwnd, kv::dialogs::dialog_caller(hwnd));
          return 0;
        case DID_CANCEL: close_dialog(hwnd); return 0;
        // Unknown commands end here and not in the default procedure, which would dismiss the
        // dialog on WM_COMMAND.
        default: return 0;
      }
    case WM_CLOSE: close_dialog(hwnd); return 0;
    default: return panel_default(hwnd, msg, mp1, mp2);
  }
}

namespace {

using namespace kv::res::template_names;

// 40 by 12 cells: "Rename" at the left, "Types" at the right, the three
// buttons below them.
const kv::res::DialogItem kItems[] = {
    {kGroupBox, IDG_RENAME, "Rename", col(1), row(3), col(19), row(6)},
    {kStatic, IDT_MEMBER, "Member #", col(3), row(7), col(9), row(1), DT_LEFT},
    {kEntryField, IDE_MEMBER, "", col(13), row(7), col(5), row(1), WS_TABSTOP, 3},
    {kStatic, IDT_VARIABLE, "Variable name :", col(3), row(6), col(15), row(1), DT_LEFT},
    {kEntryField, IDE_VARIABLE, "", col(3), row(5), col(13), row(1), WS_TABSTOP, 10},
    {kGroupBox, IDG_TYPES, "Types", col(21), row(3), col(17), row(6)},
    {kAutoRadio, IDR_INTEGER, "Integer", col(23), row(7), col(12), row(1), WS_GROUP | WS_TABSTOP},
    {kAutoRadio, IDR_LONG, "Long", col(23), row(6), col(12), row(1)},
    {kAutoRadio, IDR_DOUBLE, "Double", col(23), row(5), col(12), row(1)},
    {kAutoRadio, IDR_FLOAT, "Float", col(23), row(4), col(12), row(1)},
    {kPushButton, IDB_CONTINUE, "Continue", col(2), row(1), col(12), row(1), WS_GROUP | WS_TABSTOP},
    {kPushButton, IDB_ENTER, "Enter", col(15), row(1), col(9), row(1), WS_TABSTOP | BS_DEFAULT},
    {kPushButton, IDB_DECLARE, "Declare", col(26), row(1), col(11), row(1), WS_TABSTOP},
};

// 160 by 96 dialog units are the 40 by 12 cells, at 4 units a column and 8 a row.
const kv::res::Dialog kHeadersDialog = {ID_PANELHEADERS, "Headers", 160, 96, kItems};

}  // namespace

const kv::res::Dialog &headers_dialog_template() { return kHeadersDialog; }

void run_headers_dialog(HWND owner) { run_panel(owner, PanelHEADERSDlgProc, ID_PANELHEADERS); }

}  // namespace part
