// The window calls: classes, creation of plain and standard windows,
// destruction, the tree, window words, text, position and size, focus.
#include <algorithm>
#include <cstring>

#include "win/controls.h"
#include "win/frame.h"
#include "win/system.h"

using namespace kv::win;

namespace {

// A null name or text counts as empty; building a std::string from a null pointer is undefined.
std::string str(PCSZ s) { return s ? std::string(s) : std::string(); }

bool is_frame_class(PCSZ cls) { return cls && std::strcmp(cls, "#1") == 0; }

// Creates a window of a registered class and runs its WM_CREATE. On failure it returns null with
// the window gone; callers must not keep older Window pointers across it, since the procedure can
// destroy windows.
Window *create_user(HWND parent, HWND owner, const std::string &cls, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                    ULONG id, const std::string &text, PVOID ctl) {
  auto &classes = sys().classes;
  auto it = classes.find(cls);
  if (it == classes.end()) {
    set_error(PMERR_CLASS_NOT_REGISTERED);
    return nullptr;
  }
  // Created hidden whatever the style asks, so nothing shows until WM_CREATE has succeeded; the
  // wish is honoured at the end.
  Window *w =
      create_window(parent, owner, Kind::User, cls, it->second.proc, style & ~WS_VISIBLE, x, y, cx, cy, id, text);
  if (!w) return nullptr;
  w->class_style = it->second.style;
  HWND h = w->handle;
  MRESULT r = send(h, WM_CREATE, ctl, nullptr);
  // The handler may have destroyed its own window, so the old pointer can't be used.
  w = find(h);
  if (!w) return nullptr;
  // A non-zero answer refuses the creation. As created is still false, destroy_window sends no
  // WM_DESTROY, and the error is set last so that nothing in the teardown overwrites it.
  if (r) {
    destroy_window(h);
    set_error(PMERR_WINDOW_NOT_CREATED);
    return nullptr;
  }
  w->created = true;
  Window *p = find(parent);
  // A child with id FID_CLIENT becomes the frame's client, and the frame is laid out again to take
  // it in.
  if (p && p->kind == Kind::Frame && id == FID_CLIENT) {
    if (p->frame) p->frame->client = h;
    layout_frame(p);
  }
  w = find(h);
  if (w && (style & WS_VISIBLE)) show_window(w, true);
  return w;
}

// Raising comes first because set_focus sends messages, after which top may be gone.
void activate(Window *top) {
  if (!top) return;
  bring_to_top(top);
  set_focus(top->handle);
}

}  // namespace

extern "C" {

BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (!pszClassName || !*pszClassName || !pfnWndProc) {
    set_error(PMERR_INVALID_PARAMETERS);
    return FALSE;
  }
  // Registering a name again replaces the entry for later windows; existing ones keep the
  // procedure and class style copied at their creation.
  sys().classes[pszClassName] = System::Class{pfnWndProc, flStyle, cbWindowData};
  return TRUE;
}

// Takes one of three roads: a frame, a built-in control, or a registered class. pCtlData is read
// as FRAMECDATA for a frame and handed to WM_CREATE for a registered class.
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                              LONG cy, HWND hwndOwner, HWND, ULONG id, PVOID pCtlData, PVOID) {
  if (!find(hwndParent)) {
    set_error(PMERR_INVALID_HWND);
    return 0;
  }
  if (!pszClass) {
    set_error(PMERR_INVALID_PARAMETERS);
    return 0;
  }
  if (is_frame_class(pszClass)) {
    ULONG fcf = 0, res = 0;
    if (pCtlData) {
      auto *fc = static_cast<PFRAMECDATA>(pCtlData);
      fcf = fc->flCreateFlags;
      res = fc->idResources;
    }
    Window *f = make_frame(hwndParent, hwndOwner, flStyle, fcf, str(pszName), id, res);
    if (!f) return 0;
    // The caller's rectangle is set first, so a shell position, if asked for, has the last word.
    set_position(f, x, y, cx, cy);
    if (fcf & FCF_SHELLPOSITION) frame_shell_position(f);
    layout_frame(f);
    if (flStyle & WS_VISIBLE) {
      show_window(f, true);
      activate(f);
    }
    return f->handle;
  }
  // Built-in controls are tried before the registered classes; a null result moves on to the class
  // table.
  if (Window *c = make_control(hwndParent, hwndOwner, pszClass, str(pszName), flStyle, x, y, cx, cy, id))
    return c->handle;
  Window *w = create_user(hwndParent, hwndOwner, pszClass, flStyle, x, y, cx, cy, id, str(pszName), pCtlData);
  return w ? w->handle : 0;
}

