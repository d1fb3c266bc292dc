// The rollback journal: every record operation (insert, update, delete)
// and every index insertion and deletion is whole or absent, also when the
// program is killed at any instant or the disk fills. See journal.cpp for the
// files; their layout: docs/formats.md#journal and #journal-marker.
//
// Before the first change of a file, an operation writes the bytes it is
// about to overwrite (and the file's size) into a journal beside the file
// that anchors the operation; it discards the journal when the operation is
// done. Whoever next takes the operation lock of one of those files and
// finds a live journal puts the original bytes back first.
//
// The writer holds the operation locks of every file it changes (the data
// file's record-number range, or its whole file, which holds that range;
// each index's whole file) from before its first change to after the
// journal is gone, so a program that holds one of those locks and still
// finds a journal knows its writer has ended.
//
// Settings: KORVANE_SYNC=1 makes every journal write and every finished
// operation reach the disk (fsync) before it goes on: durable against power
// loss. Off by default: a killed program never loses a finished operation
// either way, since the system keeps what was written.
#pragma once

#include <korvane/operation_lock.h>
#include <korvane/status_codes.h>
#include <os2.h>

#include <optional>
#include <string>
#include <vector>

namespace kv::journal {

// The operation lock of a file: the byte range a writer holds exclusively
// and a reader shared.
struct LockSpan {
  long offset = 0;
  long bytes = 0;
};

// The operation lock of an index file and of a data file (its reserved
// record-number range): the same place in both (korvane/operation_lock.h).
inline constexpr LockSpan kOperationLock{KV_OPERATION_LOCK_OFFSET, KV_OPERATION_LOCK_BYTES};

// A reader's shared hold on a file's operation lock, taken after any
// operation left half done on the file has been rolled back; released when
// it goes out of scope. For readers that do not go through the index
// routines (kvtool's checks and dumps).
class SharedHold {
 public:
  SharedHold() = default;
  ~SharedHold();
  SharedHold(const SharedHold &) = delete;
  SharedHold &operator=(const SharedHold &) = delete;
  // 0, -8 (not granted in time), or recover's failure.
  int take(HFILE handle, LockSpan span = kOperationLock);

 private:
  HFILE handle_ = 0;
  LockSpan span_;
};

// One operation's part in the process's transaction. The outermost scope
// begins it and ends it; inner scopes (an index insertion inside a record
// insertion) join it and only add their file.
class Scope {
 public:
  Scope() = default;
  ~Scope();
  Scope(const Scope &) = delete;
  Scope &operator=(const Scope &) = delete;
  // Begins or joins; the file open on `file` is changed under `span`. false
  // when the file cannot be named on the host (nothing may be written).
  bool begin(HFILE file, LockSpan span);
  // The outermost scope makes the changes final and discards the journal;
  // 0, or -3 when the journal could not be discarded (the changes will be
  // rolled back by the next program).
  int commit();
  // The outermost scope puts every original byte back now.
  void rollback();

 private:
  bool joined_ = false;
  bool outer_ = false;
  unsigned long transaction_ = 0;  // the one joined (an outer scope may end it first)
};

// Whether this process is in a transaction.
bool active();

// While held (a batch of insertions and the batches after it), a journal
// whose operation grew it keeps its space and its mapping when the
// operation ends, ready for the next; let go, every such journal of this
// process not in use is cut back to its first 64 KB. The space is never
// trusted: every operation's records carry its own number and checks.
void hold_space(bool hold);

// Turns the journal off (and on again) for the benchmarks that measure what
// it costs. Programs never turn it off.
void set_enabled(bool enabled);

// Called before every write of a file under way: saves the bytes
// [offset, offset + n) of a file of the transaction as they are, once.
// Given the n bytes about to be written (replacement), saves only the span
// they change. false when the journal could not be written: the write must
// not happen.
bool before_write(HFILE file, unsigned long offset, unsigned long n, const void *replacement = nullptr);

// Called before a file of the operation is made longer other than by a
// write (ftruncate): the size it is cut back to is in the journal first.
// false when the journal could not be written: the file must not grow.
bool before_growth(HFILE file);

// Tells the operation under way the size of one of its files, learned under
// its operation lock before any write of it, so that a write beyond it
// needs no call to learn it again.
void note_size(HFILE file, long long size);

// Whether a journal names the file open on handle and must be rolled back
// before the file is used (a stale marker of a finished operation is
// removed and does not count). The caller holds the file's operation lock.
bool needs_recovery(HFILE handle);
// Rolls back the operation whose journal names the file: takes the
// operation locks of every file it changed (the caller holds none of them),
// puts the bytes back and discards the journal. 0, -8 (a lock was not
// granted in time), -2 (a file could not be restored, or kRefused).
int recover(HFILE handle);

// What recover returns for a journal it refuses: one that is damaged, names
// a file that is not its own or not there (a folder moved without the
// other), or is no journal of ours. Nothing was written; the journal stays
// until `kvtool recover` puts it back or sets it aside.
inline constexpr int kRefused = -2;

// Why the last rollback of this process was refused or failed.
struct Problem {
  std::string journal;  // its host path
  std::string reason;   // "a record is damaged (at byte 96)"
};
std::optional<Problem> last_problem();
// last_problem, forgotten once told: a program that shows it to the user
// takes it, so that a later failure of another kind is not blamed on it.
std::optional<Problem> take_last_problem();

// What the live journal of a file would put back (for `kvtool recover`).
struct PendingFile {
  std::string name;        // as the journal names it, relative to the journal's folder
  long long size = -1;     // cut back to it; -1 when written only within itself
  std::size_t places = 0;  // runs of bytes put back
  unsigned long long bytes = 0;
};
struct Pending {
  std::string journal;  // the journal's host path, or the file in its place
  std::string problem;  // why it cannot be put back; empty when it can
  std::vector<PendingFile> files;
};
// The live journal (or marker pointing at one, or file of that name that
// is neither) beside the file at the host path; nullopt when there is none.
std::optional<Pending> pending_of(const std::string &host);
// Puts back the journal at its host path: recover's codes.
int put_back(const std::string &journal);
// Renames the journal at its host path out of the way (never over another
// file): renamed tells the new name. false when it could not be renamed.
bool set_aside(const std::string &journal, std::string &renamed);

// Removes the side files (NAME.JNL, NAME.SHM) of the file at the host path
// when that file no longer exists; a journal that is live stays (it may
// still have files to put back). The names removed go to removed.
void remove_side_files(const std::string &host, std::vector<std::string> &removed);

// Takes the file's operation lock through lock(), and when a journal must
// be rolled back first, gives it up (unlock()), rolls back and takes it
// again. 0, the lock's failure, or recover's. *rolled_back tells whether a
// rollback happened: what was read of the file before is stale.
template <typename Lock, typename Unlock>
int settle(HFILE handle, Lock &&lock, Unlock &&unlock, bool *rolled_back = nullptr) {
  for (int attempt = 0;; ++attempt) {
    if (const int rc = lock(); rc != 0) return rc;
    if (!needs_recovery(handle)) return 0;
    unlock();
    if (attempt == 3) return KV_LOCK_FAILED;
    if (const int rc = recover(handle); rc != 0) return rc;
    if (rolled_back != nullptr) *rolled_back = true;
  }
}

}  // namespace kv::journal
