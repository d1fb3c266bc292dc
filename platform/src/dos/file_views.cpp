// read_mapped: reads through a shared mapping of the file; write_in_place:
// a sole writer's writes within the file through the same mapping.
#include <kv/file_views.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "drive_table.h"
#include "file_systems.h"
#include "fault_points.h"
#include "handle_table.h"
#include "host_calls.h"
#include "view_writes.h"

namespace kv::dos {
namespace {

// Every offset a file of ours can address (32-bit signed offsets): address
// space only, the pages come from the page cache as they are read.
constexpr std::size_t kViewBytes = std::size_t{1} << 31;

// A page of the mapping beyond the end of the file (cut short by another
// program since its size was learned), or one the disk has no room for,
// raises SIGBUS. Copies out of and into the mapping are guarded: the signal
// then ends the copy, which the caller makes again with pread or pwrite, and
// the program goes on. A SIGBUS anywhere else goes to the handler that was
// there before.
thread_local sigjmp_buf *g_copying = nullptr;
struct sigaction g_previous_bus {};

void on_bus(int, siginfo_t *, void *) {
  if (g_copying != nullptr) siglongjmp(*g_copying, 1);
  // Not a copy of ours: the faulting access runs again under the old action.
  sigaction(SIGBUS, &g_previous_bus, nullptr);
}

bool bus_guard_ready() {
  static const bool ready = [] {
    struct sigaction act {};
    act.sa_sigaction = on_bus;
    sigemptyset(&act.sa_mask);
    // SA_NODEFER: leaving the handler by siglongjmp must not leave SIGBUS
    // blocked, and sigsetjmp(.., 0) restores no mask (no system call).
    act.sa_flags = SA_SIGINFO | SA_NODEFER;
    return sigaction(SIGBUS, &act, &g_previous_bus) == 0;
  }();
  return ready;
}

// Copies n bytes from src, the first to.head_bytes into to.head and the
// rest into to.tail (a read's two places, SplitCopy), under one guard.
bool guarded_copy(const SplitCopy &to, const unsigned char *src, std::size_t n) {
  const std::size_t head = std::min(n, to.head_bytes);
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    g_copying = nullptr;
    return false;
  }
  g_copying = &here;
  std::memcpy(to.head, src, head);
  if (n > head) std::memcpy(to.tail, src + head, n - head);
  g_copying = nullptr;
  return true;
}

bool guarded_copy(void *dst, const void *src, std::size_t n) {
  return guarded_copy(SplitCopy{dst, n, nullptr}, static_cast<const unsigned char *>(src), n);
}

void map_view(OpenFile &file) {
  FileView &v = file.view;
  v.state = FileView::State::refused;
  if (injected_failure(Op::map) || !bus_guard_ready()) return;
  if (on_remote_file_system(file.fd)) return;
  // Writable only for a handle that writes, through a descriptor that may.
  const bool writable = file.can_write && file.read_write_fd;
  host::count_calls();
  void *base = ::mmap(nullptr, kViewBytes, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, file.fd, 0);
  if (base == MAP_FAILED) return;
  v.base = static_cast<const unsigned char *>(base);
  if (writable) v.writable = static_cast<unsigned char *>(base);
  v.reserved = kViewBytes;
  v.known_size = 0;
  v.state = FileView::State::mapped;
}

}  // namespace

FileView::~FileView() {
  if (base != nullptr) {
    host::count_calls();
    ::munmap(const_cast<unsigned char *>(base), reserved);
  }
}

