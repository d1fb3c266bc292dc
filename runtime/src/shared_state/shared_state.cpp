// The shared state of a file (layout and rules in shared_state.h), written
// by the writers through the journal's transaction and read by look-ups.
#include "shared_state/shared_state.h"

#include <kv/dos_calls.h>
#include <kv/le32.h>
#include <kv/file_views.h>
#include <kv/host_files.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <atomic>
#include <bit>
#include <bitset>
#include <vector>

namespace kv::shared {
namespace {

// Lets readers take bytes from a file's mapping without a lock and find out afterwards whether a
// writer came between. A writer goes through changing, its own writes, then one of the changed
// functions, which end in publish; make_odd and publish share the version word that readers test.
// A reader goes through begin_read, the mapped read and still_valid, which read_unlocked runs as
// one step. The settle functions use publish to close a version left odd. Writers must exclude
// each other by the operation lock.
static_assert(std::endian::native == std::endian::little, "the words are stored as the host has them");

constexpr std::size_t kSlots = 2048;
constexpr std::size_t kSlotsAt = 64;
// The quiet changes' version, on a cache line of its own: look-ups never
// read it, so a writer's stores there take no line from them.
constexpr std::size_t kQuietAt = kSlotsAt + 4 * kSlots;
constexpr std::size_t kBytes = kQuietAt + 64;
// The words a writer from afar marks and a reader there reads with calls:
// those an older release's side file has too.
constexpr std::size_t kFileWords = 16;
constexpr std::uint32_t kMagic = 0x3353564BU;   // "KVS3": with node slots and quiet changes
constexpr std::uint32_t kNodes = 0x3253564BU;   // "KVS2": an older release's, with node slots
constexpr std::uint32_t kOlder = 0x3153564BU;   // "KVS1": an older release's, kept by the version alone
constexpr std::uint32_t kMarked = 0x5253564BU;  // "KVSR": written where it could not be kept current
constexpr std::size_t kMagicAt = 0, kVersionAt = 4, kSizeLowAt = 8, kSizeHighAt = 12;
constexpr std::size_t kClaimedAt = 16, kUnclaimedAt = 20;
// The waiters' slots: each 0, or the process id of a program waiting for a
// lock of the file.
constexpr std::size_t kWaitersAt = 24, kWaiters = 8;
// How often at most a program that finds a waiter asks whether each one
// still lives.
constexpr auto kRecountEvery = std::chrono::milliseconds(5);

// An atomic_ref needs an address aligned for its type; the four offsets are multiples of 4, so
// base has to be aligned to 4 as well.
std::atomic_ref<std::uint32_t> word(unsigned char *base, std::size_t at) {
  return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t *>(base + at));
}

std::size_t slot_of(long n) { return static_cast<std::size_t>(n < 0 ? 0 : n) % kSlots; }
std::atomic_ref<std::uint32_t> slot_word(unsigned char *base, std::size_t slot) {
  return word(base, kSlotsAt + 4 * slot);
}

// Whether a reader may go by the version (and, "KVS3", the quiet version).
bool current(std::uint32_t magic) { return magic == kMagic || magic == kNodes || magic == kOlder; }

// The node slots this process made odd, by file, until the change of the
// file ends (a record operation changes every index of its form).
struct Marks {
  unsigned char *base = nullptr;
  bool claimed = false;  // the change under way marks the nodes it changes
  bool quiet = false;    // and has changed no node but `first` so far
  bool counted = false;  // it made the quiet version odd
  long first = -1;
  std::bitset<kSlots> listed;
  std::vector<std::uint16_t> slots;
};
std::array<Marks, 24> g_marks{};

// The words of the file whose next change is to be claimed (ask_claim).
unsigned char *g_claim_asked = nullptr;

Marks *marks_of(unsigned char *base, bool make) {
  Marks *free = nullptr;
  for (Marks &m : g_marks) {
    if (m.base == base) return &m;
    if (m.base == nullptr && free == nullptr) free = &m;
  }
  if (!make || free == nullptr) return nullptr;
  free->base = base;
  return free;
}

// Every node slot of the file's change made even and greater again, once
// the change has ended: its writes all come before.
void release_marks(unsigned char *base) {
  Marks *m = marks_of(base, false);
  if (m == nullptr) return;
  for (const std::uint16_t slot : m->slots) {
    auto version = slot_word(base, slot);
    const std::uint32_t now = version.load(std::memory_order_relaxed);
    if ((now & 1U) != 0) version.store(now + 1U, std::memory_order_release);
  }
  *m = Marks{};
}

// After a change whose writer may have died (a rollback, a settling): every
// odd node slot made even and greater, and a quiet version left odd. Nobody
// else writes meanwhile.
void release_every_slot(unsigned char *base) {
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    auto version = slot_word(base, slot);
    const std::uint32_t now = version.load(std::memory_order_relaxed);
    if ((now & 1U) != 0) version.store(now + 1U, std::memory_order_release);
  }
  auto quiet = word(base, kQuietAt);
  const std::uint32_t now = quiet.load(std::memory_order_relaxed);
  if ((now & 1U) != 0) quiet.store(now + 1U, std::memory_order_release);
  if (Marks *m = marks_of(base, false)) *m = Marks{};
}

