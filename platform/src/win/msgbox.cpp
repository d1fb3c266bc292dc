// Message boxes: a window centred on the desktop with a title bar, an icon,
// the text and a row of buttons; a nested message loop until a button is
// chosen with the keyboard (Tab, Shift+Tab, arrows, Enter, Space, Esc, the
// button's initial) or the mouse.
#include <algorithm>
#include <cctype>
#include <optional>

#include "win/msgbox.h"
#include "win/system.h"
#include "win/theme.h"

namespace kv::win {

namespace {

constexpr int kMaxTextWidth = 60;

std::vector<BoxButton> buttons_for(ULONG style) {
  auto b = [](ULONG id, const char *label) { return BoxButton{id, label, 0, 0}; };
  // The low four bits choose the button set; a value without a case gets a single OK, so there is
  // at least one button.
  switch (style & 0x000F) {
    case MB_OKCANCEL: return {b(MBID_OK, "OK"), b(MBID_CANCEL, "Cancel")};
    case MB_RETRYCANCEL: return {b(MBID_RETRY, "Retry"), b(MBID_CANCEL, "Cancel")};
    case MB_ABORTRETRYIGNORE: return {b(MBID_ABORT, "Abort"), b(MBID_RETRY, "Retry"), b(MBID_IGNORE, "Ignore")};
    case MB_YESNO: return {b(MBID_YES, "Yes"), b(MBID_NO, "No")};
    case MB_YESNOCANCEL: return {b(MBID_YES, "Yes"), b(MBID_NO, "No"), b(MBID_CANCEL, "Cancel")};
    case MB_CANCEL: return {b(MBID_CANCEL, "Cancel")};
    case MB_ENTER: return {b(MBID_ENTER, "Enter")};
    case MB_ENTERCANCEL: return {b(MBID_ENTER, "Enter"), b(MBID_CANCEL, "Cancel")};
    default: return {b(MBID_OK, "OK")};
  }
}

// Splits the text at line ends and wraps long lines at blanks.
std::vector<std::string> wrap(const std::string &text, int width) {
  std::vector<std::string> out;
  size_t start = 0;
  // The <= makes empty text yield one empty line, and text ending in a line end yield an empty
  // last line.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (static_cast<int>(line.size()) > width) {
      // The search starts at index width, so a line may fill the whole width when a blank follows
      // it. With width 60 and blanks at 55 and 62 the cut is at 55.
      size_t cut = line.rfind(' ', static_cast<size_t>(width));
      // A word longer than the width is cut hard. A blank at index 0 does not count, as cutting
      // there would put out an empty line.
      if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(width);
      out.push_back(line.substr(0, cut));
      line.erase(0, cut);
      while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    }
    out.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

struct Icon {
  const char *text;
  std::uint32_t fg, bg;
};

std::optional<Icon> icon_for(ULONG style) {
  switch (style & 0x00F0) {
    case MB_ICONHAND: return Icon{" X ", 0xFFFFFF, theme::kErrorIcon};
    case MB_ICONASTERISK: return Icon{" i ", 0xFFFFFF, theme::kInfoIcon};
    case MB_ICONQUESTION: return Icon{" ? ", 0xFFFFFF, theme::kQueryIcon};
    case MB_ICONEXCLAMATION: return Icon{" ! ", 0x000000, 0xFFFF00};
    default: return std::nullopt;
  }
}

void draw_box_window(Window *w) {
  MessageBoxData &b = *w->box;
  int rows = rows_of(w), cols = cols_of(w);
  fill(w, 0, 0, rows, cols, display::Cell{' ', theme::kBoxFg, theme::kBoxBg});
  draw_box(w, 0, 0, rows, cols, theme::kBorderFg, theme::kBoxBg);
  fill(w, 1, 1, 1, cols - 2, display::Cell{' ', theme::kTitleFg, theme::kTitleBg});
  std::string title = w->text.substr(0, static_cast<size_t>(std::max(0, cols - 4)));
  put_text(w, 1, (cols - static_cast<int>(title.size())) / 2, title, theme::kTitleFg, theme::kTitleBg);
  int text_col = 3;
  if (auto icon = icon_for(b.style)) {
    put_text(w, 3, 3, icon->text, icon->fg, icon->bg);
    // The icon takes columns 3 to 5 and two blanks follow; WinMessageBox reserves the same 5
    // columns.
    text_col = 8;
  }
  for (size_t i = 0; i < b.lines.size(); ++i)
    put_text(w, 3 + static_cast<int>(i), text_col, b.lines[i], theme::kBoxFg, theme::kBoxBg);
  for (size_t i = 0; i < b.buttons.size(); ++i) {
    const BoxButton &bt = b.buttons[i];
    bool focused = static_cast<int>(i) == b.focus;
    std::uint32_t fg = focused ? theme::kSelectFg : theme::kButtonFg;
    std::uint32_t bg = focused ? theme::kSelectBg : theme::kBorderBg;
    fill(w, b.button_row, bt.col, 1, bt.width, display::Cell{' ', fg, bg});
    put_text(w, b.button_row, bt.col + (bt.width - static_cast<int>(bt.label.size())) / 2, bt.label, fg, bg);
  }
}

// Only records the answer. The loop in WinMessageBox sees done after the dispatch and destroys the
// window, so the window procedure never removes its own window.
void press(Window *w, int index) {
  MessageBoxData &b = *w->box;
  if (index < 0 || index >= static_cast<int>(b.buttons.size())) return;
  b.result = b.buttons[static_cast<size_t>(index)].id;
  b.done = true;
}

void move_focus(Window *w, int dir) {
  MessageBoxData &b = *w->box;
  int n = static_cast<int>(b.buttons.size());
  // Wraps both ways: with 3 buttons, going back from 0 gives -1, then 2.
  b.focus = ((b.focus + dir) % n + n) % n;
  draw_box_window(w);
}

MRESULT box_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = find(hwnd);
  // The box data is attached only after create_window has returned, so a message sent during
  // creation finds none.
  if (!w || !w->box) return nullptr;
  MessageBoxData &b = *w->box;
  switch (msg) {
    case WM_CHAR: {
      USHORT fs = SHORT1FROMMP(mp1), chr = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
      if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
      if (fs & KC_VIRTUALKEY) {
        switch (vk) {
          case VK_TAB: move_focus(w, (fs & KC_SHIFT) ? -1 : 1); return MRFROMLONG(TRUE);
          case VK_RIGHT:
          case VK_DOWN: move_focus(w, 1); return MRFROMLONG(TRUE);
          case VK_BACKTAB:
          case VK_LEFT:
          case VK_UP: move_focus(w, -1); return MRFROMLONG(TRUE);
          case VK_NEWLINE:
          case VK_ENTER:
          case VK_SPACE: press(w, b.focus); return MRFROMLONG(TRUE);
          // Esc means Cancel where there is such a button, or the sole button of a box that has
          // just one. Yes/No boxes ignore it and stay up.
          case VK_ESC: {
            for (size_t i = 0; i < b.buttons.size(); ++i)
              if (b.buttons[i].id == MBID_CANCEL) press(w, static_cast<int>(i));
            if (!b.done && b.buttons.size() == 1) press(w, 0);
            return MRFROMLONG(TRUE);
          }
          default: break;
        }
      }
      // Reached by plain characters and by virtual keys not handled above. The button sets have no
      // two labels with the same initial, so a letter names one button.
      if (chr && !(fs & KC_CTRL)) {
        int c = std::tolower(chr);
        for (size_t i = 0; i < b.buttons.size(); ++i)
          if (std::tolower(static_cast<unsigned char>(b.buttons[i].label[0])) == c) {
            press(w, static_cast<int>(i));
            break;
          }
      }
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DOWN: {
      int col = SHORT1FROMMP(mp1) / kCellW;
      // y counts from the bottom while rows count from the top: in a box of 8 rows, a point in the
      // lowest cell is on row 7.
      int row = rows_of(w) - 1 - SHORT2FROMMP(mp1) / kCellH;
      if (row != b.button_row) return nullptr;
      for (size_t i = 0; i < b.buttons.size(); ++i) {
        const BoxButton &bt = b.buttons[i];
        if (col >= bt.col && col < bt.col + bt.width) {
          b.focus = static_cast<int>(i);
          press(w, static_cast<int>(i));
        }
      }
      return nullptr;
    }
    default: return nullptr;
  }
}

}  // namespace

}  // namespace kv::win

