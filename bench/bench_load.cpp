// kvtool load and kvtool export on 100,000 rows of a form with two key
// fields. The same rows go through do_Add alone into one form (the data
// typed already aligned, no checks) and through `kvtool load` from CSV into
// a second form of the same layout, so the load's own cost (reading CSV,
// typing, the entry checks, blank marks and alignment, the process) shows
// beside the insertions themselves. Then `kvtool export --sqlite` of the
// loaded form. KV_BENCH_ROWS changes the number of rows.
#include <korvane/forms.h>
#include <korvane/records.h>
#include <kv/drives.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
const int kRecords = getenv("KV_BENCH_ROWS") ? atoi(getenv("KV_BENCH_ROWS")) : 100000;

std::array<char, 24 * 79> types, data, spare;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void put(int row, int col, const char *text, bool typed) {
  std::memcpy((typed ? wdbuf : wbuf) + row * 79 + col, text, std::strlen(text));
}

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

// Form n of BENCH.FRM: NumKy (R) 8 cells, AlpKy (L) 12 cells, AlpNum 20
// cells; its files Bn.SET, BnNO.IDX, BnNM.IDX, Bn.DBF. Left open.
bool make_form(int n) {
  types.fill(0);
  data.fill(' ');
  wbuf = types.data();
  wdbuf = data.data();
  temp_buffer = spare.data();
  const std::string no = "0" + std::to_string(n);
  put(0, 0, no.c_str(), false);
  std::memset(wbuf + 3, 9, 13);
  put(2, 1, "No:", false);
  std::memset(wbuf + 2 * 79 + 5, 29, 8);
  put(3, 1, "Name:", false);
  std::memset(wbuf + 3 * 79 + 7, 25, 12);
  put(4, 1, "City:", false);
  std::memset(wbuf + 4 * 79 + 7, 19, 20);
  put(23, 77, no.c_str(), false);
  spare = types;
  wdbuf[4 * 79 + 27] = 0x15;
  eod_row = 4;
  eod_col = 27;
  cur_form = n - 1;
  FPT = (n - 1) * FORM_BYTES;
  const std::string base = "C:\\B" + std::to_string(n);
  std::strcpy(fmname, "C:\\BENCH.FRM");
  std::strcpy(dlg_file_name, (base + ".SET").c_str());
  records_flag = 0;
  if (do_Create(0) != NEXT_INDEX_NAME) return false;
  records_flag = 1;
  std::strcpy(dlg_file_name, (base + "NO.IDX").c_str());
  if (do_Create(0) != NEXT_INDEX_NAME) return false;
  std::strcpy(dlg_file_name, (base + "NM.IDX").c_str());
  if (do_Create(0) != 0) return false;
  if (form_wr(0) != 0) return false;
  spare = types;  // the stored form, as form_rd leaves it
  return do_Open(0) == 0;
}

bool do_add_alone(double &per_s) {
  if (!make_form(1)) return false;
  char no[16], name[16], city[24];
  const auto start = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    record_text(i, no, name, city);
    put(2, 5, no, true);
    put(3, 7, name, true);
    put(4, 7, city, true);
    if (const int rc = do_Add(0, 0, 0); rc != 0) {
      std::fprintf(stderr, "do_Add %d: %d %s\n", i, rc, errfunc);
      return false;
    }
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

// Runs kvtool (beside this program's folder, in bin/) in dir; seconds taken,
// or a negative value when it failed.
double run_kvtool(const std::filesystem::path &dir, const std::string &args) {
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  const auto kvtool = self.parent_path().parent_path() / "bin" / "kvtool";
  const std::string command =
      "cd '" + dir.string() + "' && KORVANE_DRIVE_C='" + dir.string() + "' '" + kvtool.string() + "' " + args;
  const auto start = Clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = seconds_since(start);
  if (rc != 0) {
    std::fprintf(stderr, "bench_load: %s failed (%d)\n", command.c_str(), rc);
    return -1;
  }
  return seconds;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvbench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path dir = pattern;
  kv::dos::set_drive('C', dir.string());
  DosSetDefaultDisk(3);
  std::ofstream(dir / "BENCH.FRM", std::ios::binary) << std::string(2 * FORM_BYTES, ' ');

  double add_per_s = 0;
  bool ok = do_add_alone(add_per_s) && make_form(2) && write_csv(dir / "rows.csv");
  do_Close();
  double load_s = -1, export_s = -1;
  if (ok) load_s = run_kvtool(dir, "load BENCH.FRM 2 rows.csv > load.out");
  if (load_s > 0) export_s = run_kvtool(dir, "export --sqlite rows.db BENCH.FRM 2 > export.out");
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
