// kvtool load and kvtool export on 100,000 rows of a form with two key
// fields. The same rows go through do_Add alone into one form (the data
// typed already aligned, no checks), in plain batches of 2048 and in bulk
// batches of 8192 (do_BulkBatch) into two more, and through `kvtool load`
// from CSV into a second form of the same layout, so the load's own cost
// (reading CSV, typing and checking each row, the process: its start and
// the opening of the form are counted) shows beside the insertions
// themselves. Then `kvtool export --sqlite` of the
// loaded form. KV_BENCH_ROWS changes the number of rows; --keep leaves the
// folder (its path printed) and a copy of it as it was before the loads
// (the same path with "-before"), to run a load again under a profiler.
//
// Beside the load, in the same run: SQLite's import of the same CSV file
// into a table with the same two indexes (a unique one on the number, one
// on the name), in one transaction (WAL, synchronous=OFF, prepared
// statement; the file read and split by the same program, which needs no
// process of its own and no CSV quoting), and the load
// with one row per operation (KVTOOL_BATCH_ROWS=1) into a third form. Both
// sides are checked: the load's summary line and `kvtool check` (every
// index sound with one entry per row), SQLite's row count, distinct
// numbers and one row looked up by number and by name.
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"

namespace {

using bench::Clock;
using bench::seconds_since;
const int kRecords = getenv("KV_BENCH_ROWS") ? atoi(getenv("KV_BENCH_ROWS")) : 100000;

// The first prime from 100003 on that is at least kRecords: i * 7919 modulo
// it numbers every record differently.
long modulus() {
  const auto prime = [](long n) {
    for (long d = 2; d * d <= n; ++d)
      if (n % d == 0) return false;
    return true;
  };
  long m = std::max(100003L, static_cast<long>(kRecords));
  while (!prime(m)) ++m;
  return m;
}
const long kModulus = modulus();

// The fields of record i as they stand after alignment: a number key not in
// insertion order, a name key of letters, a city.
void record_text(int i, char *no, char *name, char *city) {
  std::snprintf(no, 16, "%08ld", (i * 7919L) % kModulus);  // no is 16 bytes; 8 digits below 10^8 rows
  char digits[16];
  std::snprintf(digits, sizeof digits, "%011d", i);
  name[0] = 'N';
  for (int k = 0; k < 11; ++k) name[k + 1] = static_cast<char>('a' + (digits[k] - '0'));
  name[12] = '\0';
  std::snprintf(city, 21, "City %-15d", i % 977);
}

// Form n of BENCH.FRM with its files Bn.SET, BnNO.IDX, BnNM.IDX, Bn.DBF,
// stored in the form file. Left open.
bool make_form(int n) {
  if (!bench::create_form(n, "C:\\B" + std::to_string(n))) return false;
  if (form_wr(0) != 0) return false;
  bench::spare = bench::types;  // the stored form, as form_rd leaves it
  return do_Open(0) == 0;
}

// do_Add alone into form n, in batches of `batch` records (1: none), bulk
// ones (do_BulkBatch: keys sorted in at the end, records in one write) when
// `bulk`.
bool do_add_alone(int n, int batch, double &per_s, bool bulk = false) {
  if (!make_form(n)) return false;
  char no[16], name[16], city[24];
  const auto start = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    if (batch > 1 && i % batch == 0 && (do_EndBatch() != 0 || do_BeginBatch() != 0 || (bulk && do_BulkBatch() != 0)))
      return false;
    record_text(i, no, name, city);
    if (!bench::add_record(i, no, name, city)) return false;
  }
  if (do_EndBatch() != 0) return false;
  per_s = kRecords / seconds_since(start);
  do_Close();
  return true;
}

bool write_csv(const std::filesystem::path &path) {
  std::ofstream out(path, std::ios::binary);
  char no[16], name[16], city[24];
  for (int i = 0; i < kRecords; ++i) {
    record_text(i, no, name, city);
    out << no << ',' << name << ',' << city << "\r\n";
  }
  return static_cast<bool>(out);
}

