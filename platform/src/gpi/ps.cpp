#include "gpi/ps.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "win/system.h"

namespace kv::gpi {

namespace {

// The spaces in use, in the order of their handles (handles only grow, so
// a new space goes at the end). Every drawing primitive of the screen code
// gets and releases a space, so released spaces are kept for reuse and the
// lookups avoid the allocator.
struct Live {
  HPS handle;
  std::unique_ptr<PresentationSpace> ps;
};
std::vector<Live> g_spaces;
std::vector<std::unique_ptr<PresentationSpace>> g_spare;
HPS g_next = 0x20000;

std::vector<Live>::iterator live(HPS hps) {
  // Nearly always the newest space: look there before searching.
  if (!g_spaces.empty() && g_spaces.back().handle == hps) return g_spaces.end() - 1;
  auto it = std::lower_bound(g_spaces.begin(), g_spaces.end(), hps, [](const Live &l, HPS h) { return l.handle < h; });
  return it != g_spaces.end() && it->handle == hps ? it : g_spaces.end();
}

HPS make_ps(HWND hwnd) {
  std::unique_ptr<PresentationSpace> ps;
  if (g_spare.empty()) {
    ps = std::make_unique<PresentationSpace>();
  } else {
    ps = std::move(g_spare.back());
    g_spare.pop_back();
  }
  ps->hwnd = hwnd;
  HPS h = g_next++;
  g_spaces.push_back(Live{h, std::move(ps)});
  return h;
}

bool release_ps(HPS hps) {
  auto it = live(hps);
  if (it == g_spaces.end()) return false;
  std::unique_ptr<PresentationSpace> ps = std::move(it->ps);
  g_spaces.erase(it);
  ps->reset();
  if (g_spare.size() < 16) g_spare.push_back(std::move(ps));
  return true;
}

// The default colour table, indexes CLR_FALSE (-5) to CLR_PALEGRAY (15).
constexpr std::uint32_t kPalette[] = {
    0x000000,  // CLR_FALSE
    0xFFFFFF,  // CLR_TRUE
    0x000000,  // CLR_DEFAULT (foreground; white for backgrounds)
    0xFFFFFF,  // CLR_WHITE
    0x000000,  // CLR_BLACK
    0xFFFFFF,  // CLR_BACKGROUND
    0x0000FF,  // CLR_BLUE
    0xFF0000,  // CLR_RED
    0xFF00FF,  // CLR_PINK
    0x00FF00,  // CLR_GREEN
    0x00FFFF,  // CLR_CYAN
    0xFFFF00,  // CLR_YELLOW
    0x000000,  // CLR_NEUTRAL
    0x808080,  // CLR_DARKGRAY
    0x000080,  // CLR_DARKBLUE
    0x800000,  // CLR_DARKRED
    0x800080,  // CLR_DARKPINK
    0x008000,  // CLR_DARKGREEN
    0x008080,  // CLR_DARKCYAN
    0x808000,  // CLR_BROWN
    0xCCCCCC,  // CLR_PALEGRAY
};

}  // namespace

void PresentationSpace::reset() {
  hwnd = 0;
  from_paint = false;
  clipped = false;
  clip_r0 = clip_c0 = clip_r1 = clip_c1 = 0;
  static const PsState kFresh{};
  state = kFresh;  // copying an empty colour table allocates nothing
  saved.clear();
  fonts.clear();
}

PresentationSpace *find_ps(HPS hps) {
  auto it = live(hps);
  if (it == g_spaces.end()) return nullptr;
  if (!kv::win::find(it->ps->hwnd)) return nullptr;
  return it->ps.get();
}

std::uint32_t resolve_color(const PsState &st, LONG color, bool background) {
  if (color == CLR_DEFAULT) return background ? 0xFFFFFF : 0x000000;
  if (st.rgb && color >= 0) return static_cast<std::uint32_t>(color) & 0xFFFFFF;
  if (auto it = st.table.find(color); it != st.table.end()) return static_cast<std::uint32_t>(it->second) & 0xFFFFFF;
  if (color >= CLR_FALSE && color <= CLR_PALEGRAY) return kPalette[color - CLR_FALSE];
  return background ? 0xFFFFFF : 0x000000;
}

void rect_cells(HWND hwnd, const RECTL &r, int &r0, int &c0, int &r1, int &c1) {
  using namespace kv::win;
  Window *w = find(hwnd);
  int rows = w ? rows_of(w) : 0;
  // Only the window's cells matter, so the rectangle is cut to the window
  // first: that leaves the same cells inside it, keeps the range to walk
  // small and the arithmetic far from overflowing.
  const LONG cx = w ? w->cx : 0, cy = w ? w->cy : 0;
  const LONG left = std::clamp<LONG>(r.xLeft, 0, cx), right = std::clamp<LONG>(r.xRight, 0, cx);
  const LONG bottom = std::clamp<LONG>(r.yBottom, 0, cy), top = std::clamp<LONG>(r.yTop, 0, cy);
  // Column c spans x = 8c .. 8c+8; it is covered when its centre is.
  c0 = floor_div(left - kCellW / 2 + kCellW - 1, kCellW);
  c1 = floor_div(right - kCellW / 2 + kCellW - 1, kCellW);
  int b0 = floor_div(bottom - kCellH / 2 + kCellH - 1, kCellH);
  int b1 = floor_div(top - kCellH / 2 + kCellH - 1, kCellH);
  r0 = rows - b1;
  r1 = rows - b0;
}

}  // namespace kv::gpi

