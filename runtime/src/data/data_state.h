// The data area's own state beside its C globals (data_state.cpp): the
// record map form_record_map keeps, with the type bytes and the place of the
// End-of-data marker it was made from. A plain global, reached as cheaply as
// a file-scope variable.
#pragma once

#include <array>

#include "data/record_map.h"
#include "korvane/screen.h"

namespace kv::data {

struct KeptRecordMap {
  RecordMap map;
  std::array<char, KV_CELLS> types{};
  int end = -1;
};

struct DataState {
  KeptRecordMap record_map;
};

extern DataState g_data;

}  // namespace kv::data