// The words of a file that may be written: none where they are read-only.
unsigned char *writable_words(HFILE file) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  return w.writable ? w.base : nullptr;
}

// An odd version is left as it is, so a second call does no harm: 6 becomes 7, 7 stays 7. The
// closing fence keeps the stores that follow from being seen under the old even version.
void make_odd(unsigned char *base) {
  auto version = word(base, kVersionAt);
  std::uint32_t now = version.load(std::memory_order_relaxed);
  while ((now & 1U) == 0 && !version.compare_exchange_weak(now, now | 1U, std::memory_order_seq_cst)) {}
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

// The same for a writer under the exclusive lock, the only one that stores
// the version then: a plain store, ordered before the writes that follow
// (a reader that sees any of them sees the odd version when it checks), with
// no full barrier to wait out the readers that share the line.
void make_odd_alone(unsigned char *base) {
  auto version = word(base, kVersionAt);
  const std::uint32_t now = version.load(std::memory_order_relaxed);
  if ((now & 1U) == 0) version.store(now | 1U, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
}

std::uint32_t stored_size_high(unsigned char *base) { return word(base, kSizeHighAt).load(std::memory_order_relaxed); }

// A quiet change that goes on to a second node (a split or a join) is made
// a claimed change as the others are: the version odd, and claimed, before
// that node changes. A writer cut short there leaves the version odd.
void make_loud(unsigned char *base, Marks &m) {
  make_odd_alone(base);
  word(base, kClaimedAt).store(word(base, kVersionAt).load(std::memory_order_relaxed), std::memory_order_release);
  m.quiet = false;
}

// Stores the size while the version is odd, then makes it even and greater;
// a change that was not claimed (or that a settling ends: its writer may
// be gone) stores that even version as the unclaimed one first, so that a
// look-up by node that began before it does not stand.
void publish(unsigned char *base, unsigned long long size, bool settling = false) {
  // Words that keep their value are not stored again: every store takes
  // the line from the readers that share it.
  const auto store = [base](std::size_t at, std::uint32_t value) {
    if (word(base, at).load(std::memory_order_relaxed) != value) word(base, at).store(value, std::memory_order_relaxed);
  };
  Marks *m = marks_of(base, false);
  if (!settling && m != nullptr && m->quiet && static_cast<std::uint32_t>(size >> 32) == stored_size_high(base)) {
    // A quiet change: the size is a look-up's bound alone (a node beyond
    // it was reached through a node whose slot the change marked).
    store(kSizeLowAt, static_cast<std::uint32_t>(size));
    auto quiet = word(base, kQuietAt);
    quiet.store(quiet.load(std::memory_order_relaxed) + 1U, std::memory_order_release);
    release_marks(base);
    return;
  }
  // Its size's high word changes (rarely): readers go by the version then.
  if (!settling && m != nullptr && m->quiet) make_loud(base, *m);
  const std::uint32_t was = word(base, kVersionAt).load(std::memory_order_relaxed);
  const bool claimed = !settling && (was & 1U) != 0 && word(base, kClaimedAt).load(std::memory_order_relaxed) == was &&
                       word(base, kMagicAt).load(std::memory_order_relaxed) == kMagic;
  // A settling may run in several readers at once, each under the shared
  // lock: they go by compare-and-swap.
  if (settling) make_odd(base);
  else make_odd_alone(base);
  store(kSizeLowAt, static_cast<std::uint32_t>(size));
  store(kSizeHighAt, static_cast<std::uint32_t>(size >> 32));
  auto version = word(base, kVersionAt);
  std::uint32_t now = version.load(std::memory_order_relaxed);
  if (!claimed) word(base, kUnclaimedAt).store((now | 1U) + 1U, std::memory_order_relaxed);
  store(kMagicAt, kMagic);
  if (settling) {
    while (!version.compare_exchange_weak(now, (now | 1U) + 1U, std::memory_order_seq_cst)) {}
  } else {
    // The quiet version of a change that went on to a second node.
    if (m != nullptr && m->counted) store(kQuietAt, word(base, kQuietAt).load(std::memory_order_relaxed) + 1U);
    version.store((now | 1U) + 1U, std::memory_order_release);
  }
  if (settling) release_every_slot(base);
  else release_marks(base);
}

unsigned long long stored_size(unsigned char *base) {
  // The halves are two separate loads and may come from different sizes if a writer runs between
  // them; for a reader, still_valid uncovers that.
  return word(base, kSizeLowAt).load(std::memory_order_relaxed) |
         static_cast<unsigned long long>(word(base, kSizeHighAt).load(std::memory_order_relaxed)) << 32;
}

// The quiet version where the magic says it is kept: 0 (even) elsewhere.
std::uint32_t quiet_version(unsigned char *base, std::uint32_t magic) {
  return magic == kMagic ? word(base, kQuietAt).load(std::memory_order_acquire) : 0U;
}

bool settled(unsigned char *base) {
  const std::uint32_t magic = word(base, kMagicAt).load(std::memory_order_acquire);
  return (word(base, kVersionAt).load(std::memory_order_acquire) & 1U) == 0 && current(magic) &&
         (quiet_version(base, magic) & 1U) == 0;
}

bool marked(unsigned char *base) { return word(base, kMagicAt).load(std::memory_order_acquire) == kMarked; }

// A writer that cannot store into the words (its file lies on a network or
// FUSE file system, or they cannot be mapped) marks them with calls before
// its first change: the version made odd and the magic "KVSR", which no
// reader trusts and only a writer that keeps them current puts right. The
// mark is flushed before any change of the file can reach it. Each later
// such operation makes the version greater again, so that a reader reading
// in steps under the lock sees that the file changed.
void mark_from_afar(HFILE file) {
  (void)kv::dos::update_side_file(file, kSuffix, kFileWords, [](unsigned char *words) {
    const std::uint32_t version = kv::get_le32(words + kVersionAt);
    const bool was_marked = kv::get_le32(words + kMagicAt) == kMarked;
    kv::put_le32(words + kVersionAt, was_marked ? version + 2U : version | 1U);
    kv::put_le32(words + kMagicAt, kMarked);
    return was_marked ? kv::dos::SideChange::write : kv::dos::SideChange::write_and_flush;
  });
}

std::atomic_ref<std::uint32_t> waiter_word(unsigned char *base, std::size_t k) {
  return word(base, kWaitersAt + 4 * k);
}

std::uint32_t own_id() { return static_cast<std::uint32_t>(::getpid()); }

// A slot left by a program that died while it waited is freed: it would keep
// every lease from being kept. One that cannot be told dead (another user's,
// alive) stays; one of another process namespace is taken for dead, and its
// waiter waits as for a program that does not announce its wait.
void free_slots_of_the_dead(unsigned char *base) {
  static std::chrono::steady_clock::time_point last{};
  const auto now = std::chrono::steady_clock::now();
  if (last != std::chrono::steady_clock::time_point{} && now - last < kRecountEvery) return;
  last = now;
  const std::uint32_t own = own_id();
  for (std::size_t k = 0; k < kWaiters; ++k) {
    auto slot = waiter_word(base, k);
    std::uint32_t id = slot.load(std::memory_order_relaxed);
    if (id == 0 || id == own) continue;
    bool dead = id > static_cast<std::uint32_t>(INT_MAX);
    if (!dead) {
      kv::dos::count_syscalls(1);
      dead = ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
    }
    if (dead) slot.compare_exchange_strong(id, 0, std::memory_order_relaxed);
  }
}

}  // namespace

void *announce_wait(HFILE file) {
  const kv::dos::SideWords w = kv::dos::mapped_side_words(file, kBytes);
  if (w.base == nullptr || !w.writable) return nullptr;
  const std::uint32_t own = own_id();
  for (std::size_t k = 0; k < kWaiters; ++k) {
    std::uint32_t free = 0;
    if (waiter_word(w.base, k).compare_exchange_strong(free, own, std::memory_order_seq_cst))
      return w.base + kWaitersAt + 4 * k;
  }
  return nullptr;
}

void end_wait(HFILE file, void *slot) {
  // Through the handle's mapping, while it lasts: a handle closed by another
  // thread meanwhile took the mapping with it (the word then stays ours,
  // keeping leases of the file from being kept, until this program ends).
  const kv::dos::SideWords w = kv::dos::mapped_side_words(file, kBytes);
  auto *at = static_cast<unsigned char *>(slot);
  if (w.base == nullptr || at < w.base + kWaitersAt || at >= w.base + kWaitersAt + 4 * kWaiters) return;
  std::uint32_t own = own_id();
  std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t *>(at))
      .compare_exchange_strong(own, 0, std::memory_order_seq_cst);
}

