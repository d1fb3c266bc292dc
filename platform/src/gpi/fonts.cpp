/*
 * Keeps one process-wide list of font metrics and answers the font, character set and device
 * capability calls. The list is built on first use and can be replaced or rebuilt later.
 * GpiCreateLogFont ties an lcid to an index in the list, GpiSetCharSet selects that lcid in a
 * presentation space, and GpiQueryFontMetrics follows lcid and index back to the metrics. Spaces
 * hold indexes and not metrics, so replacing the list changes what their existing lcids lead to.
 */
#include "gpi/fonts.h"

#include <cstring>
#include <strings.h>

#include "gpi/ps.h"
#include "win/system.h"

namespace kv::gpi {

namespace {

std::vector<FONTMETRICS> build_inventory() {
  struct Face {
    const char *name;
    bool fixed;
    std::vector<int> points;
  };
  const Face faces[] = {
      {"System Proportional", false, {10}},
      {"System Monospaced", true, {10}},
      {"Courier", true, {8, 10, 12}},
      {"Helv", false, {8, 10, 12, 14, 18, 24}},
      {"Tms Rmn", false, {8, 10, 12, 14, 18, 24}},
  };
  std::vector<FONTMETRICS> out;
  for (const Face &f : faces)
    for (int p : f.points) out.push_back(make_font(f.name, p, f.fixed));
  // Numbered from 1, because GpiCreateLogFont reads an lMatch of 0 as no number given. Courier at
  // 8 points gets 3, and the last of the 17 fonts, Tms Rmn at 24 points, gets 17.
  for (size_t i = 0; i < out.size(); ++i) out[i].lMatch = static_cast<LONG>(i + 1);
  return out;
}

// set_fonts and reset_fonts assign to this same vector, so references to its elements must not be
// kept across them.
std::vector<FONTMETRICS> &inventory() {
  static std::vector<FONTMETRICS> inv = build_inventory();
  return inv;
}

}  // namespace

FONTMETRICS make_font(const char *face, int points, bool fixed) {
  FONTMETRICS fm{};
  // fm starts zeroed and at most FACESIZE - 1 bytes are copied, so a longer name is cut and still
  // ends in a NUL.
  std::strncpy(fm.szFamilyname, face, FACESIZE - 1);
  std::strncpy(fm.szFacename, face, FACESIZE - 1);
  fm.usCodePage = 437;
  fm.lEmHeight = 12;
  fm.lXHeight = 7;
  fm.lMaxAscender = 12;
  fm.lMaxDescender = kv::win::kDescender;
  fm.lLowerCaseAscent = 10;
  fm.lLowerCaseDescent = 3;
  fm.lInternalLeading = 0;
  fm.lExternalLeading = 0;
  fm.lAveCharWidth = kv::win::kCellW;
  fm.lMaxCharInc = kv::win::kCellW;
  fm.lEmInc = kv::win::kCellW;
  fm.lMaxBaselineExt = kv::win::kCellH;
  fm.sXDeviceRes = kFontResolution;
  fm.sYDeviceRes = kFontResolution;
  fm.sFirstChar = 1;
  fm.sLastChar = 254;
  // Counted from sFirstChar, which is 1: '.' is 46 and is stored as 45, the space is 32 and is
  // stored as 31.
  fm.sDefaultChar = '.' - 1;
  fm.sBreakChar = ' ' - 1;
  // In tenths of a point, so 10 points is stored as 100.
  fm.sNominalPointSize = static_cast<SHORT>(points * 10);
  fm.sMinimumPointSize = fm.sNominalPointSize;
  fm.sMaximumPointSize = fm.sNominalPointSize;
  fm.usWeightClass = 5;
  fm.usWidthClass = 5;
  fm.fsType = fixed ? FM_TYPE_FIXED : 0;
  fm.fsDefn = 0;
  fm.lUnderscoreSize = 1;
  fm.lUnderscorePosition = 2;
  fm.lStrikeoutSize = 1;
  fm.lStrikeoutPosition = 5;
  return fm;
}

const std::vector<FONTMETRICS> &fonts() { return inventory(); }

void set_fonts(std::vector<FONTMETRICS> inv) { inventory() = std::move(inv); }

void reset_fonts() { inventory() = build_inventory(); }

const FONTMETRICS &default_font() {
  static FONTMETRICS fm = [] {
    FONTMETRICS f = make_font("System Proportional", 10, false);
    f.lMatch = 0;
    return f;
  }();
  return fm;
}

}  // namespace kv::gpi

using namespace kv::gpi;

extern "C" {

// Returns how many matching fonts were not copied. With the built list, "Helv" matches 6: asking
// for 4 copies 4 and returns 2, while asking for 0 copies none and returns 6. Without QF_PUBLIC
// nothing matches.
LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                            PFONTMETRICS afmMetrics) {
  if (!find_ps(hps) || !plReqFonts) return GPI_ALTERROR;
  std::vector<const FONTMETRICS *> match;
  if (flOptions & QF_PUBLIC)
    for (const FONTMETRICS &fm : fonts())
      if (!pszFacename || strcasecmp(pszFacename, fm.szFacename) == 0) match.push_back(&fm);
  LONG total = static_cast<LONG>(match.size());
  LONG want = *plReqFonts;
  if (want <= 0) {
    *plReqFonts = 0;
    return total;
  }
  if (!afmMetrics || lMetricsLength <= 0) return GPI_ALTERROR;
  LONG n = std::min(want, total);
  size_t len = std::min(static_cast<size_t>(lMetricsLength), sizeof(FONTMETRICS));
  auto *out = reinterpret_cast<unsigned char *>(afmMetrics);
  // Records lie lMetricsLength apart, as the caller laid them out, but no more than
  // sizeof(FONTMETRICS) is copied into each; the rest of a longer record is left as it was.
  for (LONG i = 0; i < n; ++i)
    std::memcpy(out + static_cast<size_t>(i) * static_cast<size_t>(lMetricsLength), match[static_cast<size_t>(i)], len);
  *plReqFonts = n;
  return total - n;
}

