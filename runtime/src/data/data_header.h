// The data file header (32 bytes at offset 0):
//
//   0   dbf_type   1 byte, 3
//   1   reserved   3 zero bytes
//   4   num_recs   32-bit little-endian
//   8   hdr_size   32-bit, 32
//   12  rec_size   32-bit
//   16  reserved   16 zero bytes
//
// Readers lock and read bytes 0..15; insertions and deletions rewrite bytes
// 0..11 under a lock of 0..15, updates bytes 0..3 under a lock of 0..3.
// Format: docs/formats.md#data-file.
#pragma once

#include <os2.h>

#include "kv/form_tools.h"

namespace kv::data {

// The header's fields, as the programs see them too.
using DataHeader = kv::records::DataHeader;

// 0, -1 (position), -8 (lock), -2 (read failed or the header is damaged),
// -9 (unlock).
int read_data_header(HFILE handle, DataHeader &header);
// The same for a caller that holds the record-number lock, which every
// writer of the header holds: without the header's own lock, through the
// file's mapping where it has one. The same codes.
int read_held_data_header(HFILE handle, DataHeader &header);
// The same without a lock, through the file's mapping, when no change is
// under way (shared_state/shared_state.h); else as read_data_header.
int read_data_header_unlocked(HFILE handle, DataHeader &header);
// Writes the whole 32-byte header of a new data file under lock(0, 32):
// 0 or -2.
int write_new_data_header(HFILE handle, const DataHeader &header);
// write_header_start (kv/form_tools.h) rewrites dbf_type, the reserved
// bytes, num_recs and hdr_size under lock(0, 16): 0, -1, -8, -3 (write), -9.
using kv::records::write_header_start;
// Rewrites dbf_type and the reserved bytes under lock(0, 4).
int write_header_type(HFILE handle, const DataHeader &header);

// The largest record count the file can take: records end below the
// reserved record-number lock.
bool room_for_record(const DataHeader &header);

}  // namespace kv::data
