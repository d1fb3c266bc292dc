// The shared state of a file (layout and rules in shared_state.h), written
// by the writers through the journal's transaction and read by look-ups.
#include "shared_state/shared_state.h"

#include <kv/le32.h>
#include <kv/file_views.h>
#include <kv/host_files.h>
#include <sys/stat.h>

#include <atomic>
#include <bit>

namespace kv::shared {
namespace {

static_assert(std::endian::native == std::endian::little, "the words are stored as the host has them");

constexpr std::size_t kBytes = 16;
constexpr std::uint32_t kMagic = 0x3153564BU;   // "KVS1"
constexpr std::uint32_t kMarked = 0x5253564BU;  // "KVSR": written where it could not be kept current
constexpr std::size_t kMagicAt = 0, kVersionAt = 4, kSizeLowAt = 8, kSizeHighAt = 12;

std::atomic_ref<std::uint32_t> word(unsigned char *base, std::size_t at) {
  return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t *>(base + at));
}

// The words of a file that may be written: none where they are read-only.
unsigned char *writable_words(HFILE file) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  return w.writable ? w.base : nullptr;
}

void make_odd(unsigned char *base) {
  auto version = word(base, kVersionAt);
  std::uint32_t now = version.load(std::memory_order_relaxed);
  while ((now & 1U) == 0 && !version.compare_exchange_weak(now, now | 1U, std::memory_order_seq_cst)) {}
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Stores the size while the version is odd, then makes it even and greater.
void publish(unsigned char *base, unsigned long long size) {
  make_odd(base);
  word(base, kSizeLowAt).store(static_cast<std::uint32_t>(size), std::memory_order_relaxed);
  word(base, kSizeHighAt).store(static_cast<std::uint32_t>(size >> 32), std::memory_order_relaxed);
  word(base, kMagicAt).store(kMagic, std::memory_order_relaxed);
  auto version = word(base, kVersionAt);
  std::uint32_t now = version.load(std::memory_order_relaxed);
  while (!version.compare_exchange_weak(now, (now | 1U) + 1U, std::memory_order_seq_cst)) {}
}

unsigned long long stored_size(unsigned char *base) {
  return word(base, kSizeLowAt).load(std::memory_order_relaxed) |
         static_cast<unsigned long long>(word(base, kSizeHighAt).load(std::memory_order_relaxed)) << 32;
}

bool settled(unsigned char *base) {
  return (word(base, kVersionAt).load(std::memory_order_acquire) & 1U) == 0 &&
         word(base, kMagicAt).load(std::memory_order_acquire) == kMagic;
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
  (void)kv::dos::update_side_file(file, kSuffix, kBytes, [](unsigned char *words) {
    const std::uint32_t version = kv::get_le32(words + kVersionAt);
    const bool was_marked = kv::get_le32(words + kMagicAt) == kMarked;
    kv::put_le32(words + kVersionAt, was_marked ? version + 2U : version | 1U);
    kv::put_le32(words + kMagicAt, kMarked);
    return was_marked ? kv::dos::SideChange::write : kv::dos::SideChange::write_and_flush;
  });
}

}  // namespace

std::optional<Snapshot> begin_read(HFILE file) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  if (w.base == nullptr) return std::nullopt;
  const std::uint32_t version = word(w.base, kVersionAt).load(std::memory_order_acquire);
  if ((version & 1U) != 0 || word(w.base, kMagicAt).load(std::memory_order_relaxed) != kMagic) return std::nullopt;
  const unsigned long long size = stored_size(w.base);
  std::atomic_thread_fence(std::memory_order_acquire);
  return Snapshot{w.base, version, size};
}

bool still_valid(const Snapshot &s) {
  // What was read before this check is ordered before it. A writer from
  // afar changes the magic with the version: either tells.
  std::atomic_thread_fence(std::memory_order_acquire);
  return word(s.base, kVersionAt).load(std::memory_order_relaxed) == s.version &&
         word(s.base, kMagicAt).load(std::memory_order_relaxed) == kMagic;
}

bool change_under_way(HFILE file) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  return w.base != nullptr && word(w.base, kMagicAt).load(std::memory_order_relaxed) == kMagic &&
         (word(w.base, kVersionAt).load(std::memory_order_relaxed) & 1U) != 0;
}

bool wait_for_change_to_end(HFILE file, std::chrono::steady_clock::time_point deadline) {
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  if (w.base == nullptr) return false;
  auto version = word(w.base, kVersionAt);
  for (unsigned spins = 1;; ++spins) {
    if ((version.load(std::memory_order_acquire) & 1U) == 0) return true;
    // The clock is read in user space; most changes end within a few
    // microseconds, so it is asked only now and then.
    if (spins % 64 == 0 && std::chrono::steady_clock::now() >= deadline) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

Unlocked read_unlocked(HFILE file, unsigned long offset, void *dst, std::size_t n) {
  const auto s = begin_read(file);
  if (!s) return Unlocked::must_lock;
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
    publish(base, size_before);
    return;
  }
  // Cut short during the operation (a rebuild): the size is learned.
  const auto end = kv::dos::written_end(file);
  const auto size = end ? std::optional<unsigned long long>(*end < size_before ? size_before : *end)
                        : kv::dos::handle_file_size(file);
  if (size) publish(base, *size);
}

void changing(HFILE file) {
  unsigned char *base = writable_words(file);
  if (base == nullptr) {
    mark_from_afar(file);
    return;
  }
  make_odd(base);
  kv::dos::mark_writes(file);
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
  if (word(base, kMagicAt).load(std::memory_order_acquire) != kMagic) {
    changed(file);
    return;
  }
  publish(base, stored_size(base));
}

std::optional<std::uint64_t> stamp(HFILE file) {
  const auto of = [](std::uint32_t magic, std::uint32_t version) {
    return static_cast<std::uint64_t>(magic) << 32 | version;
  };
  const kv::dos::SideWords w = kv::dos::side_words(file, kSuffix, kBytes);
  if (w.base != nullptr)
    return of(word(w.base, kMagicAt).load(std::memory_order_acquire),
              word(w.base, kVersionAt).load(std::memory_order_acquire));
  std::optional<std::uint64_t> read;
  (void)kv::dos::update_side_file(file, kSuffix, kBytes, [&](unsigned char *words) {
    read = of(kv::get_le32(words + kMagicAt), kv::get_le32(words + kVersionAt));
    return kv::dos::SideChange::keep;
  });
  return read;
}

void settle(HFILE file) {
  unsigned char *base = writable_words(file);
  // Marked by a writer from afar: left to a writer.
  if (base == nullptr || settled(base) || marked(base)) return;
  if (const auto size = kv::dos::handle_file_size(file)) publish(base, *size);
}

void settle_path(const std::string &host, int fd) {
  const kv::dos::SideWords w = kv::dos::map_side_file(host + kSuffix, kBytes);
  struct stat st {};
  if (w.writable && ::fstat(fd, &st) == 0) publish(w.base, static_cast<unsigned long long>(st.st_size));
  kv::dos::unmap_side_file(w, kBytes);
}

}  // namespace kv::shared
