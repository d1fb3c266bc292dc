// Opening the files of the current form and reading their headers, reading
// a record into the form, and closing everything.
#include <string>
#include <vector>

#include "data/data_header.h"
#include "files/file_io.h"
#include "files/locks.h"
#include "kv/journal.h"
#include "korvane/status.h"
#include "data/record_map.h"
#include "records/record_ops.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "setfile/form_files.h"
#include "shared_state/shared_state.h"

namespace {

using namespace kv::setfile;
using kv::data::fail_as;

void close_data_file(struct DRec &rec) {
  if (rec.File != 0) DosClose(rec.File);
  rec.File = 0;
  rec.locked = 0;
}

bool index_slot_ok() { return cur_index >= 0 && cur_index < _NFILE; }

}  // namespace

extern "C" int opnDBFfl(void) {
  struct DRec *rec = current_drec();
  if (rec == nullptr) return fail_as(KV_FAILED, "opnDBFfl() : ");
  close_data_file(*rec);
  const std::string path = kv::files::with_extension(form_path(), "DBF");
  if (kv::files::open_existing_on_drive(path, &rec->File) != NO_ERROR) {
    rec->File = 0;
    return fail_as(KV_FAILED, "opnDBFfl() : ");
  }
  rec->locked = rec->File;
  return errcde = 0;
}

extern "C" int opnIDXfl(void) {
  struct DRec *rec = current_drec();
  if (rec == nullptr || !index_slot_ok()) return fail_as(KV_FAILED, "opnIDXfl() : ");
  struct ISAM &cursor = RDBMS[cur_index];
  if (cursor.Handle != 0) DosClose(cursor.Handle);
  cursor.Handle = 0;
  const std::string name = kv::files::name_in(rec->keyList[cur_index]);
  if (kv::files::open_existing_on_drive(name, &cursor.Handle) != NO_ERROR) {
    cursor.Handle = 0;
    return fail_as(KV_FAILED, "opnIDXfl() : ");
  }
  return errcde = 0;
}

extern "C" int rdDBFhd(void) {
  struct DRec *open = current_drec();
  // The data file of a form in use is already open; others are opened.
  const bool in_use = open != nullptr && open->Flag == '0' && open->File != 0;
  if (!in_use && opnDBFfl() != 0) return fail_as(KV_FAILED, "rdDBFhd() : ");
  struct DRec &rec = *current_drec();
  rec.locked = rec.File;
  kv::data::DataHeader h;
  if (const int rc = kv::data::read_data_header_unlocked(rec.locked, h); rc != 0) return fail_as(rc, "rdDBFhd() : ");
  kv::data::keep_header(*current_dhdr(), h);
  return errcde = 0;
}

extern "C" int rdIDXhd(void) {
  struct DRec *rec = current_drec();
  if (rec == nullptr || !index_slot_ok()) return fail_as(KV_FAILED, "rdIDXhd() : ");
  std::vector<std::string> names;
  if (read_set_file(kv::files::name_in(set_name), names, false) == 0 && !names.empty()) store_names(names);
  close_indexes();
  if (opnIDXfl() != 0) return fail_as(KV_FAILED, "rdIDXhd() : ");
  struct ISAM &cursor = RDBMS[cur_index];
  Korvane[cur_index].locked = cursor.Handle;
  const int rc = read_index_header(cursor.Handle, &Korvane[cur_index]);
  Korvane[cur_index].locked = cursor.Handle;
  if (rc != 0) return fail_as(rc == KV_WRITE_FAILED ? KV_READ_FAILED : rc, "rdIDXhd() : ");
  return errcde = 0;
}

