// Records of a form with two key fields: N rows inserted through do_Add
// and read back by key (locate_index, then do_Fetch; and again with
// do_Read, which also shows the record), against SQLite doing the same rows
// into a table with two indexes, one statement per row in autocommit (an
// index look-up and then the row, as ours). Both keys of a row come in an
// order unrelated to the row's. Every read compares the record number and
// the name it got with the row's. One process runs one side:
//
//   bench_records korvane|wal|rollback|exclusive|batched N
//
// "rollback" is journal_mode=OFF, "wal" journal_mode=WAL, "exclusive" WAL
// in locking_mode=EXCLUSIVE, "batched" WAL with one transaction around the
// whole insert (its reads are checked, not timed); all with
// synchronous=OFF. Prints "row NAME ROWS_PER_S SYSCALLS_PER_ROW" lines for
// bench/run_bench.py.
#include <korvane/index.h>
#include <kv/faults.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench_support.h"

namespace {

using bench::Clock;
using bench::seconds_since;
int kRecords = 0;
// The record number do_Add gives the first record of an empty data file,
// and SQLite's first rowid.
constexpr long kOurFirst = 0, kSqliteFirst = 1;

// v as `digits` decimal digits with leading zeros.
void put_digits(char *at, long long v, int digits) {
  for (int k = digits - 1; k >= 0; --k, v /= 10) at[k] = static_cast<char>('0' + v % 10);
}

// A permutation of 0 .. 10^8 - 1 (four Feistel rounds over two halves of
// four decimal digits): distinct for every i, in an order unrelated to i.
long long permuted(long long i, std::uint64_t seed) {
  constexpr long long kHalf = 10'000;
  long long left = i / kHalf, right = i % kHalf;
  for (std::uint64_t round = 0; round < 4; ++round) {
    const std::uint64_t mix = bench::mixed(seed * 8 + round) ^ bench::mixed(static_cast<std::uint64_t>(right));
    const long long next = (left + static_cast<long long>(mix % kHalf)) % kHalf;
    left = right;
    right = next;
  }
  return left * kHalf + right;
}

// The keys and fields of record i: "%08lld", "N%011lld" and "City %-15d",
// made by hand, since both sides make them for every row they time and
// printf would take a good part of a fast read. The number and the name
// are two unrelated permutations of i: both indexes get their keys in
// random order.
void record_text(int i, char *no, char *name, char *city) {
  put_digits(no, permuted(i, 1), 8);
  no[8] = '\0';
  name[0] = 'N';
  put_digits(name + 1, permuted(i, 2), 11);
  name[12] = '\0';
  std::memcpy(city, "City                ", 21);
  const int town = i % 977;
  const int digits = town >= 100 ? 3 : town >= 10 ? 2 : 1;
  put_digits(city + 5, town, digits);
}

// Form 1 of C:\BENCH.FRM with its files C:\BENCH.SET, C:\BENCHNO.IDX and
// C:\BENCHNM.IDX, opened.
bool make_form() {
  if (!bench::create_form(1, "C:\\BENCH")) return false;
  if (do_Open(0) != 0) return false;
  bench::spare = bench::types;  // the loaded form, as form_rd leaves it
  return true;
}

void print_row(const char *name, Clock::time_point start, bool count_calls) {
  const double calls = static_cast<double>(kv::dos::syscall_count()) / kRecords;
  std::printf("row %s %.0f %.2f\n", name, kRecords / seconds_since(start), count_calls ? calls : 0.0);
  std::fflush(stdout);
}

bool run_korvane() {
  if (!make_form()) return false;
  char no[16], name[16], city[24];
  kv::dos::reset_syscall_count();
  auto start = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    record_text(i, no, name, city);
    if (!bench::add_record(i, no, name, city)) return false;
  }
  print_row("record_insert", start, true);

