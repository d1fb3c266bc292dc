// Anchor block, message queue, sending and posting, the default window
// procedure, and the road of input from the display into messages.
#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>
#include <vector>

#include "dos/wait_hook.h"

#include "win/frame.h"
#include "win/input.h"
#include "win/system.h"

namespace kv::win {

namespace {

// The messages being handled now, innermost last, for CHARMSG and MOUSEMSG.
// A deque keeps its elements in place as it grows and shrinks at the end,
// so the decoded CHRMSG a handler holds survives the sends it makes.
struct Handling {
  ULONG msg = 0;
  MPARAM mp1 = nullptr, mp2 = nullptr;
  // Filled in only when kvCurrentCharMsg or kvCurrentMouseMsg asks. The pointers they return lead
  // into this entry, so they end with the handling of the message.
  CHRMSG chr{};
  MSEMSG mse{};
};
std::deque<Handling> g_handling;
// Handed out when no message of the wanted kind is being handled. Cleared at each such call, so
// nothing a caller wrote into it comes back.
CHRMSG g_no_chr{};
MSEMSG g_no_mse{};

// The thread that runs the windows; only its waits show the desktop.
std::atomic<std::thread::id> g_window_thread{};

// Before a control-program call waits (DosSleep, a long lock wait), the
// screen shows what the window procedures have drawn so far: they may be in
// the middle of a message and the message loop presents only between them.
void present_before_wait() {
  if (std::this_thread::get_id() != g_window_thread.load() || !sys().initialized) return;
  present();
}

Window *find_invalid(Window *w) {
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (w->kind == Kind::Frame && w->frame && frame_minimized(w)) return nullptr;
  if (w->invalid && w->kind == Kind::User) return w;
  for (HWND k : w->children)
    if (Window *f = find_invalid(find(k))) return f;
  return nullptr;
}

}  // namespace

MRESULT send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = find(hwnd);
  if (!w) {
    set_error(PMERR_INVALID_HWND);
    return nullptr;
  }
  PFNWP proc = w->proc;
  if (!proc) return nullptr;
  g_handling.push_back(Handling{msg, mp1, mp2});
  struct Pop {
    ~Pop() { g_handling.pop_back(); }
  } pop;
  return proc(hwnd, msg, mp1, mp2);
}

// The handle is not checked here: 0 is valid for a message without a window, such as the WM_QUIT
// that WinDefWindowProc posts.
void post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QMSG q{};
  q.hwnd = hwnd;
  q.msg = msg;
  q.mp1 = mp1;
  q.mp2 = mp2;
  sys().queue.push_back(q);
}

bool next_message(QMSG &msg, bool modal) {
  System &s = sys();
  for (;;) {
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
      if (modal && it->msg == WM_QUIT) continue;
      msg = *it;
      s.queue.erase(it);
      return true;
    }
    if (Window *w = find_invalid(desktop())) {
      w->invalid = false;
      msg = QMSG{};
      msg.hwnd = w->handle;
      msg.msg = WM_PAINT;
      return true;
    }
    if (modal && s.quitting) return false;
    present();
    display::InputEvent ev;
    if (!s.display || !s.display->next_event(ev, -1)) ev.kind = display::InputEvent::Kind::Quit;
    handle_input(ev);
  }
}

void set_focus(HWND hwnd) {
  System &s = sys();
  Window *w = find(hwnd);
  if (w && w->kind == Kind::Frame && w->frame && !frame_minimized(w)) {
    if (Window *client = find(frame_client(w))) w = client;
  }
  HWND target = w ? w->handle : 0;
  HWND old = s.focus;
  if (old == target) return;
  Window *old_top = top_level(find(old));
  Window *new_top = top_level(w);
  s.focus = target;
  if (old_top != new_top) {  // title bars change between active and inactive
    HWND oh = old_top ? old_top->handle : 0, nh = new_top ? new_top->handle : 0;
    for (HWND h : {oh, nh}) {
      Window *t = find(h);
      if (!t || t->kind != Kind::Frame) continue;
      if (t->dialog) redraw(t);  // a dialog's frame is drawn under its controls
      else draw_frame(t);
    }
  }
  if (find(old)) send(old, WM_SETFOCUS, MPFROMHWND(target), MPFROMLONG(FALSE));
  if (s.focus == target && find(target)) send(target, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
}

void alarm(ULONG) {
  if (display::Display *d = sys().display) d->bell();
}

}  // namespace kv::win

using namespace kv::win;