namespace {

// The data file of the form in use is open and its header was read: the
// header's sizes, all a record read needs, stay as long as the file is open.
bool header_kept() {
  const struct DRec *rec = current_drec();
  const struct dfile *hdr = current_dhdr();
  return rec != nullptr && hdr != nullptr && rec->Flag == '0' && rec->File != 0 && rec->locked == rec->File &&
         hdr->rec_size > 0 && hdr->hdr_size > 0;
}

// Reads record recno under the shared record-number lock: an operation
// another program left half done is rolled back first, and none can be under
// way meanwhile (this process's own operation holds the lock already). 0 with
// the transfer's result in r, or the code of a lock or rollback that failed.
int read_locked(struct DRec &rec, struct dfile &hdr, const kv::data::DataHeader &h, long recno, unsigned char *dst,
                bool own_operation, kv::TransferResult &r) {
  const auto share = [&] {
    return kv::files::lock_range(rec.locked, RECNO_LOCK_OFFSET, RECNO_LOCK_BYTES, kv::files::LockMode::shared) ==
                   NO_ERROR
               ? 0
               : KV_LOCK_FAILED;
  };
  const auto unshare = [&] { kv::files::unlock_range(rec.locked, RECNO_LOCK_OFFSET, RECNO_LOCK_BYTES); };
  if (!own_operation) {
    if (share() != 0) return KV_LOCK_FAILED;
    if (kv::journal::needs_recovery(rec.locked)) {
      unshare();
      if (const int rc = kv::journal::recover(rec.locked); rc != 0) return rc;
      if (share() != 0) return KV_LOCK_FAILED;
      kv::data::DataHeader now;
      if (kv::data::read_data_header(rec.locked, now) == 0) kv::data::keep_header(hdr, now);
    }
    // Nothing under way and nothing left to roll back: readers without a
    // lock may read again.
    kv::shared::settle(rec.locked);
  }
  r = kv::locked_read(kv::data::record_range(rec.locked, h, static_cast<unsigned long>(recno)), dst, h.rec_size);
  if (!own_operation) unshare();
  return 0;
}

// Reads record SaveKey into the form; shows it in hwnd when show is set.
// Showing reads the header again, as generated programs expect of do_Read;
// a read for printing or export uses the header kept since the file was opened.
int read_into_form(HWND hwnd, bool show) {
  if (!index_slot_ok() || wbuf == nullptr) return fail_as(KV_FAILED, "rdDBFhd() : ");
  if ((show || !header_kept()) && rdDBFhd() != 0) return errcde = KV_FAILED;
  struct DRec &rec = *current_drec();
  struct dfile &hdr = *current_dhdr();
  struct ISAM &cursor = RDBMS[cur_index];
  const kv::data::RecordMap &map = kv::data::form_record_map();
  if (cursor.SaveKey < 0) return errcde = KV_FAILED;
  kv::data::DataHeader h;
  h.hdr_size = hdr.hdr_size;
  h.rec_size = hdr.rec_size;
  // Kept from one read to the next: a read is no allocation.
  static std::vector<unsigned char> bytes;
  bytes.assign(hdr.rec_size, 0);
  const bool own_operation = kv::journal::active();
  // Without a lock first: no system call when no change is under way.
  const unsigned long long at = h.hdr_size + static_cast<unsigned long long>(cursor.SaveKey) * h.rec_size;
  const bool addressable = at + h.rec_size <= static_cast<unsigned long long>(RECNO_LOCK_OFFSET);
  const kv::shared::Unlocked unlocked =
      own_operation || !addressable
          ? kv::shared::Unlocked::must_lock
          : kv::shared::read_unlocked(rec.locked, static_cast<unsigned long>(at), bytes.data(), h.rec_size);
  if (unlocked == kv::shared::Unlocked::failed) return fail_as(KV_READ_FAILED, "do_Read() : ");
  kv::TransferResult r;
  r.got = hdr.rec_size;
  if (unlocked == kv::shared::Unlocked::must_lock) {
    if (const int rc = read_locked(rec, hdr, h, cursor.SaveKey, bytes.data(), own_operation, r); rc != 0)
      return fail_as(rc, "do_Read() : ");
  }
  const bool counted = static_cast<unsigned long>(cursor.SaveKey) < hdr.num_recs;
  if (r.failed == kv::TransferStep::transfer || (r.ok() && counted && r.got != hdr.rec_size))
    return fail_as(KV_READ_FAILED, "do_Read() : ");
  if (const int rc = kv::transfer_code(r, kv::kReadCodes); rc != 0) return errcde = rc;
  const ULONG got = r.got;
  kv::data::load_record(map, bytes.data(), got);
  cursor.fndfg = 1;
  records_flag = 1;
  // Empty fields are marked first: the alignment passes end only on fields
  // that hold a character.
  mark_blank_fields();
  if (show) {
    justify_fields(hwnd);
  } else {
    align_fields();
  }
  if (rec.Flag != '0') close_data_file(rec);
  return errcde = 0;
}

}  // namespace

extern "C" int do_Read(HWND hwnd) { return read_into_form(hwnd, true); }

extern "C" int do_Fetch(void) { return read_into_form(0, false); }

extern "C" void do_Close(void) {
  if (do_InBatch() != 0) do_EndBatch();  // before the files it holds close
  kv::journal::hold_space(false);        // journals grown by batches give their space back
  close_indexes();
  if (struct DRec *rec = current_drec()) {
    close_data_file(*rec);
    rec->Flag = 'C';
  }
}