namespace {

ViewRead read_view(HFILE handle, unsigned long offset, const SplitCopy &dst, std::size_t n, bool as_read) {
  std::lock_guard guard(layer_mutex());
  OpenFile *file = find_handle(handle);
  if (file == nullptr || !file->can_read || file->kind != OpenFile::Kind::file) return ViewRead::unavailable;
  if (offset > kViewBytes || n > kViewBytes - offset) return ViewRead::unavailable;
  FileView &v = file->view;
  if (v.state == FileView::State::untried) map_view(*file);
  if (v.state != FileView::State::mapped) return ViewRead::unavailable;
  const auto end = static_cast<off_t>(offset + n);
  if (end > v.known_size) {
    // Pages beyond the end of the file must never be touched (SIGBUS), so
    // the size is learned again before reading past the last size known.
    const off_t size = host::size_of(file->fd);
    if (size < 0) return ViewRead::unavailable;
    v.known_size = size;
    if (end > v.known_size) return ViewRead::unavailable;
  }
  // Counted as a read (once it is sure no DosRead follows), so that a test's
  // read fault strikes here as it would strike DosRead.
  if (as_read && injected_failure(Op::read)) return ViewRead::failed;
  if (!guarded_copy(dst, v.base + offset, n)) {
    v.known_size = 0;  // the file is shorter now: learn its size again
    return ViewRead::unavailable;
  }
  return ViewRead::done;
}

}  // namespace

ViewRead read_mapped(HFILE handle, unsigned long offset, void *dst, std::size_t n) {
  return read_view(handle, offset, SplitCopy{dst, n, nullptr}, n, true);
}

ViewRead read_mapped(HFILE handle, unsigned long offset, const SplitCopy &dst, std::size_t n) {
  return read_view(handle, offset, dst, n, true);
}

ViewRead read_mapped_for_write(HFILE handle, unsigned long offset, void *dst, std::size_t n) {
  return read_view(handle, offset, SplitCopy{dst, n, nullptr}, n, false);
}

bool copy_from_mapping(void *dst, const unsigned char *src, std::size_t n) {
  return bus_guard_ready() && guarded_copy(dst, src, n);
}

long long known_size(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  const OpenFile *file = find_handle(handle);
  return file == nullptr ? 0 : static_cast<long long>(file->view.known_size);
}

long long learn_size(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  OpenFile *file = find_handle(handle);
  if (file == nullptr || file->kind != OpenFile::Kind::file) return -1;
  const off_t size = host::size_of(file->fd);
  if (size < 0) return -1;
  file->view.known_size = size;
  if (file->sole_writer) file->sole_size = size;
  return static_cast<long long>(size);
}

void forget_size(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  if (OpenFile *file = find_handle(handle)) file->view.known_size = 0;
  // Whichever handle of this process is the file's sole writer learns its
  // size again: a write must never count on bytes the cut took away.
  for_each_open_file([](OpenFile &file) { file.sole_size = -1; });
}

void set_sole_writer(HFILE handle, bool sole) {
  std::lock_guard guard(layer_mutex());
  if (OpenFile *file = find_handle(handle)) {
    // Learned again under each hold; a lease taken back (kv/lock_leases.h)
    // goes on with the hold, and with the size it learned.
    if (!(sole && file->sole_writer)) file->sole_size = -1;
    file->sole_writer = sole && file->kind == OpenFile::Kind::file;
  }
}

bool write_in_place(OpenFile &file, const void *bytes, std::size_t n) {
  if (!file.sole_writer || file.kind != OpenFile::Kind::file) return false;
  FileView &v = file.view;
  if (v.state == FileView::State::untried) map_view(file);
  if (v.state != FileView::State::mapped || v.writable == nullptr) return false;
  const off_t at = file.position;
  if (at < 0 || static_cast<std::size_t>(at) > kViewBytes || n > kViewBytes - static_cast<std::size_t>(at))
    return false;
  if (file.sole_size < 0) {
    // No other program changes the size while the hold lasts: learned once.
    const off_t size = host::size_of(file.fd);
    if (size < 0) return false;
    file.sole_size = size;
  }
  // Bytes beyond the end would land in the last page without making the
  // file longer: those are pwrite's.
  const off_t end = at + static_cast<off_t>(n);
  if (end > file.sole_size) return false;
  if (!guarded_copy(v.writable + at, bytes, n)) {
    file.sole_size = -1;  // shorter than learned after all (cut by hand), or no room on the disk
    return false;
  }
  file.position = end;
  if (file.written_end >= 0 && end > file.written_end) file.written_end = end;
  return true;
}

}  // namespace kv::dos

