// The shared state of an index or data file: a version that tells readers
// without a lock whether what they read through the file's mapping stands,
// the file's size, so that they need not ask the system for it, and a
// version for each node of an index, so that a look-up need not wait for a
// writer busy with other nodes.
//
// The file NAME.SHM beside each file (CUSTNO.IDX.SHM, CUSTOMER.DBF.SHM),
// 8,320 bytes, little-endian 32-bit words stored atomically:
//
//   0 magic "KVS3"  4 version  8 size, low word  12 size, high word
//   16 claimed  20 unclaimed  24..55 waiters (8 words)  56..63 zero
//   64 + 4 * s: the version of node slot s (0..2047): the header and every
//               node n with n % 2048 == s
//   8256 the quiet version  8260..8319 zero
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
// The index engine's insertions and deletions also make the slot of every
// node they change (and of the header) odd before its first change, and
// even and greater once the change of the file has ended, committed or
// rolled back; a change that does so is claimed. While it changes one node
// alone (most insertions and deletions: no split, no join) it is quiet: it
// leaves the words 0..63, which every look-up reads, alone, and makes the
// quiet version odd instead before its first change, and even and greater
// at its end; look-ups see it by the node's slot alone, and the writer's
// stores take no cache line from them that they do not need. Before it
// changes a second node (or the header), or where the magic is not "KVS3",
// it makes the version odd and stores the odd version in `claimed`, as a
// claimed change of an older release did. Every other change (another
// writer, a rollback of a program that died, a program of an older
// release) leaves `claimed` behind, and when it ends stores its even
// version in `unclaimed` before the version itself. A look-up may then read
// while a claimed change is under way: it keeps what it read only when no
// node slot it read moved, no unclaimed change began or ended meanwhile and
// the magic is still "KVS3"; a reader by the version alone also wants the
// quiet version as it was (and even). Older programs know only "KVS1" or
// "KVS2" (which they write again when they settle the state, as a reader
// in steps does before it notes the version): they take the lock while the
// magic is "KVS3", and this release reads their magic by the file's version
// alone, and makes its next change of such a file loud (the version moves),
// so that they see it.
//
// A writer that cannot store into the words (its file lies on a network or
// FUSE file system, or they cannot be mapped) marks them instead, with
// calls, before its first change: magic "KVSR" and an odd version, greater
// again at each such operation. No reader trusts them then, and only a
// writer that keeps them current makes them "KVS2" again (settle leaves
// them alone).
//
// The waiters' words: each 0, or the process id of a program that was
// refused a lock of the file at once and waits for it. It takes a free one
// (0 to its id) before it waits and frees it once the wait is over, granted
// or not. A program that ends an operation holding the whole file keeps its
// lock as a lease (kv/lock_leases.h) only while every one is 0; one that
// sees a waiter lets go for real, and frees the words of waiters that died
// (asked of the system at most every few milliseconds). With all eight
// taken, a waiter waits without saying so, as a program of an older release
// does: it gets in when a lease ends by itself.
//
// A reader takes a snapshot, reads, and keeps what it read only when the
// version (and the quiet version) is still the snapshot's; otherwise it reads again under the lock,
// or, an index look-up, first waits for the change under way to end
// (wait_for_change_to_end) and reads again without it.
#pragma once

#include <os2.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kv::shared {

// Appended to the host name of the file.
inline constexpr const char *kSuffix = ".SHM";

// The node slots a look-up read, with their versions as it found them.
inline constexpr std::size_t kMostNodesRead = 24;
struct NodeRead {
  std::uint16_t slot;
  std::uint32_t version;
};

struct Snapshot {
  unsigned char *base = nullptr;  // the mapped words
  std::uint32_t magic = 0;
  std::uint32_t version = 0;
  std::uint32_t quiet = 0;  // the quiet version, by the file's version
  unsigned long long size = 0;
  // By node: the look-up keeps what it read by the node slots it noted
  // (note_node), not by the file's version.
  bool by_node = false;
  std::uint32_t unclaimed = 0;
  std::size_t count = 0;
  std::array<NodeRead, kMostNodesRead> read;  // the first count of them
  // A node slot found odd: the look-up meets a writer there.
  bool blocked = false;
  std::uint16_t blocked_slot = 0;
};

// The state of the file open as `file` when no change is under way; nullopt
// when one is (or one was left half way), or the file has no shared state
// (it cannot be made there).
std::optional<Snapshot> begin_read(HFILE file);
// The same for an index look-up that notes every node it reads: also while
// a claimed change is under way. Taken into s, in place (a look-up takes one
// each time: the list of slots read is not cleared, only its count); false
// as nullopt above.
bool begin_read_by_node(HFILE file, Snapshot &s);
// Before a look-up by node reads node n (0: the header): false when a
// writer is changing it (blocked) or the look-up read too many nodes to
// note them all (read it under the lock).
bool note_node(Snapshot &s, long n);
// The bound of a look-up's reads: the snapshot's size. By node too: a node
// beyond it was added by a change that also changed the node leading to it,
// which the look-up then sees; read from the words each time, it would
// cost the reader the cache line every writer stores into.
unsigned long long size_bound(const Snapshot &s);
// Whether nothing changed what the snapshot's reader read since it was
// taken: the file (by its version), or by node each node it noted.
bool still_valid(const Snapshot &s);
// Whether the file has shared state and a change of it is under way now
// (the version is odd): a reader may wait for its end instead of locking.
bool change_under_way(HFILE file);
// Waits, without a system call, until no change of the file is under way,
// or one that is claimed (a look-up by node may read beside it), or the
// deadline has passed; whether a look-up may try again.
bool wait_for_change_to_end(HFILE file, std::chrono::steady_clock::time_point deadline);
// Waits, without a system call, until the writer a look-up by node met on a
// node slot is done with it, or the deadline has passed; whether it is.
bool wait_for_node(const Snapshot &s, std::chrono::steady_clock::time_point deadline);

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
// For the index engine's insertion or deletion, around its joining the
// journal's change of the file: the change is claimed when it is this
// joining that begins it (changing), and the ask is ended after it.
void ask_claim(HFILE file);
void end_claim_ask();
// The same writer before its first change of node n (0: the header): the
// node's slot is made odd until the change of the file ends.
void node_changing(HFILE file, long n);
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
// file changes (its magic, version and quiet version), read through the
// mapping or, where none can be had, fresh from the shared file itself;
// nullopt when there is no shared state to read.
using Stamp = std::array<std::uint32_t, 3>;
std::optional<Stamp> stamp(HFILE file);

// A program refused a lock of the file at once, before it waits: takes a
// waiter's word (what end_wait is given; null when none is free, or the
// words are not mapped through this handle yet: it then waits without
// saying so, as an older program does).
void *announce_wait(HFILE file);
void end_wait(HFILE file, void *slot);
// Whether no program waits for a lock of the file: false where its words
// are not mapped (a lease is kept only where a waiter can say so).
bool nobody_waiting(HFILE file);

// A program that holds the operation lock and knows that no change is under
// way and none is left to roll back: makes an odd version even.
void settle(HFILE file);
// The same, after a rollback, for a file named by its host path and open
// on the descriptor fd.
void settle_path(const std::string &host, int fd);

}  // namespace kv::shared