bool nobody_waiting(HFILE file) {
  const kv::dos::SideWords w = kv::dos::mapped_side_words(file, kBytes);
  if (w.base == nullptr) return false;
  bool waited = false;
  for (std::size_t k = 0; k < kWaiters && !waited; ++k)
    waited = waiter_word(w.base, k).load(std::memory_order_acquire) != 0;
  if (waited && w.writable) free_slots_of_the_dead(w.base);
  return !waited;
}

namespace {

// The snapshot of a file with no change under way, by its version: false
// when one is (or was left half way). Filled field by field, in place: the
// slots' list is only ever read up to its count.
bool take_snapshot(unsigned char *base, Snapshot &s) {
  const std::uint32_t version = word(base, kVersionAt).load(std::memory_order_acquire);
  const std::uint32_t magic = word(base, kMagicAt).load(std::memory_order_relaxed);
  // A quiet change leaves the version alone: its own tells of it.
  const std::uint32_t quiet = quiet_version(base, magic);
  if ((version & 1U) != 0 || (quiet & 1U) != 0 || !current(magic)) return false;
  s.base = base;
  s.magic = magic;
  s.version = version;
  s.quiet = quiet;
  s.size = stored_size(base);
  s.by_node = false;
  s.unclaimed = 0;
  s.count = 0;
  s.blocked = false;
  s.blocked_slot = 0;
  std::atomic_thread_fence(std::memory_order_acquire);
  return true;
}

}  // namespace

