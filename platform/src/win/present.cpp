// Composing the desktop from the top-level windows, bottom to top, and
// handing it to the display; an observer is told the dialog on top at the
// same moment.
#include <optional>

#include "win/controls.h"
#include "win/cursor.h"
#include "win/frame.h"
#include "win/system.h"
#include "win/theme.h"

namespace kv::win {

namespace {

// Copies a window's cells to its place on the screen, dropping those beyond the edges, so a window
// may lie partly outside. A window without a surface draws nothing.
void blit(display::Screen &screen, Window *w) {
  if (!w->surface) return;
  CellRect r = desktop_cells(w);
  const Surface &s = *w->surface;
  for (int row = 0; row < s.rows(); ++row) {
    int dr = r.row + row;
    if (dr < 0 || dr >= display::kRows) continue;
    for (int col = 0; col < s.cols(); ++col) {
      int dc = r.col + col;
      if (dc < 0 || dc >= display::kColumns) continue;
      screen[static_cast<size_t>(dr * display::kColumns + dc)] = s.at(row, col);
    }
  }
}

void draw_icon(display::Screen &screen, Window *f) {
  CellRect r = frame_icon_cells(f);
  // A blank, the title, a blank.
  for (int i = 0; i < r.cols && r.col + i < display::kColumns; ++i) {
    // For i = 0 this wraps to a huge value, but the test for i == 0 comes first and the text is
    // not read. An icon 7 columns wide shows title characters 0 to 4 at i = 1 to 5.
    size_t k = static_cast<size_t>(i - 1);
    char ch = i == 0 || k >= static_cast<size_t>(r.cols - 2) ? ' ' : f->text[k];
    screen[static_cast<size_t>(r.row * display::kColumns + r.col + i)] =
        display::Cell{static_cast<std::uint8_t>(ch), theme::kTitleFg, theme::kTitleBg};
  }
}

const char *kind_name(Kind k) {
  switch (k) {
    case Kind::Static: return "static";
    case Kind::GroupBox: return "groupbox";
    case Kind::Entry: return "entry";
    case Kind::PushButton: return "button";
    case Kind::Radio: return "radio";
    case Kind::CheckBox: return "checkbox";
    default: return "window";
  }
}

// Describes the topmost visible dialog, or gives nothing when none is up. Only children with
// control data are listed, and positions are in desktop cells.
std::optional<ShownDialog> top_dialog() {
  Window *d = desktop();
  for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) {
    Window *w = find(*it);
    if (!w || !(w->style & WS_VISIBLE) || !w->dialog) continue;
    ShownDialog out;
    out.title = w->text;
    CellRect r = desktop_cells(w);
    out.row = r.row, out.col = r.col, out.width = r.cols, out.height = r.rows;
    for (HWND k : w->children) {
      Window *c = find(k);
      if (!c || !c->control) continue;
      ShownItem item;
      item.id = c->id;
      item.kind = kind_name(c->kind);
      item.text = c->text;
      item.checked = c->control->checked;
      item.focused = sys().focus == k;
      CellRect cr = desktop_cells(c);
      item.row = cr.row, item.col = cr.col, item.width = cr.cols, item.height = cr.rows;
      out.items.push_back(item);
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace

void present() {
  System &s = sys();
  Window *d = desktop();
  display::Screen screen;
  blit(screen, d);  // the desktop's own surface covers the whole screen
  // Children run from bottom to top, so later windows overwrite earlier ones. top_level_at walks
  // the same list backwards, which keeps clicks in step with what is seen.
  for (HWND k : d->children) {
    Window *w = find(k);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (w->kind == Kind::Frame && frame_minimized(w)) draw_icon(screen, w);
    else blit(screen, w);
  }
  // The dialog is gathered only when someone is watching, and the observer is told before the
  // display gets the screen.
  if (auto watcher = observer()) watcher->desktop_presented(top_dialog());
  // Without a display the desktop is still composed and the observer still told.
  if (s.display) s.display->present(screen, display_cursor());
}

}  // namespace kv::win
