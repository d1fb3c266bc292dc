// mksample [--empty] DIR: makes the sample shop in DIR (created if missing;
// files of the sample already there are replaced); with --empty its forms
// and files without any record. DIR becomes drive C: while the sample is
// written, so the files name each other as C:\...
#include <os2.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "kv/drives.h"
#include "shop.h"

int main(int argc, char **argv) {
  const bool empty = argc == 3 && std::string_view(argv[1]) == "--empty";
  if (argc != 2 && !empty) {
    std::fprintf(stderr, "usage: mksample [--empty] DIR\n");
    return 2;
  }
  const char *where = argv[argc - 1];
  std::error_code ec;
  std::filesystem::create_directories(where, ec);
  const auto dir = std::filesystem::canonical(where, ec);
  if (ec || !kv::dos::set_drive('C', dir.string()) || DosSetDefaultDisk(3) != NO_ERROR) {
    std::fprintf(stderr, "mksample: cannot use %s as drive C:\n", where);
    return 1;
  }
  const std::string problem = mksample::build_shop(!empty);
  if (!problem.empty()) {
    std::fprintf(stderr, "mksample: %s\n", problem.c_str());
    return 1;
  }
  if (empty) std::printf("mksample: SHOP.FRM with empty files in %s\n", dir.string().c_str());
  else
    std::printf("mksample: SHOP.FRM with %d customers and their orders in %s\n", mksample::kCustomerCount,
                dir.string().c_str());
  return 0;
}
