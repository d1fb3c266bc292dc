// The index engine against SQLite: N random keys of width 10 inserted,
// looked up, walked in order and half of them deleted, one operation at a
// time. One process runs one side, so that its peak memory is its own:
//
//   bench_index korvane|rollback|wal N
//
// SQLite keeps the keys in a WITHOUT ROWID table whose primary key is
// (key, record number), so that a look-up and the walk read one B-tree as
// ours do, one statement per operation in autocommit. "rollback" is
// journal_mode=OFF with synchronous=OFF, "wal" is journal_mode=WAL with
// synchronous=OFF: neither pays for durability our engine does not give.
// Each operation prints one line "row NAME OPS_PER_S SYSCALLS_PER_OP" (the
// system calls are counted on our side only); bench/run_bench.py runs the
// sides several times and prints the table of ratios.
#include <korvane/index.h>
#include <kv/drives.h>
#include <kv/faults.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "bench_support.h"

namespace {

constexpr unsigned kWidth = 10;

using bench::Clock;

// Key i, made again whenever it is needed so that no table of N keys takes
// memory: ten characters of a 64-bit mix of i, in an order unrelated to i.
struct Key {
  char text[kWidth + 1];
  explicit Key(std::uint64_t i) {
    std::uint64_t z = bench::mixed(i);
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (char &c : std::span<char>(text, kWidth)) {
      c = alphabet[z % 36];
      z /= 36;
    }
    text[kWidth] = '\0';
  }
};

void die(const char *what) {
  std::fprintf(stderr, "bench_index: %s failed (errcde %d, %s)\n", what, errcde, errfunc);
  std::exit(1);
}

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

unsigned char *as_index_key(const Key &k) {
  std::memcpy(indexKey, k.text, kWidth + 1);
  return reinterpret_cast<unsigned char *>(indexKey);
}

// Our side: slot 0 on C:\BENCH.IDX.
void run_ours(std::size_t n) {
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen("C:\\BENCH.IDX", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    die("DosOpen");
  INDEX hdr{};
  hdr.Key_Len = kWidth + 1;
  hdr.Max_Obj = 4072 / (kWidth + 5) - 1;
  if (write_index_header(h, &hdr) != 0) die("header");
  hdr.locked = h;
  Korvane[0] = hdr;
  RDBMS[0] = ISAM{};
  RDBMS[0].Handle = h;

  measure("insert", n, true, [&] {
    for (std::size_t i = 0; i < n; ++i)
      if (avl_insert(0, as_index_key(Key(i)), static_cast<long>(i), 0) != 0) die("avl_insert");
  });
  measure("look_up", n, true, [&] {
    for (std::size_t i = 0; i < n; ++i)
      if (locate_index(0, as_index_key(Key(i))) < 0) die("locate_index");
  });
  measure("walk", n, true, [&] {
    // From the first key in order, n - 1 steps forward.
    std::memset(indexKey, ' ', kWidth);
    if (locate_index(0, reinterpret_cast<unsigned char *>(indexKey)) != -2) die("first key");
    long node = RDBMS[0].Curr_Node;
    if (locate_file(0, node, nullptr) == nullptr && errcde != 0) die("locate_file");
    unsigned char *cursor = B_tree->buffer;
    for (std::size_t steps = 1; steps < n; ++steps)
      if (search_next(0, &node, &cursor) < 0) die("search_next");
    // The last entry has been reached: one more step stays where it is.
    const long last = node;
    if (search_next(0, &node, &cursor) != 0 || node != last) die("walk");
  });
  measure("delete_half", n / 2, true, [&] {
    for (std::size_t i = 0; i < n; i += 2)
      if (avl_delete(0, as_index_key(Key(i)), static_cast<long>(i)) != 0) die("avl_delete");
  });
  bench::print_memory();
  DosClose(h);
}

void check(int rc, sqlite3 *db, const char *what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "bench_index: sqlite %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

void run_sqlite(const std::string &path, bool wal, std::size_t n) {
  sqlite3 *db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db, "open");
  check(sqlite3_exec(db,
                     wal ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"
                         : "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;",
                     nullptr, nullptr, nullptr),
        db, "pragmas");
  check(sqlite3_exec(db, "CREATE TABLE t(k TEXT, r INTEGER, PRIMARY KEY(k, r)) WITHOUT ROWID;", nullptr, nullptr,
                     nullptr),
        db, "schema");
  auto prepare = [&](const char *sql) {
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql);
    return s;
  };
  sqlite3_stmt *ins = prepare("INSERT INTO t(k, r) VALUES(?1, ?2)");
  sqlite3_stmt *sel = prepare("SELECT r FROM t WHERE k = ?1");
  sqlite3_stmt *all = prepare("SELECT k, r FROM t ORDER BY k");
  sqlite3_stmt *del = prepare("DELETE FROM t WHERE k = ?1 AND r = ?2");

  measure("insert", n, false, [&] {
    for (std::size_t i = 0; i < n; ++i) {
      const Key k(i);
      sqlite3_bind_text(ins, 1, k.text, kWidth, SQLITE_STATIC);
      sqlite3_bind_int64(ins, 2, static_cast<sqlite3_int64>(i));
      check(sqlite3_step(ins), db, "insert");
      sqlite3_reset(ins);
    }
  });
  measure("look_up", n, false, [&] {
    for (std::size_t i = 0; i < n; ++i) {
      const Key k(i);
      sqlite3_bind_text(sel, 1, k.text, kWidth, SQLITE_STATIC);
      if (sqlite3_step(sel) != SQLITE_ROW) check(SQLITE_ERROR, db, "select");
      sqlite3_reset(sel);
    }
  });
  measure("walk", n, false, [&] {
    std::size_t rows = 0;
    while (sqlite3_step(all) == SQLITE_ROW) ++rows;
    sqlite3_reset(all);
    if (rows != n) check(SQLITE_ERROR, db, "walk");
  });
  measure("delete_half", n / 2, false, [&] {
    for (std::size_t i = 0; i < n; i += 2) {
      const Key k(i);
      sqlite3_bind_text(del, 1, k.text, kWidth, SQLITE_STATIC);
      sqlite3_bind_int64(del, 2, static_cast<sqlite3_int64>(i));
      check(sqlite3_step(del), db, "delete");
      sqlite3_reset(del);
    }
  });
  for (sqlite3_stmt *s : {ins, sel, all, del}) sqlite3_finalize(s);
  bench::print_memory();
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char **argv) {
  const std::string_view side = argc > 1 ? argv[1] : "";
  if (argc != 3 || (side != "korvane" && side != "rollback" && side != "wal")) {
    std::fprintf(stderr, "usage: bench_index korvane|rollback|wal N\n");
    return 2;
  }
  const std::size_t n = std::strtoul(argv[2], nullptr, 10);
  if (n < 2) return 2;
  char pattern[] = "/tmp/kv-bench-index-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  kv::dos::set_drive('C', dir);
  if (side == "korvane") {
    run_ours(n);
  } else {
    run_sqlite(dir + "/bench.sqlite", side == "wal", n);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