  cur_index = 0;
  if (rdIDXhd() != 0) return false;
  // Read back by key into the form's buffers (do_Fetch), then the same with
  // the record shown (do_Read, which also aligns and draws the form).
  for (const bool shown : {false, true}) {
    kv::dos::reset_syscall_count();
    start = Clock::now();
    for (int i = 0; i < kRecords; ++i) {
      record_text(i, no, name, city);
      std::memcpy(indexKey, no, 9);
      const long r = locate_index(0, reinterpret_cast<unsigned char *>(indexKey));
      if (r != i + kOurFirst) {
        std::fprintf(stderr, "record %d: found as %ld\n", i, r);
        return false;
      }
      RDBMS[0].SaveKey = r;
      if ((shown ? do_Read(0) : do_Fetch()) != 0 || std::memcmp(wdbuf + 3 * 79 + 7, name, 12) != 0) {
        std::fprintf(stderr, "%s %d: %d %s\n", shown ? "do_Read" : "do_Fetch", i, errcde, errfunc);
        return false;
      }
    }
    print_row(shown ? "read_shown" : "read", start, true);
  }
  bench::print_memory();
  do_Close();
  return true;
}

bool run_sqlite(const std::string &path, std::string_view mode) {
  sqlite3 *db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  const char *journal = mode == "rollback"    ? "PRAGMA journal_mode=OFF;"
                        : mode == "exclusive" ? "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL;"
                                              : "PRAGMA journal_mode=WAL;";
  const bool batched = mode == "batched";
  sqlite3_exec(db, journal, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE r(no TEXT, name TEXT, city TEXT); CREATE UNIQUE INDEX r_no ON r(no);"
               "CREATE INDEX r_name ON r(name);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *insert = nullptr, *select = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?, ?)", -1, &insert, nullptr);
  sqlite3_prepare_v2(db, "SELECT rowid, no, name, city FROM r WHERE no = ?", -1, &select, nullptr);
  char no[16], name[16], city[24];
  auto start = Clock::now();
  if (batched) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < kRecords; ++i) {
    record_text(i, no, name, city);
    sqlite3_bind_text(insert, 1, no, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, city, -1, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) return false;
    sqlite3_reset(insert);
  }
  if (batched && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  print_row("record_insert", start, false);
  // SQLite has nothing to show: the same rows stand for both of our reads.
  // The batched side's reads are the WAL side's: checked, not timed.
  for (const char *row : {"read", "read_shown"}) {
    start = Clock::now();
    for (int i = 0; i < kRecords; ++i) {
      record_text(i, no, name, city);
      sqlite3_bind_text(select, 1, no, -1, SQLITE_STATIC);
      if (sqlite3_step(select) != SQLITE_ROW || sqlite3_column_int64(select, 0) != i + kSqliteFirst ||
          std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(select, 2)), name) != 0)
        return false;
      sqlite3_reset(select);
    }
    if (batched) break;
    print_row(row, start, false);
  }
  sqlite3_finalize(insert);
  sqlite3_finalize(select);
  bench::print_memory();
  sqlite3_close(db);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string_view side = argc > 1 ? argv[1] : "";
  if (argc != 3 ||
      (side != "korvane" && side != "rollback" && side != "wal" && side != "exclusive" && side != "batched")) {
    std::fprintf(stderr, "usage: bench_records korvane|wal|rollback|exclusive|batched N\n");
    return 2;
  }
  kRecords = std::atoi(argv[2]);
  if (kRecords < 1 || kRecords > 99999989) return 2;
  const std::filesystem::path dir = bench::make_drive_c();
  if (dir.empty()) return 1;
  {
    // form_wr needs an existing form file
    std::FILE *f = std::fopen((dir / "BENCH.FRM").c_str(), "wb");
    if (f == nullptr) return 1;
    std::fclose(f);
  }
  const bool ok = side == "korvane" ? run_korvane() : run_sqlite((dir / "bench.db").string(), side);
  std::filesystem::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "bench_records: a run failed\n");
    return 1;
  }
  return 0;
}
