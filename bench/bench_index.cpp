// The index engine against SQLite: N random keys of width 10 inserted,
// looked up, walked in order and half of them deleted, one operation at a
// time. SQLite gets one table with one indexed column, one statement per
// operation in autocommit, journal_mode=OFF and synchronous=OFF, so that
// neither side pays for durability the other does not give. Also prints the
// system calls our engine makes per operation.
#include <korvane/index.h>
#include <kv/drives.h>
#include <kv/faults.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned kWidth = 10;

struct Result {
  double ours = 0, theirs = 0;  // operations per second
  double syscalls = 0;          // ours, per operation
};

using Clock = std::chrono::steady_clock;

double per_second(std::size_t ops, Clock::time_point start) {
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(ops) / s;
}

std::vector<std::string> random_keys(std::size_t n) {
  std::mt19937_64 rng(42);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<std::string> keys(n, std::string(kWidth, ' '));
  for (auto &k : keys)
    for (char &c : k) c = alphabet[rng() % 36];
  return keys;
}

unsigned char *as_index_key(const std::string &k) {
  std::memcpy(indexKey, k.data(), kWidth);
  indexKey[kWidth] = '\0';
  return reinterpret_cast<unsigned char *>(indexKey);
}

void die(const char *what) {
  std::fprintf(stderr, "bench_index: %s failed (errcde %d, %s)\n", what, errcde, errfunc);
  std::exit(1);
}

// Our side: slot 0 on C:\BENCH.IDX.
void run_ours(const std::vector<std::string> &keys, Result (&r)[4]) {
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
  const std::size_t n = keys.size();

  auto measure = [&](Result &into, std::size_t ops, auto &&body) {
    kv::dos::reset_syscall_count();
    const auto start = Clock::now();
    body();
    into.ours = per_second(ops, start);
    into.syscalls = static_cast<double>(kv::dos::syscall_count()) / static_cast<double>(ops);
  };
  measure(r[0], n, [&] {
    for (std::size_t i = 0; i < n; ++i)
      if (avl_insert(0, as_index_key(keys[i]), static_cast<long>(i), 0) != 0) die("avl_insert");
  });
  measure(r[1], n, [&] {
    for (std::size_t i = 0; i < n; ++i)
      if (locate_index(0, as_index_key(keys[i])) < 0) die("locate_index");
  });
  measure(r[2], n, [&] {
    // From the first key in order, n - 1 steps forward.
    if (locate_index(0, as_index_key(std::string(kWidth, ' '))) != -2) die("first key");
    long node = RDBMS[0].Curr_Node;
    if (locate_file(0, node, nullptr) == nullptr && errcde != 0) die("locate_file");
    unsigned char *cursor = B_tree->buffer;
    for (std::size_t steps = 1; steps < n; ++steps)
      if (search_next(0, &node, &cursor) < 0) die("search_next");
    // The last entry has been reached: one more step stays where it is.
    const long last = node;
    if (search_next(0, &node, &cursor) != 0 || node != last) die("walk");
  });
  measure(r[3], n / 2, [&] {
    for (std::size_t i = 0; i < n; i += 2)
      if (avl_delete(0, as_index_key(keys[i]), static_cast<long>(i)) != 0) die("avl_delete");
  });
  DosClose(h);
}

void check(int rc, sqlite3 *db, const char *what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "bench_index: sqlite %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

void run_sqlite(const std::string &path, const std::vector<std::string> &keys, Result (&r)[4]) {
  std::filesystem::remove(path);
  sqlite3 *db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db, "open");
  check(sqlite3_exec(db,
                     "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                     "CREATE TABLE t(k TEXT, r INTEGER); CREATE INDEX t_k ON t(k);",
                     nullptr, nullptr, nullptr),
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
  const std::size_t n = keys.size();

  auto start = Clock::now();
  for (std::size_t i = 0; i < n; ++i) {
    sqlite3_bind_text(ins, 1, keys[i].data(), kWidth, SQLITE_STATIC);
    sqlite3_bind_int64(ins, 2, static_cast<sqlite3_int64>(i));
    check(sqlite3_step(ins), db, "insert");
    sqlite3_reset(ins);
  }
  r[0].theirs = per_second(n, start);

  start = Clock::now();
  for (std::size_t i = 0; i < n; ++i) {
    sqlite3_bind_text(sel, 1, keys[i].data(), kWidth, SQLITE_STATIC);
    if (sqlite3_step(sel) != SQLITE_ROW) check(SQLITE_ERROR, db, "select");
    sqlite3_reset(sel);
  }
  r[1].theirs = per_second(n, start);

  start = Clock::now();
  std::size_t rows = 0;
  while (sqlite3_step(all) == SQLITE_ROW) ++rows;
  sqlite3_reset(all);
  if (rows != n) check(SQLITE_ERROR, db, "walk");
  r[2].theirs = per_second(n, start);

  start = Clock::now();
  for (std::size_t i = 0; i < n; i += 2) {
    sqlite3_bind_text(del, 1, keys[i].data(), kWidth, SQLITE_STATIC);
    sqlite3_bind_int64(del, 2, static_cast<sqlite3_int64>(i));
    check(sqlite3_step(del), db, "delete");
    sqlite3_reset(del);
  }
  r[3].theirs = per_second(n / 2, start);

  for (sqlite3_stmt *s : {ins, sel, all, del}) sqlite3_finalize(s);
  sqlite3_close(db);
  std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char **argv) {
  char pattern[] = "/tmp/kv-bench-index-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  kv::dos::set_drive('C', dir);
  std::vector<std::size_t> sizes{100000, 1000000};
  if (argc > 1) sizes = {static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10))};
  for (const std::size_t n : sizes) {
    const auto keys = random_keys(n);
    Result r[4];
    run_ours(keys, r);
    run_sqlite(dir + "/bench.sqlite", keys, r);
    std::printf("N = %zu keys of width %u (SQLite: autocommit, journal_mode=OFF, synchronous=OFF)\n", n, kWidth);
    std::printf("  %-22s %14s %14s %8s %14s\n", "operation", "korvane op/s", "sqlite op/s", "ratio", "syscalls/op");
    const char *names[] = {"insert", "look up", "walk in key order", "delete half"};
    for (int i = 0; i < 4; ++i)
      std::printf("  %-22s %14.0f %14.0f %7.2fx %14.2f\n", names[i], r[i].ours, r[i].theirs, r[i].ours / r[i].theirs,
                  r[i].syscalls);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
