// CPU time of a whole generation run: 16 forms of 19 members each, each
// listed, its structure written and moved past with Continue, the final
// pass and the merge, part driven on the headless display as a user drives
// it. The run should take well under a second of CPU; every byte goes
// through the writers. (part --generate on the sample: docs/developing.md, Speed.)
#include <os2.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "korvane/forms.h"
#include "kv/drives.h"
#include "kv/headless.h"
#include "part_app.h"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// 16 forms, each with 19 fields of 6 cells under labels "Field <n>".
std::string form_file() {
  std::string bytes(17 * 1920, '\0');
  for (int slot = 1; slot <= 16; ++slot) {
    char *form = bytes.data() + (slot - 1) * 1920;
    auto put = [&](int row, int col, const std::string &text) {
      for (std::size_t i = 0; i < text.size(); ++i) form[row * 80 + col + static_cast<int>(i)] = text[i];
    };
    const std::string number = (slot < 10 ? "0" : "") + std::to_string(slot);
    put(0, 0, number);
    put(0, 3, "C:\\FORM" + number + ".SET");
    for (int n = 0; n < 19; ++n) {
      const int row = 2 + n;
      put(row, 2, "Field" + std::to_string(n) + ":");
      put(row, 11, std::string(6, static_cast<char>(n % 2 ? 0x0d : 0x10)));
    }
    put(23, 77, number);
  }
  return bytes;
}

int run_part() { return part_main(0, nullptr); }

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvbench-part-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path root = pattern;
  std::ofstream(root / "BENCH.FRM", std::ios::binary) << form_file();
  // Each form's set file lists its data file, and both are there: a run
  // needs every file its forms name.
  for (int slot = 1; slot <= 16; ++slot) {
    const std::string number = (slot < 10 ? "0" : "") + std::to_string(slot);
    std::ofstream(root / ("FORM" + number + ".SET"), std::ios::binary)
        << "C:\\FORM" + number + ".DBF" << '\0' << '\x15';
    std::ofstream(root / ("FORM" + number + ".DBF"), std::ios::binary);
  }
  if (!kv::dos::set_drive('C', root.string()) || DosSetDefaultDisk(3) != NO_ERROR) return 1;

  double seconds = 0;
  {
    kv::headless::Session s(run_part);
    s.key(kv::display::Key::F10, kv::display::kAlt);
    auto open = [&](const char *name) {
      s.chr('o', kv::display::kAlt);
      s.fill_entry(108, name);
      s.click_item(113);
    };
    open("C:\\BENCH.TBL");
    s.answer(MBID_YES);
    s.answer(MBID_OK);
    const double start = cpu_seconds();
    open("C:\\BENCH.FRM");
    s.click_item(123);  // list the first form's 19 members
    for (int form = 0; form < 16; ++form) {
      s.click_item(123);  // the page of its closing line
      s.click_item(123);  // its structure
      s.click_item(123);  // the next form, its members listed at once
    }
    // Past the last form: the final pass, the body and the merge.
    s.answer(MBID_OK);  // "It will take more than 10 minutes"
    s.answer(MBID_OK);  // "Compile BENCH.c ..."
    seconds = cpu_seconds() - start;
  }
  const auto bytes = std::filesystem::file_size(root / "BENCH.c");
  if (FPT < 30720) std::printf("part: the run did not reach its end\n");
  std::printf("part: 16 forms of 19 members, %ju bytes of output: %.3f s of CPU (budget: well under 1 s)\n",
              static_cast<std::uintmax_t>(bytes), seconds);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return seconds < 1.0 ? 0 : 1;
}