using namespace kv::gpi;

extern "C" {

HPS APIENTRY WinGetPS(HWND hwnd) {
  if (!kv::win::find(hwnd ? hwnd : HWND_DESKTOP)) return 0;
  return make_ps(hwnd ? hwnd : HWND_DESKTOP);
}

BOOL APIENTRY WinReleasePS(HPS hps) { return release_ps(hps) ? TRUE : FALSE; }

HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  kv::win::Window *w = kv::win::find(hwnd ? hwnd : HWND_DESKTOP);
  if (!w) return 0;
  RECTL r = w->invalid_rect;
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) r = RECTL{0, 0, w->cx, w->cy};
  w->invalid = false;
  w->invalid_rect = RECTL{};
  HPS h = hps && find_ps(hps) ? hps : make_ps(w->handle);
  PresentationSpace *ps = find_ps(h);
  if (!hps || h != hps) ps->from_paint = true;
  ps->clipped = true;
  rect_cells(w->handle, r, ps->clip_r0, ps->clip_c0, ps->clip_r1, ps->clip_c1);
  if (prclPaint) *prclPaint = r;
  return h;
}

BOOL APIENTRY WinEndPaint(HPS hps) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps) return release_ps(hps) ? TRUE : FALSE;
  if (ps->from_paint) {
    release_ps(hps);
  } else {
    ps->clipped = false;
  }
  return TRUE;
}

LONG APIENTRY GpiSavePS(HPS hps) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps) return GPI_ERROR;
  ps->saved.push_back(ps->state);
  return static_cast<LONG>(ps->saved.size());
}

BOOL APIENTRY GpiRestorePS(HPS hps, LONG lPSid) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps || ps->saved.empty()) return FALSE;
  LONG depth = static_cast<LONG>(ps->saved.size());
  LONG target = lPSid < 0 ? depth + lPSid + 1 : lPSid;  // -1: the most recent
  if (target < 1 || target > depth) return FALSE;
  ps->state = ps->saved[static_cast<size_t>(target - 1)];
  ps->saved.resize(static_cast<size_t>(target - 1));
  return TRUE;
}

namespace {

// Whether a colour table can be loaded as given; checked before anything
// changes, so that a refused table leaves the space as it was.
bool loadable(LONG format, LONG start, LONG count, const LONG *table) {
  const bool entries = count >= 0 && (count == 0 || table);
  switch (format) {
    case LCOLF_RGB:
    case LCOLF_DEFAULT: return true;
    case LCOLF_CONSECRGB:
      return entries && start <= std::numeric_limits<LONG>::max() - count;  // no index beyond the largest
    case LCOLF_INDRGB: return entries && count % 2 == 0;                    // index and colour pairs
    default: return false;
  }
}

}  // namespace

BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps || !loadable(lFormat, lStart, lCount, alTable)) return FALSE;
  PsState &st = ps->state;
  if (flOptions & LCOL_RESET) {
    st.table.clear();
    st.rgb = false;
  }
  switch (lFormat) {
    case LCOLF_RGB: st.rgb = true; break;
    case LCOLF_DEFAULT:
      st.rgb = false;
      st.table.clear();
      break;
    case LCOLF_CONSECRGB:
      st.rgb = false;
      for (LONG i = 0; i < lCount; ++i) st.table[lStart + i] = alTable[i];
      break;
    case LCOLF_INDRGB:
      st.rgb = false;
      for (LONG i = 0; i + 1 < lCount; i += 2) st.table[alTable[i]] = alTable[i + 1];
      break;
  }
  return TRUE;
}

LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps) return GPI_ALTERROR;
  return static_cast<LONG>(resolve_color(ps->state, lColorIndex, false));
}

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps) return FALSE;
  ps->state.fg = lColor;
  return TRUE;
}

LONG APIENTRY GpiQueryColor(HPS hps) {
  PresentationSpace *ps = find_ps(hps);
  return ps ? ps->state.fg : CLR_DEFAULT;
}

BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps) return FALSE;
  ps->state.bg = lColor;
  return TRUE;
}

LONG APIENTRY GpiQueryBackColor(HPS hps) {
  PresentationSpace *ps = find_ps(hps);
  return ps ? ps->state.bg : CLR_DEFAULT;
}

BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps) return FALSE;
  ps->state.back_mix = lMixMode == BM_DEFAULT ? BM_LEAVEALONE : lMixMode;
  return TRUE;
}

LONG APIENTRY GpiQueryBackMix(HPS hps) {
  PresentationSpace *ps = find_ps(hps);
  return ps ? ps->state.back_mix : BM_DEFAULT;
}

BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps) return FALSE;
  ps->state.mix = lMixMode;
  return TRUE;
}

}  // extern "C"
