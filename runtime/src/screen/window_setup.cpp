// The cell metrics and cell buffers a program's client window sets up when
// it is created and each time it is sized.
#include <cstdlib>
#include <cstring>

#include <os2.h>

#include "korvane/screen.h"
#include "screen_state.h"

namespace kv::screen {

bool load_cell_metrics(HPS hps) {
  ImfQueryFonts(hps);
  if (!toCreateLogFont(hps, LCID_FIXEDFONT, FONTFACE_MONO, FONTSIZE_10, 0)) return false;
  GpiSetCharSet(hps, LCID_FIXEDFONT);
  GetCharXY(hps, &cxChar, &cyChar, &cyDesc);
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_FIXEDFONT);
  return true;
}

void release_cell_buffers() {
  CellBuffers &ours = g_screen.allocated;
  std::free(ours.surface);
  std::free(ours.types);
  std::free(ours.data);
  std::free(ours.spare);
  ours = CellBuffers{};
  pBuffer = wbuf = wdbuf = temp_buffer = nullptr;
}

bool size_cell_buffers(INT width, INT height) {
  cxClient = width;
  cyClient = height;
  // Without cell metrics, or in a window too small for one line, the
  // screen has no cells.
  xMax = cxChar > 0 ? cxClient / cxChar : 0;
  yMax = cyChar > 0 ? cyClient / cyChar - 2 : 0;
  if (xMax <= 0 || yMax <= 0) xMax = yMax = 0;

  // A new size starts afresh: the previous cell contents are not kept, and
  // the buffers start out zero (no cells, no data) rather than undefined.
  release_cell_buffers();
  const std::size_t surface = static_cast<std::size_t>(xMax) * static_cast<std::size_t>(yMax);
  pBuffer = static_cast<char *>(std::malloc(surface + 1));
  wbuf = static_cast<char *>(std::calloc(KV_CELLS, 1));
  wdbuf = static_cast<char *>(std::calloc(KV_CELLS, 1));
  temp_buffer = static_cast<char *>(std::calloc(KV_CELLS, 1));
  g_screen.allocated = CellBuffers{pBuffer, wbuf, wdbuf, temp_buffer};
  if (!pBuffer || !wbuf || !wdbuf || !temp_buffer) {
    release_cell_buffers();
    xMax = yMax = 0;
    return false;
  }
  std::memset(pBuffer, ' ', surface);
  pBuffer[surface] = '\0';
  xCursor = yCursor = 0;
  return true;
}

}  // namespace kv::screen
