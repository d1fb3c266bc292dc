// Searching and browsing a large data file in korvane: with 100,000 records
// behind a NumKy index, the time from a key press (Ctrl-F1 search, PageDown,
// End, Home) until korvane has shown the record and waits for the next key,
// against a budget of 5 ms each. korvane runs on the headless display, so
// the time is that of the command with its screen updates, without a
// terminal's output.
#include <kv/le32.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "korvane_app.h"
#include "kv/drives.h"
#include "kv/headless.h"

namespace {

using bench::Clock;
using kv::display::Key;

constexpr long kRecords = 100000;
constexpr double kBudgetMs = 5.0;
constexpr int kRounds = 200;

// Form 1: a NumKy (R) number of 5 cells at (2, 5), the only key, and an
// Alpha (L) name of 10 cells at (3, 7). Its record is the 15 data bytes and
// two more.
std::string form_record() {
  std::array<unsigned char, max_row * max_col> cells{};
  auto put = [&](int row, int col, const std::string &text) {
    for (std::size_t i = 0; i < text.size(); ++i) cells[row * max_col + col + i] = static_cast<unsigned char>(text[i]);
  };
  put(0, 0, "01");
  put(0, 3, std::string(13, '\x09'));
  put(2, 1, "No:");
  put(2, 5, std::string(5, static_cast<char>(FLD_NUMKY_R)));
  put(3, 1, "Name:");
  put(3, 7, std::string(10, static_cast<char>(FLD_ALPHA_L)));
  put(23, 77, "01");
  std::string out(FORM_BYTES, ' ');
  for (int r = 0; r < max_row; ++r) {
    for (int c = 0; c < max_col; ++c) out[r * 80 + c] = static_cast<char>(cells[r * max_col + c]);
    out[r * 80 + 79] = r + 1 < max_row ? static_cast<char>(cells[(r + 1) * max_col]) : ' ';
  }
  return out;
}

std::string number(long n) {
  char text[8];
  std::snprintf(text, sizeof text, "%05ld", n);
  return text;
}

void put_u32(std::string &bytes, std::size_t at, unsigned long v) {
  kv::put_le32(reinterpret_cast<unsigned char *>(&bytes.at(at + 3)) - 3, static_cast<std::uint32_t>(v));
}

// The form file, its files made with the library, the data file written
// whole and the index filled key by key.
bool make_files(const std::filesystem::path &dir) {
  std::ofstream(dir / "ACCT.FRM", std::ios::binary) << form_record();
  std::array<char, KV_CELLS> types{}, data{}, spare{};
  wbuf = types.data();
  wdbuf = data.data();
  temp_buffer = spare.data();
  std::strcpy(fmname, "C:\\ACCT.FRM");
  cur_form = 0;
  FPT = 0;
  if (form_rd(0) != 0) return false;
  std::strcpy(dlg_file_name, "C:\\ACCT.SET");
  records_flag = 0;
  if (do_Create(0) != NEXT_INDEX_NAME) return false;
  std::strcpy(dlg_file_name, "C:\\ACCTNO.IDX");
  records_flag = 1;
  if (do_Create(0) != 0) return false;

  const unsigned long rec_size = 17;
  std::string file(32 + kRecords * rec_size, '\0');
  file[0] = 3;
  put_u32(file, 4, kRecords);
  put_u32(file, 8, 32);
  put_u32(file, 12, rec_size);
  for (long r = 0; r < kRecords; ++r) {
    std::string rec = number(r) + "NAME      ";
    std::memcpy(&file[32 + r * rec_size], rec.data(), rec.size());
  }
  std::ofstream(dir / "ACCT.DBF", std::ios::binary) << file;

  if (do_Open(0) != 0) return false;
  for (long r = 0; r < kRecords; ++r) {
    std::memset(indexKey, 0, sizeof indexKey);
    std::strcpy(indexKey, number(r).c_str());
    if (avl_insert(0, reinterpret_cast<unsigned char *>(indexKey), r, 1) != 0) return false;
  }
  do_Close();
  wbuf = wdbuf = temp_buffer = nullptr;
  records_flag = 0;
  korvane::set_mode(korvane::TaskMode::kNoFormFile);
  kv::set_screen_mode(kv::ScreenMode::kStartUp);
  return true;
}

struct Timing {
  const char *what;
  std::vector<double> ms;
};

void report(const Timing &t) {
  std::vector<double> v = t.ms;
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  const double mean = sum / static_cast<double>(v.size());
  const double median = v[v.size() / 2];
  const double p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  std::printf("%-10s %4zu runs  mean %6.3f ms  median %6.3f ms  p99 %6.3f ms  max %6.3f ms  %s\n", t.what, v.size(),
              mean, median, p99, v.back(), p99 < kBudgetMs ? "within 5 ms" : "OVER 5 ms");
}

double timed(const std::function<void()> &press) {
  const auto start = Clock::now();
  press();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  const std::filesystem::path dir = bench::make_drive_c();
  if (dir.empty()) return 1;
  const auto built = Clock::now();
  if (!make_files(dir)) {
    std::fprintf(stderr, "bench_browse: could not make the files\n");
    return 1;
  }
  std::printf("bench_browse: %ld records made in %.1f s\n", kRecords, bench::seconds_since(built));

  int failures = 0;
  {
    kv::headless::Session s(korvane_main);
    s.key(Key::F10, kv::display::kAlt);  // maximise
    std::strcpy(fmname, "C:\\ACCT.FRM");
    korvane::state().form_index = 0;
    FPT = 0;
    korvane::set_mode(korvane::TaskMode::kFormList);
    s.key(Key::Enter);  // take the form into use

    Timing search{"search", {}}, down{"PageDown", {}}, end{"End", {}}, home{"Home", {}};
    for (int i = 0; i < kRounds; ++i) {
      const std::string key = number((i * 7919L) % kRecords);
      cur_row = 2;
      cur_col = 5;
      s.type(key);
      search.ms.push_back(timed([&] { s.key(Key::F1, kv::display::kCtrl); }));
      if (std::string(&wdbuf[2 * max_col + 5], 5) != key) ++failures;
      down.ms.push_back(timed([&] { s.key(Key::PageDown); }));
      end.ms.push_back(timed([&] { s.key(Key::End); }));
      home.ms.push_back(timed([&] { s.key(Key::Home); }));
      if (std::string(&wdbuf[2 * max_col + 5], 5) != "00000") ++failures;
    }
    if (s.open_message_box()) {
      std::fprintf(stderr, "bench_browse: a message box is open: %s\n", s.open_message_box()->text.c_str());
      ++failures;
    }
    for (const Timing *t : {&search, &down, &end, &home}) report(*t);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (failures != 0) std::fprintf(stderr, "bench_browse: %d records were not the ones expected\n", failures);
  return failures == 0 ? 0 : 1;
}