// Builds the frame, then the client inside it, and shows the frame last, when its client already
// exists. Returns the frame; the client comes back through phwndClient.
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                 PCSZ pszTitle, ULONG flStyleClient, HMODULE, ULONG idResources, PHWND phwndClient) {
  // Cleared first, so each failure below leaves a zero handle behind.
  if (phwndClient) *phwndClient = 0;
  if (!find(hwndParent)) {
    set_error(PMERR_INVALID_HWND);
    return 0;
  }
  ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
  Window *f = make_frame(hwndParent, 0, flStyle, fcf, str(pszTitle), 0, idResources);
  if (!f) return 0;
  HWND fh = f->handle;
  if (fcf & FCF_SHELLPOSITION) frame_shell_position(f);
  layout_frame(f);
  if (pszClientClass && *pszClientClass) {
    // The client starts with no size, as create_user lays out the frame once the client is
    // attached. It is made visible whatever flStyleClient says; whether it appears depends on the
    // frame.
    Window *client =
        create_user(fh, fh, pszClientClass, flStyleClient | WS_VISIBLE, 0, 0, 0, 0, FID_CLIENT, "", nullptr);
    if (!client) {
      // Saved because destroying the frame may set another error, which would hide why the client
      // failed.
      ERRORID e = sys().last_error;
      destroy_window(fh);
      set_error(e ? e : PMERR_WINDOW_NOT_CREATED);
      return 0;
    }
    if (phwndClient) *phwndClient = client->handle;
  }
  // The client's WM_CREATE may have destroyed the frame, so it is looked up by handle again.
  f = find(fh);
  if (!f) return 0;
  if (flStyle & WS_VISIBLE) {
    show_window(f, true);
    activate(f);
  }
  return fh;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  Window *w = find(hwnd);
  if (!w || w->kind == Kind::Desktop) {
    set_error(PMERR_INVALID_HWND);
    return FALSE;
  }
  destroy_window(hwnd);
  return TRUE;
}

// A window in the middle of its destruction no longer counts, though find() still resolves it for
// its WM_DESTROY handler.
BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) { return find(hwnd) != nullptr && !find(hwnd)->destroying; }

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
  Window *w = find(hwnd);
  if (!w) return FALSE;
  show_window(w, fShow != FALSE);
  return TRUE;
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) { return is_visible(find(hwnd)); }

// Built-in windows are redrawn at once to show the new state; user windows get neither a message
// nor a repaint.
BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window *w = find(hwnd);
  if (!w) return FALSE;
  if (fEnable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  if (w->kind != Kind::User) draw_builtin(w);
  return TRUE;
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) { return is_enabled(find(hwnd)); }

// Each index is a separate slot in a map, not an offset into memory: what is stored at 4 is found
// at 4 and not at 6. Negative indexes are refused.
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  Window *w = find(hwnd);
  if (!w || index < 0) return FALSE;
  // Window words and pointers share one store, as they do in PM.
  w->words[index] = reinterpret_cast<ULONG>(p);
  return TRUE;
}

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
  Window *w = find(hwnd);
  if (!w) return nullptr;
  if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
  auto it = w->words.find(index);
  // A word that was not set reads as null rather than as an error.
  return it == w->words.end() ? nullptr : reinterpret_cast<PVOID>(it->second);
}

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  Window *w = find(hwnd);
  if (!w) return FALSE;
  // Replaces all style bits as they are, WS_VISIBLE included, without a redraw; use show_window
  // where the change must appear.
  if (index == QWL_STYLE) {
    w->style = ul;
    return TRUE;
  }
  if (index < 0) return FALSE;
  w->words[index] = ul;
  return TRUE;
}

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
  Window *w = find(hwnd);
  if (!w) return 0;
  if (index == QWL_STYLE) return w->style;
  if (index == QWS_ID) return w->id;
  auto it = w->words.find(index);
  return it == w->words.end() ? 0 : it->second;
}

BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  Window *w = find(hwnd);
  if (!w) return FALSE;
  // Handled here because WinSetWindowULong has no case for the id and refuses negative indexes.
  if (index == QWS_ID) {
    w->id = us;
    return TRUE;
  }
  return WinSetWindowULong(hwnd, index, us);
}

USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
  // Keeps the low 16 bits: a stored 0x12345 reads as 0x2345.
  return static_cast<USHORT>(WinQueryWindowULong(hwnd, index));
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  Window *w = find(hwnd);
  if (!w) {
    set_error(PMERR_INVALID_HWND);
    return 0;
  }
  Window *p = find(w->parent);
  // Steps along the parent's children, which run bottom to top, so -1 is the window below. With
  // children A, B, C, the next of C is B and the next of A is 0.
  auto sibling = [&](int delta) -> HWND {
    if (!p) return 0;
    auto it = std::find(p->children.begin(), p->children.end(), hwnd);
    if (it == p->children.end()) return 0;
    // Signed, so that a step below the first child shows as -1 in the range test before the cast
    // to size_t.
    long i = (it - p->children.begin()) + delta;
    if (i < 0 || i >= static_cast<long>(p->children.size())) return 0;
    return p->children[static_cast<size_t>(i)];
  };
  switch (cmd) {
    case QW_PARENT: return w->parent;
    case QW_OWNER: return w->owner;
    case QW_FRAMEOWNER: {
      Window *f = frame_of(w);
      return f ? f->owner : 0;
    }
    case QW_TOP: return w->children.empty() ? 0 : w->children.back();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.front();
    case QW_NEXT:  // the next one down the z-order
    case QW_NEXTTOP: return sibling(-1);
    case QW_PREV:
    case QW_PREVTOP: return sibling(1);
    default: set_error(PMERR_PARAMETER_OUT_OF_RANGE); return 0;
  }
}

