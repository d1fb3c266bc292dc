// kvtool load and kvtool export on 100,000 rows of a form with two key
// fields. The same rows go through do_Add alone into one form (the data
// typed already aligned, no checks) and through `kvtool load` from CSV into
// a second form of the same layout, so the load's own cost (reading CSV,
// typing, the entry checks, blank marks and alignment, the process) shows
// beside the insertions themselves. Then `kvtool export --sqlite` of the
// loaded form. KV_BENCH_ROWS changes the number of rows.
#include <stdlib.h>
#include <unistd.h>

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

// The fields of record i as they stand after alignment: a number key not in
// insertion order, a name key of letters, a city.
void record_text(int i, char *no, char *name, char *city) {
  std::snprintf(no, 9, "%08d", (i * 7919) % 100003);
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

bool do_add_alone(double &per_s) {
  if (!make_form(1)) return false;
  char no[16], name[16], city[24];
  const auto start = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    record_text(i, no, name, city);
    if (!bench::add_record(i, no, name, city)) return false;
  }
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

}  // namespace

int main() {
  const std::filesystem::path dir = bench::make_drive_c();
  if (dir.empty()) return 1;
  std::ofstream(dir / "BENCH.FRM", std::ios::binary) << std::string(2 * FORM_BYTES, ' ');

  double add_per_s = 0;
  bool ok = do_add_alone(add_per_s) && make_form(2) && write_csv(dir / "rows.csv");
  do_Close();
  double load_s = -1, export_s = -1;
  if (ok) load_s = bench::run_kvtool(dir, "load BENCH.FRM 2 rows.csv > load.out");
  if (load_s > 0) export_s = bench::run_kvtool(dir, "export --sqlite rows.db BENCH.FRM 2 > export.out");
  std::filesystem::remove_all(dir);
  if (!ok || load_s < 0 || export_s < 0) {
    std::fprintf(stderr, "bench_load: a run failed\n");
    return 1;
  }
  const double load_per_s = kRecords / load_s;
  std::printf("load: %d rows, two key fields\n", kRecords);
  std::printf("  do_Add alone        %10.0f rows/s\n", add_per_s);
  std::printf("  kvtool load (CSV)   %10.0f rows/s   %.2f of do_Add alone   overhead %.1f us/row\n", load_per_s,
              load_per_s / add_per_s, 1e6 * (1.0 / load_per_s - 1.0 / add_per_s));
  std::printf("  kvtool export       %10.0f rows/s   (%.2f s for the SQLite database)\n", kRecords / export_s,
              export_s);
  return 0;
}