std::optional<Snapshot> begin_read(HFILE file) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  if (w.base == nullptr) return std::nullopt;
  Snapshot s{};
  if (!take_snapshot(w.base, s)) return std::nullopt;
  return s;
}

bool begin_read_by_node(HFILE file, Snapshot &s) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  if (w.base == nullptr) return false;
  const std::uint32_t version = word(w.base, kVersionAt).load(std::memory_order_acquire);
  const std::uint32_t magic = word(w.base, kMagicAt).load(std::memory_order_acquire);
  // The unclaimed version is stored before the version it names.
  const std::uint32_t unclaimed = word(w.base, kUnclaimedAt).load(std::memory_order_acquire);
  const bool claimed = word(w.base, kClaimedAt).load(std::memory_order_acquire) == version;
  if (magic != kMagic || ((version & 1U) != 0 && !claimed)) return take_snapshot(w.base, s);
  s.base = w.base;
  s.magic = magic;
  s.version = version;
  s.quiet = 0;
  s.size = stored_size(w.base);
  s.by_node = true;
  s.unclaimed = unclaimed;
  s.count = 0;
  s.blocked = false;
  s.blocked_slot = 0;
  std::atomic_thread_fence(std::memory_order_acquire);
  return true;
}

bool note_node(Snapshot &s, long n) {
  if (!s.by_node) return true;
  const auto slot = static_cast<std::uint16_t>(slot_of(n));
  const std::uint32_t version = slot_word(s.base, slot).load(std::memory_order_acquire);
  if ((version & 1U) != 0) {
    s.blocked = true;
    s.blocked_slot = slot;
    return false;
  }
  // A node read in two parts (its words, then its entries) is noted once.
  if (s.count > 0 && s.read[s.count - 1].slot == slot && s.read[s.count - 1].version == version) return true;
  if (s.count == s.read.size()) return false;
  s.read[s.count++] = NodeRead{slot, version};
  return true;
}

unsigned long long size_bound(const Snapshot &s) { return s.size; }