using namespace kv::win;

// Lays out the box, shows it, and runs its own message loop until a button is pressed, so the
// caller is blocked while other windows still get their messages. The parent, owner and id
// arguments are not used. MBID_ERROR is returned if the window cannot be created or disappears
// before an answer.
extern "C" ULONG APIENTRY WinMessageBox(HWND, HWND, PCSZ pszText, PCSZ pszCaption, ULONG, ULONG flStyle) {
  System &s = sys();
  std::string text = pszText ? pszText : "";
  std::string title = pszCaption ? pszCaption : "";
  auto data = std::make_unique<MessageBoxData>();
  data->style = flStyle;
  data->buttons = buttons_for(flStyle);
  data->lines = wrap(text, kMaxTextWidth);
  int text_w = 0;
  for (const auto &l : data->lines) text_w = std::max(text_w, static_cast<int>(l.size()));
  int icon_w = icon_for(flStyle) ? 5 : 0;
  int buttons_w = 0;
  for (auto &bt : data->buttons) {
    // "OK" gets the minimum of 8 columns and "Cancel" gets 6 + 4 = 10. With a gap of 2 between
    // them the row is 20 wide; the gap counted after the last button is taken off below.
    bt.width = std::max(8, static_cast<int>(bt.label.size()) + 4);
    buttons_w += bt.width + 2;
  }
  buttons_w -= 2;
  int inner = std::max({text_w + icon_w, buttons_w, static_cast<int>(title.size()) + 2, 20});
  // The 6 is a border and two blanks on each side, which is why text starts at column 3.
  int cols = std::min(inner + 6, kv::display::kColumns);
  // The 7 rows besides the text are two borders, the title, and the button row with blanks around
  // it and above the text. One line of text gives 8 rows: text on row 3, buttons on row 5.
  int rows = std::min(static_cast<int>(data->lines.size()) + 7, kv::display::kRows);
  data->button_row = rows - 3;
  int col = (cols - buttons_w) / 2;
  for (auto &bt : data->buttons) {
    bt.col = col;
    col += bt.width + 2;
  }
  int n = static_cast<int>(data->buttons.size());
  data->focus = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
  // A default button beyond the end of the row falls back to the last one.
  data->focus = std::min(data->focus, n - 1);

  int row = (kv::display::kRows - rows) / 2, left = (kv::display::kColumns - cols) / 2;
  Window *w = create_window(HWND_DESKTOP, 0, Kind::MessageBox, "#32766", box_proc, WS_VISIBLE, left * kCellW,
                            kScreenCy - (row + rows) * kCellH, cols * kCellW, rows * kCellH, 0, title);
  if (!w) return MBID_ERROR;
  HWND h = w->handle;
  w->created = true;
  // data is empty from here on; the window owns the box state, so later code goes through w->box.
  w->box = std::move(data);
  draw_box_window(w);

  // Held for the whole call, so the observer that was told of the opening is also told of the
  // closing, even if set_observer replaces it meanwhile.
  const std::shared_ptr<Observer> watcher = observer();
  int opened = 0;
  if (watcher) {
    ShownMessageBox shown{text, title, flStyle, {}};
    for (const auto &bt : w->box->buttons)
      shown.buttons.push_back(ShownButton{bt.id, row + w->box->button_row, left + bt.col, bt.width});
    opened = watcher->message_box_opened(shown);
  }

  HWND prev = s.focus;
  set_focus(h);
  // route_click compares the clicked window with the last entry, so this box blocks clicks on the
  // others, including an earlier box.
  s.modal.push_back(h);
  ULONG result = MBID_ERROR;
  for (;;) {
    // Looked up again on each round because a dispatched message may have destroyed the window.
    w = find(h);
    if (!w) break;
    if (w->box->done) {
      result = w->box->result;
      break;
    }
    QMSG q{};
    if (!next_message(q, true)) {
      // The display went away: decline questions, otherwise take the first
      // button (OK to the exit confirmation, so the program can end).
      result = w->box->buttons.front().id;
      for (const auto &bt : w->box->buttons)
        if (bt.id == MBID_NO) result = MBID_NO;
      break;
    }
    WinDispatchMsg(1, &q);
  }
  // Removed by handle, not by position, so other entries in the list are left alone.
  std::erase(s.modal, h);
  if (watcher) watcher->message_box_closed(opened, result);
  destroy_window(h);
  // Focus returns to the earlier window only if that still exists. Otherwise a focus still naming
  // the destroyed box is cleared, and route_key falls back to the active frame.
  if (find(prev)) set_focus(prev);
  else if (s.focus == h) s.focus = 0;
  return result;
}
