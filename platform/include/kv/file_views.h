// Reads through a read-only shared mapping of an open file: no system call
// per read once the file is mapped. For readers that hold a lock excluding
// every writer of the bytes they read (the mapping shows the page cache,
// which writes through DosWrite change at once).
#ifndef KV_FILE_VIEWS_H
#define KV_FILE_VIEWS_H

#include <os2def.h>

#include <cstddef>

namespace kv::dos {

enum class ViewRead {
  done,         // the n bytes were copied
  unavailable,  // not here: read with DosRead instead (see below)
  failed,       // the read failed as DosRead would have (an injected read fault)
};

// Copies n bytes at offset of the file open as handle into dst. The file is
// mapped at its first such read, for every offset up to 2 GiB; the reads
// stay within its size as last learned, which is learned again (one fstat)
// only when a read reaches beyond it. unavailable: the handle cannot read,
// the file lies on a network file system (where a mapping may not see
// other machines' writes), the mapping failed, or the bytes lie beyond the
// end of the file.
ViewRead read_mapped(HFILE handle, unsigned long offset, void *dst, std::size_t n);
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
// Forgets the size learned: the file was cut back.
void forget_size(HFILE handle);

// Copies n bytes out of a read-only mapping the caller made of a host file:
// false, with nothing else happening, when a page lies beyond the file's
// end (the file was cut short since it was mapped).
bool copy_from_mapping(void *dst, const unsigned char *src, std::size_t n);

}  // namespace kv::dos

#endif
