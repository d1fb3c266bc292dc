// The screen area's own state beside its C globals (globals.cpp), in one
// structure: the cell buffers it allocated, the presentation space of the
// paint under way and the clock a test fixed.
#pragma once

#include <ctime>
#include <optional>

#include <os2.h>

namespace kv::screen {

// The buffers size_cell_buffers allocated; the globals may since point
// elsewhere (a test's own cells), which release_cell_buffers leaves alone.
struct CellBuffers {
  char *surface = nullptr;  // pBuffer
  char *types = nullptr;    // wbuf
  char *data = nullptr;     // wdbuf
  char *spare = nullptr;    // temp_buffer
};

struct Painting {
  HWND hwnd = 0;
  HPS hps = 0;
};

struct ScreenState {
  CellBuffers allocated;
  Painting painting;                      // PaintSession's space, while one is open
  std::optional<std::tm> clock_override;  // set_clock_override
};

extern ScreenState g_screen;

}  // namespace kv::screen
