// One writer and N readers on one index, each in a process of its own, as
// several programs share a file:
//
//   bench_mixed SIDE PRELOAD WRITES [READERS]
//
// SIDE is korvane, wal or lmdb_writemap (bench_stores.h). The index is first
// given PRELOAD keys (untimed; SQLite in one transaction). Then for N = 1,
// 4 and 8 (or the counts READERS lists, as "1,4"), one after another: N readers alone, each looking up random keys
// of those in; the writer alone, inserting WRITES new keys (random, one
// operation each); and the writer inserting WRITES more while N readers
// look up random keys of those in and those coming, from its first
// insertion to its last. Every look-up is checked against a model of the
// writer's progress, as the multi-process tests check theirs: a key the
// writer had finished before the look-up began must be found with its
// record, a key it had not begun when the look-up ended must not be found.
// Prints for each N one line
//
//   mixed N READER_ALONE READER_WITH WRITER_ALONE WRITER_WITH
//
// (look-ups a second of one reader, the median of the readers, and
// insertions a second) for bench/run_bench.py, and fails on any wrong
// result.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_stores.h"

namespace {

using bench::Clock;
using bench::kAbsent;
using bench::Key;

constexpr int kMostReaders = 8;
constexpr std::size_t kAloneLookUps = 200'000;
constexpr std::size_t kFewestLookUps = 1'000;

// Shared between the processes of one round.
struct Round {
  std::atomic<long> inserted;  // the writer's keys base .. base + inserted - 1 are in
  std::atomic<int> ready;      // processes waiting for the start
  std::atomic<bool> go;
  std::atomic<bool> done;  // the writer has made its last insertion
  std::array<double, kMostReaders + 1> rate;
};

Round *g_round = nullptr;

struct Plan {
  bench::Side side;
  std::filesystem::path dir;
  std::size_t base = 0;    // keys 0 .. base - 1 are in
  std::size_t writes = 0;  // the writer's keys: base .. base + writes - 1
};

// A small generator of its own per reader (SplitMix64).
struct Random {
  std::uint64_t state;
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(bench::mixed(state++) % n); }
};

void wait_for_start() {
  g_round->ready.fetch_add(1);
  while (!g_round->go.load()) sched_yield();
}

int write_keys(const Plan &p, int slot) {
  const auto store = bench::open_store(p.side, p.dir, false);
  wait_for_start();
  const auto start = Clock::now();
  for (std::size_t j = 0; j < p.writes; ++j) {
    store->insert(Key(p.base + j), static_cast<long>(p.base + j));
    g_round->inserted.store(static_cast<long>(j + 1));
  }
  g_round->done.store(true);
  g_round->rate[static_cast<std::size_t>(slot)] = static_cast<double>(p.writes) / bench::seconds_since(start);
  return 0;
}

// Looks up keys 0 .. base - 1 only, kAloneLookUps of them, or, beside the
// writer, keys of both ranges until the writer is done.
int read_keys(const Plan &p, int slot, bool beside_writer) {
  const auto store = bench::open_store(p.side, p.dir, false);
  Random rng{bench::mixed(static_cast<std::uint64_t>(slot) + 77)};
  const std::size_t range = beside_writer ? p.base + p.writes : p.base;
  wait_for_start();
  const auto start = Clock::now();
  std::size_t checked = 0;
  for (;;) {
    if (beside_writer ? g_round->done.load() && checked >= kFewestLookUps : checked == kAloneLookUps) break;
    const std::size_t i = rng.below(range);
    const long before = g_round->inserted.load();
    const long found = store->find(Key(i));
    const long after = g_round->inserted.load();
    if (found != kAbsent && found != static_cast<long>(i)) return 20;  // another key's record
    if (i < p.base) {
      if (found != static_cast<long>(i)) return 21;
    } else {
      // The writer counts a key once it is in: key base + after may be on its way.
      const long j = static_cast<long>(i - p.base);
      if (j < before && found != static_cast<long>(i)) return 22;
      if (j > after && found != kAbsent) return 23;
    }
    ++checked;
  }
  g_round->rate[static_cast<std::size_t>(slot)] = static_cast<double>(checked) / bench::seconds_since(start);
  return 0;
}

// Runs the writer (when writer) and `readers` readers, each in a process of
// its own started together; false when one failed. The writer's rate goes
// to rate[0], the readers' to rate[1 ..].
bool run_round(const Plan &p, bool writer, int readers) {
  g_round->inserted.store(0);
  g_round->ready.store(0);
  g_round->go.store(false);
  g_round->done.store(false);
  g_round->rate.fill(0);
  std::vector<pid_t> children;
  const auto start_child = [&](auto &&body) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    if (pid < 0) bench::fail("fork");
    children.push_back(pid);
  };
  if (writer) start_child([&] { return write_keys(p, 0); });
  for (int r = 1; r <= readers; ++r) start_child([&, r] { return read_keys(p, r, writer); });
  while (g_round->ready.load() < static_cast<int>(children.size())) sched_yield();
  g_round->go.store(true);
  bool ok = true;
  for (const pid_t pid : children) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "bench_mixed: a process failed (status %d)\n", status);
      ok = false;
    }
  }
  return ok;
}

double median_reader(int readers) {
  std::vector<double> r(g_round->rate.begin() + 1, g_round->rate.begin() + 1 + readers);
  std::sort(r.begin(), r.end());
  return r.size() % 2 == 1 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
  const auto side = bench::side_named(argc > 1 ? argv[1] : "");
  if ((argc != 4 && argc != 5) || !side ||
      (*side != bench::Side::korvane && *side != bench::Side::wal && *side != bench::Side::lmdb_writemap)) {
    std::fprintf(stderr, "usage: bench_mixed korvane|wal|lmdb_writemap PRELOAD WRITES [READERS]\n");
    return 2;
  }
  const std::size_t preload = std::strtoul(argv[2], nullptr, 10);
  const std::size_t writes = std::strtoul(argv[3], nullptr, 10);
  if (preload < 1 || writes < 1) return 2;
  std::vector<int> counts{1, 4, 8};
  if (argc == 5) {
    counts.clear();
    for (const char *at = argv[4]; *at != '\0';) {
      char *end = nullptr;
      const long n = std::strtol(at, &end, 10);
      if (end == at || n < 1 || n > kMostReaders || (*end != ',' && *end != '\0')) return 2;
      counts.push_back(static_cast<int>(n));
      at = *end == ',' ? end + 1 : end;
    }
  }
  void *shared = mmap(nullptr, sizeof(Round), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return 1;
  g_round = new (shared) Round{};
  const std::filesystem::path dir = bench::make_drive_c();
  if (dir.empty()) return 1;
  {
    // SQLite's preload goes in one transaction: the batched side is WAL too.
    const auto store = bench::open_store(*side == bench::Side::wal ? bench::Side::batched : *side, dir, true);
    store->begin_bulk();
    for (std::size_t i = 0; i < preload; ++i) store->insert(Key(i), static_cast<long>(i));
    store->end_bulk();
  }
  Plan p{*side, dir, preload, writes};
  bool ok = true;
  for (const int readers : counts) {
    ok = ok && run_round(p, false, readers);
    const double reader_alone = median_reader(readers);
    ok = ok && run_round(p, true, 0);
    const double writer_alone = g_round->rate[0];
    p.base += writes;
    ok = ok && run_round(p, true, readers);
    const double reader_with = median_reader(readers);
    const double writer_with = g_round->rate[0];
    p.base += writes;
    if (!ok) break;
    std::printf("mixed %d %.0f %.0f %.0f %.0f\n", readers, reader_alone, reader_with, writer_alone, writer_with);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
