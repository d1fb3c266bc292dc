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

}  // namespace kv::dos

#endif