extern "C" {

PCHRMSG APIENTRY kvCurrentCharMsg(void) {
  for (auto it = g_handling.rbegin(); it != g_handling.rend(); ++it) {
    Handling &h = *it;
    if (h.msg != WM_CHAR) continue;
    ULONG a = LONGFROMMP(h.mp1), b = LONGFROMMP(h.mp2);
    h.chr.fs = static_cast<USHORT>(a & 0xFFFF);
    h.chr.cRepeat = static_cast<UCHAR>((a >> 16) & 0xFF);
    h.chr.scancode = static_cast<UCHAR>((a >> 24) & 0xFF);
    h.chr.chr = static_cast<USHORT>(b & 0xFFFF);
    h.chr.vkey = static_cast<USHORT>((b >> 16) & 0xFFFF);
    return &h.chr;
  }
  g_no_chr = CHRMSG{};
  return &g_no_chr;
}

PMSEMSG APIENTRY kvCurrentMouseMsg(void) {
  for (auto it = g_handling.rbegin(); it != g_handling.rend(); ++it) {
    Handling &h = *it;
    if (h.msg < WM_MOUSEMOVE || h.msg > WM_BUTTON3DBLCLK) continue;
    ULONG a = LONGFROMMP(h.mp1), b = LONGFROMMP(h.mp2);
    h.mse.x = static_cast<SHORT>(a & 0xFFFF);
    h.mse.y = static_cast<SHORT>((a >> 16) & 0xFFFF);
    h.mse.codeHitTest = static_cast<USHORT>(b & 0xFFFF);
    h.mse.fsInp = static_cast<USHORT>((b >> 16) & 0xFFFF);
    return &h.mse;
  }
  g_no_mse = MSEMSG{};
  return &g_no_mse;
}

HAB APIENTRY WinInitialize(ULONG) {
  System &s = sys();
  if (!s.initialized) {
    s.display = kv::display::current();
    if (s.display == nullptr) return NULLHANDLE;  // no screen to show windows on
    s.initialized = true;
    g_window_thread.store(std::this_thread::get_id());
    kv::dos::set_wait_hook(present_before_wait);
  }
  return 1;
}

BOOL APIENTRY WinTerminate(HAB) {
  System &s = sys();
  if (!s.initialized) return FALSE;
  std::vector<HWND> tops = desktop()->children;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) destroy_window(*it);
  present();
  kv::dos::set_wait_hook(nullptr);
  reset_window_system();
  return TRUE;
}

HMQ APIENTRY WinCreateMsgQueue(HAB, LONG) {
  System &s = sys();
  if (!s.initialized || s.queue_created) {
    set_error(PMERR_INVALID_HMQ);
    return 0;
  }
  s.queue_created = true;
  return 1;
}

BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
  System &s = sys();
  if (hmq != 1 || !s.queue_created) return FALSE;
  s.queue_created = false;
  s.queue.clear();
  return TRUE;
}

BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND, ULONG, ULONG) {
  if (!pqmsg) return FALSE;
  QMSG q{};
  // When no message can be had, a WM_QUIT is made up, so the caller's loop ends just as it does
  // for a posted one.
  if (!next_message(q, false)) {
    q = QMSG{};
    q.msg = WM_QUIT;
  }
  *pqmsg = q;
  return q.msg != WM_QUIT;
}

BOOL APIENTRY WinPeekMsg(HAB, PQMSG pqmsg, HWND, ULONG, ULONG, ULONG fl) {
  System &s = sys();
  if (s.queue.empty() && s.display) {
    kv::display::InputEvent ev;
    if (s.display->next_event(ev, 0)) handle_input(ev);
  }
  if (s.queue.empty()) return FALSE;
  if (pqmsg) *pqmsg = s.queue.front();
  if (fl & PM_REMOVE) s.queue.pop_front();
  return TRUE;
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg || !pqmsg->hwnd) return nullptr;
  return send(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hwnd && !find(hwnd)) {
    set_error(PMERR_INVALID_HWND);
    return FALSE;
  }
  post(hwnd, msg, mp1, mp2);
  return TRUE;
}

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return send(hwnd, msg, mp1, mp2); }

MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = find(hwnd);
  if (!w) return nullptr;
  switch (msg) {
    case WM_CLOSE: post(0, WM_QUIT, nullptr, nullptr); return nullptr;
    case WM_PAINT: w->invalid = false; return nullptr;
    case WM_CHAR: {
      // Keys a window does not use go to its owner, as far as a frame.
      HWND up = w->owner ? w->owner : w->parent;
      if (up && up != HWND_DESKTOP && find(up)) return send(up, msg, mp1, mp2);
      return nullptr;
    }
    case WM_SYSCOMMAND: {
      Window *f = frame_of(w);
      if (f && f != w) return send(f->handle, msg, mp1, mp2);
      return nullptr;
    }
    default: return nullptr;
  }
}

BOOL APIENTRY WinCancelShutdown(HMQ, BOOL) { return TRUE; }

ERRORID APIENTRY WinGetLastError(HAB) {
  System &s = sys();
  ERRORID e = s.last_error;
  s.last_error = 0;
  return e ? ((static_cast<ERRORID>(SEVERITY_ERROR) << 16) | e) : 0;
}

BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
  alarm(rgfType);
  return TRUE;
}

}  // extern "C"
