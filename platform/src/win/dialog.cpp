// Dialogs from the program's templates: loading, the modal loop, dismissal,
// and the default dialog procedure with its keyboard interface (Tab and
// Shift+Tab, arrows within a group, Enter for the default button, Esc for
// DID_CANCEL, mnemonics).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "win/controls.h"
#include "win/dialog.h"
#include "win/frame.h"
#include "win/system.h"

namespace kv::win {

namespace {

// The results of the dialogs being processed, kept apart from the dialogs
// so that WinProcessDlg can still return one when its dialog is destroyed
// before the loop ends. An entry lasts as long as that WinProcessDlg.
std::map<HWND, ULONG> g_results;

// Four horizontal dialog units make one cell. Adding half a cell first rounds to the nearest one:
// 5 units give 7 / 4 = 1 column, 6 give 8 / 4 = 2. Negative input ends at 0.
int du_cols(int du) { return std::max(0, (du + 2) / 4); }
// Eight vertical units make one row, rounded the same way: 11 units give 15 / 8 = 1, 12 give 16 /
// 8 = 2.
int du_rows(int du) { return std::max(0, (du + 4) / 8); }

// Both radio kinds become Kind::Radio; WinLoadDlg keeps them apart through the button style bits.
// A kind without a case is treated as static text.
Kind kind_of(kv::res::ItemKind k) {
  switch (k) {
    case kv::res::kStatic: return Kind::Static;
    case kv::res::kGroupBox: return Kind::GroupBox;
    case kv::res::kEntryField: return Kind::Entry;
    case kv::res::kPushButton: return Kind::PushButton;
    case kv::res::kAutoRadio:
    case kv::res::kRadio: return Kind::Radio;
    case kv::res::kAutoCheckBox: return Kind::CheckBox;
  }
  return Kind::Static;
}

// The order of dlg->children is kept, and it decides the Tab order, which default button is found
// first and which control a label's mnemonic reaches. Children without control data are left out.
std::vector<Window *> controls(Window *dlg) {
  std::vector<Window *> out;
  for (HWND k : dlg->children)
    if (Window *c = find(k); c && c->control) out.push_back(c);
  return out;
}

// The control Tab lands on for a control: a radio group is entered at its
// checked button.
Window *tab_target(Window *c) {
  if (c->kind != Kind::Radio) return c;
  for (HWND k : group_of(c))
    if (Window *r = find(k); r && r->kind == Kind::Radio && r->control->checked && focusable(r)) return r;
  // With no checked, focusable button in the group, the control itself is the target.
  return c;
}

// A real tab stop is preferred and goes through tab_target; failing that, any focusable control
// will do. Null means nothing in the dialog can take the focus.
Window *first_tabstop(Window *dlg) {
  for (Window *c : controls(dlg))
    if ((c->style & WS_TABSTOP) && focusable(c)) return tab_target(c);
  for (Window *c : controls(dlg))
    if (focusable(c)) return c;
  return nullptr;
}

// Entering an entry field by Tab selects its text, if there is any, and puts the caret at the end.
// The handle is looked up again after set_focus because the control may be gone by then.
void focus_control(Window *c, bool by_tab) {
  if (!c) return;
  if (by_tab && c->kind == Kind::Entry) {
    c->control->select_all = !c->text.empty();
    c->control->caret = static_cast<int>(c->text.size());
  }
  HWND h = c->handle;
  set_focus(h);
  if (Window *again = find(h)) draw_control(again);
}

void tab(Window *dlg, Window *from, int dir) {
  std::vector<Window *> all = controls(dlg);
  std::vector<Window *> stops;
  for (Window *c : all)
    if ((c->style & WS_TABSTOP) && focusable(c)) stops.push_back(c);
  if (stops.empty()) return;
  // Where the focus stands in the tab order: its own stop, or its group's.
  int at = -1;
  if (from) {
    std::vector<HWND> grp = group_of(from);
    // The focused radio button need not be a tab stop itself, so a stop anywhere in its group
    // counts as the current place. Otherwise Tab would start over from the first stop.
    for (size_t i = 0; i < stops.size(); ++i) {
      if (stops[i] == from ||
          (from->kind == Kind::Radio && std::find(grp.begin(), grp.end(), stops[i]->handle) != grp.end())) {
        at = static_cast<int>(i);
        break;
      }
    }
  }
  int n = static_cast<int>(stops.size());
  // The second "+ n" keeps the index from going negative: with 3 stops, going back from 0 gives
  // (-1 + 3) % 3 = 2. With no current place, forward starts at the first stop and backward at the
  // last.
  int next = at < 0 ? (dir > 0 ? 0 : n - 1) : ((at + dir) % n + n) % n;
  focus_control(tab_target(stops[static_cast<size_t>(next)]), true);
}

// From a radio button the arrows go to the group's other radio buttons
// only: an entry field between them would keep the arrows for its caret,
// and the buttons after it could not be reached without a mouse.
void arrow(Window *from, int dir) {
  std::vector<HWND> grp = group_of(from);
  std::vector<Window *> items;
  for (HWND k : grp)
    if (Window *c = find(k); c && focusable(c) && (from->kind != Kind::Radio || c->kind == Kind::Radio))
      items.push_back(c);
  // A lone item has no neighbour, and wrapping round would only click it again.
  if (items.size() < 2) return;
  auto it = std::find(items.begin(), items.end(), from);
  if (it == items.end()) return;
  int n = static_cast<int>(items.size());
  int i = static_cast<int>(it - items.begin());
  Window *to = items[static_cast<size_t>(((i + dir) % n + n) % n)];
  HWND h = to->handle;
  focus_control(to, true);
  to = find(h);
  // Arriving at a radio button also clicks it, so the choice moves with the focus. Other kinds of
  // control only get the focus.
  if (to && to->kind == Kind::Radio) click_control(to, false);
}

// A focused push button of this dialog wins over the one marked as default, so Enter presses the
// button the user is on. Otherwise the first enabled default button is used.
Window *default_button(Window *dlg) {
  Window *f = find(sys().focus);
  if (f && f->kind == Kind::PushButton && find(f->parent) == dlg) return f;
  for (Window *c : controls(dlg))
    if (c->kind == Kind::PushButton && c->control->is_default && is_enabled(c)) return c;
  return nullptr;
}

// Expects ch in lower case, as bar_mnemonic returns it. The first control with a matching letter
// ends the search, even if it cannot be used; true means the key is used up.
bool mnemonic(Window *dlg, int ch) {
  std::vector<Window *> all = controls(dlg);
  for (size_t i = 0; i < all.size(); ++i) {
    Window *c = all[i];
    if (bar_mnemonic(c->text) != ch) continue;
    // Labels and group boxes cannot act themselves, so their letter leads to the next focusable
    // control after them in the child order.
    if (c->kind == Kind::Static || c->kind == Kind::GroupBox) {
      for (size_t k = i + 1; k < all.size(); ++k)
        if (focusable(all[k])) {
          focus_control(tab_target(all[k]), true);
          return true;
        }
      return true;
    }
    if (!focusable(c)) return true;
    HWND h = c->handle;
    focus_control(c, true);
    // An entry field only gets the focus; other controls are clicked as well, if they still exist
    // after the focus change.
    if (Window *again = find(h); again && again->kind != Kind::Entry) click_control(again, false);
    return true;
  }
  return false;
}

// True tells the sender of WM_CHAR that the key was used. Key releases are swallowed at the start,
// so each action happens on the press alone.
bool dialog_key(Window *dlg, USHORT fs, USHORT chr, USHORT vk) {
  if (fs & KC_KEYUP) return true;
  Window *focus = find(sys().focus);
  // A focus that is not on a direct child of this dialog counts as none.
  if (focus && find(focus->parent) != dlg) focus = nullptr;
  if (fs & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_TAB: tab(dlg, focus, (fs & KC_SHIFT) ? -1 : 1); return true;
      case VK_BACKTAB: tab(dlg, focus, -1); return true;
      case VK_UP:
      case VK_LEFT:
        if (focus) arrow(focus, -1);
        return true;
      case VK_DOWN:
      case VK_RIGHT:
        if (focus) arrow(focus, 1);
        return true;
      case VK_NEWLINE:
      case VK_ENTER:
        if (Window *b = default_button(dlg)) click_control(b, false);
        return true;
      case VK_ESC:
        // Posted as a command instead of dismissing here, so that the dialog's own procedure sees
        // DID_CANCEL first and can handle it.
        post(dlg->handle, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
      default: break;
    }
  }
  if (chr && !(fs & KC_CTRL)) {
    // In an entry field a plain letter is text, so mnemonics need Alt there. Elsewhere the letter
    // alone is enough.
    bool alt = (fs & KC_ALT) != 0;
    if (alt || !focus || focus->kind != Kind::Entry) return mnemonic(dlg, std::tolower(chr));
  }
  return false;
}

}  // namespace

// DID_ERROR stands for a dialog with no stored result, such as one destroyed without being
// dismissed.
ULONG dialog_result_of(HWND hwnd) {
  auto it = g_results.find(hwnd);
  return it == g_results.end() ? DID_ERROR : it->second;
}

}  // namespace kv::win

