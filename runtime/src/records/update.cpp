// do_Update: rewrites a record from the form. Key field bytes keep what is
// stored (keys are changed only by deleting and inserting), byte D becomes
// 0x15. The record is read and written back whole under its lock.
#include <vector>

#include "files/file_io.h"
#include "korvane/status.h"
#include "records/record_ops.h"
#include "korvane/cells.h"
#include "setfile/form_files.h"

extern "C" int do_Update(long recno) {
  using namespace kv::data;
  const char *const where = "do_Update() : ";
  if (wbuf == nullptr || kv::setfile::current_drec() == nullptr) return fail_as(KV_FAILED, where);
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
    return fail_as(KV_FAILED, where);
  }
  RecordMap map;
  map_record(map);
  DataHeader h;
  h.dbf_type = static_cast<unsigned char>(hdr.dbf_type);
  h.hdr_size = hdr.hdr_size;
  h.rec_size = hdr.rec_size;
  const kv::LockedRange range = record_range(handle, h, static_cast<unsigned long>(recno));
  std::vector<unsigned char> bytes(hdr.rec_size);
  std::vector<unsigned char> image(map.rec_size());
  record_image(map, image.data(), END_OF_DATA);

  // Read, change and write back under one lock of the record, one
  // journaled operation under the record-number lock with the header.
  DataFileTurn turn;
  if (const int rc = turn.begin(); rc != 0) {
    close_file();
    return fail_as(rc == KV_READ_FAILED ? KV_FAILED : rc, where);
  }
  kv::journal::Scope scope;
  if (!begin_record_scope(scope, handle)) {
    close_file();
    return fail_as(KV_FAILED, where);
  }
  const kv::TransferResult r = kv::locked_transfer(range, [&](ULONG *got) {
    if (kv::files::read_block(handle, bytes.data(), hdr.rec_size, got) != NO_ERROR) return false;
    // Every data byte but those of key fields, then the 0x15 at byte D.
    for (int k = 0; k <= map.visits && static_cast<unsigned>(k) < hdr.rec_size; ++k) {
      const bool key =
          k < map.visits && is_key_code(static_cast<unsigned char>(wbuf[map.cell[static_cast<std::size_t>(k)]]));
      if (!key) bytes[static_cast<std::size_t>(k)] = image[static_cast<std::size_t>(k)];
    }
    const ULONG length =
        static_cast<ULONG>(map.visits + 1 < static_cast<int>(hdr.rec_size) ? map.visits + 1 : hdr.rec_size);
    return kv::journal::before_write(handle, range.offset, length, bytes.data()) &&
           kv::files::seek_to(handle, range.offset) == NO_ERROR &&
           kv::files::write_block(handle, bytes.data(), length) == NO_ERROR;
  });
  if (r.failed == kv::TransferStep::transfer) {
    close_file();
    return fail_as(KV_WRITE_FAILED, where);
  }
  constexpr kv::TransferCodes kUpdateCodes{KV_SEEK_FAILED, KV_LOCK_FAILED, KV_WRITE_FAILED, KV_SEEK_FAILED,
                                           KV_UNLOCK_FAILED};
  if (const int rc = kv::transfer_code(r, kUpdateCodes); rc != 0) return fail_as(rc, where);
  const int rc = write_header_type(handle, h);
  const int done = rc == 0 ? scope.commit() : 0;
  if (rc != 0) scope.rollback();
  turn.end();
  close_file();
  if (rc == KV_UNLOCK_FAILED) return fail_as(KV_UNLOCK_FAILED, where);
  if (rc != 0 || done != 0) return fail_as(KV_WRITE_FAILED, where);
  return errcde = 0;
}