bool still_valid(const Snapshot &s) {
  // What was read before this check is ordered before it. A writer from
  // afar changes the magic with the version: either tells.
  std::atomic_thread_fence(std::memory_order_acquire);
  if (!s.by_node)
    return word(s.base, kVersionAt).load(std::memory_order_relaxed) == s.version &&
           word(s.base, kMagicAt).load(std::memory_order_relaxed) == s.magic &&
           quiet_version(s.base, s.magic) == s.quiet;
  if (s.blocked) return false;
  const std::uint32_t version = word(s.base, kVersionAt).load(std::memory_order_acquire);
  if (word(s.base, kMagicAt).load(std::memory_order_relaxed) != kMagic ||
      word(s.base, kUnclaimedAt).load(std::memory_order_relaxed) != s.unclaimed)
    return false;
  if ((version & 1U) != 0 && word(s.base, kClaimedAt).load(std::memory_order_relaxed) != version) return false;
  for (std::size_t k = 0; k < s.count; ++k)
    if (slot_word(s.base, s.read[k].slot).load(std::memory_order_relaxed) != s.read[k].version) return false;
  return true;
}

bool change_under_way(HFILE file) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  return w.base != nullptr && current(word(w.base, kMagicAt).load(std::memory_order_relaxed)) &&
         (word(w.base, kVersionAt).load(std::memory_order_relaxed) & 1U) != 0;
}

namespace {

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

bool wait_for_change_to_end(HFILE file, std::chrono::steady_clock::time_point deadline) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  if (w.base == nullptr) return false;
  auto version = word(w.base, kVersionAt);
  for (unsigned spins = 1;; ++spins) {
    const std::uint32_t now = version.load(std::memory_order_acquire);
    if ((now & 1U) == 0) return true;
    if (word(w.base, kClaimedAt).load(std::memory_order_acquire) == now &&
        word(w.base, kMagicAt).load(std::memory_order_relaxed) == kMagic)
      return true;
    // The clock is read in user space; most changes end within a few
    // microseconds, so it is asked only now and then.
    if (spins % 64 == 0 && std::chrono::steady_clock::now() >= deadline) return false;
    pause();
  }
}

bool wait_for_node(const Snapshot &s, std::chrono::steady_clock::time_point deadline) {
  auto version = slot_word(s.base, s.blocked_slot);
  for (unsigned spins = 1;; ++spins) {
    if ((version.load(std::memory_order_acquire) & 1U) == 0) return true;
    if (spins % 64 == 0 && std::chrono::steady_clock::now() >= deadline) return false;
    pause();
  }
}

Unlocked read_unlocked(HFILE file, unsigned long offset, void *dst, std::size_t n) {
  const auto s = begin_read(file);
  if (!s) return Unlocked::must_lock;
  // The snapshot's size bounds the read. On must_lock, dst may already hold bytes from a half-made
  // change and must be read again.
  switch (kv::dos::read_mapped_within(file, offset, dst, n, s->size)) {
    case kv::dos::ViewRead::done: return still_valid(*s) ? Unlocked::done : Unlocked::must_lock;
    case kv::dos::ViewRead::failed: return Unlocked::failed;
    case kv::dos::ViewRead::unavailable: break;
  }
  return Unlocked::must_lock;
}

void changed(HFILE file, unsigned long long size_before, bool rolled_back) {
  unsigned char *base = writable_words(file);
  if (base == nullptr) return;
  if (rolled_back) {
    publish(base, size_before, true);
    return;
  }
  // Cut short during the operation (a rebuild): the size is learned.
  const auto end = kv::dos::written_end(file);
  const auto size = end ? std::optional<unsigned long long>(*end < size_before ? size_before : *end)
                        : kv::dos::handle_file_size(file);
  if (size) publish(base, *size);
}

