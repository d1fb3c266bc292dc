// Data file writes of the repair mode, through the record and header
// transfers of the runtime.
#include "repair/data_file.h"

#include <cstring>
#include <vector>

#include "entry/entry.h"
#include "korvane/cells.h"
#include "kv/form_tools.h"
#include "korvane/records.h"
#include "korvane/screen.h"

namespace korvane::repair {
namespace {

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

kv::records::DataHeader header_of(const dfile &hdr) {
  return kv::records::DataHeader{static_cast<unsigned char>(hdr.dbf_type), hdr.num_recs, hdr.hdr_size, hdr.rec_size};
}

// The first n bytes of record `number`, written under the record's lock.
int write_record(const dfile &hdr, long number, const unsigned char *bytes, unsigned long n) {
  const kv::TransferResult r = kv::records::write_record_bytes(CurDat[cur_form].locked, header_of(hdr),
                                                               static_cast<unsigned long>(number), bytes, n);
  return kv::transfer_code(r, kv::kWriteCodes);
}

// The data file open with its header read, and the form's record cells
// matching its record size.
int open_matching(std::vector<int> &cells) {
  if (cur_form < 0 || cur_form >= MXFILS) return fail(KV_FAILED);
  if (const int rc = rdDBFhd(); rc != 0) return rc;
  cells = entry::record_cells();
  if (cells.size() + 2 != CurDHdr[cur_form].rec_size) {
    close_data_file();
    return fail(KV_FAILED);  // the form does not describe this data file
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
    return fail(KV_FAILED);
  }
  // The record an insertion left unwritten is now written by hand: that
  // insertion is over.
  reset_insertion();
  kv::records::HandChange change;
  if (const int rc = change.begin(CurDat[cur_form].locked); rc != 0) {
    close_data_file();
    return fail(rc);
  }
  const std::vector<unsigned char> image = record_image(cells, 0);
  if (const int rc = write_record(hdr, number, image.data(), hdr.rec_size); rc != 0) {
    change.end();
    close_data_file();
    return fail(rc);
  }
  kv::records::DataHeader head = header_of(hdr);
  head.num_recs = static_cast<unsigned long>(number) + 1;
  int rc = kv::records::write_header_start(CurDat[cur_form].locked, head);
  if (const int ended = change.end(); rc == 0) rc = ended;
  close_data_file();
  if (rc != 0) return fail(rc);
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
    return fail(KV_FAILED);
  }
  kv::records::HandChange change;
  int rc = change.begin(CurDat[cur_form].locked);
  if (rc == 0) {
    const std::vector<unsigned char> image = record_image(cells, END_OF_DATA);
    rc = write_record(hdr, number, image.data(), cells.size() + 1);
    if (const int ended = change.end(); rc == 0) rc = ended;
  }
  close_data_file();
  return rc == 0 ? (errcde = 0) : fail(rc);
}

}  // namespace korvane::repair