// SQLite's side: the CSV file imported in one transaction. Seconds, or -1
// when a step failed or the table does not hold what the file holds.
double sqlite_import(const std::filesystem::path &csv, const std::filesystem::path &db_path) {
  const auto start = Clock::now();
  sqlite3 *db = nullptr;
  bool ok = sqlite3_open(db_path.c_str(), &db) == SQLITE_OK;
  const auto exec = [&](const char *sql) { ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
  exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;");
  exec(
      "CREATE TABLE rows(no TEXT NOT NULL, name TEXT NOT NULL, city TEXT);"
      "CREATE UNIQUE INDEX rows_no ON rows(no); CREATE INDEX rows_name ON rows(name);");
  exec("BEGIN");
  sqlite3_stmt *insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO rows VALUES(?,?,?)", -1, &insert, nullptr) == SQLITE_OK;
  std::FILE *in = std::fopen(csv.c_str(), "rb");
  ok = ok && in != nullptr;
  char line[256];
  long rows = 0;
  while (ok && std::fgets(line, sizeof line, in) != nullptr) {
    // The rows hold no quotes: three cells split at the commas, CRLF off.
    char *cells[3] = {line, nullptr, nullptr};
    char *comma = std::strchr(line, ',');
    ok = comma != nullptr;
    if (!ok) break;
    *comma = '\0';
    cells[1] = comma + 1;
    comma = std::strchr(cells[1], ',');
    ok = comma != nullptr;
    if (!ok) break;
    *comma = '\0';
    cells[2] = comma + 1;
    cells[2][std::strcspn(cells[2], "\r\n")] = '\0';
    for (int k = 0; k < 3; ++k) sqlite3_bind_text(insert, k + 1, cells[k], -1, SQLITE_STATIC);
    ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    ++rows;
  }
  if (in != nullptr) std::fclose(in);
  sqlite3_finalize(insert);
  exec("COMMIT");
  const double seconds = seconds_since(start);
  // The table holds every row once, findable by both indexes.
  const auto number = [&](const char *sql) {
    sqlite3_stmt *q = nullptr;
    long n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      n = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    return n;
  };
  char no[16], name[16], city[24], sql[160];
  record_text(kRecords / 2, no, name, city);
  std::snprintf(sql, sizeof sql, "SELECT count(*) FROM rows WHERE no='%s' AND name='%s'", no, name);
  ok = ok && rows == kRecords && number("SELECT count(*) FROM rows") == kRecords &&
       number("SELECT count(DISTINCT no) FROM rows") == kRecords && number(sql) == 1;
  sqlite3_close(db);
  return ok ? seconds : -1;
}

// The load's side checked: its summary, and both indexes sound with one
// entry per row.
bool load_checks(const std::filesystem::path &dir, int form) {
  std::ifstream summary(dir / "load.out");
  std::string said;
  std::getline(summary, said);
  const std::string expected =
      "form " + std::to_string(form) + ": " + std::to_string(kRecords) + " rows loaded, 0 refused";
  if (said != expected) {
    std::fprintf(stderr, "bench_load: the load said \"%s\"\n", said.c_str());
    return false;
  }
  if (bench::run_kvtool(dir, "check BENCH.FRM " + std::to_string(form) + " > check.out") < 0) return false;
  std::ifstream check(dir / "check.out");
  const std::string text((std::istreambuf_iterator<char>(check)), std::istreambuf_iterator<char>());
  const std::string entries = ": sound: " + std::to_string(kRecords) + " entries";
  std::size_t found = 0;
  for (std::size_t at = text.find(entries); at != std::string::npos; at = text.find(entries, at + 1)) ++found;
  if (found != 2) std::fprintf(stderr, "bench_load: kvtool check says\n%s", text.c_str());
  return found == 2;
}

}  // namespace

int main(int argc, char **argv) {
  const bool keep = argc > 1 && std::strcmp(argv[1], "--keep") == 0;
  const std::filesystem::path dir = bench::make_drive_c();
  if (dir.empty()) return 1;
  std::ofstream(dir / "BENCH.FRM", std::ios::binary) << std::string(5 * FORM_BYTES, ' ');

  double add_per_s = 0, batched_per_s = 0, bulk_per_s = 0;
  bool ok = do_add_alone(1, 1, add_per_s) && do_add_alone(4, 2048, batched_per_s) &&
            do_add_alone(5, 8192, bulk_per_s, true) && make_form(2) && make_form(3) && write_csv(dir / "rows.csv");
  do_Close();
  if (ok && keep) std::filesystem::copy(dir, dir.string() + "-before", std::filesystem::copy_options::recursive);
  double load_s = -1, single_s = -1, sqlite_s = -1, export_s = -1;
  if (ok) sqlite_s = sqlite_import(dir / "rows.csv", dir / "import.db");
  if (sqlite_s > 0) load_s = bench::run_kvtool(dir, "load BENCH.FRM 2 rows.csv > load.out");
  if (load_s > 0 && !load_checks(dir, 2)) load_s = -1;
  if (load_s > 0) single_s = bench::run_kvtool(dir, "load BENCH.FRM 3 rows.csv > load.out", "KVTOOL_BATCH_ROWS=1");
  if (single_s > 0 && !load_checks(dir, 3)) single_s = -1;
  if (single_s > 0) export_s = bench::run_kvtool(dir, "export --sqlite rows.db BENCH.FRM 2 > export.out");
  if (keep) std::printf("kept %s\n", dir.c_str());
  else std::filesystem::remove_all(dir);
  if (!ok || sqlite_s < 0 || load_s < 0 || single_s < 0 || export_s < 0) {
    std::fprintf(stderr, "bench_load: a run failed\n");
    return 1;
  }
  const double load_per_s = kRecords / load_s;
  std::printf("load: %d rows, two key fields\n", kRecords);
  std::printf("  do_Add alone        %10.0f rows/s\n", add_per_s);
  std::printf("  do_Add in batches   %10.0f rows/s   (2048 a batch; %.2fx)\n", batched_per_s,
              batched_per_s / add_per_s);
  std::printf("  do_Add, bulk batches %9.0f rows/s   (8192 a batch, do_BulkBatch; %.2fx)\n", bulk_per_s,
              bulk_per_s / add_per_s);
  std::printf("  kvtool load (CSV)   %10.0f rows/s   %.2f of do_Add alone   overhead %.1f us/row\n", load_per_s,
              load_per_s / add_per_s, 1e6 * (1.0 / load_per_s - 1.0 / add_per_s));
  std::printf("  load, a row a time  %10.0f rows/s   (KVTOOL_BATCH_ROWS=1; batches %.2fx)\n", kRecords / single_s,
              single_s / load_s);
  std::printf("  SQLite import       %10.0f rows/s   (one transaction)   load/SQLite %.2fx\n", kRecords / sqlite_s,
              sqlite_s / load_s);
  std::printf("  kvtool export       %10.0f rows/s   (%.2f s for the SQLite database)\n", kRecords / export_s,
              export_s);
  return 0;
}
