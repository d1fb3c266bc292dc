// The rollback journal of record and index operations (kv/journal.h).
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
// The layout of journals and markers is described once, in
// docs/formats.md#journal and #journal-marker; parse_journal and
// parse_marker below read it, before_write, announce and write_marker
// write it. A journal's first 64 KB stay allocated (see kMappedBytes).
//
// Rolling back: the bytes of every SAVE record go back, latest first, and
// every file is cut back to its former size; then the journal is ended
// (this is the moment the rollback is done), then the markers.
//
// The journal's own files are host files found beside the files they
// belong to (programs with different drive letters find the same journal),
// opened without following links and read and written with the host's
// calls (a journal's first 64 KB through a shared mapping). A journal names
// its files relative to its folder, and a marker its journal relative to
// the marker's (names.h); nothing in either is trusted before it is
// checked (parse_journal, open_files): a journal that is damaged, names a
// file that is not its own or cannot be found is refused whole.
#include "kv/journal.h"

#include <fcntl.h>
#include <stdio.h>
#include <kv/dos_calls.h>
#include <kv/drives.h>
#include <kv/file_views.h>
#include <kv/host_files.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "files/locks.h"
#include "journal/changes.h"
#include "journal/checksum.h"
#include "journal/names.h"
#include "journal/watch.h"
#include "kv/le32.h"
#include "shared_state/shared_state.h"
#include "process_state.h"