namespace {

// The claimed change that changing() begins: quiet where the words are
// kept current as this release keeps them, and nothing is left half way;
// otherwise with the version odd, and claimed when it was even before.
// False: no room to remember the node slots (the change is not claimed).
bool begin_claimed(unsigned char *base) {
  auto quiet = word(base, kQuietAt);
  const std::uint32_t now = quiet.load(std::memory_order_relaxed);
  // A quiet change whose writer died before its first write (there was no
  // journal to roll back): its slots and version are settled here, under
  // the exclusive lock, before anything changes again.
  if ((now & 1U) != 0) release_every_slot(base);
  Marks *m = marks_of(base, true);
  if (m == nullptr) return false;
  m->claimed = true;
  const std::uint32_t version = word(base, kVersionAt).load(std::memory_order_relaxed);
  if ((version & 1U) == 0 && word(base, kMagicAt).load(std::memory_order_relaxed) == kMagic) {
    m->quiet = true;
    m->counted = true;
    quiet.store(quiet.load(std::memory_order_relaxed) | 1U, std::memory_order_relaxed);
    // Seen odd before any byte of the file changes.
    std::atomic_thread_fence(std::memory_order_release);
    return true;
  }
  make_odd_alone(base);
  if ((version & 1U) == 0) word(base, kClaimedAt).store(version | 1U, std::memory_order_release);
  else m->claimed = false;
  return true;
}

}  // namespace

void changing(HFILE file) {
  unsigned char *base = writable_words(file);
  const bool asked = base != nullptr && base == g_claim_asked;
  g_claim_asked = nullptr;
  if (base == nullptr) {
    mark_from_afar(file);
    return;
  }
  if (!asked || !begin_claimed(base)) make_odd_alone(base);
  kv::dos::mark_writes(file);
}

void ask_claim(HFILE file) { g_claim_asked = writable_words(file); }

void end_claim_ask() { g_claim_asked = nullptr; }

void node_changing(HFILE file, long n) {
  unsigned char *base = writable_words(file);
  // Only a claimed change is read beside by node.
  if (base == nullptr) return;
  Marks *m = marks_of(base, false);
  if (m == nullptr || !m->claimed) return;
  if (m->quiet && m->first >= 0 && m->first != n) make_loud(base, *m);
  if (m->first < 0) m->first = n;
  const std::size_t slot = slot_of(n);
  auto version = slot_word(base, slot);
  const std::uint32_t now = version.load(std::memory_order_relaxed);
  if ((now & 1U) == 0) {
    version.store(now | 1U, std::memory_order_relaxed);
    // The odd slot is seen before any byte of the node changes.
    std::atomic_thread_fence(std::memory_order_release);
  }
  if (!m->listed.test(slot)) {
    m->listed.set(slot);
    m->slots.push_back(static_cast<std::uint16_t>(slot));
  }
}

void changed(HFILE file) {
  unsigned char *base = writable_words(file);
  if (base == nullptr) return;
  // A size that cannot be learned leaves the version odd: readers lock.
  if (const auto size = kv::dos::handle_file_size(file)) publish(base, *size);
}

void changed_within(HFILE file) {
  unsigned char *base = writable_words(file);
  if (base == nullptr) return;
  if (!current(word(base, kMagicAt).load(std::memory_order_acquire))) {
    changed(file);
    return;
  }
  publish(base, stored_size(base));
}

std::optional<Stamp> stamp(HFILE file) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  if (w.base != nullptr) {
    const std::uint32_t magic = word(w.base, kMagicAt).load(std::memory_order_acquire);
    return Stamp{magic, word(w.base, kVersionAt).load(std::memory_order_acquire), quiet_version(w.base, magic)};
  }
  // With calls: the whole side file, or the words an older release's has
  // (no quiet change was ever made in it).
  std::optional<Stamp> read;
  for (const std::size_t bytes : {kBytes, kFileWords}) {
    (void)kv::dos::update_side_file(file, kSuffix, bytes, [&](unsigned char *words) {
      const std::uint32_t magic = kv::get_le32(words + kMagicAt);
      read = Stamp{magic, kv::get_le32(words + kVersionAt),
                   bytes == kBytes && magic == kMagic ? kv::get_le32(words + kQuietAt) : 0U};
      return kv::dos::SideChange::keep;
    });
    if (read) break;
  }
  return read;
}

void settle(HFILE file) {
  unsigned char *base = writable_words(file);
  // Marked by a writer from afar: left to a writer.
  if (base == nullptr || settled(base) || marked(base)) return;
  if (const auto size = kv::dos::handle_file_size(file)) publish(base, *size, true);
}

void settle_path(const std::string &host, int fd) {
  const kv::dos::SideWords w = kv::dos::map_side_file(host + kSuffix, kBytes);
  struct stat st {};
  if (w.writable && ::fstat(fd, &st) == 0) publish(w.base, static_cast<unsigned long long>(st.st_size), true);
  kv::dos::unmap_side_file(w, kBytes);
}

}  // namespace kv::shared
