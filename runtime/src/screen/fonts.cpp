// The font inventory of the device and the logical fonts made from it.
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include <os2.h>

#include "korvane/screen.h"

namespace {

// A face's position here is its row in font_match, so the order must agree with the face indexes
// callers pass, such as FONTFACE_MONO.
constexpr std::array<const char *, FONTFACE_COUNT> kFaceNames{"System Proportional", "System Monospaced", "Courier",
                                                              "Helv", "Tms Rmn"};
constexpr std::array<SHORT, FONTSIZE_COUNT> kSizes{80, 100, 120, 140, 180, 240};  // decipoints

constexpr int kNoSize = -1;

// Exact matches only: 120 gives column 2 of font_match, while 110 gives kNoSize and the font is
// passed over.
int size_index(SHORT nominal) {
  for (std::size_t j = 0; j < kSizes.size(); ++j)
    if (kSizes[j] == nominal) return static_cast<int>(j);
  return kNoSize;
}

}  // namespace

extern "C" {

// Measures whichever font is selected in hps, so load_cell_metrics selects the fixed font first; a
// null pointer skips that value.
VOID GetCharXY(HPS hps, INT *pcxChar, INT *pcyChar, INT *pcyDesc) {
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  if (pcxChar) *pcxChar = static_cast<INT>(fm.lAveCharWidth);
  if (pcyChar) *pcyChar = static_cast<INT>(fm.lMaxBaselineExt);
  if (pcyDesc) *pcyDesc = static_cast<INT>(fm.lMaxDescender);
}

// Fills font_match for toCreateLogFont, which finds nothing until this has run. A size without a
// font keeps its old entry and still gives TRUE; only failed allocation gives FALSE.
BOOL ImfQueryFonts(HPS hps) {
  std::array<LONG, 2> res{};  // horizontal, vertical font resolution
  const HDC device = GpiQueryDevice(hps);
  DevQueryCaps(device, CAPS_HORIZONTAL_FONT_RES, 1, &res[0]);
  DevQueryCaps(device, CAPS_VERTICAL_FONT_RES, 1, &res[1]);

  for (int face = 0; face < FONTFACE_COUNT; ++face) {
    PCSZ name = kFaceNames[face];
    // Asking for zero fonts makes the call return how many exist, which sizes the array for the
    // second call.
    LONG wanted = 0;
    const LONG count = GpiQueryFonts(hps, QF_PUBLIC, name, &wanted, sizeof(FONTMETRICS), nullptr);
    if (count <= 0) continue;
    std::unique_ptr<FONTMETRICS[]> fonts(new (std::nothrow) FONTMETRICS[count]);
    if (!fonts) return FALSE;
    LONG fetched = count;
    GpiQueryFonts(hps, QF_PUBLIC, name, &fetched, sizeof(FONTMETRICS), fonts.get());
    for (LONG i = 0; i < fetched && i < count; ++i) {
      const FONTMETRICS &fm = fonts[i];
      // Bitmap fonts are drawn for one resolution, so only those made for this device qualify.
      if (fm.sXDeviceRes != res[0] || fm.sYDeviceRes != res[1]) continue;
      if (fm.fsDefn & FM_DEFN_OUTLINE) continue;
      const int j = size_index(fm.sNominalPointSize);
      if (j >= 0) font_match[face][j] = fm.lMatch;  // a later font replaces an earlier one
    }
  }
  return TRUE;
}

LONG toCreateLogFont(HPS hps, LONG lLcid, INT idFace, INT idSize, USHORT fsSelection) {
  if (idFace < 0 || idFace >= FONTFACE_COUNT || idSize < 0 || idSize >= FONTSIZE_COUNT) return 0;
  const LONG match = font_match[idFace][idSize];
  // Zero marks a slot ImfQueryFonts left unfilled.
  if (match == 0) return 0;
  FATTRS font_attrs{};
  font_attrs.usRecordLength = sizeof(FATTRS);
  font_attrs.fsSelection = fsSelection;
  font_attrs.lMatch = match;
  // The structure starts zeroed, so stopping one byte short keeps the name terminated.
  std::strncpy(font_attrs.szFacename, kFaceNames[idFace], sizeof font_attrs.szFacename - 1);
  return GpiCreateLogFont(hps, nullptr, lLcid, &font_attrs);
}

}  // extern "C"
