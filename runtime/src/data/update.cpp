// do_Update: rewrites a record from the form. Key field bytes keep what is
// stored (keys are changed only by deleting and inserting), byte D becomes
// 0x15. The record is read and written back whole under its lock.
#include <vector>

#include "data/file_io.h"
#include "korvane/status.h"
#include "data/record_ops.h"
#include "korvane/cells.h"
#include "setfile/form_files.h"

extern "C" int do_Update(long recno) {
  using namespace kv::data;
  const char *const where = "do_Update() : ";
  if (wbuf == nullptr || kv::setfile::current_drec() == nullptr) return fail_as(-1, where);
  if (const int rc = rdDBFhd(); rc != 0) return fail_as(rc, where);
  struct DRec &rec = *kv::setfile::current_drec();
  struct dfile &hdr = *kv::setfile::current_dhdr();
  const HFILE handle = rec.locked;
  // The data file of a form in use stays open.
  auto close_file = [&] {
    if (rec.Flag == '0') return;
    DosClose(rec.File);
    rec.File = rec.locked = 0;
  };
  if (recno < 0 || static_cast<unsigned long>(recno) >= hdr.num_recs) {
    close_file();
    return fail_as(-1, where);
  }
  RecordMap map;
  map_record(map);
  const unsigned long offset = hdr.hdr_size + static_cast<unsigned long>(recno) * hdr.rec_size;
  const long size = static_cast<long>(hdr.rec_size);
  std::vector<unsigned char> bytes(hdr.rec_size);
  std::vector<unsigned char> image(map.rec_size());
  record_image(map, image.data(), END_OF_DATA);

  if (kv::files::seek_to(handle, offset) != NO_ERROR) return fail_as(-1, where);
  if (lock(handle, static_cast<long>(offset), size) != NO_ERROR) return fail_as(-8, where);
  ULONG got = 0;
  bool ok = kv::files::read_block(handle, bytes.data(), hdr.rec_size, &got) == NO_ERROR;
  // Every data byte but those of key fields, then the 0x15 at byte D.
  for (int k = 0; k <= map.visits && static_cast<unsigned>(k) < hdr.rec_size; ++k) {
    const bool key =
        k < map.visits && is_key_code(static_cast<unsigned char>(wbuf[map.cell[static_cast<std::size_t>(k)]]));
    if (!key) bytes[static_cast<std::size_t>(k)] = image[static_cast<std::size_t>(k)];
  }
  const ULONG length = static_cast<ULONG>(map.visits + 1 < size ? map.visits + 1 : size);
  ok = ok && kv::files::seek_to(handle, offset) == NO_ERROR &&
       kv::files::write_block(handle, bytes.data(), length) == NO_ERROR;
  if (kv::files::seek_to(handle, offset) != NO_ERROR) return fail_as(-1, where);
  if (unlock(handle, static_cast<long>(offset), size) != NO_ERROR) return fail_as(-9, where);
  if (!ok) {
    close_file();
    return fail_as(-3, where);
  }
  DataHeader h;
  h.dbf_type = static_cast<unsigned char>(hdr.dbf_type);
  const int rc = write_header_type(handle, h);
  close_file();
  if (rc == -9) return fail_as(-9, where);
  if (rc != 0) return fail_as(-3, where);
  return errcde = 0;
}
