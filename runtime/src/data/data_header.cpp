#include "data/data_header.h"

#include <array>

#include "data/file_io.h"
#include "korvane/status.h"
#include "korvane/records.h"

namespace kv::data {

using kv::files::get_u32;
using kv::files::put_u32;

namespace {

// A header whose sizes no form can have is a damaged file.
bool plausible(const DataHeader &h) {
  return h.hdr_size == DBF_HEADER_BYTES && h.rec_size >= 2 && h.rec_size <= 24 * 80 + 2;
}

// Position, lock, transfer, position, unlock; `transfer_code` is returned
// for a failed transfer after the unlock.
template <class Transfer>
int locked_transfer(HFILE handle, long nbytes, int transfer_code, Transfer transfer) {
  if (kv::files::seek_to(handle, 0) != NO_ERROR) return -1;
  if (lock(handle, 0, nbytes) != NO_ERROR) return -8;
  const bool ok = transfer();
  if (kv::files::seek_to(handle, 0) != NO_ERROR) return -1;
  if (unlock(handle, 0, nbytes) != NO_ERROR) return -9;
  return ok ? 0 : transfer_code;
}

}  // namespace

int read_data_header(HFILE handle, DataHeader &header) {
  std::array<unsigned char, 16> bytes{};
  ULONG got = 0;
  const int rc = locked_transfer(
      handle, 16, -2, [&] { return kv::files::read_block(handle, bytes.data(), 16, &got) == NO_ERROR && got == 16; });
  if (rc != 0) return rc;
  DataHeader read;
  read.dbf_type = bytes[0];
  read.num_recs = get_u32(&bytes[4]);
  read.hdr_size = get_u32(&bytes[8]);
  read.rec_size = get_u32(&bytes[12]);
  if (!plausible(read)) return -2;
  header = read;
  return 0;
}

int write_new_data_header(HFILE handle, const DataHeader &header) {
  std::array<unsigned char, DBF_HEADER_BYTES> bytes{};
  bytes[0] = header.dbf_type;
  put_u32(&bytes[4], header.num_recs);
  put_u32(&bytes[8], header.hdr_size);
  put_u32(&bytes[12], header.rec_size);
  const int rc = locked_transfer(handle, DBF_HEADER_BYTES, -2, [&] {
    return kv::files::write_block(handle, bytes.data(), DBF_HEADER_BYTES) == NO_ERROR;
  });
  return rc == 0 ? 0 : -2;
}

int write_header_start(HFILE handle, const DataHeader &header) {
  std::array<unsigned char, 12> bytes{};
  bytes[0] = header.dbf_type;
  put_u32(&bytes[4], header.num_recs);
  put_u32(&bytes[8], header.hdr_size);
  return locked_transfer(handle, 16, -3, [&] { return kv::files::write_block(handle, bytes.data(), 12) == NO_ERROR; });
}

int write_header_type(HFILE handle, const DataHeader &header) {
  std::array<unsigned char, 4> bytes{header.dbf_type, 0, 0, 0};
  return locked_transfer(handle, 4, -3, [&] { return kv::files::write_block(handle, bytes.data(), 4) == NO_ERROR; });
}

bool room_for_record(const DataHeader &h) {
  if (h.num_recs > DBF_MAX_RECORDS - 1) return false;
  const unsigned long long end = h.hdr_size + (static_cast<unsigned long long>(h.num_recs) + 1) * h.rec_size;
  return end <= static_cast<unsigned long long>(RECNO_LOCK_OFFSET);
}

}  // namespace kv::data