// Looks at direct children alone, from the bottom up, so the lowest one wins when ids repeat.
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
  Window *p = find(hwndParent);
  if (!p) return 0;
  for (HWND k : p->children)
    if (Window *c = find(k); c && c->id == id) return k;
  return 0;
}

HWND APIENTRY WinQueryDesktopWindow(HAB, HDC) { return HWND_DESKTOP; }

// The focus handle is checked against the table, so a handle whose window is gone reads as 0.
HWND APIENTRY WinQueryFocus(HWND) { return find(sys().focus) ? sys().focus : 0; }

BOOL APIENTRY WinSetFocus(HWND, HWND hwndNewFocus) {
  if (hwndNewFocus && !find(hwndNewFocus)) return FALSE;
  // Giving focus to the desktop means taking it from everyone. A frame may pass it on to its
  // client, so the window that ends up with focus can differ from the one named.
  set_focus(hwndNewFocus == HWND_DESKTOP ? 0 : hwndNewFocus);
  return TRUE;
}

// The top-level window that holds the focus is the active one; without focus the answer falls back
// to active_frame().
HWND APIENTRY WinQueryActiveWindow(HWND) {
  Window *f = find(sys().focus);
  Window *top = top_level(f);
  if (top) return top->handle;
  Window *af = active_frame();
  return af ? af->handle : 0;
}

// Any descendant will do: the top-level window above it is raised and given the focus.
BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) {
  Window *w = top_level(find(hwnd));
  if (!w) return FALSE;
  activate(w);
  return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  Window *w = find(hwnd);
  if (!w || !prclDest) return FALSE;
  *prclDest = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  Window *w = find(hwnd);
  if (!w || !pswp) return FALSE;
  *pswp = SWP{};
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  pswp->hwnd = hwnd;
  pswp->fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  if (w->frame && w->frame->state == FrameState::Maximized) pswp->fl |= SWP_MAXIMIZE;
  if (w->frame && w->frame->state == FrameState::Minimized) pswp->fl |= SWP_MINIMIZE;
  return TRUE;
}

// Works in a fixed order: frame state, move and size, z-order, show or hide, activation. Later
// steps see the results of earlier ones, and if both show and hide are asked for, hide wins.
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window *w = find(hwnd);
  if (!w || w->kind == Kind::Desktop) {
    set_error(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (w->frame && (fl & SWP_MAXIMIZE)) frame_maximize(w);
  else if (w->frame && (fl & SWP_MINIMIZE)) frame_minimize(w);
  else if (w->frame && (fl & SWP_RESTORE)) frame_restore(w);
  // Changing the frame state may have run window procedures, so the window is looked up again.
  w = find(hwnd);
  if (!w) return FALSE;
  if (fl & (SWP_MOVE | SWP_SIZE)) {
    // Values whose flag is missing are taken from the window, so a pure move keeps the size and a
    // pure resize keeps the place.
    LONG nx = (fl & SWP_MOVE) ? x : w->x, ny = (fl & SWP_MOVE) ? y : w->y;
    LONG ncx = (fl & SWP_SIZE) ? cx : w->cx, ncy = (fl & SWP_SIZE) ? cy : w->cy;
    bool resized = ncx != w->cx || ncy != w->cy;
    // The old size is kept to compare with the size after rounding. With cells 8 wide, going from
    // 80 to 83 snaps back to 80, and a user window gets no WM_SIZE if its height is also
    // unchanged.
    LONG ocx = w->cx, ocy = w->cy;
    set_position(w, nx, ny, ncx, ncy);
    if (w->frame) {
      // A maximized frame given another size counts as normal from here on; moving it alone keeps
      // the state.
      if (w->frame->state == FrameState::Maximized && resized) w->frame->state = FrameState::Normal;
      layout_frame(w);
    } else if (w->kind == Kind::User && (w->cx != ocx || w->cy != ocy)) {
      send(hwnd, WM_SIZE, MPFROM2SHORT(ocx, ocy), MPFROM2SHORT(w->cx, w->cy));
    }
    w = find(hwnd);
    if (!w) return FALSE;
    // A child shares its top-level window's surface, so the parent must be redrawn to cover the
    // cells it left. A top-level window has its own surface and redraws just itself.
    if (is_visible(w)) redraw(w->parent == HWND_DESKTOP ? w : find(w->parent));
  }
  if (fl & SWP_ZORDER) {
    Window *p = find(w->parent);
    if (p && hwndInsertBehind == HWND_BOTTOM) {
      std::erase(p->children, hwnd);
      // The front of the list is the bottom of the z-order.
      p->children.insert(p->children.begin(), hwnd);
    } else {
      bring_to_top(w);
    }
  }
  if (fl & SWP_SHOW) show_window(w, true);
  if (fl & SWP_HIDE) show_window(w, false);
  if (fl & SWP_ACTIVATE) activate(top_level(w));
  return TRUE;
}

// Shifts the points by the distance between the two origins. From a window at (100, 50) to one at
// (80, 20), the point (5, 5) becomes (25, 35). The desktop or a handle of 0 stands for the screen
// origin.
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  auto origin = [](HWND h, LONG &ox, LONG &oy) {
    ox = oy = 0;
    for (Window *w = find(h); w && w->kind != Kind::Desktop; w = find(w->parent)) {
      ox += w->x;
      oy += w->y;
    }
  };
  if (!prgptl || cwpt < 0) return FALSE;
  LONG fx, fy, tx, ty;
  origin(hwndFrom, fx, fy);
  origin(hwndTo, tx, ty);
  for (LONG i = 0; i < cwpt; ++i) {
    prgptl[i].x += fx - tx;
    prgptl[i].y += fy - ty;
  }
  return TRUE;
}