namespace kv::journal {
namespace {

constexpr char kJournalMagic[] = "KVJ1";
constexpr char kMarkerMagic[] = "KVJM";
constexpr char kFileTag[] = "FILE";
constexpr char kSaveTag[] = "SAVE";
constexpr long kLockWaitMs = 2000;
// The header's third word: the layout. Journals of this program name their
// files relative to the journal's folder and check every record (layout
// 2); those of earlier versions (0 and 1) named them by absolute path and
// are not put back.
constexpr std::uint32_t kLayout = 2;
// Header: magic, number, layout, salt, sealed end, the header's check. The
// last two words are stored together, in one 8-byte store (seal).
constexpr std::size_t kHeaderBytes = 24;
constexpr std::size_t kSealAt = 16;
// A marker: magic, layout, length, the journal's name, check.
constexpr std::size_t kMarkerFixed = 12;
constexpr std::uint32_t kMarkerSalt = 0x4B564A4Du;
// Files an operation may change.
constexpr std::uint32_t kMaxFiles = 64;
constexpr std::size_t kFileFixed = 32;  // FILE record before its name
constexpr std::size_t kSaveFixed = 24;  // SAVE record before its bytes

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

// Journals and markers are regular files opened without following a
// symbolic link (names.h): none is read, written or made through a link.
std::optional<std::vector<unsigned char>> read_whole(const std::string &path) {
  int fd = -1;
  if (open_side_file(path, O_RDONLY, 0, fd) != Opened::ok) return std::nullopt;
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
  int fd = -1;
  if (open_side_file(path, O_RDWR | (create ? O_CREAT : 0), 0644, fd) != Opened::ok) return KV_FAILED;
  const bool far = kv::dos::descriptor_on_remote_file_system(fd);
  if (on_remote != nullptr) *on_remote = far;
  watch_journal(path);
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
// A long operation (a batch of insertions, a rebuild's copy) grows the
// mapping of its journal, allocating the space first, up to this; the rest
// is written by calls. The operation's end maps the first kMappedBytes
// again.
constexpr std::size_t kMostMappedBytes = 64 * 1024 * 1024;
struct Mapped {
  std::string path;
  unsigned char *bytes = nullptr;
  std::size_t size = 0;
};
std::array<Mapped, 4> g_maps;
std::size_t g_next_map = 0;

Mapped *mapped_slot(const std::string &path) {
  for (Mapped &m : g_maps)
    if (m.bytes != nullptr && m.path == path) return &m;
  return nullptr;
}
unsigned char *mapped(const std::string &path) {
  const Mapped *m = mapped_slot(path);
  return m != nullptr ? m->bytes : nullptr;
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
  if (slot.bytes != nullptr) ::munmap(slot.bytes, slot.size);
  slot = Mapped{path, static_cast<unsigned char *>(at), kMappedBytes};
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
  if (const Mapped *m = mapped_slot(path); m != nullptr && n <= m->size) {
    std::memcpy(out.data(), m->bytes, n);
    return;
  }
  const auto copied = [&](const unsigned char *v) {
    return v != nullptr && kv::dos::copy_from_mapping(out.data(), v, n);
  };
  if (n <= kViewedBytes && copied(viewed(path))) return;
  int fd = cached_fd(path, false);
  if (fd >= 0 && n <= kViewedBytes && viewed(path) == nullptr && copied(view(path, fd))) return;
  // Remote: read with a descriptor of its own, never through a link.
  const bool fresh = fd >= 0 && remote(path);
  if (fresh && open_side_file(path, O_RDONLY, 0, fd) != Opened::ok) fd = -1;
  const ssize_t got = fd < 0 ? 0 : counted_pread(fd, out.data(), n, 0);
  if (fresh && fd >= 0) ::close(fd);
  out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
}
std::vector<unsigned char> head_of(const std::string &path, std::size_t n) {
  std::vector<unsigned char> bytes;
  head_of(path, n, bytes);
  return bytes;
}

// Journals and markers this process keeps open that lost their names
// (removed, or another file put in their place) are let go, with their
// mappings: the next use opens, or makes, the file that is there now. Only
// between operations.
void forget_lost_files() {
  if (!journals_changed()) return;
  for (Cached &c : g_cache) {
    if (c.fd < 0) continue;
    struct stat held {
    }, now{};
    kv::dos::count_syscalls(2);
    if (::fstat(c.fd, &held) == 0 && ::lstat(c.path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino && held.st_nlink > 0) {
      watch_journal(c.path);
      continue;
    }
    for (Mapped &m : g_maps)
      if (m.bytes != nullptr && m.path == c.path) {
        ::munmap(m.bytes, m.size);
        m = Mapped{};
      }
    for (Viewed &v : g_views)
      if (v.bytes != nullptr && v.path == c.path) {
        ::munmap(const_cast<unsigned char *>(v.bytes), kViewedBytes);
        v = Viewed{};
      }
    ::close(c.fd);
    c = Cached{};
  }
}

// ---- The transaction of this process --------------------------------------

// The size of a file before the operation is learned only when a write may
// reach beyond the size known for it (see before_write); until then its
// FILE record says kSizeUnknown, which a rollback never cuts to.
constexpr off_t kSizeUnknown = -1;

struct Covered {
  HFILE handle = 0;
  std::string host;
  std::string name;        // as the journal names it: relative to the journal's folder
  std::string named_from;  // the journal's folder that name is relative to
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
// A span this process saved: its bytes lie in the journal, from byte `at`.
struct Kept {
  std::size_t file;
  off_t offset;
  std::size_t at;
  std::size_t length;
};
struct Transaction {
  int depth = 0;
  std::uint32_t number = 0;
  std::uint32_t salt = 0;           // seeds every record's check
  std::string journal;              // the anchor's journal
  std::string_view journal_folder;  // its folder
  int fd = -1;
  bool remote = false;           // it lies on a network or FUSE file system
  unsigned char *map = nullptr;  // its first `mapped` bytes, when mapped
  std::size_t mapped = 0;
  off_t end = 0;
  std::vector<unsigned char> pending;  // written with the next record
  bool broken = false;                 // a journal write failed: only a rollback is left
  std::vector<Covered> files;
  std::vector<Kept> kept;
  // In a long operation (a batch of insertions) the spans kept, by file and
  // offset: [start] = the furthest end of a span kept from there. Built once
  // kept grows past a few spans; kept[0, indexed) are in it.
  std::vector<std::map<off_t, off_t>> kept_index;
  std::size_t indexed = 0;
  std::vector<unsigned char> kept_bytes;  // space for reading saved bytes back
  // Files whose marker already points at the journal: the first
  // marked_count of marked (the rest keep their space for later ones).
  std::vector<std::string> marked;
  std::size_t marked_count = 0;
  // The last operation's files, in the order it met them: the next one
  // meets the same files the same way and takes over their names' space.
  std::vector<Covered> spare;
  bool restored = false;  // rolled back: every file is cut back to its size before
};
Transaction g_txn;
int journal_fd_in_use() { return g_txn.fd; }

// A fresh transaction that keeps the space of the last one's lists and
// names: no allocation per operation once they have grown.
void reset_transaction() {
  Transaction &t = g_txn;
  t.depth = 0;
  t.number = 0;
  t.salt = 0;
  t.journal.clear();
  t.journal_folder = {};
  t.fd = -1;
  t.remote = false;
  t.map = nullptr;
  t.mapped = 0;
  t.end = 0;
  t.pending.clear();
  t.broken = false;
  if (!t.files.empty()) {
    std::swap(t.files, t.spare);
    t.files.clear();
  }
  t.kept.clear();
  t.kept_index.clear();
  t.indexed = 0;
  t.kept_bytes.clear();
  t.marked_count = 0;
  t.restored = false;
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
struct HeldSignals {
  volatile sig_atomic_t holding = 0;  // an operation is under way
  std::array<volatile sig_atomic_t, kHeldSignals.size()> held{};
  std::array<struct sigaction, kHeldSignals.size()> before{};
  std::array<bool, kHeldSignals.size()> replaced{};  // our handler stands in front of `before`
  bool installed = false;
};
HeldSignals g_signals;

std::size_t held_slot(int sig) {
  std::size_t i = 0;
  while (i < kHeldSignals.size() && kHeldSignals[i] != sig) ++i;
  return i;
}

// Only async-signal-safe calls from here to the end of on_held_signal.
void pass_on(int sig, siginfo_t *info, void *context) {
  const std::size_t i = held_slot(sig);
  if (i == kHeldSignals.size()) return;
  const struct sigaction &before = g_signals.before[i];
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
  if (g_signals.holding != 0) {
    if (const std::size_t i = held_slot(sig); i < g_signals.held.size()) g_signals.held[i] = 1;
    return;
  }
  pass_on(sig, info, context);
}

// Installs the handler once, in front of whatever was there.
void install_signal_handler() {
  if (g_signals.installed) return;
  g_signals.installed = true;
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    struct sigaction before {};
    if (::sigaction(kHeldSignals[i], nullptr, &before) != 0) continue;
    if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) continue;
    g_signals.before[i] = before;
    struct sigaction act {};
    act.sa_sigaction = on_held_signal;
    sigemptyset(&act.sa_mask);
    for (const int sig : kHeldSignals) sigaddset(&act.sa_mask, sig);
    act.sa_flags = SA_SIGINFO | SA_RESTART;
    g_signals.replaced[i] = ::sigaction(kHeldSignals[i], &act, nullptr) == 0;
  }
}

// Puts back the actions the handler stood in front of.
void uninstall_signal_handler() {
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i)
    if (g_signals.replaced[i]) ::sigaction(kHeldSignals[i], &g_signals.before[i], nullptr);
  g_signals = HeldSignals{};
}

void hold_signals() {
  install_signal_handler();
  g_signals.holding = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// The signals that came during the operation take effect now.
void release_signals() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_signals.holding = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    if (g_signals.held[i] == 0) continue;
    g_signals.held[i] = 0;
    ::raise(kHeldSignals[i]);
  }
}
unsigned long g_generation = 1;  // counts transactions begun
bool g_enabled = true;

// The process's part of every operation number and salt, made once (again
// in a child after fork): its id, the time it was made and a seed drawn
// from the system, so that no record of another operation, nor one made by
// hand without reading the journal, carries a check that fits.
struct ProcessPart {
  std::uint32_t number = 0;  // 0: not made yet
  std::uint64_t seed = 0;
  std::uint32_t counter = 0;
};
ProcessPart g_process;

std::uint64_t mixed(std::uint64_t v) {
  v += 0x9E3779B97F4A7C15ull;
  v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
  v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
  return v ^ (v >> 31);
}

ProcessPart &process_part() {
  static const bool registered = [] { return ::pthread_atfork(nullptr, nullptr, [] { g_process.number = 0; }) == 0; }();
  (void)registered;
  if (g_process.number == 0) {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto pid = static_cast<std::uint64_t>(::getpid());
    g_process.seed = mixed(static_cast<std::uint64_t>(device()) << 32 ^ device() ^ pid);
    g_process.number = static_cast<std::uint32_t>(mixed(now ^ pid << 40 ^ g_process.seed)) | 1u;
  }
  return g_process;
}

// Each operation's number and salt: distinct for the operations of a
// process one after another, unrelated between processes.
std::pair<std::uint32_t, std::uint32_t> next_number_and_salt() {
  ProcessPart &p = process_part();
  const std::uint32_t count = ++p.counter;
  const std::uint32_t number = p.number ^ count * 2654435761u;
  return {number, static_cast<std::uint32_t>(mixed(p.seed ^ count))};
}

Covered *covered(HFILE handle) {
  for (Covered &c : g_txn.files)
    if (c.handle == handle) return &c;
  return nullptr;
}

// The header's last two words: the end of the records written through the
// mapping (every record before it is whole) and the header's check.
std::pair<std::uint32_t, std::uint32_t> seal_words(std::uint32_t number, std::uint32_t salt, std::size_t end) {
  const auto at = static_cast<std::uint32_t>(end);
  return {at, header_check(number, salt, at)};
}

// Stores both words at once: a program killed at any instant leaves the
// old pair or the new one.
void seal(off_t end) {
  const auto [at, check] = seal_words(g_txn.number, g_txn.salt, static_cast<std::size_t>(end));
  unsigned char pair[8];
  kv::put_le32(pair, at);
  kv::put_le32(pair + 4, check);
  std::uint64_t word = 0;
  std::memcpy(&word, pair, sizeof word);
  __atomic_store_n(reinterpret_cast<std::uint64_t *>(g_txn.map + kSealAt), word, __ATOMIC_RELEASE);
}

// Whether the journal's mapping holds `need` bytes, grown to hold them
// when it can (the space allocated first): a long operation's records are
// stored without a call too.
bool mapping_holds(std::size_t need) {
  if (g_txn.map == nullptr) return false;
  if (need <= g_txn.mapped) return true;
  Mapped *m = mapped_slot(g_txn.journal);
  if (need > kMostMappedBytes || m == nullptr || m->bytes != g_txn.map) return false;
  std::size_t size = m->size;
  while (size < need) size *= 2;
  size = std::min(size, kMostMappedBytes);
  kv::dos::count_syscalls(2);
  if (::posix_fallocate(g_txn.fd, 0, static_cast<off_t>(size)) != 0) return false;
  void *at = ::mremap(m->bytes, m->size, size, MREMAP_MAYMOVE);
  if (at == MAP_FAILED) return false;
  m->bytes = g_txn.map = static_cast<unsigned char *>(at);
  m->size = g_txn.mapped = size;
  return true;
}

// After an operation that grew its journal's mapping (when no batch holds
// the space): the first kMappedBytes stay mapped.
void shrink_mapping(Mapped *m) {
  if (m == nullptr || m->size <= kMappedBytes) return;
  void *at = ::mremap(m->bytes, m->size, kMappedBytes, 0);
  if (at == MAP_FAILED) {
    ::munmap(m->bytes, m->size);
    *m = Mapped{};
    return;
  }
  m->bytes = static_cast<unsigned char *>(at);
  m->size = kMappedBytes;
}

// Writes what is pending and then `bytes`, in one transfer, before the
// change they allow.
bool append(const unsigned char *bytes, std::size_t n) {
  if (g_txn.broken) return false;
  std::vector<unsigned char> &pending = g_txn.pending;
  const auto end = static_cast<std::size_t>(g_txn.end);
  const std::size_t total = pending.size() + n;
  if (mapping_holds(end + total)) {
    // The header's first word goes in last, after the seal that covers the
    // records: a journal caught half written is never taken for a live one
    // with records cut short.
    const std::size_t skip = end == 0 ? 4 : 0;
    if (pending.size() > skip) std::memcpy(g_txn.map + end + skip, pending.data() + skip, pending.size() - skip);
    if (n > 0) std::memcpy(g_txn.map + end + pending.size(), bytes, n);
    seal(static_cast<off_t>(end + total));
    if (skip != 0) {
      std::atomic_thread_fence(std::memory_order_release);
      std::memcpy(g_txn.map, kJournalMagic, 4);
    }
    if (sync_wanted() && ::msync(g_txn.map, g_txn.mapped, MS_SYNC) != 0) {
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
  if (const Mapped *m = mapped_slot(g_txn.journal); m != nullptr && m->bytes == g_txn.map) g_txn.mapped = m->size;
  // What an earlier operation left after this one's records is never read
  // as this one's: every record carries the operation's number and a check
  // seeded with its salt. The header goes out with the first record.
  g_txn.pending.clear();
  put_tag(g_txn.pending, kJournalMagic);
  put_word(g_txn.pending, g_txn.number);
  put_word(g_txn.pending, kLayout);
  put_word(g_txn.pending, g_txn.salt);
  const auto [end, check] = seal_words(g_txn.number, g_txn.salt, kHeaderBytes);
  put_word(g_txn.pending, end);
  put_word(g_txn.pending, check);
  g_txn.end = 0;
  return true;
}

// A record's check: its bytes from `from` to the end of out, seeded with
// the operation's salt, on the end.
void put_check(std::vector<unsigned char> &out, std::size_t from, std::uint32_t salt) {
  put_word(out, checksum(salt, out.data() + from, out.size() - from));
}

bool write_marker(const Covered &c) {
  std::vector<unsigned char> bytes;
  put_tag(bytes, kMarkerMagic);
  put_word(bytes, kLayout);
  std::string name;
  relative_name(c.host, g_txn.journal, name);
  put_word(bytes, static_cast<std::uint32_t>(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  put_check(bytes, 0, kMarkerSalt);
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
  const std::size_t first = rec.size();
  rec.resize(first + kFileFixed + c.name.size() + 4);
  const std::uint64_t size = c.size == kSizeUnknown ? ~std::uint64_t{0} : static_cast<std::uint64_t>(c.size);
  // The lock's first byte: every holder of the operation lock holds it, a
  // 32-bit program's one byte as well as a 64-bit program's range, so a
  // rollback that takes it excludes them all (and it fits a word).
  const RecordHead head{{kv::get_le32(reinterpret_cast<const unsigned char *>(kFileTag)), g_txn.number,
                         static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(c.span.offset),
                         static_cast<std::uint32_t>(std::min(c.span.bytes, 1L)), static_cast<std::uint32_t>(size),
                         static_cast<std::uint32_t>(size >> 32), static_cast<std::uint32_t>(c.name.size())},
                        8};
  put_record(g_txn.salt, rec.data() + first, head, reinterpret_cast<const unsigned char *>(c.name.data()),
             c.name.size());
  if (!c.marked) {
    const auto marked_end = g_txn.marked.begin() + static_cast<long>(g_txn.marked_count);
    const bool marked = std::find(g_txn.marked.begin(), marked_end, c.host) != marked_end;
    if (!is_journal_of(g_txn.journal, c.host) && !marked && !write_marker(c)) {
      g_txn.broken = true;
      return false;
    }
    c.marked = true;
  }
  c.announced = true;
  return true;
}

// Between the batches of a load (hold_space) a journal that grew keeps its
// space and mapping: given back after every batch, its pages would be
// allocated and faulted in again by the next.
bool g_hold_space = false;

// A journal that grew large (a batch, a rebuild) gives its space back,
// once it is empty: cut short while live, it would put back only part of
// its operation.
constexpr off_t kKeptBytes = 1 << 20;
void give_back(const std::string &journal, int fd, off_t end) {
  Mapped *m = mapped_slot(journal);
  const bool grown = m != nullptr && m->size > kMappedBytes;
  shrink_mapping(m);
  if (fd >= 0 && (end > kKeptBytes || grown)) ::ftruncate(fd, static_cast<off_t>(kMappedBytes));
}

void remove_files() {
  // Once the journal is empty the operation is over; its markers stay (they
  // count only while it is live), ready for the next operation.
  empty(g_txn.journal);
  if (!g_hold_space) give_back(g_txn.journal, g_txn.fd, g_txn.end);
  g_txn.fd = -1;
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
    // Read back from the journal: its first kMappedBytes through the mapping.
    const unsigned char *saved = nullptr;
    if (g_txn.map != nullptr && it->at + it->length <= g_txn.mapped) {
      saved = g_txn.map + it->at;
    } else {
      g_txn.kept_bytes.resize(it->length);
      if (g_txn.fd >= 0 && counted_pread(g_txn.fd, g_txn.kept_bytes.data(), it->length, static_cast<off_t>(it->at)) ==
                               static_cast<ssize_t>(it->length))
        saved = g_txn.kept_bytes.data();
    }
    if (fd < 0 || saved == nullptr || !write_all(fd, saved, it->length, it->offset)) ok = false;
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
  std::vector<Covered> files;  // handle and host unused
  std::vector<Saved> saved;
  std::string problem;  // why it cannot be put back; empty when it can
};

std::uint32_t word_at(const std::vector<unsigned char> &b, std::size_t at) { return kv::get_le32(&b[at]); }
std::uint64_t wide_at(const std::vector<unsigned char> &b, std::size_t at) {
  return word_at(b, at) | static_cast<std::uint64_t>(word_at(b, at + 4)) << 32;
}

// The largest file a journal may describe: what the formats number (an
// index of 2^31 - 1 nodes of 4 KB).
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 43;

// The length of the whole record of operation (number, salt) at `at`, its
// check included; 0 when there is none there, cut short or damaged.
std::size_t record_length(const std::vector<unsigned char> &b, std::size_t at, std::uint32_t number,
                          std::uint32_t salt) {
  if (at + 8 > b.size() || word_at(b, at + 4) != number) return 0;
  std::size_t fixed = 0, length_at = 0;
  if (std::memcmp(&b[at], kFileTag, 4) == 0) {
    fixed = kFileFixed;
    length_at = 28;
  } else if (std::memcmp(&b[at], kSaveTag, 4) == 0) {
    fixed = kSaveFixed;
    length_at = 20;
  } else {
    return 0;
  }
  if (at + fixed > b.size()) return 0;
  const std::uint64_t body = fixed + static_cast<std::uint64_t>(word_at(b, at + length_at));
  if (body + 4 > b.size() - at) return 0;
  const auto n = static_cast<std::size_t>(body);
  return checksum(salt, &b[at], n) == word_at(b, at + n) ? n + 4 : 0;
}

std::string at_byte(std::size_t at) { return " (at byte " + std::to_string(at) + ")"; }

// Reads a journal. nullopt: the file is no live journal (it does not begin
// with "KVJ1"). Otherwise what it holds, or with `problem` set, why it
// cannot be trusted: a journal is put back whole or not at all.
std::optional<Parsed> parse_journal(const std::vector<unsigned char> &b) {
  if (b.size() < 4 || std::memcmp(b.data(), kJournalMagic, 4) != 0) return std::nullopt;
  Parsed p;
  const auto damaged = [&](std::string why) {
    p.problem = std::move(why);
    return p;
  };
  if (b.size() < kHeaderBytes) return damaged("its header is cut short");
  p.number = word_at(b, 4);
  const std::uint32_t layout = word_at(b, 8);
  if (layout != kLayout)
    return damaged(layout < kLayout ? "it was written by an earlier version of these programs"
                                    : "it is of a layout these programs do not know");
  const std::uint32_t salt = word_at(b, 12);
  const std::uint32_t sealed = word_at(b, kSealAt);
  if (seal_words(p.number, salt, sealed).second != word_at(b, kSealAt + 4)) return damaged("its header is damaged");
  if (sealed < kHeaderBytes || sealed > b.size()) return damaged("its header is damaged");
  std::size_t at = kHeaderBytes;
  for (;;) {
    const std::size_t n = record_length(b, at, p.number, salt);
    if (n == 0) {
      // Every record before the seal is whole; after it only the last one
      // may be cut short (the change it was written for never happened).
      if (at < sealed) return damaged("a record is damaged" + at_byte(at));
      for (std::size_t later = at + 1; later + 8 <= b.size(); ++later)
        if (b[later] == kFileTag[0] || b[later] == kSaveTag[0])
          if (record_length(b, later, p.number, salt) != 0)
            return damaged("a record is damaged" + at_byte(at) + " and later ones are whole");
      break;
    }
    if (at < sealed && at + n > sealed) return damaged("a record runs past the end its header gives" + at_byte(at));
    const std::uint32_t index = word_at(b, at + 8);
    if (std::memcmp(&b[at], kFileTag, 4) == 0) {
      // Files are numbered as the operation met them, and announced as it
      // first changes them: in any order.
      const std::string name(reinterpret_cast<const char *>(&b[at + kFileFixed]), n - 4 - kFileFixed);
      const std::uint64_t size = wide_at(b, at + 20);
      const bool unknown = size == ~std::uint64_t{0};
      if (index >= kMaxFiles || !valid_name(name))
        return damaged("it names a file that is none of its own" + at_byte(at));
      if (word_at(b, at + 12) != static_cast<std::uint32_t>(KV_OPERATION_LOCK_OFFSET) || word_at(b, at + 16) > 1)
        return damaged("a record names another lock" + at_byte(at));
      if (!unknown && size > kMaxFileBytes) return damaged("a file's size is out of bounds" + at_byte(at));
      if (index >= p.files.size()) p.files.resize(index + 1);
      Covered &c = p.files[index];
      if (c.announced && c.name != name) return damaged("a file is named twice" + at_byte(at));
      c.span = LockSpan{static_cast<long>(word_at(b, at + 12)), static_cast<long>(word_at(b, at + 16))};
      c.size = unknown ? kSizeUnknown : static_cast<off_t>(size);
      c.name = name;
      c.announced = true;
    } else {
      const std::uint64_t offset = wide_at(b, at + 12);
      const std::size_t length = n - 4 - kSaveFixed;
      if (index >= p.files.size() || !p.files[index].announced)
        return damaged("a record saves bytes of no file" + at_byte(at));
      if (offset > kMaxFileBytes || offset + length > kMaxFileBytes)
        return damaged("a record lies beyond its file" + at_byte(at));
      Saved saved{index, static_cast<off_t>(offset), {}};
      saved.bytes.assign(b.begin() + static_cast<long>(at + kSaveFixed),
                         b.begin() + static_cast<long>(at + kSaveFixed + length));
      p.saved.push_back(std::move(saved));
    }
    at += n;
  }
  // The original bytes lie within the file as it was: a SAVE beyond the
  // size its file had is no operation's.
  for (const Saved &saved : p.saved) {
    const Covered &c = p.files[saved.file];
    if (c.size != kSizeUnknown && saved.offset + static_cast<off_t>(saved.bytes.size()) > c.size)
      return damaged("a record lies beyond the size its file had");
  }
  return p;
}

struct Marker {
  std::string journal;  // relative to the marker's folder; empty: one of an earlier version, stale
  bool damaged = false;
};
// nullopt: no marker (it does not begin with "KVJM").
std::optional<Marker> parse_marker(const std::vector<unsigned char> &b) {
  if (b.size() < 4 || std::memcmp(b.data(), kMarkerMagic, 4) != 0) return std::nullopt;
  Marker m;
  if (b.size() < kMarkerFixed) return Marker{{}, true};
  // Markers of earlier versions named journals of earlier versions, which
  // are not put back.
  if (word_at(b, 4) == 0) return m;
  const std::uint32_t length = word_at(b, 8);
  if (word_at(b, 4) != kLayout || length > 4096 || kMarkerFixed + length + 4 > b.size() ||
      checksum(kMarkerSalt, b.data(), kMarkerFixed + length) != word_at(b, kMarkerFixed + length))
    return Marker{{}, true};
  m.journal.assign(reinterpret_cast<const char *>(&b[kMarkerFixed]), length);
  if (!valid_name(m.journal)) return Marker{{}, true};
  return m;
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

// What went wrong last in this process (last_problem).
std::optional<Problem> g_problem;

int refuse(const std::string &journal, std::string why) {
  g_problem = Problem{journal, std::move(why)};
  return kRefused;
}

// Whether the first word of a journal or marker says it has ended (zeros)
// or holds nothing yet.
bool ended(const std::vector<unsigned char> &b) {
  return b.size() < 4 || (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0);
}

enum class Live { no, yes, damaged };
// Whether the journal at path holds a live operation that changed the file
// at host (a FILE record names it): a writer under way that has not
// reached the file, or an operation that never changed it, leaves the file
// as it is. A damaged journal may have changed it. *number: the operation.
Live live_operation_of(const std::string &path, const std::string &host, std::uint32_t *number) {
  const auto bytes = read_whole(path);
  if (!bytes) return Live::no;
  const auto parsed = parse_journal(*bytes);
  if (!parsed) return Live::no;
  if (!parsed->problem.empty()) return Live::damaged;
  for (const Covered &c : parsed->files)
    if (c.announced && joined(path, c.name) == host) {
      *number = parsed->number;
      return Live::yes;
    }
  return Live::no;
}

// Whether host path `path` lies inside the folder `root`.
bool inside(std::string_view root, std::string_view path) {
  if (root == "/") return true;
  return path.substr(0, root.size()) == root && (path.size() == root.size() || path[root.size()] == '/');
}

// Whether a name that leads out of its folder ("../IDX/CUSTNO.IDX") may be
// followed from `from`: only to a file inside the folder of a drive this
// program maps that holds `from` too, as an OS/2 path could reach it. A
// name within the folder always may.
bool may_follow(const std::string &from, std::string_view name) {
  if (name.substr(0, 3) != "../") return true;
  const std::string to = joined(from, name);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto root = kv::dos::drive_root(letter);
    if (root && inside(*root, from) && inside(*root, to)) return true;
  }
  return false;
}

// Whether name (as a journal names it) is the file of the journal whose
// leaf is journal_leaf: the one beside it, which needs no marker.
bool is_anchor(std::string_view journal_leaf, std::string_view name) {
  return name.size() + 4 == journal_leaf.size() && journal_leaf.substr(0, name.size()) == name &&
         journal_leaf.substr(name.size()) == ".JNL";
}

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId &) const = default;
};
std::optional<FileId> id_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// Descriptors closed when the rollback is done.
struct Descriptors {
  std::vector<int> fds;
  ~Descriptors() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
};

// Opens the files of journal `parsed` at path (open as journal_fd, in the
// folder open as dir): each by its name, relative to the folder, without
// following links; each other than the journal's own file only when its
// marker points back at this very journal. 0, kRefused, or -2 (one cannot
// be written by this program).
int open_files(const std::string &path, int dir, int journal_fd, const Parsed &parsed, Descriptors &open) {
  const std::optional<FileId> journal_id = id_of(journal_fd);
  if (!journal_id) return KV_READ_FAILED;
  const std::string_view own = leaf_of(path);
  std::vector<FileId> seen;
  for (const Covered &c : parsed.files) {
    int fd = -1;
    if (c.announced && !may_follow(path, c.name))
      return refuse(path, "it names " + c.name + ", which lies outside the drive of the journal");
    if (c.announced) {
      switch (open_beneath(dir, c.name, O_RDWR, 0, fd)) {
        case Opened::ok: break;
        case Opened::missing: return refuse(path, "it names " + c.name + ", which is not there");
        case Opened::not_regular: return refuse(path, "it names " + c.name + ", which is no regular file");
        case Opened::refused: refuse(path, "this program may not write " + c.name); return KV_READ_FAILED;
      }
    }
    open.fds.push_back(fd);
    if (fd < 0) continue;
    const std::optional<FileId> id = id_of(fd);
    if (!id || std::find(seen.begin(), seen.end(), *id) != seen.end())
      return refuse(path, "it names " + c.name + " twice");
    seen.push_back(*id);
    if (is_anchor(own, c.name)) {
      if (!lock_exclusive(fd, c.span)) return KV_LOCK_FAILED;
      continue;
    }
    int marker_fd = -1;
    if (open_beneath(dir, c.name + ".JNL", O_RDONLY, 0, marker_fd) != Opened::ok)
      return refuse(path, "it names " + c.name + ", which has no marker that points back at it");
    std::vector<unsigned char> head(kMarkerFixed + 4096 + 4);
    const ssize_t got = ::pread(marker_fd, head.data(), head.size(), 0);
    ::close(marker_fd);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const auto marker = parse_marker(head);
    int back = -1;
    const std::string file_path = joined(path, c.name);
    const bool points_back = marker && !marker->damaged && !marker->journal.empty() &&
                             may_follow(file_path, marker->journal) &&
                             open_side_file(joined(file_path, marker->journal), O_RDONLY, 0, back) == Opened::ok &&
                             id_of(back) == journal_id;
    if (back >= 0) ::close(back);
    if (!points_back)
      return refuse(path, "it names " + c.name + ", whose marker points at another journal (is this a copy?)");
    if (!lock_exclusive(fd, c.span)) return KV_LOCK_FAILED;
  }
  return 0;
}

// Rolls back the journal at path, expecting operation `number` (any when
// nullopt). 0: put back, or nothing to put back (ended meanwhile); -8 a
// lock was not granted; -2 a file cannot be written by this program;
// kRefused: refused, nothing written (last_problem tells why).
int roll_back(const std::string &path, std::optional<std::uint32_t> number) {
  int journal_fd = -1;
  switch (open_side_file(path, O_RDONLY, 0, journal_fd)) {
    case Opened::ok: break;
    case Opened::missing: return 0;  // rolled back by another program meanwhile
    case Opened::not_regular: return refuse(path, "it is no regular file");
    case Opened::refused: refuse(path, "this program may not read it"); return KV_READ_FAILED;
  }
  Descriptors open;
  open.fds.push_back(journal_fd);
  const auto read_journal = [&] {
    std::vector<unsigned char> bytes;
    unsigned char chunk[8192];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(journal_fd, chunk, sizeof chunk, at);
      if (n <= 0) break;
      bytes.insert(bytes.end(), chunk, chunk + n);
      at += n;
    }
    return bytes;
  };
  auto bytes = read_journal();
  auto parsed = parse_journal(bytes);
  if (!parsed) return ended(bytes) ? 0 : refuse(path, "it is no journal of these programs");
  if (number && parsed->number != *number) return 0;
  if (!parsed->problem.empty()) return refuse(path, parsed->problem);
  const int dir = ::open(std::string(folder_of(path)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return KV_READ_FAILED;
  open.fds.push_back(dir);
  Descriptors files;
  if (const int rc = open_files(path, dir, journal_fd, *parsed, files); rc != 0) return rc;
  // Under every lock: the journal as it is now (another program may have
  // rolled it back while this one waited), in the same file.
  int again = -1;
  if (open_side_file(path, O_RDONLY, 0, again) != Opened::ok) return 0;
  const bool same = id_of(again) == id_of(journal_fd);
  ::close(again);
  if (!same) return 0;
  bytes = read_journal();
  auto now = parse_journal(bytes);
  if (!now || now->number != parsed->number) return 0;
  if (!now->problem.empty()) return refuse(path, now->problem);
  if (now->files.size() != parsed->files.size()) return 0;  // another program's rollback changed it
  constexpr int kNoDescriptor = -1;
  const auto fd_of = [&](std::size_t file) { return file < files.fds.size() ? files.fds[file] : kNoDescriptor; };
  // A file written only within itself: its saved bytes lie within it.
  for (const Saved &saved : now->saved) {
    struct stat st {};
    const int fd = fd_of(saved.file);
    if (fd >= 0 && now->files[saved.file].size == kSizeUnknown &&
        (::fstat(fd, &st) != 0 || saved.offset + static_cast<off_t>(saved.bytes.size()) > st.st_size))
      return refuse(path, "a record lies beyond the end of " + now->files[saved.file].name);
  }
  // A file shorter now than before the operation was cut by it: every byte
  // it lost was saved. What no record holds is no operation's to put back.
  for (std::size_t i = 0; i < now->files.size(); ++i) {
    struct stat st {};
    const int fd = fd_of(i);
    if (fd < 0 || now->files[i].size == kSizeUnknown || ::fstat(fd, &st) != 0 || st.st_size >= now->files[i].size)
      continue;
    std::vector<std::pair<off_t, off_t>> spans;
    for (const Saved &saved : now->saved)
      if (saved.file == i) spans.emplace_back(saved.offset, saved.offset + static_cast<off_t>(saved.bytes.size()));
    std::sort(spans.begin(), spans.end());
    off_t reached = st.st_size;
    for (const auto &[from, to] : spans)
      if (from <= reached) reached = std::max(reached, to);
    if (reached < now->files[i].size) return refuse(path, "a record lies beyond the end of " + now->files[i].name);
  }
  bool ok = true;
  for (auto it = now->saved.rbegin(); it != now->saved.rend(); ++it) {
    const int fd = fd_of(it->file);
    if (fd >= 0 && !write_all(fd, it->bytes, it->offset)) ok = false;
  }
  for (std::size_t i = 0; i < now->files.size(); ++i) {
    const int fd = fd_of(i);
    struct stat st {};
    // A file written only within itself has no size to be cut back to.
    if (fd >= 0 && now->files[i].size != kSizeUnknown && ::fstat(fd, &st) == 0 && st.st_size > now->files[i].size &&
        ::ftruncate(fd, now->files[i].size) != 0)
      ok = false;
    if (fd >= 0 && sync_wanted()) ::fdatasync(fd);
  }
  if (!ok) {
    refuse(path, "a file could not be written");
    return KV_READ_FAILED;
  }
  empty(path);
  static const unsigned char zeros[4] = {};
  const std::string_view own = leaf_of(path);
  for (std::size_t i = 0; i < now->files.size(); ++i) {
    const Covered &c = now->files[i];
    if (fd_of(i) < 0) continue;
    if (!is_anchor(own, c.name)) {
      int marker_fd = -1;
      if (open_beneath(dir, c.name + ".JNL", O_RDWR, 0, marker_fd) == Opened::ok) {
        ::pwrite(marker_fd, zeros, sizeof zeros, 0);
        ::close(marker_fd);
      }
    }
    kv::shared::settle_path(joined(path, c.name), fd_of(i));
  }
  return 0;
}

}  // namespace

// ---- Scope ------------------------------------------------------------------

bool Scope::begin(HFILE file, LockSpan span) {
  if (joined_ || !g_enabled) return true;
  static std::string host;  // space kept between operations
  if (!kv::dos::handle_host_path(file, host)) return false;
  if (g_txn.depth == 0) {
    forget_lost_files();
    hold_signals();
    reset_transaction();
    std::tie(g_txn.number, g_txn.salt) = next_number_and_salt();
    g_txn.journal.assign(host).append(".JNL");
    g_txn.journal_folder = folder_of(g_txn.journal);
    ++g_generation;
    outer_ = true;
  }
  transaction_ = g_generation;
  ++g_txn.depth;
  joined_ = true;
  if (covered(file) == nullptr) {
    // Its size is learned when a write needs it (before_write). The entry
    // of the same file in an earlier operation gives its space, and its
    // name when that was made for a journal in the same folder.
    std::vector<Covered> &spare = g_txn.spare;
    const std::size_t next = g_txn.files.size();
    Covered *found = next < spare.size() ? &spare[next] : nullptr;
    if (found != nullptr && found->host != host)
      for (Covered &other : spare)
        if (other.host == host) found = &other;
    Covered &c = found != nullptr ? g_txn.files.emplace_back(std::move(*found)) : g_txn.files.emplace_back();
    if (c.host != host || c.named_from != g_txn.journal_folder) {
      c.host.assign(host);
      c.named_from.assign(g_txn.journal_folder);
      relative_name(g_txn.journal, c.host, c.name);
    }
    c.handle = file;
    c.span = span;
    c.size = kSizeUnknown;
    c.announced = false;
    c.marked = false;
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
    return KV_WRITE_FAILED;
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

void hold_space(bool hold) {
  g_hold_space = hold;
  if (hold) return;
  for (Mapped &m : g_maps) {
    if (m.bytes == nullptr || m.size <= kMappedBytes || (g_txn.depth > 0 && m.path == g_txn.journal)) continue;
    const Cached *c = cached(m.path);
    give_back(m.path, c != nullptr ? c->fd : -1, 0);
  }
}

void set_enabled(bool enabled) { g_enabled = enabled; }

namespace {

// Whether a span kept already holds the original bytes [from, to) of file
// index. An operation keeps a few spans, which are looked through; a batch
// keeps thousands, found by offset. That finds the span that starts
// nearest below `from`, and may miss one that starts further below and
// still covers the bytes: they are then saved again, which a rollback
// undoes in turn (the earliest copy goes back last).
bool covered_by_saved(std::size_t index, off_t from, off_t to) {
  constexpr std::size_t kLookedThrough = 32;
  std::vector<Kept> &kept = g_txn.kept;
  if (kept.size() <= kLookedThrough) {
    for (const Kept &k : kept)
      if (k.file == index && k.offset <= from && k.offset + static_cast<off_t>(k.length) >= to) return true;
    return false;
  }
  if (g_txn.indexed > kept.size()) {
    g_txn.kept_index.clear();
    g_txn.indexed = 0;
  }
  for (; g_txn.indexed < kept.size(); ++g_txn.indexed) {
    const Kept &k = kept[g_txn.indexed];
    if (g_txn.kept_index.size() <= k.file) g_txn.kept_index.resize(k.file + 1);
    off_t &end = g_txn.kept_index[k.file][k.offset];
    end = std::max(end, k.offset + static_cast<off_t>(k.length));
  }
  if (index >= g_txn.kept_index.size()) return false;
  const std::map<off_t, off_t> &spans = g_txn.kept_index[index];
  auto at = spans.upper_bound(from);
  if (at == spans.begin()) return false;
  return std::prev(at)->second >= to;
}

// Forgets the spans kept from the nth on (they never reached the journal).
void drop_kept(std::size_t n) {
  g_txn.kept.resize(n);
  g_txn.kept_index.clear();
  g_txn.indexed = 0;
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
    case kv::dos::ViewRead::failed: return KV_FAILED;
    case kv::dos::ViewRead::unavailable: break;
  }
  const int fd = kv::dos::handle_descriptor(file);
  if (fd < 0) return KV_FAILED;
  const ssize_t got = counted_pread(fd, out.data(), n, from);
  return got < 0 ? KV_FAILED : static_cast<long>(got);
}

// The fixed words of a SAVE record.
RecordHead save_head(std::size_t index, off_t offset, std::size_t length) {
  const auto at = static_cast<std::uint64_t>(offset);
  return RecordHead{
      {kv::get_le32(reinterpret_cast<const unsigned char *>(kSaveTag)), g_txn.number, static_cast<std::uint32_t>(index),
       static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at >> 32), static_cast<std::uint32_t>(length)},
      6};
}

// The SAVE records of the spans of bytes (read at `from` of file `index`)
// written straight into the journal's mapping, after what is pending, when
// they fit there: the saved bytes are copied once. nullopt when they do not
// fit (the caller writes them the other way), else append's result.
std::optional<bool> save_in_place(std::size_t index, off_t from, const std::vector<unsigned char> &bytes,
                                  const std::vector<std::pair<std::size_t, std::size_t>> &spans) {
  if (g_txn.map == nullptr || g_txn.broken) return std::nullopt;
  const auto end = static_cast<std::size_t>(g_txn.end);
  std::size_t total = g_txn.pending.size(), records = 0;
  for (const auto &[first, last] : spans)
    if (!covered_by_saved(index, from + static_cast<off_t>(first), from + static_cast<off_t>(last))) {
      total += kSaveFixed + (last - first) + 4;
      ++records;
    }
  if (records == 0 || !mapping_holds(end + total)) return std::nullopt;
  // As append does: the header's first word last, after the seal.
  const std::vector<unsigned char> &pending = g_txn.pending;
  const std::size_t skip = end == 0 ? 4 : 0;
  if (pending.size() > skip) std::memcpy(g_txn.map + end + skip, pending.data() + skip, pending.size() - skip);
  std::size_t at = end + pending.size();
  for (const auto &[first, last] : spans) {
    const off_t offset = from + static_cast<off_t>(first);
    if (covered_by_saved(index, offset, from + static_cast<off_t>(last))) continue;
    const std::size_t length = last - first;
    put_record(g_txn.salt, g_txn.map + at, save_head(index, offset, length), bytes.data() + first, length);
    g_txn.kept.push_back(Kept{index, offset, at + kSaveFixed, length});
    at += kSaveFixed + length + 4;
  }
  seal(static_cast<off_t>(at));
  if (skip != 0) {
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(g_txn.map, kJournalMagic, 4);
  }
  if (sync_wanted() && ::msync(g_txn.map, g_txn.mapped, MS_SYNC) != 0) {
    g_txn.broken = true;
    drop_kept(g_txn.kept.size() - records);
    return false;
  }
  g_txn.pending.clear();
  g_txn.end = static_cast<off_t>(at);
  return true;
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
    // bytes: a node is 16 blocks, a record or header one).
    changed_spans(bytes.data(), static_cast<const unsigned char *>(replacement), bytes.size(), spans);
  }
  if (const auto done = save_in_place(index, from, bytes, spans)) return *done;
  std::vector<unsigned char> &rec = g_record;
  rec.clear();
  const std::size_t first_kept = g_txn.kept.size();
  for (const auto &[first, last] : spans) {
    const off_t at = from + static_cast<off_t>(first);
    if (covered_by_saved(index, at, from + static_cast<off_t>(last))) continue;
    const std::size_t record_at = rec.size();
    rec.resize(record_at + kSaveFixed + (last - first) + 4);
    put_record(g_txn.salt, rec.data() + record_at, save_head(index, at, last - first), bytes.data() + first,
               last - first);
    // Where its bytes lie in rec; in the journal once appended (below).
    g_txn.kept.push_back(Kept{index, at, record_at + kSaveFixed, last - first});
  }
  if (rec.empty()) return nothing_to_save();
  if (!append(rec)) {
    // Not in the journal: not saved.
    drop_kept(first_kept);
    return false;
  }
  const std::size_t rec_at = static_cast<std::size_t>(g_txn.end) - rec.size();
  for (std::size_t k = first_kept; k < g_txn.kept.size(); ++k) g_txn.kept[k].at += rec_at;
  return true;
}

bool before_growth(HFILE file) {
  if (g_txn.depth == 0) return true;
  Covered *c = covered(file);
  if (c == nullptr) return true;
  if (c->size == kSizeUnknown && !learn_size(*c)) return false;
  if (!announce(static_cast<std::size_t>(c - g_txn.files.data()))) return false;
  return g_txn.pending.empty() || append(nullptr, 0);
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
  if (g_txn.depth == 0) forget_lost_files();
  const std::string *host = &host_path;
  name.assign(host_path).append(".JNL");
  if (g_txn.depth > 0) {
    // This process's own operation under way.
    if (name == g_txn.journal) return false;
    for (const Covered &c : g_txn.files)
      if (c.host == *host) return false;
  }
  // Enough for the header and a marker's usual name; a longer name is read
  // again whole.
  constexpr std::size_t kUsual = kMarkerFixed + 244;
  static std::vector<unsigned char> head;
  head_of(name, kUsual, head);
  if (ended(head)) return false;
  // A live journal, or a file of this name that is neither journal nor
  // marker: recover tells which (and refuses what it cannot trust).
  if (std::memcmp(head.data(), kJournalMagic, 4) == 0 || std::memcmp(head.data(), kMarkerMagic, 4) != 0) return true;
  if (head.size() == kUsual && kMarkerFixed + 4 + word_at(head, 8) > head.size())
    head = head_of(name, kMarkerFixed + 4096 + 4);
  if (g_txn.depth > 0) {
    // The name is made once for each file and journal met (a record
    // operation asks this of each of its indexes every time).
    struct Named {
      std::string host, journal, name;
    };
    static std::array<Named, 8> names;
    static std::size_t next = 0;
    const Named *found = nullptr;
    for (const Named &n : names)
      if (n.host == *host && n.journal == g_txn.journal) {
        found = &n;
        break;
      }
    if (found == nullptr) {
      Named &slot = names[next++ % names.size()];
      slot.host = *host;
      slot.journal = g_txn.journal;
      relative_name(*host, g_txn.journal, slot.name);
      found = &slot;
    }
    const std::string &own = found->name;
    if (head.size() >= kMarkerFixed && word_at(head, 4) == kLayout && word_at(head, 8) == own.size() &&
        kMarkerFixed + own.size() <= head.size() &&
        std::memcmp(head.data() + kMarkerFixed, own.data(), own.size()) == 0) {
      // Points at this operation's journal, which was settled when the
      // operation began: nothing to roll back, and no marker to write.
      if (g_txn.marked_count == g_txn.marked.size()) g_txn.marked.emplace_back();
      g_txn.marked[g_txn.marked_count++].assign(*host);
      return false;
    }
  }
  const auto marker = parse_marker(head);
  if (!marker) return false;
  if (marker->damaged) return true;
  if (marker->journal.empty()) return false;             // of an earlier version: stale
  if (!may_follow(*host, marker->journal)) return true;  // refused by recover
  const std::string anchor_path = joined(*host, marker->journal);
  const std::vector<unsigned char> anchor = head_of(anchor_path, 4);
  if (anchor.size() < 4 || std::memcmp(anchor.data(), kJournalMagic, 4) != 0) return false;  // ended
  std::uint32_t number = 0;
  return live_operation_of(anchor_path, *host, &number) != Live::no;
}

int recover(HFILE handle) {
  g_problem.reset();
  const auto host = kv::dos::handle_host_path(handle);
  if (!host) return 0;
  const std::string name = journal_name(*host);
  const auto bytes = read_whole(name);
  if (!bytes) {
    int fd = -1;
    const Opened why = open_side_file(name, O_RDONLY, 0, fd);
    if (fd >= 0) ::close(fd);
    return why == Opened::not_regular ? refuse(name, "it is no regular file") : 0;
  }
  if (ended(*bytes)) return 0;
  if (parse_journal(*bytes)) return roll_back(name, std::nullopt);
  // The rollback ends the journal and the markers, under every lock.
  const auto marker = parse_marker(*bytes);
  if (!marker) return refuse(name, "it is neither a journal nor a marker of these programs");
  if (marker->damaged) return refuse(name, "the marker is damaged");
  if (marker->journal.empty()) return 0;
  if (!may_follow(*host, marker->journal)) return refuse(name, "the marker points at a journal outside its drive");
  const std::string anchor = joined(*host, marker->journal);
  std::uint32_t number = 0;
  switch (live_operation_of(anchor, *host, &number)) {
    case Live::no: return 0;
    case Live::yes: return roll_back(anchor, number);
    case Live::damaged: return roll_back(anchor, std::nullopt);
  }
  return 0;
}

std::optional<Problem> last_problem() { return g_problem; }

std::optional<Problem> take_last_problem() { return std::exchange(g_problem, std::nullopt); }

std::optional<Pending> pending_of(const std::string &host) {
  const std::string name = journal_name(host);
  int fd = -1;
  const Opened opened = open_side_file(name, O_RDONLY, 0, fd);
  if (fd >= 0) ::close(fd);
  if (opened == Opened::missing) return std::nullopt;
  if (opened != Opened::ok) return Pending{name, "it is no regular file", {}};
  auto bytes = read_whole(name);
  if (!bytes || ended(*bytes)) return std::nullopt;
  std::string journal = name;
  if (std::memcmp(bytes->data(), kJournalMagic, 4) != 0) {
    const auto marker = parse_marker(*bytes);
    if (!marker) return Pending{name, "it is neither a journal nor a marker of these programs", {}};
    if (marker->damaged) return Pending{name, "the marker is damaged", {}};
    if (marker->journal.empty()) return std::nullopt;
    if (!may_follow(host, marker->journal))
      return Pending{name, "the marker points at a journal outside its drive", {}};
    journal = joined(host, marker->journal);
    std::uint32_t number = 0;
    if (live_operation_of(journal, host, &number) == Live::no) return std::nullopt;
    bytes = read_whole(journal);
    if (!bytes) return std::nullopt;
  }
  const auto parsed = parse_journal(*bytes);
  if (!parsed) return std::nullopt;
  Pending pending{journal, parsed->problem, {}};
  for (std::size_t i = 0; i < parsed->files.size(); ++i) {
    const Covered &c = parsed->files[i];
    if (!c.announced) continue;
    PendingFile f{c.name, c.size == kSizeUnknown ? kSizeUnknown : static_cast<long long>(c.size), 0, 0};
    for (const Saved &saved : parsed->saved)
      if (saved.file == i) {
        ++f.places;
        f.bytes += saved.bytes.size();
      }
    pending.files.push_back(std::move(f));
  }
  return pending;
}

int put_back(const std::string &journal) {
  g_problem.reset();
  return roll_back(journal, std::nullopt);
}

void remove_side_files(const std::string &host, std::vector<std::string> &removed) {
  struct stat st {};
  if (::lstat(host.c_str(), &st) == 0 || errno != ENOENT) return;
  const std::string journal = journal_name(host);
  const auto bytes = read_whole(journal);
  const bool live = bytes && bytes->size() >= 4 && std::memcmp(bytes->data(), kJournalMagic, 4) == 0;
  if (!live && ::unlink(journal.c_str()) == 0) removed.push_back(journal);
  const std::string shared = host + ".SHM";
  if (::unlink(shared.c_str()) == 0) removed.push_back(shared);
}

bool set_aside(const std::string &journal, std::string &renamed) {
  for (int n = 1; n < 1000; ++n) {
    renamed = journal + ".SET-ASIDE" + (n == 1 ? std::string() : "." + std::to_string(n));
    if (::renameat2(AT_FDCWD, journal.c_str(), AT_FDCWD, renamed.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

int SharedHold::take(HFILE handle, LockSpan span) {
  const auto lock = [&] {
    return kv::files::lock_range(handle, span.offset, span.bytes, kv::files::LockMode::shared) == NO_ERROR
               ? 0
               : KV_LOCK_FAILED;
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

// Lets go of every journal and marker held open or mapped and of the
// handler in front of the held signals; the operation numbers and the
// generation go on counting.
void kv::reset::journal() {
  namespace j = kv::journal;
  j::reset_transaction();
  for (j::Mapped &m : j::g_maps)
    if (m.bytes != nullptr) ::munmap(m.bytes, j::kMappedBytes);
  for (j::Viewed &v : j::g_views)
    if (v.bytes != nullptr) ::munmap(const_cast<unsigned char *>(v.bytes), j::kViewedBytes);
  for (j::Cached &c : j::g_cache)
    if (c.fd >= 0) ::close(c.fd);
  j::g_maps = {};
  j::g_views = {};
  j::g_cache = {};
  j::g_next_map = j::g_next_view = j::g_next_slot = 0;
  j::uninstall_signal_handler();
  j::g_enabled = true;
  j::g_problem.reset();
}
