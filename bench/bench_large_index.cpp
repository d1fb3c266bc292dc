// An index beyond 2 GB, built for real: N keys of width 77 (30,000,000 unless
// told) inserted in an order unrelated to key order, every 1000th looked up,
// then the whole file checked as `kvtool index check` does. Not part of
// `make bench`: it takes minutes and about 4 GB of disk under the temporary
// directory (the file is removed at the end unless --keep is given).
//
//   bench_large_index [N] [--no-journal] [--keep]
//
// Prints the progress every million keys, the rates, the file's size and
// the check's report; exits 1 when an operation or the check fails.
#include <korvane/index.h>
#include <kv/index_check.h>
#include <kv/journal.h>
#include <kv/drives.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench_support.h"

namespace {

constexpr unsigned kWidth = 77;

// Key i: thirteen characters of a 64-bit mix of i (a one-to-one mix, so the
// keys differ), then the rest of the width filled, as long keys are.
void put_key(std::uint64_t i) {
  std::uint64_t z = bench::mixed(i);
  static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::memset(indexKey, '-', kWidth);
  for (unsigned k = 0; k < 13; ++k) {
    indexKey[k] = alphabet[z % 36];
    z /= 36;
  }
  indexKey[kWidth] = '\0';
}

unsigned char *key_text() { return reinterpret_cast<unsigned char *>(indexKey); }

[[noreturn]] void die(const char *what, std::uint64_t i) {
  std::fprintf(stderr, "bench_large_index: %s failed at key %llu (errcde %d, %s)\n", what,
               static_cast<unsigned long long>(i), errcde, errfunc);
  std::exit(1);
}

}  // namespace

int main(int argc, char **argv) {
  std::uint64_t n = 30'000'000;
  bool keep = false;
  for (int a = 1; a < argc; ++a) {
    const std::string_view arg = argv[a];
    if (arg == "--keep") keep = true;
    else if (arg == "--no-journal") kv::journal::set_enabled(false);
    else n = std::strtoull(argv[a], nullptr, 10);
  }
  const std::filesystem::path dir = bench::make_drive_c();
  if (dir.empty()) return 1;
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen("C:\\LARGE.IDX", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    die("DosOpen", 0);
  INDEX hdr{};
  hdr.Key_Len = kWidth + 1;
  hdr.Max_Obj = 4072 / (kWidth + 5) - 1;
  if (write_index_header(h, &hdr) != 0) die("header", 0);
  hdr.locked = h;
  Korvane[0] = hdr;
  RDBMS[0] = ISAM{};
  RDBMS[0].Handle = h;

  const auto start = bench::Clock::now();
  for (std::uint64_t i = 0; i < n; ++i) {
    put_key(i);
    if (avl_insert(0, key_text(), static_cast<long>(i), 0) != 0) die("avl_insert", i);
    if ((i + 1) % 1'000'000 == 0) {
      std::printf("%llu keys, %.0f s, %.2f GB\n", static_cast<unsigned long long>(i + 1), bench::seconds_since(start),
                  static_cast<double>(std::filesystem::file_size(dir / "LARGE.IDX")) / 1e9);
      std::fflush(stdout);
    }
  }
  const double insert_s = bench::seconds_since(start);
  const auto look = bench::Clock::now();
  std::uint64_t looked = 0;
  for (std::uint64_t i = 0; i < n; i += 1000, ++looked) {
    put_key(i);
    if (locate_index(0, key_text()) != static_cast<long>(i)) die("locate_index", i);
  }
  const double look_s = bench::seconds_since(look);
  const auto size = std::filesystem::file_size(dir / "LARGE.IDX");
  std::printf("inserted %llu keys of width %u in %.0f s (%.0f/s); %llu look-ups at %.0f/s\n",
              static_cast<unsigned long long>(n), kWidth, insert_s, static_cast<double>(n) / insert_s,
              static_cast<unsigned long long>(looked), static_cast<double>(looked) / look_s);
  INDEX now{};
  read_index_header(h, &now);
  std::printf("file %.2f GB (%llu bytes), End_Node %ld, root %ld\n", static_cast<double>(size) / 1e9,
              static_cast<unsigned long long>(size), now.End_Node, now.Root);

  const auto check_start = bench::Clock::now();
  const auto report = kv::idx::check_index(h);
  std::printf("check in %.0f s: %s, %ld keys, depth %d, %ld nodes in the tree, %ld free\n",
              bench::seconds_since(check_start), report.sound() ? "sound" : "NOT sound", report.keys, report.depth,
              report.tree_nodes, report.free_nodes);
  for (const auto &p : report.problems) std::printf("  %s\n", p.c_str());
  DosClose(h);
  if (!keep) std::filesystem::remove_all(dir);
  else std::printf("kept in %s\n", dir.c_str());
  return report.sound() && report.keys == static_cast<long>(n) ? 0 : 1;
}