// Refuses an lcid outside 1 to 254 or already used in this space. When neither number nor name is
// found, the lcid is still created, with index -1, and stands for the default font.
LONG APIENTRY GpiCreateLogFont(HPS hps, PSTR8, LONG lLcid, PFATTRS pfatAttrs) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps || !pfatAttrs || lLcid < 1 || lLcid > 254 || ps->font(lLcid)) return GPI_ERROR;
  const auto &inv = fonts();
  int index = -1;
  if (pfatAttrs->lMatch != 0) {
    for (size_t i = 0; i < inv.size(); ++i)
      if (inv[i].lMatch == pfatAttrs->lMatch) index = static_cast<int>(i);
  }
  // Also tried when a given lMatch was not found. The first font of that name wins whatever its
  // size: "Helv" gives index 5, the 8-point one.
  if (index < 0 && pfatAttrs->szFacename[0]) {
    // One byte longer than the name field and zeroed, so a name filling all FACESIZE bytes still
    // ends in a NUL.
    char face[FACESIZE + 1] = {};
    std::memcpy(face, pfatAttrs->szFacename, FACESIZE);
    for (size_t i = 0; i < inv.size() && index < 0; ++i)
      if (strcasecmp(face, inv[i].szFacename) == 0) index = static_cast<int>(i);
  }
  ps->fonts.emplace_back(lLcid, index);
  return index >= 0 ? FONT_MATCH : FONT_DEFAULT;
}

BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps) return FALSE;
  if (llcid != LCID_DEFAULT && !ps->font(llcid)) return FALSE;
  ps->state.charset = llcid;
  return TRUE;
}

LONG APIENTRY GpiQueryCharSet(HPS hps) {
  PresentationSpace *ps = find_ps(hps);
  return ps ? ps->state.charset : GPI_ERROR;
}

BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps) return FALSE;
  if (lLcid == LCID_ALL) {
    ps->fonts.clear();
    ps->state.charset = LCID_DEFAULT;
    return TRUE;
  }
  if (std::erase_if(ps->fonts, [&](const auto &f) { return f.first == lLcid; }) == 0) return FALSE;
  // Without this the space would go on naming an lcid that no longer exists.
  if (ps->state.charset == lLcid) ps->state.charset = LCID_DEFAULT;
  return TRUE;
}

BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps || !pfmMetrics || lMetricsLength <= 0) return FALSE;
  const FONTMETRICS *fm = &default_font();
  // The default font stands in when the charset has no logical font, when its index is -1, or when
  // the list has since become shorter than the index.
  if (const int *f = ps->font(ps->state.charset); f && *f >= 0 && *f < static_cast<int>(fonts().size()))
    fm = &fonts()[static_cast<size_t>(*f)];
  std::memcpy(pfmMetrics, fm, std::min(static_cast<size_t>(lMetricsLength), sizeof(FONTMETRICS)));
  return TRUE;
}

HDC APIENTRY GpiQueryDevice(HPS hps) { return find_ps(hps) ? 1 : 0; }

// Fills alArray with lCount values starting at capability lStart; an index without a case gives 0
// and does not fail the call. The only handle accepted is 1, the one GpiQueryDevice returns.
BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
  if (hdc != 1 || !alArray || lStart < 0 || lCount < 0) return FALSE;
  for (LONG i = 0; i < lCount; ++i) {
    LONG v = 0;
    switch (lStart + i) {
      case CAPS_FAMILY: v = 1; break;
      case CAPS_TECHNOLOGY: v = 1; break;
      case CAPS_WIDTH: v = kv::win::kScreenCx; break;
      case CAPS_HEIGHT: v = kv::win::kScreenCy; break;
      case CAPS_WIDTH_IN_CHARS: v = kv::display::kColumns; break;
      case CAPS_HEIGHT_IN_CHARS: v = kv::display::kRows; break;
      case CAPS_HORIZONTAL_RESOLUTION:
      case CAPS_VERTICAL_RESOLUTION: v = 3780; break;  // pels per metre at 96 dpi
      case CAPS_CHAR_WIDTH:
      case CAPS_SMALL_CHAR_WIDTH: v = kv::win::kCellW; break;
      case CAPS_CHAR_HEIGHT:
      case CAPS_SMALL_CHAR_HEIGHT: v = kv::win::kCellH; break;
      case CAPS_COLORS: v = 16777216; break;
      case CAPS_COLOR_PLANES: v = 1; break;
      case CAPS_COLOR_BITCOUNT: v = 24; break;
      case CAPS_COLOR_TABLE_SUPPORT: v = 1; break;
      case CAPS_MOUSE_BUTTONS: v = 3; break;
      case CAPS_VERTICAL_FONT_RES:
      case CAPS_HORIZONTAL_FONT_RES: v = kFontResolution; break;
      case CAPS_DEVICE_FONTS: v = static_cast<LONG>(fonts().size()); break;
      default: v = 0; break;
    }
    alArray[i] = v;
  }
  return TRUE;
}

}  // extern "C"
