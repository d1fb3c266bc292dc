// Batches of insertions (korvane/records.h: do_BeginBatch, do_EndBatch,
// do_CancelBatch).
//
// A batch takes the lock of the whole data file and begins the journaled
// operation; the first insertion that reaches an index adds that index's
// whole-file lock. Every do_Add of the form until the batch ends joins them:
// its keys and record go in under the locks already held, its first change
// of a node or of the header saves the original once for the whole batch,
// and nothing is unlocked or discarded between records. The end of the
// batch writes each index header that changed, discards the journal and
// gives the locks back; a program killed before that leaves a journal that
// puts back the whole batch. An insertion refused inside the batch (a
// duplicate key, a full disk) puts back the whole batch at once, so that
// no half-inserted record stays.
//
// A bulk batch (do_BulkBatch) holds its records and keys in the process
// and writes them at its end, still inside the operation: the records in
// one write, then each index's keys sorted (kv::idx::insert_sorted).
#include "records/batch.h"

#include <kv/dos_calls.h>
#include <kv/file_views.h>
#include <kv/host_files.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "index/sorted_insert.h"
#include "korvane/index.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "setfile/form_files.h"

namespace kv::data {
using kv::setfile::current_dhdr;
namespace {

const char *const kWhere = "do_BeginBatch() : ";

// The one batch of this process.
std::unique_ptr<Batch> g_batch;

}  // namespace

Batch *batch_under_way() { return g_batch && g_batch->form == cur_form ? g_batch.get() : nullptr; }

int hold_in_batch(Batch &batch, int k, std::size_t width, const char *routine) {
  if (k < 0 || k >= _NFILE) return KV_FAILED;
  if (batch.held[static_cast<std::size_t>(k)]) return 0;
  if (const int rc = batch.holds.take(k, width, routine); rc != 0) return rc;
  batch.held[static_cast<std::size_t>(k)] = true;
  return 0;
}

int reserve_record(Batch &batch, const DataHeader &h, unsigned long recno) {
  const unsigned long long end = h.hdr_size + (recno + 1ULL) * h.rec_size;
  batch.exact_end = end;
  // A batch of few records appends them; one that reaches kReserved
  // records reserves room for kReserved more at a time.
  constexpr unsigned long long kReserved = 256;  // records
  if (end <= batch.reserved_end || ++batch.rows < kReserved) return 0;
  const unsigned long long want = std::min<unsigned long long>(end + kReserved * h.rec_size, DBF_FILE_LIMIT);
  const int fd = kv::dos::handle_descriptor(batch.turn.handle());
  if (fd < 0 || !kv::journal::before_growth(batch.turn.handle())) return KV_WRITE_FAILED;
  kv::dos::count_syscalls(2);
  if (::ftruncate(fd, static_cast<off_t>(want)) != 0 || kv::dos::learn_size(batch.turn.handle()) < 0)
    return KV_WRITE_FAILED;
  batch.reserved_end = want;
  return 0;
}

int hold_key(Batch &batch, int k, const unsigned char *key, std::size_t width, long recno, bool unique) {
  if (k < 0 || k >= _NFILE || width == 0 || width >= kHeldKeyBytes) return KV_FAILED;
  Batch::HeldKeys &held = batch.keys[static_cast<std::size_t>(k)];
  if (held.recnos.empty()) {
    held.width = width;
    held.unique = unique;
  } else if (held.width != width || held.unique != unique) {
    return KV_FAILED;
  }
  const std::size_t at = held.bytes.size();
  if (at == 0) held.bytes.reserve(kHeldKeyBytes * 1024);
  held.bytes.resize(at + kHeldKeyBytes, 0);
  std::memcpy(held.bytes.data() + at, key, width);
  held.recnos.push_back(recno);
  return 0;
}

int hold_record(Batch &batch, const DataHeader &h, unsigned long recno, const unsigned char *bytes) {
  if (batch.records.empty()) batch.first_held = recno;
  else if (recno != batch.first_held + batch.records.size() / h.rec_size) return KV_FAILED;
  batch.records.insert(batch.records.end(), bytes, bytes + h.rec_size);
  return 0;
}

namespace {

// The held records in one write, from the first held one on, then the
// header that counts them: 0 or KV_WRITE_FAILED.
int write_held_records(Batch &batch) {
  if (batch.records.empty()) return 0;
  const DataHeader &h = batch.turn.header();
  constexpr kv::TransferCodes kRecordsWrite{KV_SEEK_FAILED, KV_LOCK_FAILED, KV_WRITE_FAILED, KV_WRITE_FAILED,
                                            KV_WRITE_FAILED};
  const unsigned long long at = h.hdr_size + static_cast<unsigned long long>(batch.first_held) * h.rec_size;
  if (at + batch.records.size() > DBF_FILE_LIMIT) return KV_WRITE_FAILED;
  const auto bytes = static_cast<ULONG>(batch.records.size());
  if (kv::transfer_code(kv::locked_write(kv::range_of(batch.turn.handle(), static_cast<unsigned long>(at), bytes),
                                         batch.records.data(), bytes),
                        kRecordsWrite) != 0)
    return KV_WRITE_FAILED;
  batch.records.clear();
  return kv::records::write_header_start(batch.turn.handle(), h) == 0 ? 0 : KV_WRITE_FAILED;
}

// The held keys of every slot into their indexes, each slot's sorted: 0, or
// the insertion's code.
int insert_held_keys(Batch &batch) {
  std::vector<kv::idx::SortedKey> sorted;
  for (std::size_t k = 0; k < batch.keys.size(); ++k) {
    Batch::HeldKeys &held = batch.keys[k];
    if (held.recnos.empty()) continue;
    sorted.clear();
    for (std::size_t i = 0; i < held.recnos.size(); ++i)
      sorted.push_back({held.bytes.data() + i * kHeldKeyBytes, held.recnos[i]});
    // By key, as the index orders them (the bytes and the NUL after them:
    // the first eight compared as one word, the held keys being padded),
    // then by record number.
    const std::size_t n = held.width + 1;
    std::sort(sorted.begin(), sorted.end(), [n](const kv::idx::SortedKey &a, const kv::idx::SortedKey &b) {
      std::uint64_t x = 0, y = 0;
      std::memcpy(&x, a.key, sizeof x);
      std::memcpy(&y, b.key, sizeof y);
      if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y);
      const int c = n > sizeof x ? std::memcmp(a.key + sizeof x, b.key + sizeof x, n - sizeof x) : 0;
      return c != 0 ? c < 0 : a.recno < b.recno;
    });
    if (const int rc = kv::idx::insert_sorted(static_cast<int>(k), sorted, held.unique); rc != 0) return rc;
    held = Batch::HeldKeys{};
  }
  return 0;
}

}  // namespace

