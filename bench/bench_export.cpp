// kvtool export of 1,000,000 records of a form with two key fields (a number
// and a name) and a text field: into a new SQLite database and into a
// PostgreSQL server of the benchmark's own (Unix socket, fsync off), rows per
// second of each, the whole process counted (reading the index and the
// records, writing, the indexes). KV_BENCH_ROWS changes the number of rows.
#include <kv/postgres_server.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"

namespace {

using bench::Clock;
using bench::seconds_since;
const int kRecords = getenv("KV_BENCH_ROWS") ? atoi(getenv("KV_BENCH_ROWS")) : 1000000;

bool fill_form() {
  if (!bench::create_form(1, "C:\\B1") || form_wr(0) != 0) return false;
  bench::spare = bench::types;
  if (do_Open(0) != 0) return false;
  char no[16], name[16], city[24], digits[16];
  for (int i = 0; i < kRecords; ++i) {
    // Distinct numbers out of key order: i times a unit modulo a prime below 10^8.
    std::snprintf(no, 9, "%08lld", static_cast<long long>(i) * 7919 % 99999989);
    std::snprintf(digits, sizeof digits, "%011d", i);
    name[0] = 'N';
    for (int k = 0; k < 11; ++k) name[k + 1] = static_cast<char>('a' + (digits[k] - '0'));
    name[12] = '\0';
    std::snprintf(city, 21, "City %-15d", i % 977);
    if (!bench::add_record(i, no, name, city)) return false;
  }
  do_Close();
  return true;
}

}  // namespace

int main() {
  const std::filesystem::path dir = bench::make_drive_c();
  if (dir.empty()) return 1;
  std::ofstream(dir / "BENCH.FRM", std::ios::binary) << std::string(FORM_BYTES, ' ');
  const bool filled = fill_form();
  const kv::testing::PostgresServer server;
  double sqlite_s = -1, postgres_s = -1;
  if (filled) sqlite_s = bench::run_kvtool(dir, "export --sqlite rows.db BENCH.FRM 1 >/dev/null");
  if (filled && server.ok())
    postgres_s = bench::run_kvtool(
        dir, "export --postgres " + kv::testing::PostgresServer::quoted(server.conninfo()) + " BENCH.FRM 1 >/dev/null");
  std::filesystem::remove_all(dir);
  if (!server.ok()) std::fprintf(stderr, "bench_export: %s\n", server.why().c_str());
  if (!filled || sqlite_s < 0 || postgres_s < 0) {
    std::fprintf(stderr, "bench_export: a run failed\n");
    return 1;
  }
  std::printf("export: %d records, two key fields and a text field\n", kRecords);
  std::printf("  kvtool export --sqlite     %10.0f rows/s   (%.2f s)\n", kRecords / sqlite_s, sqlite_s);
  std::printf("  kvtool export --postgres   %10.0f rows/s   (%.2f s, %.2f of the SQLite export's time)\n",
              kRecords / postgres_s, postgres_s, postgres_s / sqlite_s);
  return 0;
}
