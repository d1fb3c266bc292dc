// The one instance of the record operations' state, and its reset.
#include "records/record_state.h"

#include "process_state.h"

kv::data::RecordState kv::data::g_records;

void kv::reset::records() { kv::data::g_records = kv::data::RecordState{}; }