namespace kv::dos {

ViewRead read_mapped_within(HFILE handle, unsigned long offset, void *dst, std::size_t n, unsigned long long size,
                            bool counted) {
  return read_mapped_within(handle, offset, SplitCopy{dst, n, nullptr}, n, size, counted);
}

namespace {

// The mapping of the file for a read of n bytes at offset within size (see
// read_mapped_within), or null with the reason in why.
const unsigned char *bounded_view(HFILE handle, unsigned long offset, std::size_t n, unsigned long long size,
                                  bool counted, ViewRead *why) {
  *why = ViewRead::unavailable;
  OpenFile *file = find_handle(handle);
  if (file == nullptr || !file->can_read || file->kind != OpenFile::Kind::file) return nullptr;
  if (offset > kViewBytes || n > kViewBytes - offset || offset + n > size) return nullptr;
  FileView &v = file->view;
  if (v.state == FileView::State::untried) map_view(*file);
  if (v.state != FileView::State::mapped) return nullptr;
  if (v.bound != FileView::Bound::trusted) {
    // Not kept as the known size: without a lock it may count the growth of
    // an operation under way that is yet to be rolled back.
    const off_t now = host::size_of(file->fd);
    if (now < 0) return nullptr;
    v.bound = size > static_cast<unsigned long long>(now) ? FileView::Bound::refused : FileView::Bound::trusted;
  }
  if (v.bound != FileView::Bound::trusted) return nullptr;
  if (counted && injected_failure(Op::read)) {
    *why = ViewRead::failed;
    return nullptr;
  }
  return v.base + offset;
}

bool guarded_visit(MappedVisit visit, void *context, const unsigned char *bytes) {
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    g_copying = nullptr;
    return false;
  }
  g_copying = &here;
  visit(context, bytes);
  g_copying = nullptr;
  return true;
}

bool guarded_walk(MappedWalk walk, void *context, const MappedView &view) {
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    g_copying = nullptr;
    return false;
  }
  g_copying = &here;
  walk(context, view);
  g_copying = nullptr;
  return true;
}

}  // namespace

ViewRead read_mapped_within(HFILE handle, unsigned long offset, const SplitCopy &dst, std::size_t n,
                            unsigned long long size, bool counted) {
  std::lock_guard guard(layer_mutex());
  ViewRead why = ViewRead::unavailable;
  const unsigned char *at = bounded_view(handle, offset, n, size, counted, &why);
  if (at == nullptr) return why;
  return guarded_copy(dst, at, n) ? ViewRead::done : ViewRead::unavailable;
}

ViewRead visit_mapped_within(HFILE handle, unsigned long offset, std::size_t n, unsigned long long size,
                             MappedVisit visit, void *context, bool counted) {
  std::lock_guard guard(layer_mutex());
  ViewRead why = ViewRead::unavailable;
  const unsigned char *at = bounded_view(handle, offset, n, size, counted, &why);
  if (at == nullptr) return why;
  return guarded_visit(visit, context, at) ? ViewRead::done : ViewRead::unavailable;
}

ViewRead walk_mapped_within(HFILE handle, unsigned long long size, MappedWalk walk, void *context) {
  std::lock_guard guard(layer_mutex());
  ViewRead why = ViewRead::unavailable;
  const unsigned char *base = bounded_view(handle, 0, 0, size, false, &why);
  if (base == nullptr) return why;
  const MappedView view{base, std::min<unsigned long long>(size, kViewBytes)};
  return guarded_walk(walk, context, view) ? ViewRead::done : ViewRead::unavailable;
}

bool read_fails() { return injected_failure(Op::read).has_value(); }

}  // namespace kv::dos
