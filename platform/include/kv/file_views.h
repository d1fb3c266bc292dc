// Reads through a shared mapping of an open file: no system call per read
// once the file is mapped. For readers that hold a lock excluding
// every writer of the bytes they read (the mapping shows the page cache,
// which writes through DosWrite change at once).
#pragma once

#include <os2def.h>

#include <cstddef>
#include <functional>
#include <string>

namespace kv::dos {

enum class ViewRead {
  done,         // the n bytes were copied
  unavailable,  // not here: read with DosRead instead (see below)
  failed,       // the read failed as DosRead would have (an injected read fault)
};

// Where a read's bytes go: the first head_bytes into head, the rest into
// tail (an index node's words and its entries, each straight into its own
// place). A read that fails may have filled part of either.
struct SplitCopy {
  void *head = nullptr;
  std::size_t head_bytes = 0;
  void *tail = nullptr;
};

// Copies n bytes at offset of the file open as handle into dst. The file is
// mapped at its first such read, for every offset up to 2 GiB; the reads
// stay within its size as last learned, which is learned again (one fstat)
// only when a read reaches beyond it. unavailable: the handle cannot read,
// the file lies on a network file system (where a mapping may not see
// other machines' writes), the mapping failed, or the bytes lie beyond the
// end of the file.
ViewRead read_mapped(HFILE handle, unsigned long offset, void *dst, std::size_t n);
ViewRead read_mapped(HFILE handle, unsigned long offset, const SplitCopy &dst, std::size_t n);
// The same for the copy of bytes that a write is about to change (the
// journal's): part of that write, so a test's injected read fault does not
// strike it. Never `failed`.
ViewRead read_mapped_for_write(HFILE handle, unsigned long offset, void *dst, std::size_t n);

// The size of the file open as handle as last learned (by a mapped read
// that reached beyond the size known before, or by learn_size); 0 when none
// was. Files of ours only grow between operations, so for a caller holding
// a lock that every writer of the file holds exclusively it is a lower
// bound of the size now.
long long known_size(HFILE handle);
// Learns the size now (one fstat) and keeps it as the known size; -1 when
// it cannot be told.
long long learn_size(HFILE handle);
// Forgets the size learned: the file was cut back (sole writers of any
// file learn theirs again too).
void forget_size(HFILE handle);

// The caller now holds, through handle, a lock that keeps every other
// program from writing or cutting the file (false: it lets go of it). While
// it does, a DosWrite of bytes that lie within the file copies them into a
// writable shared mapping of the file instead of calling pwrite: no system
// call, and the same bytes in the page cache that every reader sees. The
// file's size is learned once per hold (one seek to the end, or the
// caller's own: DosSetFilePtr to the end, learn_size), and kept up to date
// by the hold's own writes (a hold goes on through a lease of the lock,
// kv/lock_leases.h: a handle that is the sole writer still when told so
// again keeps the size it learned); a write reaching beyond it, a handle that cannot
// map the file writable, and a page the file lost anyway (cut by hand) go
// to pwrite.
void set_sole_writer(HFILE handle, bool sole);

// Copies n bytes out of a read-only mapping the caller made of a host file:
// false, with nothing else happening, when a page lies beyond the file's
// end (the file was cut short since it was mapped).
bool copy_from_mapping(void *dst, const unsigned char *src, std::size_t n);

// The same for a reader that knows a bound on the file's size itself (and
// must not learn it from the system each time): bytes beyond `size` are
// unavailable, and a page the file no longer has ends the copy as
// unavailable too. The first such read of a handle checks the bound against
// the file's size (one fstat); while the file is shorter than the bound
// (cut short by hand) every read is unavailable.
// counted: the read counts as a DosRead for injected faults.
ViewRead read_mapped_within(HFILE handle, unsigned long offset, void *dst, std::size_t n, unsigned long long size,
                            bool counted = true);
ViewRead read_mapped_within(HFILE handle, unsigned long offset, const SplitCopy &dst, std::size_t n,
                            unsigned long long size, bool counted = true);

// The same without a copy: visit(context, bytes) is given the n bytes in
// the mapping itself, to search them where they lie. A page the file no
// longer has ends the visit by a jump (unavailable), so a visit holds
// nothing that would need undoing: no lock, no memory, no object with a
// destructor. counted as above.
using MappedVisit = void (*)(void *context, const unsigned char *bytes);
ViewRead visit_mapped_within(HFILE handle, unsigned long offset, std::size_t n, unsigned long long size,
                             MappedVisit visit, void *context, bool counted = true);

// The same for a reader that visits several places of the mapping in one
// go (a descent through the nodes of an index): one look at the handle and
// one guard for all of them. walk(context, view) may read the bytes of
// view.bytes below view.size (the bound given, at most the mapping), and
// asks read_fails() before each place it reads, which counts it as a
// DosRead for injected faults.
struct MappedView {
  const unsigned char *bytes = nullptr;  // the file's first byte
  unsigned long long size = 0;           // how many may be read
};
using MappedWalk = void (*)(void *context, const MappedView &view);
ViewRead walk_mapped_within(HFILE handle, unsigned long long size, MappedWalk walk, void *context);
// Within a walk: whether the read of the next place is to fail as DosRead
// would (an injected fault). Never takes the layer's lock.
bool read_fails();

// A small file beside a file of ours, mapped shared: its words are seen by
// every process that maps it the moment they are stored.
struct SideWords {
  unsigned char *base = nullptr;  // null: none could be made
  bool writable = false;          // false: mapped for reading only
};

// The side file of the file open as handle: its host name with suffix
// appended, `bytes` long (made so, zero-filled, with the file's own
// permissions, when it is missing or shorter). Mapped at the first call and
// let go with the handle; the first call's suffix and size hold for the
// handle. None on a network file system, or where it can neither be made
// nor read.
SideWords side_words(HFILE handle, const char *suffix, std::size_t bytes);
// The side words of the handle where an earlier side_words mapped them, at
// least `bytes` long; none otherwise. No call: for a program about to wait
// for a lock of the file, or one about to let go of it.
SideWords mapped_side_words(HFILE handle, std::size_t bytes);

// The side file at path, when it exists, for a program that has no handle
// of the file open (a rollback's): the caller lets the mapping go with
// unmap_side_file.
SideWords map_side_file(const std::string &path, std::size_t bytes);
void unmap_side_file(SideWords words, std::size_t bytes);

// What update_side_file does with the bytes `change` was given.
enum class SideChange {
  keep,             // nothing: they were only read
  write,            // written back before the lock goes
  write_and_flush,  // written back and flushed to the file system (fdatasync)
};

// For a writer of a file whose side file it cannot map (a network or FUSE
// file system, or no mapping to be had): the side file's first `bytes`,
// read from the file itself under an exclusive lock of them (on a network
// file system the lock makes the read ask the server, not a cache, and the
// unlock sends it what was written), are given to `change`, which says what
// becomes of them. A new descriptor each time, never a symbolic link or
// anything but a regular file. false when the side file is missing, cannot
// be written or is shorter, or the write failed.
bool update_side_file(HFILE handle, const char *suffix, std::size_t bytes,
                      const std::function<SideChange(unsigned char *)> &change);

}  // namespace kv::dos