// Sizes are in pixels but made of whole cells: borders, characters and title bars all measure one
// cell. An unknown value gives 0 and sets no error.
LONG APIENTRY WinQuerySysValue(HWND, LONG iSysValue) {
  switch (iSysValue) {
    case SV_CXSCREEN:
    case SV_CXFULLSCREEN: return kScreenCx;
    case SV_CYSCREEN: return kScreenCy;
    case SV_CYFULLSCREEN: return kScreenCy - kCellH;
    case SV_CXBORDER:
    case SV_CXSIZEBORDER:
    case SV_CXDLGFRAME:
    case SV_CXCHAR: return kCellW;
    case SV_CYBORDER:
    case SV_CYSIZEBORDER:
    case SV_CYDLGFRAME:
    case SV_CYTITLEBAR:
    case SV_CYMENU:
    case SV_CYCHAR:
    case SV_CYMINMAXBUTTON: return kCellH;
    case SV_CXMINMAXBUTTON: return 3 * kCellW;
    case SV_CMOUSEBUTTONS: return 3;
    case SV_ALARM: return TRUE;
    default: return 0;
  }
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  Window *w = find(hwnd);
  if (!w || !pch || cchMax <= 0) return 0;
  // Cuts the name to fit and keeps room for the terminator; the result counts the characters
  // copied without it.
  LONG n = std::min<LONG>(cchMax - 1, static_cast<LONG>(w->class_name.size()));
  std::memcpy(pch, w->class_name.data(), static_cast<size_t>(n));
  pch[n] = 0;
  return n;
}

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window *w = find(hwnd);
  if (!w) return FALSE;
  set_window_text(w, str(pszText));
  return TRUE;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  Window *w = find(hwnd);
  if (!w || !pchBuffer || cchBufferMax <= 0) return 0;
  const std::string &t = w->text;
  LONG n = std::min<LONG>(cchBufferMax - 1, static_cast<LONG>(t.size()));
  std::memcpy(pchBuffer, t.data(), static_cast<size_t>(n));
  pchBuffer[n] = 0;
  return n;
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  Window *w = find(hwnd);
  // The terminator isn't counted, so a buffer for WinQueryWindowText needs one more byte than
  // this.
  return w ? static_cast<LONG>(w->text.size()) : 0;
}

// The rectangle is ignored and the whole window is taken. A handle of 0 means the desktop. User
// windows are marked for a later WM_PAINT, while built-in ones are drawn before the call returns.
BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL, BOOL fIncludeChildren) {
  Window *w = find(hwnd ? hwnd : HWND_DESKTOP);
  if (!w) return FALSE;
  if (w->kind == Kind::User) invalidate(w);
  else if (fIncludeChildren) redraw(w);
  else draw_builtin(w);
  return TRUE;
}

BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
  Window *w = find(hwnd);
  if (!w) return FALSE;
  if (w->kind == Kind::User && w->invalid && is_visible(w)) {
    // Cleared before the send, so next_message doesn't paint the window a second time and an
    // invalidation made while painting can stay pending.
    w->invalid = false;
    send(hwnd, WM_PAINT, nullptr, nullptr);
  }
  return TRUE;
}

}  // extern "C"
