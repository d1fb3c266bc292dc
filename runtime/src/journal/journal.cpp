// The rollback journal of record and index operations (korvane/journal.h).
//
// Files. The operation's journal lies beside the file that anchors it (the
// data file of a record operation, the index file of an index operation
// called on its own), named after it with ".JNL" appended: CUSTOMER.DBF
// has CUSTOMER.DBF.JNL. Every other file the operation changes gets a
// marker of the same kind of name (CUSTNO.IDX.JNL) that points at the
// journal, so that a program opening only that file finds it too. The
// files stay between operations: an operation ends its journal by writing
// zeros over the first word, so that no operation changes a directory or
// gives back and takes again the file's pages. A marker stays as it is: it
// only points at a journal, and counts while that journal is live and names
// the marker's file in a FILE record. An operation rewrites a marker only
// when it points at another journal.
//
// The layout of journals and markers is described once, in README.md
// ("Operations that stop half way: the journal"); parse_journal and
// parse_marker below read it, before_write, announce and write_marker
// write it. A journal's first 64 KB stay allocated (see kMappedBytes).
//
// Rolling back: the bytes of every SAVE record go back, latest first, and
// every file is cut back to its former size; then the journal is ended
// (this is the moment the rollback is done), then the markers.
//
// The journal's own files are host files named by absolute host path,
// because programs with different drive letters must find the same
// journal; they are read and written with the host's calls (a journal's
// first 64 KB through a shared mapping).
#include "korvane/journal.h"

#include <fcntl.h>
#include <kv/dos_calls.h>
#include <kv/file_views.h>
#include <kv/host_files.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/locks.h"
#include "korvane/le32.h"
#include "shared_state/shared_state.h"

namespace kv::journal {
namespace {

constexpr char kJournalMagic[] = "KVJ1";
constexpr char kMarkerMagic[] = "KVJM";
constexpr char kFileTag[] = "FILE";
constexpr char kSaveTag[] = "SAVE";
constexpr std::size_t kHeaderBytes = 12;
constexpr long kLockWaitMs = 2000;
// The header's third word: how wide sizes and offsets are. Journals of
// this program hold them as two words (low, high), so that files beyond
// 4 GB can be put back; a journal whose word is 0 has them as one word.
constexpr std::uint32_t kNarrowLayout = 0;
constexpr std::uint32_t kWideLayout = 1;

std::string journal_name(const std::string &host) { return host + ".JNL"; }
// Whether `journal` is the journal name of host (no string is made).
bool is_journal_of(const std::string &journal, const std::string &host) {
  return journal.size() == host.size() + 4 && journal.compare(0, host.size(), host) == 0 &&
         journal.compare(host.size(), 4, ".JNL") == 0;
}

bool sync_wanted() {
  static const bool wanted = [] {
    const char *v = std::getenv("KORVANE_SYNC");
    return v != nullptr && v[0] == '1';
  }();
  return wanted;
}

// Four bytes on the end at once: records are made of words, on every write.
void put_word(std::vector<unsigned char> &out, std::uint32_t v) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  kv::put_le32(out.data() + at, v);
}
void put_tag(std::vector<unsigned char> &out, const char *tag) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  std::memcpy(out.data() + at, tag, 4);
}

// The system calls of an operation's path are counted with the platform's
// (the benchmarks report calls per operation).
ssize_t counted_pread(int fd, void *buf, std::size_t n, off_t at) {
  kv::dos::count_syscalls();
  return ::pread(fd, buf, n, at);
}

