// What the rollback journal costs: do_Add of a form with two key fields and
// avl_insert alone, each with the journal and without it, beside SQLite in
// WAL mode with synchronous=OFF (each row its own transaction, so that it
// too survives a killed process whole). Prints the rates and ratios.
#include <korvane/forms.h>
#include <korvane/index.h>
#include <kv/index_node.h>
#include <kv/journal.h>
#include <korvane/records.h>
#include <kv/drives.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_support.h"

namespace {

using bench::Clock;
using bench::seconds_since;
const int kRows = getenv("KV_BENCH_ROWS") ? atoi(getenv("KV_BENCH_ROWS")) : 20000;

void row_text(int i, char *no, char *name, char *city) {
  std::snprintf(no, 9, "%08d", (i * 7919) % 100003);  // not in insertion order
  std::snprintf(name, 13, "N%011d", i);
  std::snprintf(city, 21, "City %-15d", i % 977);
}

// Form n of C:\BENCH.FRM with its files named by `tag`, opened.
bool make_form(int n, const std::string &tag) {
  if (!bench::create_form(n, "C:\\" + tag) || do_Open(0) != 0) return false;
  bench::spare = bench::types;
  return true;
}

double run_do_add(int n, const std::string &tag) {
  if (!make_form(n, tag)) return 0;
  char no[16], name[16], city[24];
  const auto start = Clock::now();
  for (int i = 0; i < kRows; ++i) {
    row_text(i, no, name, city);
    if (!bench::add_record(i, no, name, city)) return 0;
  }
  const double rate = kRows / seconds_since(start);
  do_Close();
  return rate;
}

// avl_insert into index slot 0 of a fresh index file.
double run_avl_insert(const std::string &name) {
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen(name.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return 0;
  INDEX header{};
  header.Key_Len = 9;
  header.Max_Obj = kv::node_capacity(9);
  if (write_index_header(h, &header) != 0) return 0;
  RDBMS[0] = ISAM{};
  RDBMS[0].Handle = h;
  Korvane[0] = header;
  Korvane[0].locked = h;
  char no[16], nm[16], city[24];
  const auto start = Clock::now();
  for (int i = 0; i < kRows; ++i) {
    row_text(i, no, nm, city);
    if (avl_insert(0, reinterpret_cast<unsigned char *>(no), i, 1) != 0) return 0;
  }
  const double rate = kRows / seconds_since(start);
  DosClose(h);
  RDBMS[0] = ISAM{};
  return rate;
}

struct Sqlite {
  double rows = 0;  // a row into a table with two indexes
  double keys = 0;  // a key into a table that is its index
};

bool run_sqlite(const std::string &path, Sqlite &rates) {
  sqlite3 *db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE r(no TEXT, name TEXT, city TEXT); CREATE UNIQUE INDEX r_no ON r(no);"
               "CREATE INDEX r_name ON r(name); CREATE TABLE k(no TEXT PRIMARY KEY, recno INTEGER) WITHOUT ROWID;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *row = nullptr, *key = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?, ?)", -1, &row, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO k VALUES (?, ?)", -1, &key, nullptr);
  char no[16], name[16], city[24];
  auto start = Clock::now();
  for (int i = 0; i < kRows; ++i) {
    row_text(i, no, name, city);
    sqlite3_bind_text(row, 1, no, -1, SQLITE_STATIC);
    sqlite3_bind_text(row, 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(row, 3, city, -1, SQLITE_STATIC);
    if (sqlite3_step(row) != SQLITE_DONE) return false;
    sqlite3_reset(row);
  }
  rates.rows = kRows / seconds_since(start);
  start = Clock::now();
  for (int i = 0; i < kRows; ++i) {
    row_text(i, no, name, city);
    sqlite3_bind_text(key, 1, no, -1, SQLITE_STATIC);
    sqlite3_bind_int(key, 2, i);
    if (sqlite3_step(key) != SQLITE_DONE) return false;
    sqlite3_reset(key);
  }
  rates.keys = kRows / seconds_since(start);
  sqlite3_finalize(row);
  sqlite3_finalize(key);
  sqlite3_close(db);
  return true;
}

}  // namespace

int main() {
  const std::filesystem::path dir = bench::make_drive_c();
  if (dir.empty()) return 1;
  // form_wr needs an existing form file.
  if (std::FILE *file = std::fopen((dir / "BENCH.FRM").c_str(), "wb")) std::fclose(file);
  else return 1;
  const double add_on = run_do_add(1, "ON");
  const double avl_on = run_avl_insert("C:\\KEYS1.IDX");
  kv::journal::set_enabled(false);
  const double add_off = run_do_add(2, "OFF");
  const double avl_off = run_avl_insert("C:\\KEYS2.IDX");
  kv::journal::set_enabled(true);
  Sqlite sqlite;
  const bool ok = add_on > 0 && add_off > 0 && avl_on > 0 && avl_off > 0 && run_sqlite((dir / "b.db").string(), sqlite);
  std::filesystem::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "bench_journal: a run failed\n");
    return 1;
  }
  std::printf("journal: %d rows, each its own operation; sqlite WAL, synchronous=OFF, autocommit\n", kRows);
  std::printf("  do_Add      journal %9.0f/s   none %9.0f/s   sqlite row %9.0f/s   journal/sqlite %.2f\n", add_on,
              add_off, sqlite.rows, add_on / sqlite.rows);
  std::printf("  avl_insert  journal %9.0f/s   none %9.0f/s   sqlite key %9.0f/s   journal/sqlite %.2f\n", avl_on,
              avl_off, sqlite.keys, avl_on / sqlite.keys);
  return 0;
}
