// The index engine against SQLite and LMDB: N random keys of width 10
// inserted, looked up, walked in order and half of them deleted, one
// operation at a time (bench_stores.h tells the sides). One process runs
// one side, so that its memory is its own:
//
//   bench_index SIDE N
//
// Every side checks its own work as it goes: each look-up's record number
// is compared with the key's, the walk counts and sums what it meets, and
// once the deletions are done (untimed) every deleted key is looked for in
// vain and every other one found with its record. Each operation prints one
// line "row NAME OPS_PER_S SYSCALLS_PER_OP" (the system calls are counted
// on our side only); bench/run_bench.py runs the sides several times and
// prints the table of ratios. The batched side times its bulk insert only.
#include <kv/faults.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench_stores.h"

namespace {

using bench::Clock;
using bench::kAbsent;
using bench::Key;

// Times one operation over `ops` steps and prints its line.
template <typename Body>
void measure(const char *name, std::size_t ops, bool count_calls, Body &&body) {
  kv::dos::reset_syscall_count();
  const auto start = Clock::now();
  body();
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  const double calls = static_cast<double>(kv::dos::syscall_count()) / static_cast<double>(ops);
  std::printf("row %s %.0f %.2f\n", name, static_cast<double>(ops) / s, count_calls ? calls : 0.0);
  std::fflush(stdout);
}

void expect_found(bench::Store &store, std::size_t i, bool present) {
  const long want = present ? static_cast<long>(i) : kAbsent;
  if (store.find(Key(i)) != want) {
    std::fprintf(stderr, "bench_index: key %zu: wrong look-up\n", i);
    std::exit(1);
  }
}

void run(bench::Side side, bench::Store &store, std::size_t n) {
  const bool ours = side == bench::Side::korvane;
  measure("insert", n, ours, [&] {
    store.begin_bulk();
    for (std::size_t i = 0; i < n; ++i) store.insert(Key(i), static_cast<long>(i));
    store.end_bulk();
  });
  if (side == bench::Side::batched) {
    // Its other operations are the WAL side's: only checked.
    for (std::size_t i = 0; i < n; ++i) expect_found(store, i, true);
    return;
  }
  measure("look_up", n, ours, [&] {
    for (std::size_t i = 0; i < n; ++i) expect_found(store, i, true);
  });
  measure("walk", n, ours, [&] {
    const bench::Walked w = store.walk();
    const unsigned long long sum = static_cast<unsigned long long>(n) * (n - 1) / 2;
    if (w.count != n || w.sum != sum) {
      std::fprintf(stderr, "bench_index: the walk met %zu entries of sum %llu\n", w.count, w.sum);
      std::exit(1);
    }
  });
  measure("delete_half", n / 2, ours, [&] {
    for (std::size_t i = 0; i < n; i += 2)
      if (!store.remove(Key(i), static_cast<long>(i))) {
        std::fprintf(stderr, "bench_index: key %zu was not there to delete\n", i);
        std::exit(1);
      }
  });
  for (std::size_t i = 0; i < n; ++i) expect_found(store, i, i % 2 == 1);
}

}  // namespace

int main(int argc, char **argv) {
  const auto side = bench::side_named(argc > 1 ? argv[1] : "");
  if (argc != 3 || !side) {
    std::fprintf(stderr, "usage: bench_index korvane|wal|rollback|exclusive|batched|lmdb|lmdb_writemap N\n");
    return 2;
  }
  const std::size_t n = std::strtoul(argv[2], nullptr, 10);
  if (n < 2) return 2;
  const std::filesystem::path dir = bench::make_drive_c();
  if (dir.empty()) return 1;
  {
    const auto store = bench::open_store(*side, dir, true);
    run(*side, *store, n);
    bench::print_memory();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
