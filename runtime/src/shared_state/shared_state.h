// The shared state of an index or data file: a version that tells readers
// without a lock whether what they read through the file's mapping stands,
// and the file's size, so that they need not ask the system for it.
//
// The file NAME.SHM beside each file (CUSTNO.IDX.SHM, CUSTOMER.DBF.SHM),
// 16 bytes, little-endian 32-bit words stored atomically:
//
//   0 magic "KVS1"  4 version  8 size, low word  12 size, high word
//
// Format: docs/formats.md#shared-state.
//
// The version is even while no change of the file is under way. A writer,
// holding the file's exclusive operation lock, makes it odd before its first
// change and even (and greater) after its last change or its rollback, with
// the size stored in between. A writer that ends half way leaves it odd; so
// does a journal left to roll back. Whoever holds the operation lock and
// knows that no change is under way and none is left to roll back makes it
// even again: a rollback, the next writer, or a reader on the locked path.
// A file made new (magic not yet written) counts as odd.
//
// A writer that cannot store into the words (its file lies on a network or
// FUSE file system, or they cannot be mapped) marks them instead, with
// calls, before its first change: magic "KVSR" and an odd version, greater
// again at each such operation. No reader trusts them then, and only a
// writer that keeps them current makes them "KVS1" again (settle leaves
// them alone).
//
// A reader takes a snapshot, reads, and keeps what it read only when the
// version is still the snapshot's; otherwise it reads again under the lock,
// or, an index look-up, first waits for the change under way to end
// (wait_for_change_to_end) and reads again without it.
#ifndef KV_SHARED_STATE_H
#define KV_SHARED_STATE_H

#include <os2.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kv::shared {

// Appended to the host name of the file.
inline constexpr const char *kSuffix = ".SHM";

struct Snapshot {
  unsigned char *base = nullptr;  // the mapped words
  std::uint32_t version = 0;
  unsigned long long size = 0;
};

// The state of the file open as `file` when no change is under way; nullopt
// when one is (or one was left half way), or the file has no shared state
// (it cannot be made there).
std::optional<Snapshot> begin_read(HFILE file);
// Whether nothing changed the file since the snapshot was taken.
bool still_valid(const Snapshot &s);
// Whether the file has shared state and a change of it is under way now
// (the version is odd): a reader may wait for its end instead of locking.
bool change_under_way(HFILE file);
// Waits, without a system call, until no change of the file is under way
// or the deadline has passed; whether none is.
bool wait_for_change_to_end(HFILE file, std::chrono::steady_clock::time_point deadline);

// Reads n bytes at offset of the file through its mapping, without a lock,
// when no change is under way before the read and none came during it.
enum class Unlocked {
  done,       // the bytes stand
  failed,     // the read failed as DosRead fails (an injected fault)
  must_lock,  // read them under the lock instead
};
Unlocked read_unlocked(HFILE file, unsigned long offset, void *dst, std::size_t n);

// A writer under the exclusive operation lock, before its first change.
void changing(HFILE file);
// The same writer after its last change, the file's size before its first
// being size_before: the size is now that or the end of its furthest write
// beyond it (learned from the file when the writer cut it short,
// kv::dos::note_cut), or size_before again after a rollback.
void changed(HFILE file, unsigned long long size_before, bool rolled_back);
// The same for a writer that does not know the size before: it is learned
// from the file (one call).
void changed(HFILE file);
// The same for a writer that wrote only within the file (or rolled such
// writes back): the size stored stays, or is learned where none is yet.
void changed_within(HFILE file);
// For a reader holding the operation lock: a value that every change of the
// file changes (its version with the magic), read through the mapping or,
// where none can be had, fresh from the shared file itself; nullopt when
// there is no shared state to read.
std::optional<std::uint64_t> stamp(HFILE file);

// A program that holds the operation lock and knows that no change is under
// way and none is left to roll back: makes an odd version even.
void settle(HFILE file);
// The same, after a rollback, for a file named by its host path and open
// on the descriptor fd.
void settle_path(const std::string &host, int fd);

}  // namespace kv::shared

#endif