using namespace kv::win;

extern "C" {

// Returns 0 when the template is unknown, the frame cannot be made, or the dialog is destroyed
// during WM_INITDLG. The frame's parent is the desktop whatever parent is passed.
HWND APIENTRY WinLoadDlg(HWND, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg, PVOID pCreateParams) {
  const kv::res::Dialog *tpl = kv::res::find_dialog(idDlg);
  if (!tpl) {
    set_error(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  // The size is kept between 4 by 3 cells and the whole display.
  int cols = std::clamp(du_cols(tpl->cx), 4, kv::display::kColumns);
  int rows = std::clamp(du_rows(tpl->cy), 3, kv::display::kRows);
  int col = tpl->x < 0 ? (kv::display::kColumns - cols) / 2 : du_cols(tpl->x);
  // A negative position asks for centring. Rows count from the bottom here, and the + 1 puts an
  // odd spare row below the dialog: 5 spare rows give bottom 3, leaving 2 above.
  int bottom = tpl->y < 0 ? (kv::display::kRows - rows + 1) / 2 : du_rows(tpl->y);
  Window *d =
      make_frame(HWND_DESKTOP, hwndOwner, 0, FCF_TITLEBAR | FCF_DLGBORDER, tpl->title ? tpl->title : "", idDlg, 0);
  if (!d) return 0;
  // The frame was created with frame_proc, so the dialog's procedure gets no messages before this
  // point.
  d->proc = pfnDlgProc ? pfnDlgProc : WinDefDlgProc;
  // Must be set before redraw, since draw_frame fills the dialog background only when this is
  // present.
  d->dialog = std::make_unique<DialogData>();
  set_position(d, col * kCellW, bottom * kCellH, cols * kCellW, rows * kCellH);
  for (const kv::res::DialogItem &it : tpl->items) {
    int icol = du_cols(it.x), ibottom = du_rows(it.y);
    // Small items would round down to nothing, so each gets at least one cell: a width of 1 unit
    // gives 3 / 4 = 0, raised to 1.
    int iw = std::max(1, du_cols(it.cx)), ih = std::max(1, du_rows(it.cy));
    ULONG style = it.style | WS_VISIBLE;
    // The item's kind overrides whatever button type its style bits carry.
    if (it.kind == kv::res::kRadio) style = (style & ~BS_PRIMARYSTYLES) | BS_RADIOBUTTON;
    if (it.kind == kv::res::kAutoRadio) style = (style & ~BS_PRIMARYSTYLES) | BS_AUTORADIOBUTTON;
    make_control(d->handle, d->handle, kind_of(it.kind), it.text ? it.text : "", style, icol * kCellW, ibottom * kCellH,
                 iw * kCellW, ih * kCellH, it.id, it.limit);
  }
  HWND h = d->handle;
  redraw(d);
  Window *first = first_tabstop(d);
  // The procedure learns the proposed first control in mp1 and may destroy the dialog, hence the
  // lookup by handle afterwards. Its answer is not used; WinProcessDlg places the focus.
  send(h, WM_INITDLG, MPFROMHWND(first ? first->handle : 0), pCreateParams);
  d = find(h);
  if (!d) return 0;
  if (tpl->style & WS_VISIBLE) show_window(d, true);
  return h;
}

ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
  Window *d = find(hwndDlg);
  if (!d || !d->dialog) {
    set_error(PMERR_INVALID_HWND);
    return DID_ERROR;
  }
  System &s = sys();
  DialogData &dd = *d->dialog;
  // Dismissed already while it was being set up: nothing to process.
  if (dd.dismissed && !dd.processed) return dd.result;
  // Clearing the flag lets a dialog that was dismissed after an earlier run be processed again.
  dd.dismissed = false;
  dd.processing = true;
  dd.processed = true;
  // Remembered before the dialog takes the focus, so WinDismissDlg can give it back. A focus
  // already inside the dialog is not recorded.
  if (!s.focus || !is_ancestor(hwndDlg, s.focus)) dd.prev_focus = s.focus;
  show_window(d, true);
  bring_to_top(d);
  s.modal.push_back(hwndDlg);
  if (!s.focus || !is_ancestor(hwndDlg, s.focus)) {
    Window *first = first_tabstop(d);
    focus_control(first, true);
    if (!first) set_focus(hwndDlg);
  }
  for (;;) {
    // Any dispatched message may dismiss or destroy the dialog, so it is looked up afresh on each
    // round, and dd must not be used in the loop.
    d = find(hwndDlg);
    if (!d || !d->dialog || d->dialog->dismissed) break;
    QMSG q{};
    if (!next_message(q, true)) {
      // When no further message comes, the dialog ends as if cancelled.
      WinDismissDlg(hwndDlg, DID_CANCEL);
      break;
    }
    WinDispatchMsg(1, &q);
  }
  std::erase(s.modal, hwndDlg);
  // Taken before the entry is erased. It is returned only if the dialog is gone; a living dialog's
  // own result is used instead.
  ULONG result = dialog_result_of(hwndDlg);
  g_results.erase(hwndDlg);
  d = find(hwndDlg);
  if (d && d->dialog) {
    d->dialog->processing = false;
    return d->dialog->result;
  }
  return result;
}

// Hides the dialog and records the result but does not destroy it; that is left to the caller, as
// WinDlgBox does.
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  Window *d = find(hwndDlg);
  if (!d || !d->dialog) return FALSE;
  d->dialog->dismissed = true;
  d->dialog->result = usResult;
  // Stored only while WinProcessDlg is running, because that is what erases the entry.
  if (d->dialog->processing) g_results[hwndDlg] = usResult;
  HWND prev = d->dialog->prev_focus;
  HWND owner = d->owner;
  show_window(d, false);
  System &s = sys();
  if (s.focus && is_ancestor(hwndDlg, s.focus)) {
    // The focus goes to the window that had it before, else to the owner, else nowhere. The
    // desktop is never given it.
    HWND to = find(prev) ? prev : (find(owner) ? owner : 0);
    set_focus(to == HWND_DESKTOP ? 0 : to);
  }
  return TRUE;
}

ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams) {
  HWND h = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (!h) return DID_ERROR;
  ULONG r = WinProcessDlg(h);
  // The dialog's procedure may have destroyed the window already.
  if (find(h)) WinDestroyWindow(h);
  return r;
}

MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *d = find(hwndDlg);
  if (!d) return nullptr;
  switch (msg) {
    case WM_INITDLG: return MRFROMLONG(FALSE);
    // Any command the dialog's own procedure passes on here closes the dialog, with the command's
    // id as the result.
    case WM_COMMAND: WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return nullptr;
    case WM_CHAR:
      return MRFROMLONG(dialog_key(d, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)) ? TRUE : FALSE);
    case WM_CLOSE:
      // Closing takes the same path as Esc, through the dialog's own procedure.
      post(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_CLOSE)
        post(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    case WM_PAINT:
    case WM_CONTROL: return nullptr;
    default: return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
  }
}

MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) return nullptr;
  return send(item, msg, mp1, mp2);
}

ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (!item) {
    // Leaves the caller an empty string when the item is missing, provided the buffer has room for
    // the terminator.
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
    return 0;
  }
  return static_cast<ULONG>(WinQueryWindowText(item, cchBufferMax, pchBuffer));
}

BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  return item ? WinSetWindowText(item, pszText) : FALSE;
}

}  // extern "C"
