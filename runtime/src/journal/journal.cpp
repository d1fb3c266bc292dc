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
#include <kv/host_files.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

std::string journal_name(const std::string &host) { return host + ".JNL"; }

bool sync_wanted() {
  static const bool wanted = [] {
    const char *v = std::getenv("KORVANE_SYNC");
    return v != nullptr && v[0] == '1';
  }();
  return wanted;
}

void put_word(std::vector<unsigned char> &out, std::uint32_t v) {
  unsigned char b[4];
  kv::put_le32(b, v);
  for (unsigned char byte : b) out.push_back(byte);
}
void put_tag(std::vector<unsigned char> &out, const char *tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

bool write_all(int fd, const std::vector<unsigned char> &bytes, off_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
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
// per operation).
struct Cached {
  std::string path;
  int fd = -1;
};
std::array<Cached, 16> g_cache;
int journal_fd_in_use();  // the journal of the operation under way (below)
std::size_t g_next_slot = 0;

Cached *cached(const std::string &path) {
  for (Cached &c : g_cache)
    if (c.fd >= 0 && c.path == path) return &c;
  return nullptr;
}

int cached_fd(const std::string &path, bool create = true) {
  if (Cached *c = cached(path)) return c->fd;
  const int fd = ::open(path.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  // A free slot, else the next in turn, never the journal being written.
  Cached *slot = nullptr;
  for (Cached &c : g_cache)
    if (c.fd < 0) slot = &c;
  while (slot == nullptr) {
    Cached &c = g_cache[g_next_slot++ % g_cache.size()];
    if (c.fd != journal_fd_in_use()) slot = &c;
  }
  if (slot->fd >= 0) ::close(slot->fd);
  *slot = Cached{path, fd};
  return fd;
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

// The first bytes of a journal or marker, up to n; empty when there is none.
std::vector<unsigned char> head_of(const std::string &path, std::size_t n) {
  if (const unsigned char *m = mapped(path); m != nullptr && n <= kMappedBytes) return {m, m + n};
  const int fd = cached_fd(path, false);
  if (fd < 0) return {};
  std::vector<unsigned char> bytes(n);
  const ssize_t got = ::pread(fd, bytes.data(), n, 0);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// ---- The transaction of this process --------------------------------------

struct Covered {
  HFILE handle = 0;
  std::string host;
  LockSpan span;
  off_t size = 0;          // before the operation
  bool announced = false;  // its FILE record (and marker) are written
};
struct Saved {
  std::size_t file;
  off_t offset;
  std::vector<unsigned char> bytes;
};
struct Transaction {
  int depth = 0;
  std::uint32_t number = 0;
  std::string journal;  // the anchor's journal
  int fd = -1;
  unsigned char *map = nullptr;  // its first kMappedBytes, when mapped
  off_t end = 0;
  std::vector<unsigned char> pending;  // written with the next record
  bool broken = false;                 // a journal write failed: only a rollback is left
  std::vector<Covered> files;
  std::vector<Saved> saved;
  std::vector<std::string> marked;  // files whose marker already points at the journal
  bool restored = false;            // rolled back: every file is cut back to its size before
  sigset_t mask{};
};
Transaction g_txn;
int journal_fd_in_use() { return g_txn.fd; }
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

// Writes what is pending and `bytes` in one transfer, before the change
// they allow.
bool append(const std::vector<unsigned char> &bytes) {
  if (g_txn.broken) return false;
  std::vector<unsigned char> out;
  const std::vector<unsigned char> *what = &bytes;
  if (!g_txn.pending.empty()) {
    out = std::move(g_txn.pending);
    g_txn.pending.clear();
    out.insert(out.end(), bytes.begin(), bytes.end());
    what = &out;
  }
  const auto end = static_cast<std::size_t>(g_txn.end);
  if (g_txn.map != nullptr && end + what->size() <= kMappedBytes) {
    std::memcpy(g_txn.map + end, what->data(), what->size());
    if (sync_wanted() && ::msync(g_txn.map, kMappedBytes, MS_SYNC) != 0) {
      g_txn.broken = true;
      return false;
    }
  } else if (!write_all(g_txn.fd, *what, g_txn.end) || (sync_wanted() && ::fdatasync(g_txn.fd) != 0)) {
    g_txn.broken = true;
    return false;
  }
  g_txn.end += static_cast<off_t>(what->size());
  return true;
}

bool open_journal() {
  if (g_txn.fd >= 0) return !g_txn.broken;
  g_txn.fd = cached_fd(g_txn.journal);
  if (g_txn.fd < 0) return false;
  g_txn.map = map_journal(g_txn.journal, g_txn.fd);
  // What an earlier operation left after this one's records is never read
  // as this one's: every record carries the operation's number. The header
  // goes out with the first record.
  g_txn.pending.clear();
  put_tag(g_txn.pending, kJournalMagic);
  put_word(g_txn.pending, g_txn.number);
  put_word(g_txn.pending, 0);
  g_txn.end = 0;
  return true;
}

bool write_marker(const Covered &c) {
  std::vector<unsigned char> bytes;
  put_tag(bytes, kMarkerMagic);
  put_word(bytes, 0);
  put_word(bytes, static_cast<std::uint32_t>(g_txn.journal.size()));
  bytes.insert(bytes.end(), g_txn.journal.begin(), g_txn.journal.end());
  const int fd = cached_fd(journal_name(c.host));
  if (fd < 0) return false;
  return write_all(fd, bytes, 0) && (!sync_wanted() || ::fdatasync(fd) == 0);
}

// The FILE record (and for a file other than the anchor its marker), before
// the file's first change.
bool announce(std::size_t index) {
  Covered &c = g_txn.files[index];
  if (c.announced) return true;
  if (!open_journal()) return false;
  std::vector<unsigned char> rec;
  put_tag(rec, kFileTag);
  put_word(rec, g_txn.number);
  put_word(rec, static_cast<std::uint32_t>(index));
  put_word(rec, static_cast<std::uint32_t>(c.span.offset));
  put_word(rec, static_cast<std::uint32_t>(c.span.bytes));
  put_word(rec, static_cast<std::uint32_t>(c.size));
  put_word(rec, static_cast<std::uint32_t>(c.host.size()));
  rec.insert(rec.end(), c.host.begin(), c.host.end());
  // Written with the file's first SAVE record (or alone, see before_write).
  g_txn.pending.insert(g_txn.pending.end(), rec.begin(), rec.end());
  const bool marked = std::find(g_txn.marked.begin(), g_txn.marked.end(), c.host) != g_txn.marked.end();
  if (journal_name(c.host) != g_txn.journal && !marked && !write_marker(c)) {
    g_txn.broken = true;
    return false;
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
  for (const Covered &c : g_txn.files)
    kv::shared::changed(c.handle, static_cast<unsigned long long>(c.size), g_txn.restored);
}

void end_transaction() {
  sigset_t mask = g_txn.mask;
  g_txn = Transaction{};
  ++g_generation;
  // Signals that came during the operation take effect now.
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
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
  for (auto it = g_txn.saved.rbegin(); it != g_txn.saved.rend(); ++it) {
    const int fd = kv::dos::handle_descriptor(g_txn.files[it->file].handle);
    if (fd < 0 || !write_all(fd, it->bytes, it->offset)) ok = false;
  }
  for (const Covered &c : g_txn.files) {
    if (!c.announced) continue;
    const int fd = kv::dos::handle_descriptor(c.handle);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      ok = false;
      continue;
    }
    if (st.st_size > c.size && ::ftruncate(fd, c.size) != 0) ok = false;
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
  std::size_t at = kHeaderBytes;
  // Every record carries the operation's number: bytes of an earlier,
  // longer operation after the last record are never read as this one's.
  while (at + 8 <= b.size() && word_at(b, at + 4) == p.number) {
    if (std::memcmp(&b[at], kFileTag, 4) == 0) {
      if (at + 28 > b.size()) break;
      const std::uint32_t index = word_at(b, at + 8);
      const std::uint32_t length = word_at(b, at + 24);
      // Files are numbered as the operation met them, and announced as it
      // first changes them: in any order.
      if (index >= 64 || length > 4096 || at + 28 + length > b.size()) break;
      if (index >= p.files.size()) p.files.resize(index + 1);
      Covered &c = p.files[index];
      c.span = LockSpan{static_cast<long>(word_at(b, at + 12)), static_cast<long>(word_at(b, at + 16))};
      c.size = static_cast<off_t>(word_at(b, at + 20));
      c.host.assign(reinterpret_cast<const char *>(&b[at + 28]), length);
      c.announced = true;
      at += 28 + length;
    } else if (std::memcmp(&b[at], kSaveTag, 4) == 0) {
      if (at + 20 > b.size()) break;
      const std::uint32_t index = word_at(b, at + 8);
      const std::uint32_t length = word_at(b, at + 16);
      if (index >= p.files.size() || !p.files[index].announced || at + 20 + length > b.size()) break;
      Saved s{index, static_cast<off_t>(word_at(b, at + 12)), {}};
      s.bytes.assign(b.begin() + static_cast<long>(at + 20), b.begin() + static_cast<long>(at + 20 + length));
      p.saved.push_back(std::move(s));
      at += 20 + length;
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
    if (fds[i] >= 0 && ::fstat(fds[i], &st) == 0 && st.st_size > now->files[i].size &&
        ::ftruncate(fds[i], now->files[i].size) != 0)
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
    sigset_t deferred;
    sigemptyset(&deferred);
    sigaddset(&deferred, SIGTERM);
    sigaddset(&deferred, SIGHUP);
    sigaddset(&deferred, SIGINT);
    sigset_t old;
    ::sigprocmask(SIG_BLOCK, &deferred, &old);
    g_txn = Transaction{};
    g_txn.mask = old;
    g_txn.number = next_number();
    g_txn.journal = journal_name(*host);
    ++g_generation;
    outer_ = true;
  }
  transaction_ = g_generation;
  ++g_txn.depth;
  joined_ = true;
  if (covered(file) == nullptr) {
    Covered c;
    c.handle = file;
    c.host = *host;
    c.span = span;
    struct stat st {};
    const int fd = kv::dos::handle_descriptor(file);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      --g_txn.depth;
      joined_ = false;
      if (outer_) end_transaction();
      outer_ = false;
      return false;
    }
    c.size = st.st_size;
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
  for (const Saved &s : g_txn.saved)
    if (s.file == index && s.offset <= from && s.offset + static_cast<off_t>(s.bytes.size()) >= to) return true;
  return false;
}

}  // namespace

bool before_write(HFILE file, unsigned long offset, unsigned long n, const void *replacement) {
  if (g_txn.depth == 0 || n == 0) return true;
  Covered *c = covered(file);
  if (c == nullptr) return true;  // not a file of the operation
  const std::size_t index = static_cast<std::size_t>(c - g_txn.files.data());
  if (!announce(index)) return false;
  // What is pending (a FILE record) must be written before the change even
  // when nothing is saved.
  const auto nothing_to_save = [] { return g_txn.pending.empty() || append({}); };
  off_t from = static_cast<off_t>(offset);
  off_t to = from + static_cast<off_t>(n);
  if (to > g_txn.files[index].size) to = g_txn.files[index].size;  // beyond: cut off at rollback
  if (to <= from || covered_by_saved(index, from, to)) return nothing_to_save();
  std::vector<unsigned char> bytes(static_cast<std::size_t>(to - from));
  const int fd = kv::dos::handle_descriptor(file);
  if (fd < 0) return false;
  const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), from);
  if (got < 0) return false;
  bytes.resize(static_cast<std::size_t>(got));
  // The spans to save: all of it, or given the bytes about to be written,
  // only the runs they change (runs closer than a record's own size are
  // one). The rest stay as they were. A later write of the same bytes saves
  // what it finds, which is still the original wherever no earlier write
  // changed it.
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  if (replacement == nullptr) {
    spans.emplace_back(0, bytes.size());
  } else {
    // Compared a block at a time; a span starts and ends at blocks.
    constexpr std::size_t kBlock = 32;
    const auto *now = static_cast<const unsigned char *>(replacement);
    for (std::size_t k = 0; k < bytes.size(); k += kBlock) {
      const std::size_t stop = std::min(bytes.size(), k + kBlock);
      if (std::memcmp(bytes.data() + k, now + k, stop - k) == 0) continue;
      if (!spans.empty() && k - spans.back().second <= kBlock) spans.back().second = stop;
      else spans.emplace_back(k, stop);
    }
  }
  std::vector<unsigned char> rec;
  std::vector<Saved> kept;
  for (const auto &[first, last] : spans) {
    const off_t at = from + static_cast<off_t>(first);
    if (covered_by_saved(index, at, from + static_cast<off_t>(last))) continue;
    put_tag(rec, kSaveTag);
    put_word(rec, g_txn.number);
    put_word(rec, static_cast<std::uint32_t>(index));
    put_word(rec, static_cast<std::uint32_t>(at));
    put_word(rec, static_cast<std::uint32_t>(last - first));
    rec.insert(rec.end(), bytes.begin() + static_cast<long>(first), bytes.begin() + static_cast<long>(last));
    kept.push_back(Saved{
        index, at,
        std::vector<unsigned char>(bytes.begin() + static_cast<long>(first), bytes.begin() + static_cast<long>(last))});
  }
  if (rec.empty()) return nothing_to_save();
  if (!append(rec)) return false;
  for (Saved &k : kept) g_txn.saved.push_back(std::move(k));
  return true;
}

bool needs_recovery(HFILE handle) {
  const auto host = kv::dos::handle_host_path(handle);
  if (!host) return false;
  const std::string name = journal_name(*host);
  if (g_txn.depth > 0) {
    // This process's own operation under way.
    if (name == g_txn.journal) return false;
    for (const Covered &c : g_txn.files)
      if (c.host == *host) return false;
  }
  // Enough for the header and a marker's usual path; a longer path is read
  // again whole.
  std::vector<unsigned char> head = head_of(name, 12 + 244);
  if (head.size() < 12) return false;
  if (std::memcmp(head.data(), kJournalMagic, 4) == 0) return true;
  if (head.size() == 12 + 244 && 12 + word_at(head, 8) > head.size()) head = head_of(name, 12 + 4096);
  const auto marker = parse_marker(head);
  if (!marker) return false;  // ended, or not one of ours
  if (g_txn.depth > 0 && marker->journal == g_txn.journal) {
    // Points at this operation's journal, which was settled when the
    // operation began: nothing to roll back, and no marker to write.
    g_txn.marked.push_back(*host);
    return false;
  }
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