bool write_all(int fd, const unsigned char *bytes, std::size_t size, off_t at) {
  std::size_t done = 0;
  while (done < size) {
    kv::dos::count_syscalls();
    const ssize_t n = ::pwrite(fd, bytes + done, size - done, at + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
bool write_all(int fd, const std::vector<unsigned char> &bytes, off_t at) {
  return write_all(fd, bytes.data(), bytes.size(), at);
}

std::optional<std::vector<unsigned char>> read_whole(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<unsigned char> bytes;
  unsigned char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

bool exists(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Journal and marker files stay open between operations (an operation
// empties them when it ends instead of removing them: no directory change
// per operation). One on a network or FUSE file system (remote) is written
// through its descriptor, each record flushed before the change it allows,
// and read with a fresh descriptor every time: there the descriptor's cache
// and a mapping need not show what other machines wrote.
struct Cached {
  std::string path;
  int fd = -1;
  bool remote = false;
};
std::array<Cached, 16> g_cache;
int journal_fd_in_use();  // the journal of the operation under way (below)
std::size_t g_next_slot = 0;

Cached *cached(const std::string &path) {
  for (Cached &c : g_cache)
    if (c.fd >= 0 && c.path == path) return &c;
  return nullptr;
}

// on_remote (when given): whether the file lies on a network or FUSE file
// system.
int cached_fd(const std::string &path, bool create = true, bool *on_remote = nullptr) {
  if (Cached *c = cached(path)) {
    if (on_remote != nullptr) *on_remote = c->remote;
    return c->fd;
  }
  kv::dos::count_syscalls();
  const int fd = ::open(path.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  const bool far = kv::dos::descriptor_on_remote_file_system(fd);
  if (on_remote != nullptr) *on_remote = far;
  // A free slot, else the next in turn, never the journal being written.
  Cached *slot = nullptr;
  for (Cached &c : g_cache)
    if (c.fd < 0) slot = &c;
  while (slot == nullptr) {
    Cached &c = g_cache[g_next_slot++ % g_cache.size()];
    if (c.fd != journal_fd_in_use()) slot = &c;
  }
  if (slot->fd >= 0) ::close(slot->fd);
  *slot = Cached{path, fd, far};
  return fd;
}

bool remote(const std::string &path) {
  const Cached *c = cached(path);
  return c != nullptr && c->remote;
}

// The first kMappedBytes of a journal this process anchors are mapped
// shared: records and the word that ends the journal are stored into the
// system's pages without a call, and a killed process leaves them there
// as a write would. The space is allocated before it is mapped (a full
// disk refuses it then, and the journal is written by calls instead), and
// no program makes a journal shorter than that.
constexpr std::size_t kMappedBytes = 64 * 1024;
struct Mapped {
  std::string path;
  unsigned char *bytes = nullptr;
};
std::array<Mapped, 4> g_maps;
std::size_t g_next_map = 0;

unsigned char *mapped(const std::string &path) {
  for (const Mapped &m : g_maps)
    if (m.bytes != nullptr && m.path == path) return m.bytes;
  return nullptr;
}

unsigned char *map_journal(const std::string &path, int fd) {
  if (unsigned char *m = mapped(path)) return m;
  if (remote(path)) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return nullptr;
  if (static_cast<std::size_t>(st.st_size) < kMappedBytes && ::posix_fallocate(fd, 0, kMappedBytes) != 0)
    return nullptr;
  void *at = ::mmap(nullptr, kMappedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (at == MAP_FAILED) return nullptr;
  Mapped &slot = g_maps[g_next_map++ % g_maps.size()];
  if (slot.bytes != nullptr) ::munmap(slot.bytes, kMappedBytes);
  slot = Mapped{path, static_cast<unsigned char *>(at)};
  return slot.bytes;
}

// Ends a journal or marker by writing zeros over its first word: for a
// journal this is the moment its operation ends. The file keeps its pages,
// so the next operation allocates nothing.
void empty(const std::string &path) {
  static const unsigned char zeros[4] = {};
  if (unsigned char *m = mapped(path)) {
    std::memcpy(m, zeros, sizeof zeros);
    if (sync_wanted()) ::msync(m, sizeof zeros, MS_SYNC);
    return;
  }
  int fd = cached_fd(path, false);
  if (fd < 0) return;
  ::pwrite(fd, zeros, sizeof zeros, 0);
}

// Markers, and journals other programs anchor, are read through a
// read-only shared mapping of their first page: a marker is asked at every
// operation that changes its file. No program makes a journal or marker
// shorter than it was (a marker is only written over), so the page stays
// within the file; the copy is guarded all the same, and a file cut short
// by hand is read with a call.
constexpr std::size_t kViewedBytes = 4096;
struct Viewed {
  std::string path;
  const unsigned char *bytes = nullptr;
};
std::array<Viewed, 16> g_views;
std::size_t g_next_view = 0;

const unsigned char *viewed(const std::string &path) {
  for (const Viewed &v : g_views)
    if (v.bytes != nullptr && v.path == path) return v.bytes;
  return nullptr;
}

const unsigned char *view(const std::string &path, int fd) {
  if (remote(path)) return nullptr;
  struct stat st {};
  kv::dos::count_syscalls(2);
  if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kHeaderBytes)) return nullptr;
  void *at = ::mmap(nullptr, kViewedBytes, PROT_READ, MAP_SHARED, fd, 0);
  if (at == MAP_FAILED) return nullptr;
  Viewed &slot = g_views[g_next_view++ % g_views.size()];
  if (slot.bytes != nullptr) ::munmap(const_cast<unsigned char *>(slot.bytes), kViewedBytes);
  slot = Viewed{path, static_cast<const unsigned char *>(at)};
  return slot.bytes;
}

// The first bytes of a journal or marker, up to n, into out; empty when
// there is none. Bytes beyond the end of a file read through its mapping
// come as zeros, which no reader takes for a record.
void head_of(const std::string &path, std::size_t n, std::vector<unsigned char> &out) {
  out.resize(n);
  if (const unsigned char *m = mapped(path); m != nullptr && n <= kMappedBytes) {
    std::memcpy(out.data(), m, n);
    return;
  }
  const auto copied = [&](const unsigned char *v) {
    return v != nullptr && kv::dos::copy_from_mapping(out.data(), v, n);
  };
  if (n <= kViewedBytes && copied(viewed(path))) return;
  int fd = cached_fd(path, false);
  if (fd >= 0 && n <= kViewedBytes && viewed(path) == nullptr && copied(view(path, fd))) return;
  const bool fresh = fd >= 0 && remote(path);
  if (fresh) {
    kv::dos::count_syscalls();
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  const ssize_t got = fd < 0 ? 0 : counted_pread(fd, out.data(), n, 0);
  if (fresh && fd >= 0) ::close(fd);
  out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
}
std::vector<unsigned char> head_of(const std::string &path, std::size_t n) {
  std::vector<unsigned char> bytes;
  head_of(path, n, bytes);
  return bytes;
}

// ---- The transaction of this process --------------------------------------

// The size of a file before the operation is learned only when a write may
// reach beyond the size known for it (see before_write); until then its
// FILE record says kSizeUnknown, which a rollback never cuts to.
constexpr off_t kSizeUnknown = -1;
constexpr std::uint32_t kUnknownSizeWord = 0xFFFFFFFFu;  // both words of a wide size

void put_wide(std::vector<unsigned char> &out, std::uint64_t v) {
  put_word(out, static_cast<std::uint32_t>(v));
  put_word(out, static_cast<std::uint32_t>(v >> 32));
}

struct Covered {
  HFILE handle = 0;
  std::string host;
  LockSpan span;
  off_t size = kSizeUnknown;  // before the operation
  bool announced = false;     // its FILE record, with the size as known, is written
  bool marked = false;        // its marker points at the journal
};
struct Saved {
  std::size_t file;
  off_t offset;
  std::vector<unsigned char> bytes;
};
// A span this process saved: its bytes lie in Transaction::kept_bytes.
struct Kept {
  std::size_t file;
  off_t offset;
  std::size_t at;
  std::size_t length;
};
struct Transaction {
  int depth = 0;
  std::uint32_t number = 0;
  std::string journal;  // the anchor's journal
  int fd = -1;
  bool remote = false;           // it lies on a network or FUSE file system
  unsigned char *map = nullptr;  // its first kMappedBytes, when mapped
  off_t end = 0;
  std::vector<unsigned char> pending;  // written with the next record
  bool broken = false;                 // a journal write failed: only a rollback is left
  std::vector<Covered> files;
  std::vector<Kept> kept;
  std::vector<unsigned char> kept_bytes;
  std::vector<std::string> marked;  // files whose marker already points at the journal
  bool restored = false;            // rolled back: every file is cut back to its size before
};
Transaction g_txn;
int journal_fd_in_use() { return g_txn.fd; }

// A fresh transaction that keeps the space of the last one's lists: no
// allocation per operation once they have grown.
void reset_transaction() {
  auto pending = std::move(g_txn.pending);
  auto files = std::move(g_txn.files);
  auto kept = std::move(g_txn.kept);
  auto kept_bytes = std::move(g_txn.kept_bytes);
  auto marked = std::move(g_txn.marked);
  g_txn = Transaction{};
  pending.clear();
  files.clear();
  kept.clear();
  kept_bytes.clear();
  marked.clear();
  g_txn.pending = std::move(pending);
  g_txn.files = std::move(files);
  g_txn.kept = std::move(kept);
  g_txn.kept_bytes = std::move(kept_bytes);
  g_txn.marked = std::move(marked);
}

// ---- Signals held during an operation ---------------------------------------
//
// SIGTERM, SIGHUP and SIGINT that arrive while an operation is under way
// take effect after it. A handler notes them (no call per operation, as
// blocking and unblocking them would be) and the end of the operation
// raises each one noted again. Outside an operation the handler passes the
// signal on to the action that was in place before it: the terminal
// display's, which puts the terminal back, or the default, which ends the
// program. A signal that was ignored stays ignored.
constexpr std::array<int, 3> kHeldSignals = {SIGTERM, SIGHUP, SIGINT};
volatile sig_atomic_t g_holding = 0;  // an operation is under way
std::array<volatile sig_atomic_t, kHeldSignals.size()> g_held{};
std::array<struct sigaction, kHeldSignals.size()> g_before{};

std::size_t held_slot(int sig) {
  std::size_t i = 0;
  while (i < kHeldSignals.size() && kHeldSignals[i] != sig) ++i;
  return i;
}

// Only async-signal-safe calls from here to the end of on_held_signal.
void pass_on(int sig, siginfo_t *info, void *context) {
  const std::size_t i = held_slot(sig);
  if (i == kHeldSignals.size()) return;
  const struct sigaction &before = g_before[i];
  if ((before.sa_flags & SA_SIGINFO) != 0) {
    if (before.sa_sigaction != nullptr) before.sa_sigaction(sig, info, context);
  } else if (before.sa_handler == SIG_DFL) {
    // The default action, once this handler has returned.
    struct sigaction act {};
    act.sa_handler = SIG_DFL;
    sigemptyset(&act.sa_mask);
    ::sigaction(sig, &act, nullptr);
    ::raise(sig);
  } else if (before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
  }
}

void on_held_signal(int sig, siginfo_t *info, void *context) {
  if (g_holding != 0) {
    if (const std::size_t i = held_slot(sig); i < g_held.size()) g_held[i] = 1;
    return;
  }
  pass_on(sig, info, context);
}

// Installs the handler once, in front of whatever was there.
void install_signal_handler() {
  static const bool installed = [] {
    for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
      struct sigaction before {};
      if (::sigaction(kHeldSignals[i], nullptr, &before) != 0) continue;
      if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) continue;
      g_before[i] = before;
      struct sigaction act {};
      act.sa_sigaction = on_held_signal;
      sigemptyset(&act.sa_mask);
      for (const int sig : kHeldSignals) sigaddset(&act.sa_mask, sig);
      act.sa_flags = SA_SIGINFO | SA_RESTART;
      ::sigaction(kHeldSignals[i], &act, nullptr);
    }
    return true;
  }();
  (void)installed;
}

void hold_signals() {
  install_signal_handler();
  g_holding = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// The signals that came during the operation take effect now.
void release_signals() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_holding = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    if (g_held[i] == 0) continue;
    g_held[i] = 0;
    ::raise(kHeldSignals[i]);
  }
}
unsigned long g_generation = 1;  // counts transactions begun
bool g_enabled = true;

// The process's part of every operation number, asked of the system once
// (again in a child after fork).
std::uint32_t g_pid_part = 0;
std::uint32_t pid_part() {
  static const bool registered = [] { return ::pthread_atfork(nullptr, nullptr, [] { g_pid_part = 0; }) == 0; }();
  (void)registered;
  if (g_pid_part == 0) g_pid_part = static_cast<std::uint32_t>(::getpid()) * 2654435761u | 1u;
  return g_pid_part;
}

std::uint32_t next_number() {
  static std::uint32_t counter = 0;
  const auto now = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return pid_part() ^ now ^ ++counter;
}

Covered *covered(HFILE handle) {
  for (Covered &c : g_txn.files)
    if (c.handle == handle) return &c;
  return nullptr;
}

// Writes what is pending and then `bytes`, in one transfer, before the
// change they allow.
bool append(const unsigned char *bytes, std::size_t n) {
  if (g_txn.broken) return false;
  std::vector<unsigned char> &pending = g_txn.pending;
  const auto end = static_cast<std::size_t>(g_txn.end);
  const std::size_t total = pending.size() + n;
  if (g_txn.map != nullptr && end + total <= kMappedBytes) {
    if (!pending.empty()) std::memcpy(g_txn.map + end, pending.data(), pending.size());
    if (n > 0) std::memcpy(g_txn.map + end + pending.size(), bytes, n);
    if (sync_wanted() && ::msync(g_txn.map, kMappedBytes, MS_SYNC) != 0) {
      g_txn.broken = true;
      return false;
    }
  } else {
    if (n > 0) pending.insert(pending.end(), bytes, bytes + n);
    const bool flush = sync_wanted() || g_txn.remote;
    if (!write_all(g_txn.fd, pending, g_txn.end) || (flush && ::fdatasync(g_txn.fd) != 0)) {
      g_txn.broken = true;
      return false;
    }
  }
  pending.clear();
  g_txn.end += static_cast<off_t>(total);
  return true;
}
bool append(const std::vector<unsigned char> &bytes) { return append(bytes.data(), bytes.size()); }

bool open_journal() {
  if (g_txn.fd >= 0) return !g_txn.broken;
  g_txn.fd = cached_fd(g_txn.journal, true, &g_txn.remote);
  if (g_txn.fd < 0) return false;
  g_txn.map = map_journal(g_txn.journal, g_txn.fd);
  // What an earlier operation left after this one's records is never read
  // as this one's: every record carries the operation's number. The header
  // goes out with the first record.
  g_txn.pending.clear();
  put_tag(g_txn.pending, kJournalMagic);
  put_word(g_txn.pending, g_txn.number);
  put_word(g_txn.pending, kWideLayout);
  g_txn.end = 0;
  return true;
}

bool write_marker(const Covered &c) {
  std::vector<unsigned char> bytes;
  put_tag(bytes, kMarkerMagic);
  put_word(bytes, 0);
  put_word(bytes, static_cast<std::uint32_t>(g_txn.journal.size()));
  bytes.insert(bytes.end(), g_txn.journal.begin(), g_txn.journal.end());
  bool far = false;
  const int fd = cached_fd(journal_name(c.host), true, &far);
  if (fd < 0) return false;
  return write_all(fd, bytes, 0) && ((!sync_wanted() && !far) || ::fdatasync(fd) == 0);
}

// The FILE record (and for a file other than the anchor its marker), before
// the file's first change.
bool announce(std::size_t index) {
  Covered &c = g_txn.files[index];
  if (c.announced) return true;
  if (!open_journal()) return false;
  // Written with the file's next SAVE record (or alone, see before_write).
  // A file whose size becomes known later is announced again, with it: the
  // later record is the one that counts.
  std::vector<unsigned char> &rec = g_txn.pending;
  put_tag(rec, kFileTag);
  put_word(rec, g_txn.number);
  put_word(rec, static_cast<std::uint32_t>(index));
  // The lock's first byte: every holder of the operation lock holds it, a
  // 32-bit program's one byte as well as a 64-bit program's range, so a
  // rollback that takes it excludes them all (and it fits a word).
  put_word(rec, static_cast<std::uint32_t>(c.span.offset));
  put_word(rec, static_cast<std::uint32_t>(std::min(c.span.bytes, 1L)));
  put_wide(rec, c.size == kSizeUnknown ? ~std::uint64_t{0} : static_cast<std::uint64_t>(c.size));
  put_word(rec, static_cast<std::uint32_t>(c.host.size()));
  rec.insert(rec.end(), c.host.begin(), c.host.end());
  if (!c.marked) {
    const bool marked = std::find(g_txn.marked.begin(), g_txn.marked.end(), c.host) != g_txn.marked.end();
    if (!is_journal_of(g_txn.journal, c.host) && !marked && !write_marker(c)) {
      g_txn.broken = true;
      return false;
    }
    c.marked = true;
  }
  c.announced = true;
  return true;
}

void remove_files() {
  // A journal that grew large (a rebuild) gives its space back.
  constexpr off_t kKeptBytes = 1 << 20;
  if (g_txn.fd >= 0 && g_txn.end > kKeptBytes) ::ftruncate(g_txn.fd, static_cast<off_t>(kMappedBytes));
  g_txn.fd = -1;
  // Once the journal is empty the operation is over; its markers stay (they
  // count only while it is live), ready for the next operation.
  empty(g_txn.journal);
  for (const Covered &c : g_txn.files) {
    // A file whose size was never learned was written only within itself.
    if (c.size == kSizeUnknown) kv::shared::changed_within(c.handle);
    else kv::shared::changed(c.handle, static_cast<unsigned long long>(c.size), g_txn.restored);
  }
}

void end_transaction() {
  reset_transaction();
  ++g_generation;
  release_signals();
}

void sync_files() {
  for (const Covered &c : g_txn.files)
    if (c.announced) {
      const int fd = kv::dos::handle_descriptor(c.handle);
      if (fd >= 0) ::fdatasync(fd);
    }
}

// Puts back what this process's transaction saved. false when a file could
// not be restored: the journal stays for the next program.
bool restore_own() {
  bool ok = true;
  for (auto it = g_txn.kept.rbegin(); it != g_txn.kept.rend(); ++it) {
    const int fd = kv::dos::handle_descriptor(g_txn.files[it->file].handle);
    if (fd < 0 || !write_all(fd, g_txn.kept_bytes.data() + it->at, it->length, it->offset)) ok = false;
  }
  for (const Covered &c : g_txn.files) {
    // A file whose size was never learned was written only within it.
    if (!c.announced || c.size == kSizeUnknown) continue;
    const int fd = kv::dos::handle_descriptor(c.handle);
    struct stat st {};
    kv::dos::count_syscalls();
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      ok = false;
      continue;
    }
    if (st.st_size > c.size) {
      kv::dos::count_syscalls();
      if (::ftruncate(fd, c.size) != 0) ok = false;
      kv::dos::forget_size(c.handle);
    }
  }
  g_txn.restored = ok;
  return ok;
}

// ---- Reading a journal left behind -----------------------------------------

struct Parsed {
  std::uint32_t number = 0;
  std::vector<Covered> files;  // handle unused
  std::vector<Saved> saved;
};

std::uint32_t word_at(const std::vector<unsigned char> &b, std::size_t at) { return kv::get_le32(&b[at]); }

std::optional<Parsed> parse_journal(const std::vector<unsigned char> &b) {
  if (b.size() < kHeaderBytes || std::memcmp(b.data(), kJournalMagic, 4) != 0) return std::nullopt;
  Parsed p;
  p.number = word_at(b, 4);
  const std::uint32_t layout = word_at(b, 8);
  if (layout != kNarrowLayout && layout != kWideLayout) return std::nullopt;
  // A wide size or offset takes one word more.
  const std::size_t extra = layout == kWideLayout ? 4 : 0;
  const auto wide_at = [&](std::size_t where, bool *unknown) -> off_t {
    const std::uint64_t low = word_at(b, where);
    const std::uint64_t high = extra != 0 ? word_at(b, where + 4) : 0;
    const bool all_ones = low == kUnknownSizeWord && (extra == 0 || high == kUnknownSizeWord);
    if (unknown != nullptr) *unknown = all_ones;
    const std::uint64_t v = low | (high << 32);
    // Beyond what this program's offsets hold: not a place it could put bytes back.
    return v > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ? off_t{-1} : static_cast<off_t>(v);
  };
  std::size_t at = kHeaderBytes;
  // Every record carries the operation's number: bytes of an earlier,
  // longer operation after the last record are never read as this one's.
  while (at + 8 <= b.size() && word_at(b, at + 4) == p.number) {
    if (std::memcmp(&b[at], kFileTag, 4) == 0) {
      const std::size_t fixed = 28 + extra;
      if (at + fixed > b.size()) break;
      const std::uint32_t index = word_at(b, at + 8);
      const std::uint32_t length = word_at(b, at + 24 + extra);
      // Files are numbered as the operation met them, and announced as it
      // first changes them: in any order.
      if (index >= 64 || length > 4096 || at + fixed + length > b.size()) break;
      bool unknown = false;
      const off_t size = wide_at(at + 20, &unknown);
      if (!unknown && size < 0) break;
      if (index >= p.files.size()) p.files.resize(index + 1);
      Covered &c = p.files[index];
      c.span = LockSpan{static_cast<long>(word_at(b, at + 12)), static_cast<long>(word_at(b, at + 16))};
      c.size = unknown ? kSizeUnknown : size;
      c.host.assign(reinterpret_cast<const char *>(&b[at + fixed]), length);
      c.announced = true;
      at += fixed + length;
    } else if (std::memcmp(&b[at], kSaveTag, 4) == 0) {
      const std::size_t fixed = 20 + extra;
      if (at + fixed > b.size()) break;
      const std::uint32_t index = word_at(b, at + 8);
      const std::uint32_t length = word_at(b, at + 16 + extra);
      const off_t offset = wide_at(at + 12, nullptr);
      if (index >= p.files.size() || !p.files[index].announced || offset < 0 || at + fixed + length > b.size()) break;
      Saved s{index, offset, {}};
      s.bytes.assign(b.begin() + static_cast<long>(at + fixed), b.begin() + static_cast<long>(at + fixed + length));
      p.saved.push_back(std::move(s));
      at += fixed + length;
    } else {
      break;
    }
  }
  return p;
}

struct Marker {
  std::string journal;
};
std::optional<Marker> parse_marker(const std::vector<unsigned char> &b) {
  if (b.size() < 12 || std::memcmp(b.data(), kMarkerMagic, 4) != 0) return std::nullopt;
  const std::uint32_t length = word_at(b, 8);
  if (length > 4096 || 12 + length > b.size()) return std::nullopt;
  return Marker{std::string(reinterpret_cast<const char *>(&b[12]), length)};
}

bool lock_exclusive(int fd, const LockSpan &span) {
  if (span.bytes <= 0) return true;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = span.offset;
  fl.l_len = span.bytes;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The number of the operation in the live journal at path when it changed
// the file at host (a FILE record names it); nullopt when it did not: a
// writer under way that has not reached the file, or an operation that
// never changed it, leaves the file as it is.
std::optional<std::uint32_t> live_operation_of(const std::string &path, const std::string &host) {
  const auto bytes = read_whole(path);
  if (!bytes) return std::nullopt;
  const auto parsed = parse_journal(*bytes);
  if (!parsed) return std::nullopt;
  for (const Covered &c : parsed->files)
    if (c.announced && c.host == host) return parsed->number;
  return std::nullopt;
}

// Rolls back the journal at path, expecting operation `number` (any when
// nullopt).
int roll_back(const std::string &path, std::optional<std::uint32_t> number) {
  auto bytes = read_whole(path);
  if (!bytes) return 0;  // rolled back by another program meanwhile
  auto parsed = parse_journal(*bytes);
  if (!parsed) {
    empty(path);  // not a journal of ours: nothing to put back
    return 0;
  }
  if (number && parsed->number != *number) return 0;
  std::vector<int> fds;
  auto close_all = [&] {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  };
  for (const Covered &c : parsed->files) {
    const int fd = c.announced ? ::open(c.host.c_str(), O_RDWR | O_CLOEXEC) : -1;
    fds.push_back(fd);
    // A file that is there but cannot be written (read-only for this
    // program) is left to a program that can: the journal stays.
    if (fd < 0 && c.announced && exists(c.host)) {
      close_all();
      return -2;
    }
    if (fd >= 0 && !lock_exclusive(fd, c.span)) {
      close_all();
      return -8;
    }
  }
  // Under every lock: the journal as it is now (another program may have
  // rolled it back while this one waited).
  bytes = read_whole(path);
  auto now = bytes ? parse_journal(*bytes) : std::nullopt;
  if (!now || now->number != parsed->number) {
    close_all();
    return 0;
  }
  bool ok = true;
  for (auto it = now->saved.rbegin(); it != now->saved.rend(); ++it) {
    const int fd = it->file < fds.size() ? fds[it->file] : -1;
    if (fd >= 0 && !write_all(fd, it->bytes, it->offset)) ok = false;
  }
  for (std::size_t i = 0; i < now->files.size() && i < fds.size(); ++i) {
    struct stat st {};
    // A file written only within itself has no size to be cut back to.
    if (fds[i] >= 0 && now->files[i].size != kSizeUnknown && ::fstat(fds[i], &st) == 0 &&
        st.st_size > now->files[i].size && ::ftruncate(fds[i], now->files[i].size) != 0)
      ok = false;
    if (fds[i] >= 0 && sync_wanted()) ::fdatasync(fds[i]);
  }
  if (ok) {
    empty(path);
    for (const Covered &c : now->files)
      if (c.announced && journal_name(c.host) != path) empty(journal_name(c.host));
    for (std::size_t i = 0; i < now->files.size() && i < fds.size(); ++i)
      if (fds[i] >= 0) kv::shared::settle_path(now->files[i].host, fds[i]);
  }
  close_all();
  return ok ? 0 : -2;
}

}  // namespace

// ---- Scope ------------------------------------------------------------------

bool Scope::begin(HFILE file, LockSpan span) {
  if (joined_ || !g_enabled) return true;
  const auto host = kv::dos::handle_host_path(file);
  if (!host) return false;
  if (g_txn.depth == 0) {
    hold_signals();
    reset_transaction();
    g_txn.number = next_number();
    g_txn.journal = journal_name(*host);
    ++g_generation;
    outer_ = true;
  }
  transaction_ = g_generation;
  ++g_txn.depth;
  joined_ = true;
  if (covered(file) == nullptr) {
    // Its size is learned when a write needs it (before_write).
    Covered c;
    c.handle = file;
    c.host = std::move(*host);
    c.span = span;
    g_txn.files.push_back(std::move(c));
    kv::shared::changing(file);  // readers without a lock stay away until it ends
  }
  return true;
}

int Scope::commit() {
  if (!joined_) return 0;
  joined_ = false;
  if (transaction_ != g_generation || g_txn.depth == 0) return 0;  // ended by its outer scope
  --g_txn.depth;
  if (!outer_) return 0;
  outer_ = false;
  if (g_txn.broken) {
    // A journal write failed, so a change was refused: the caller reported
    // the failure, and nothing of the operation may stay.
    if (restore_own()) remove_files();
    end_transaction();
    return -3;
  }
  if (sync_wanted()) sync_files();
  remove_files();
  end_transaction();
  return 0;
}

void Scope::rollback() {
  if (!joined_) return;
  joined_ = false;
  if (transaction_ != g_generation || g_txn.depth == 0) return;  // ended by its outer scope
  --g_txn.depth;
  if (!outer_) return;
  outer_ = false;
  if (restore_own()) {
    if (sync_wanted()) sync_files();
    remove_files();
  } else {
    g_txn.fd = -1;  // the journal stays: the next program rolls back
  }
  end_transaction();
}

Scope::~Scope() { rollback(); }

bool active() { return g_txn.depth > 0; }

void set_enabled(bool enabled) { g_enabled = enabled; }

namespace {

bool covered_by_saved(std::size_t index, off_t from, off_t to) {
  for (const Kept &k : g_txn.kept)
    if (k.file == index && k.offset <= from && k.offset + static_cast<off_t>(k.length) >= to) return true;
  return false;
}

// Learns the size of covered file c before the operation, for a write that
// may reach beyond it (no write of the operation has yet); its FILE record
// goes out again with it. false when it cannot be told.
bool learn_size(Covered &c) {
  const long long size = kv::dos::learn_size(c.handle);
  if (size < 0) return false;
  c.size = static_cast<off_t>(size);
  c.announced = false;
  return true;
}

// Copies [from, from + n) of the file as it is into out, from the file's
// mapping where it has one: the bytes delivered (fewer at the end of the
// file), or -1.
long read_original(HFILE file, off_t from, std::size_t n, std::vector<unsigned char> &out) {
  out.resize(n);
  switch (kv::dos::read_mapped_for_write(file, static_cast<unsigned long>(from), out.data(), n)) {
    case kv::dos::ViewRead::done: return static_cast<long>(n);
    case kv::dos::ViewRead::failed: return -1;
    case kv::dos::ViewRead::unavailable: break;
  }
  const int fd = kv::dos::handle_descriptor(file);
  if (fd < 0) return -1;
  const ssize_t got = counted_pread(fd, out.data(), n, from);
  return got < 0 ? -1 : static_cast<long>(got);
}

// Work space of before_write, kept from one write to the next.
std::vector<unsigned char> g_original;
std::vector<unsigned char> g_record;
std::vector<std::pair<std::size_t, std::size_t>> g_spans;

}  // namespace

bool before_write(HFILE file, unsigned long offset, unsigned long n, const void *replacement) {
  if (g_txn.depth == 0 || n == 0) return true;
  Covered *c = covered(file);
  if (c == nullptr) return true;  // not a file of the operation
  const std::size_t index = static_cast<std::size_t>(c - g_txn.files.data());
  off_t from = static_cast<off_t>(offset);
  off_t to = from + static_cast<off_t>(n);
  // Within the size known for the file, the write changes bytes that are
  // there; one that may reach beyond it needs the size the file is cut back
  // to (learned once, before it grows).
  if (c->size == kSizeUnknown && to > kv::dos::known_size(file) && !learn_size(*c)) return false;
  if (!announce(index)) return false;
  // What is pending (a FILE record) must be written before the change even
  // when nothing is saved.
  const auto nothing_to_save = [] { return g_txn.pending.empty() || append(nullptr, 0); };
  if (c->size != kSizeUnknown && to > c->size) to = c->size;  // beyond: cut off at rollback
  if (to <= from || covered_by_saved(index, from, to)) return nothing_to_save();
  std::vector<unsigned char> &bytes = g_original;
  long got = read_original(file, from, static_cast<std::size_t>(to - from), bytes);
  if (got < 0) return false;
  if (static_cast<off_t>(got) < to - from && c->size == kSizeUnknown) {
    // The file is shorter than the size known for it: learn it after all.
    if (!learn_size(*c) || !announce(index)) return false;
    if (to > c->size) to = c->size;
    got = std::min<long>(got, static_cast<long>(std::max<off_t>(to - from, 0)));
  }
  bytes.resize(static_cast<std::size_t>(got));
  // The spans to save: all of it, or given the bytes about to be written,
  // only the blocks they change (runs of them closer than a block are one).
  // The rest stay as they were. A later write of the same bytes saves
  // what it finds, which is still the original wherever no earlier write
  // changed it.
  std::vector<std::pair<std::size_t, std::size_t>> &spans = g_spans;
  spans.clear();
  if (replacement == nullptr) {
    spans.emplace_back(0, bytes.size());
  } else {
    // Compared a block at a time; a span starts and ends at blocks (of 256
    // bytes: a node is 16 comparisons, a record or header one).
    constexpr std::size_t kBlock = 256;
    const auto *now = static_cast<const unsigned char *>(replacement);
    for (std::size_t k = 0; k < bytes.size(); k += kBlock) {
      const std::size_t stop = std::min(bytes.size(), k + kBlock);
      if (std::memcmp(bytes.data() + k, now + k, stop - k) == 0) continue;
      if (!spans.empty() && k - spans.back().second <= kBlock) spans.back().second = stop;
      else spans.emplace_back(k, stop);
    }
  }
  std::vector<unsigned char> &rec = g_record;
  rec.clear();
  const std::size_t first_kept = g_txn.kept.size();
  const std::size_t first_byte = g_txn.kept_bytes.size();
  for (const auto &[first, last] : spans) {
    const off_t at = from + static_cast<off_t>(first);
    if (covered_by_saved(index, at, from + static_cast<off_t>(last))) continue;
    put_tag(rec, kSaveTag);
    put_word(rec, g_txn.number);
    put_word(rec, static_cast<std::uint32_t>(index));
    put_wide(rec, static_cast<std::uint64_t>(at));
    put_word(rec, static_cast<std::uint32_t>(last - first));
    rec.insert(rec.end(), bytes.begin() + static_cast<long>(first), bytes.begin() + static_cast<long>(last));
    g_txn.kept.push_back(Kept{index, at, g_txn.kept_bytes.size(), last - first});
    g_txn.kept_bytes.insert(g_txn.kept_bytes.end(), bytes.begin() + static_cast<long>(first),
                            bytes.begin() + static_cast<long>(last));
  }
  if (rec.empty()) return nothing_to_save();
  if (!append(rec)) {
    // Not in the journal: not saved.
    g_txn.kept.resize(first_kept);
    g_txn.kept_bytes.resize(first_byte);
    return false;
  }
  return true;
}

void note_size(HFILE file, long long size) {
  if (g_txn.depth == 0 || size < 0) return;
  Covered *c = covered(file);
  if (c == nullptr || c->size != kSizeUnknown) return;
  c->size = static_cast<off_t>(size);
  c->announced = false;
}

bool needs_recovery(HFILE handle) {
  // Asked at every operation: the names are made in space kept between calls.
  static std::string host_path, name;
  if (!kv::dos::handle_host_path(handle, host_path)) return false;
  const std::string *host = &host_path;
  name.assign(host_path).append(".JNL");
  if (g_txn.depth > 0) {
    // This process's own operation under way.
    if (name == g_txn.journal) return false;
    for (const Covered &c : g_txn.files)
      if (c.host == *host) return false;
  }
  // Enough for the header and a marker's usual path; a longer path is read
  // again whole.
  static std::vector<unsigned char> head;
  head_of(name, 12 + 244, head);
  if (head.size() < 12) return false;
  if (std::memcmp(head.data(), kJournalMagic, 4) == 0) return true;
  if (head.size() == 12 + 244 && 12 + word_at(head, 8) > head.size()) head = head_of(name, 12 + 4096);
  const auto points_at_own = [&] {
    const std::string &own = g_txn.journal;
    return g_txn.depth > 0 && std::memcmp(head.data(), kMarkerMagic, 4) == 0 && word_at(head, 8) == own.size() &&
           12 + own.size() <= head.size() && std::memcmp(head.data() + 12, own.data(), own.size()) == 0;
  };
  if (points_at_own()) {
    // Points at this operation's journal, which was settled when the
    // operation began: nothing to roll back, and no marker to write.
    g_txn.marked.push_back(*host);
    return false;
  }
  const auto marker = parse_marker(head);
  if (!marker) return false;  // ended, or not one of ours
  const std::vector<unsigned char> anchor = head_of(marker->journal, 12);
  if (anchor.size() < 12 || std::memcmp(anchor.data(), kJournalMagic, 4) != 0) return false;  // ended
  return live_operation_of(marker->journal, *host).has_value();
}

int recover(HFILE handle) {
  const auto host = kv::dos::handle_host_path(handle);
  if (!host) return 0;
  const std::string name = journal_name(*host);
  const auto bytes = read_whole(name);
  if (!bytes) return 0;
  if (parse_journal(*bytes)) return roll_back(name, std::nullopt);
  // The rollback ends the journal and the markers, under every lock.
  if (const auto marker = parse_marker(*bytes)) {
    if (const auto number = live_operation_of(marker->journal, *host)) return roll_back(marker->journal, *number);
  }
  return 0;
}

int SharedHold::take(HFILE handle, LockSpan span) {
  const auto lock = [&] {
    return kv::files::lock_range(handle, span.offset, span.bytes, kv::files::LockMode::shared) == NO_ERROR ? 0 : -8;
  };
  const auto unlock = [&] { kv::files::unlock_range(handle, span.offset, span.bytes); };
  const int rc = settle(handle, lock, unlock);
  if (rc == 0) {
    handle_ = handle;
    span_ = span;
  }
  return rc;
}

SharedHold::~SharedHold() {
  if (handle_ != 0) kv::files::unlock_range(handle_, span_.offset, span_.bytes);
}

}  // namespace kv::journal
