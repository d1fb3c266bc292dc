// What the record benchmarks share: the clock, a scratch drive C:, and a
// form of two key fields in cell buffers of their own with its files made.
#pragma once

#include <korvane/forms.h>
#include <korvane/records.h>
#include <kv/drives.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

// A one-to-one 64-bit mix of i (SplitMix64's finaliser): keys made from it
// differ for every i and come in an order unrelated to i.
inline std::uint64_t mixed(std::uint64_t i) {
  std::uint64_t z = i + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The folder of drive C:, where every file of a benchmark lies.
inline std::string drive_c_folder;

// Runs kvtool (beside this program's folder, in bin/) in dir with drive C:
// on it; args may redirect its output. Seconds taken, or a negative value
// when it failed.
// env: more settings for it ("NAME=VALUE").
inline double run_kvtool(const std::filesystem::path &dir, const std::string &args, const std::string &env = "") {
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  const auto kvtool = self.parent_path().parent_path() / "bin" / "kvtool";
  const std::string command = "cd '" + dir.string() + "' && " + env + " KORVANE_DRIVE_C='" + dir.string() + "' '" +
                              kvtool.string() + "' " + args;
  const auto start = Clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = seconds_since(start);
  if (rc != 0) {
    std::fprintf(stderr, "%s failed (%d)\n", command.c_str(), rc);
    return -1;
  }
  return seconds;
}

// A new empty folder under the temporary directory, made drive C: and the
// default disk; empty when it cannot be made.
inline std::filesystem::path make_drive_c() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvbench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  kv::dos::set_drive('C', pattern);
  DosSetDefaultDisk(3);
  drive_c_folder = pattern;
  return pattern;
}

// The cell buffers of the benchmark's form.
inline std::array<char, 24 * 79> types, data, spare;

// The memory of this program, taken while its files are still open: its
// peak resident set (VmHWM; the rusage figure would also count the process
// that started it), which holds both of the others; its private memory now
// (RssAnon: the heap, SQLite's page cache among it); and the resident pages
// of the files of drive C: it maps now (from /proc/self/smaps): the page
// cache of its index or database, shared with every process that maps it.
inline void print_memory() {
  std::FILE *f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return;
  char line[512];
  long kib = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld", &kib) == 1) std::printf("peak %ld\n", kib);
    if (std::sscanf(line, "RssAnon: %ld", &kib) == 1) std::printf("private %ld\n", kib);
  }
  std::fclose(f);
  f = std::fopen("/proc/self/smaps", "r");
  if (f == nullptr) return;
  long mapped = 0;
  bool ours = false;  // the mapping whose lines follow is of a file of drive C:
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "Rss: %ld", &kib) == 1) {
      if (ours) mapped += kib;
    } else if (std::strchr(line, '-') != nullptr && std::strchr(line, '-') < std::strchr(line, ' ')) {
      // A mapping's first line: "start-end perms offset dev inode path".
      ours = !drive_c_folder.empty() && std::strstr(line, drive_c_folder.c_str()) != nullptr;
    }
  }
  std::fclose(f);
  std::printf("mapped %ld\n", mapped);
}

// Text into the cell types (the form) or into the typed data.
inline void put(int row, int col, const char *text, bool typed) {
  std::memcpy((typed ? wdbuf : wbuf) + row * 79 + col, text, std::strlen(text));
}

// Form n of C:\BENCH.FRM: NumKy (R) 8 cells at (2, 5), AlpKy (L) 12 cells at
// (3, 7), AlpNum 20 cells at (4, 7), laid out in the buffers above; then its
// set file base.SET and its indexes baseNO.IDX and baseNM.IDX created.
inline bool create_form(int n, const std::string &base) {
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
  std::strcpy(fmname, "C:\\BENCH.FRM");
  std::strcpy(dlg_file_name, (base + ".SET").c_str());
  records_flag = 0;
  if (do_Create(0) != NEXT_INDEX_NAME) return false;
  records_flag = 1;
  std::strcpy(dlg_file_name, (base + "NO.IDX").c_str());
  if (do_Create(0) != NEXT_INDEX_NAME) return false;
  std::strcpy(dlg_file_name, (base + "NM.IDX").c_str());
  return do_Create(0) == 0;
}

// Record i of the open form typed and added with do_Add.
inline bool add_record(int i, const char *no, const char *name, const char *city) {
  put(2, 5, no, true);
  put(3, 7, name, true);
  put(4, 7, city, true);
  if (const int rc = do_Add(0, 0, 0); rc != 0) {
    std::fprintf(stderr, "do_Add %d: %d %s\n", i, rc, errfunc);
    return false;
  }
  return true;
}

}  // namespace bench