// Cuts the data file back to its records (the batch reserved more).
int trim(Batch &batch) {
  if (batch.reserved_end == 0 || batch.reserved_end == batch.exact_end) return 0;
  const int fd = kv::dos::handle_descriptor(batch.turn.handle());
  kv::dos::note_cut(batch.turn.handle());
  kv::dos::count_syscalls(2);
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(batch.exact_end)) != 0 ||
      kv::dos::learn_size(batch.turn.handle()) < 0)
    return KV_WRITE_FAILED;
  batch.reserved_end = batch.exact_end;
  return 0;
}

void cancel_batch() {
  if (!g_batch) return;
  Batch &b = *g_batch;
  b.scope.rollback();  // under every lock: nobody sees the half-done batch
  if (struct dfile *hdr = current_dhdr(); hdr != nullptr && b.form == cur_form) *hdr = b.header_before;
  g_batch.reset();  // the indexes' header caches go back as they were, then the locks
  reset_insertion();
}

}  // namespace kv::data

using kv::data::g_batch;
using kv::data::kWhere;
using kv::setfile::current_dhdr;

extern "C" int do_BeginBatch(void) {
  if (g_batch) return kv::data::fail_as(KV_FAILED, kWhere);  // one batch at a time
  struct dfile *hdr = current_dhdr();
  if (hdr == nullptr || kv::setfile::current_drec() == nullptr) return kv::data::fail_as(KV_FAILED, kWhere);
  auto batch = std::make_unique<kv::data::Batch>();
  if (const int rc = batch->turn.begin(true); rc != 0) return kv::data::fail_as(rc, kWhere);
  // A file whose size and header disagree is damaged: records beyond the
  // count would be written over. Checked once: only the batch writes it now.
  long long size = 0;
  if (const int rc = kv::data::check_data_size(batch->turn.handle(), batch->turn.header(), &size); rc != 0)
    return kv::data::fail_as(rc, kWhere);
  if (!kv::data::begin_record_scope(batch->scope, batch->turn.handle())) return kv::data::fail_as(KV_FAILED, kWhere);
  kv::journal::note_size(batch->turn.handle(), size);
  batch->header_before = *hdr;
  batch->form = cur_form;
  g_batch = std::move(batch);
  // The journal keeps the space the batch grows it to for the next batch,
  // until do_Close.
  kv::journal::hold_space(true);
  return 0;
}

extern "C" int do_EndBatch(void) {
  if (!g_batch) return 0;
  kv::data::Batch &b = *g_batch;
  // The data file is cut back to its records and the index headers go out
  // inside the operation, then the journal is discarded, then the data
  // file's lock goes.
  int rc = kv::data::write_held_records(b) != 0 ? kv::data::fail_as(KV_WRITE_FAILED, "do_EndBatch() : ") : 0;
  if (rc == 0 && b.bulk)
    if (const int inserted = kv::data::insert_held_keys(b); inserted != 0)
      rc = inserted;  // the index routine's code, errcde and errfunc
  if (rc == 0 && kv::data::trim(b) != 0) rc = kv::data::fail_as(KV_WRITE_FAILED, "do_EndBatch() : ");
  if (rc == 0) rc = b.holds.commit();
  if (rc == 0 && b.scope.commit() != 0) rc = kv::data::fail_as(KV_WRITE_FAILED, "do_EndBatch() : ");
  if (rc != 0) {
    kv::data::cancel_batch();
    return rc;
  }
  // The batch is final now; a lock that could not be given back is told
  // apart, and goes with the process.
  rc = b.turn.end();
  const std::optional<HWND> home = b.home;
  g_batch.reset();
  if (home) hom_cur(*home);  // where the bulk batch's last do_Add would have left it
  return rc == 0 ? 0 : kv::data::fail_as(BATCH_UNLOCK_FAILED, "do_EndBatch() : ");
}

extern "C" void do_CancelBatch(void) { kv::data::cancel_batch(); }

extern "C" int do_InBatch(void) { return g_batch ? 1 : 0; }

extern "C" int do_BulkBatch(void) {
  if (!g_batch) return KV_FAILED;
  g_batch->bulk = true;
  return 0;
}
