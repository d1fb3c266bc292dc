// Presentation spaces: the drawing state of one window (colours and their
// table, mixes, the character set and logical fonts, the current position)
// and, while painting, the update area that drawing is clipped to.
#pragma once

#include <os2.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace kv::gpi {

struct PsState {
  bool rgb = false;            // LCOLF_RGB: colours are 0xRRGGBB values
  std::map<LONG, LONG> table;  // indexes loaded with LCOLF_CONSECRGB
  LONG fg = CLR_DEFAULT;
  LONG bg = CLR_DEFAULT;
  LONG back_mix = BM_LEAVEALONE;
  LONG mix = FM_OVERPAINT;
  LONG charset = LCID_DEFAULT;
  POINTL pos{0, 0};
};

struct PresentationSpace {
  HWND hwnd = 0;
  bool from_paint = false;
  bool clipped = false;
  int clip_r0 = 0, clip_c0 = 0, clip_r1 = 0, clip_c1 = 0;  // window-local cells
  PsState state;
  std::vector<PsState> saved;
  // Local id -> font inventory index (-1: default font). A space holds one
  // or two logical fonts, so a short list beats a tree.
  std::vector<std::pair<LONG, int>> fonts;
  // Back to the state of a new space (every field above), keeping the room
  // of its lists: released spaces are reused.
  void reset();
  int *font(LONG lcid) {
    for (auto &f : fonts)
      if (f.first == lcid) return &f.second;
    return nullptr;
  }
};

PresentationSpace *find_ps(HPS hps);
std::uint32_t resolve_color(const PsState &st, LONG color, bool background);
// The cells of the window that a pixel rectangle covers (those whose centre
// lies inside).
void rect_cells(HWND hwnd, const RECTL &r, int &r0, int &c0, int &r1, int &c1);

}  // namespace kv::gpi
