/*
 * Moves the data file header between its bytes on disk and a DataHeader. The three readers differ
 * in how they get the first 16 bytes (under a lock, under a lock the caller holds, or with none),
 * and the last two fall back to the locked read when their quicker way is not available. All of
 * them end in one decoder, which also judges the sizes. Of the writers, only the one for a new
 * file stores the record size; the others leave it as it is on disk.
 */
#include "data/data_header.h"

#include <kv/file_views.h>

#include <array>

#include "files/file_io.h"
#include "korvane/status.h"
#include "kv/le32.h"
#include "korvane/records.h"
#include "kv/transfer.h"
#include "shared_state/shared_state.h"

namespace kv::data {

using kv::get_le32;
using kv::put_le32;

namespace {

// A header whose sizes no form can have is a damaged file.
bool plausible(const DataHeader &h) {
  // A record is its data bytes plus two closing bytes, so the size runs from 2 (no field cells) to
  // 24 * 80 + 2 = 1922.
  return h.hdr_size == DBF_HEADER_BYTES && h.rec_size >= 2 && h.rec_size <= 24 * 80 + 2;
}

// Header transfers at offset 0: -1 (position), -8 (lock), `transfer`, -1
// (position again), -9 (unlock).
constexpr kv::TransferCodes codes_for(int transfer) {
  return kv::TransferCodes{KV_SEEK_FAILED, KV_LOCK_FAILED, transfer, KV_SEEK_FAILED, KV_UNLOCK_FAILED};
}

int decode_header(const std::array<unsigned char, 16> &bytes, DataHeader &header) {
  // Decoding goes into a local, so the caller's header keeps its old values when the sizes are
  // refused.
  DataHeader read;
  read.dbf_type = bytes[0];
  read.num_recs = get_le32(&bytes[4]);
  read.hdr_size = get_le32(&bytes[8]);
  read.rec_size = get_le32(&bytes[12]);
  if (!plausible(read)) return KV_READ_FAILED;
  header = read;
  return 0;
}

}  // namespace

int read_data_header(HFILE handle, DataHeader &header) {
  std::array<unsigned char, 16> bytes{};
  const kv::TransferResult r = kv::locked_read(kv::range_of(handle, 0, 16), bytes.data(), 16);
  // A short read counts as a successful transfer, so transfer_code would give 0 for a file of,
  // say, 10 bytes; the length is checked here first.
  if (r.ok() && r.got != 16) return KV_READ_FAILED;
  if (const int rc = kv::transfer_code(r, codes_for(KV_READ_FAILED)); rc != 0) return rc;
  return decode_header(bytes, header);
}

int read_held_data_header(HFILE handle, DataHeader &header) {
  std::array<unsigned char, 16> bytes{};
  switch (kv::dos::read_mapped(handle, 0, bytes.data(), bytes.size())) {
    case kv::dos::ViewRead::done: return decode_header(bytes, header);
    // A failed read is final; only an unavailable mapping leads on to the locked read.
    case kv::dos::ViewRead::failed: return KV_READ_FAILED;
    case kv::dos::ViewRead::unavailable: break;
  }
  return read_data_header(handle, header);
}

int read_data_header_unlocked(HFILE handle, DataHeader &header) {
  std::array<unsigned char, 16> bytes{};
  switch (kv::shared::read_unlocked(handle, 0, bytes.data(), bytes.size())) {
    case kv::shared::Unlocked::done: return decode_header(bytes, header);
    case kv::shared::Unlocked::failed: return KV_READ_FAILED;
    case kv::shared::Unlocked::must_lock: break;
  }
  return read_data_header(handle, header);
}

int write_new_data_header(HFILE handle, const DataHeader &header) {
  std::array<unsigned char, DBF_HEADER_BYTES> bytes{};
  bytes[0] = header.dbf_type;
  put_le32(&bytes[4], header.num_recs);
  put_le32(&bytes[8], header.hdr_size);
  put_le32(&bytes[12], header.rec_size);
  // Whichever step fails, the caller gets the one code KV_CREATE_FAILED.
  return kv::locked_write(kv::range_of(handle, 0, DBF_HEADER_BYTES), bytes.data(), DBF_HEADER_BYTES).ok()
             ? 0
             : KV_CREATE_FAILED;
}

int write_header_type(HFILE handle, const DataHeader &header) {
  std::array<unsigned char, 4> bytes{header.dbf_type, 0, 0, 0};
  return kv::transfer_code(kv::locked_write(kv::range_of(handle, 0, 4), bytes.data(), 4), codes_for(KV_WRITE_FAILED));
}

bool room_for_record(const DataHeader &h) {
  if (h.num_recs > DBF_MAX_RECORDS - 1) return false;
  // The end is worked out as if one more record were present, widened before multiplying so that
  // it cannot wrap at 32 bits. With a 32-byte header, 10 records and 100 bytes each, it is 32 + 11
  // * 100 = 1132.
  const unsigned long long end = h.hdr_size + (static_cast<unsigned long long>(h.num_recs) + 1) * h.rec_size;
  return end <= static_cast<unsigned long long>(DBF_FILE_LIMIT);
}

}  // namespace kv::data

namespace kv::records {

int write_header_start(HFILE handle, const DataHeader &header) {
  std::array<unsigned char, 12> bytes{};
  bytes[0] = header.dbf_type;
  put_le32(&bytes[4], header.num_recs);
  put_le32(&bytes[8], header.hdr_size);
  // The lock covers 16 bytes, the range readers lock, but 12 are written: header.rec_size is
  // ignored.
  return kv::transfer_code(kv::locked_write(kv::range_of(handle, 0, 16), bytes.data(), 12),
                           data::codes_for(KV_WRITE_FAILED));
}

}  // namespace kv::records
