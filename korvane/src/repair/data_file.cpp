// Data file writes of the repair mode. Header (32 bytes): dbf_type at 0,
// three reserved zero bytes, num_recs at 4, hdr_size at 8, rec_size at 12,
// all 32-bit little-endian; record r at hdr_size + r * rec_size.
#include "repair/data_file.h"

#include <array>
#include <cstring>
#include <vector>

#include "entry/entry.h"
#include "korvane/cells.h"
#include "korvane/records.h"
#include "korvane/screen.h"

namespace korvane::repair {
namespace {

void put_u32(unsigned char *at, unsigned long v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

int fail(int code) {
  std::strncpy(errfunc, "repair_index() : ", ERRFUNC_SIZE - 1);
  return errcde = code;
}

using entry::close_data_file;

// The record bytes of the form: one per data cell ("," for the comma of a
// name field), then `tail` at byte D and 0 at byte D + 1.
std::vector<unsigned char> record_image(const std::vector<int> &cells, unsigned char tail) {
  std::vector<unsigned char> bytes(cells.size() + 2, 0);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const int cell = cells[k];
    bytes[k] = static_cast<unsigned char>(wbuf[cell] == ',' ? ',' : wdbuf[cell]);
  }
  bytes[cells.size()] = tail;
  return bytes;
}

// Records end below the reserved range that insertions lock.
bool reachable(const dfile &hdr, long number) {
  const unsigned long long end =
      hdr.hdr_size + (static_cast<unsigned long long>(number) + 1) * static_cast<unsigned long long>(hdr.rec_size);
  return end <= static_cast<unsigned long long>(RECNO_LOCK_OFFSET);
}

// Position, lock, write, position, unlock.
int write_range(HFILE handle, unsigned long offset, const unsigned char *bytes, unsigned long n) {
  ULONG at = 0, done = 0;
  if (DosSetFilePtr(handle, static_cast<LONG>(offset), FILE_BEGIN, &at) != NO_ERROR) return -1;
  if (lock(handle, static_cast<long>(offset), static_cast<long>(n)) != NO_ERROR) return -8;
  const bool wrote = DosWrite(handle, bytes, n, &done) == NO_ERROR && done == n;
  DosSetFilePtr(handle, static_cast<LONG>(offset), FILE_BEGIN, &at);
  if (unlock(handle, static_cast<long>(offset), static_cast<long>(n)) != NO_ERROR) return -9;
  return wrote ? 0 : -3;
}

// The data file open with its header read, and the form's record cells
// matching its record size.
int open_matching(std::vector<int> &cells) {
  if (cur_form < 0 || cur_form >= MXFILS) return fail(-1);
  if (const int rc = rdDBFhd(); rc != 0) return rc;
  cells = entry::record_cells();
  if (cells.size() + 2 != CurDHdr[cur_form].rec_size) {
    close_data_file();
    return fail(-1);  // the form does not describe this data file
  }
  return 0;
}

}  // namespace

int append_record(long number, bool &written) {
  written = false;
  std::vector<int> cells;
  if (const int rc = open_matching(cells); rc != 0) return rc;
  dfile &hdr = CurDHdr[cur_form];
  // A record that exists is never overwritten by an append.
  if (number < 0 || static_cast<unsigned long>(number) < hdr.num_recs) {
    close_data_file();
    return 0;
  }
  if (!reachable(hdr, number)) {
    close_data_file();
    return fail(-1);
  }
  // The record an insertion left unwritten is now written by hand: that
  // insertion is over.
  reset_insertion();
  const HFILE handle = CurDat[cur_form].locked;
  const std::vector<unsigned char> image = record_image(cells, 0);
  const unsigned long offset = hdr.hdr_size + static_cast<unsigned long>(number) * hdr.rec_size;
  if (const int rc = write_range(handle, offset, image.data(), hdr.rec_size); rc != 0) {
    close_data_file();
    return fail(rc);
  }
  std::array<unsigned char, 12> head{};
  head[0] = static_cast<unsigned char>(hdr.dbf_type);
  put_u32(head.data() + 4, static_cast<unsigned long>(number) + 1);
  put_u32(head.data() + 8, hdr.hdr_size);
  ULONG at = 0, done = 0;
  if (DosSetFilePtr(handle, 0, FILE_BEGIN, &at) != NO_ERROR) {
    close_data_file();
    return fail(-1);
  }
  if (lock(handle, 0, 16) != NO_ERROR) {
    close_data_file();
    return fail(-8);
  }
  const bool wrote = DosWrite(handle, head.data(), head.size(), &done) == NO_ERROR && done == head.size();
  DosSetFilePtr(handle, 0, FILE_BEGIN, &at);
  const bool unlocked = unlock(handle, 0, 16) == NO_ERROR;
  close_data_file();
  if (!wrote) return fail(-3);
  if (!unlocked) return fail(-9);
  hdr.num_recs = static_cast<unsigned long>(number) + 1;
  hdr.f_offset = hdr.hdr_size + hdr.num_recs * hdr.rec_size;
  written = true;
  return errcde = 0;
}

int patch_record(long number) {
  std::vector<int> cells;
  if (const int rc = open_matching(cells); rc != 0) return rc;
  dfile &hdr = CurDHdr[cur_form];
  if (number < 0 || static_cast<unsigned long>(number) >= hdr.num_recs || !reachable(hdr, number)) {
    close_data_file();
    return fail(-1);
  }
  const std::vector<unsigned char> image = record_image(cells, END_OF_DATA);
  const unsigned long offset = hdr.hdr_size + static_cast<unsigned long>(number) * hdr.rec_size;
  const int rc = write_range(CurDat[cur_form].locked, offset, image.data(), cells.size() + 1);
  close_data_file();
  return rc == 0 ? (errcde = 0) : fail(rc);
}

}  // namespace korvane::repair
