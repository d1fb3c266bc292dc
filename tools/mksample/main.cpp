// mksample DIR: makes the sample shop in DIR (created if missing; files of
// the sample already there are replaced). DIR becomes drive C: while the
// sample is written, so the files name each other as C:\...
#include <os2.h>

#include <cstdio>
#include <filesystem>

#include "kv/drives.h"
#include "shop.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mksample DIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  const auto dir = std::filesystem::canonical(argv[1], ec);
  if (ec || !kv::dos::set_drive('C', dir.string()) || DosSetDefaultDisk(3) != NO_ERROR) {
    std::fprintf(stderr, "mksample: cannot use %s as drive C:\n", argv[1]);
    return 1;
  }
  const std::string problem = mksample::build_shop();
  if (!problem.empty()) {
    std::fprintf(stderr, "mksample: %s\n", problem.c_str());
    return 1;
  }
  std::printf("mksample: SHOP.FRM with %d customers and their orders in %s\n", mksample::kCustomerCount,
              dir.string().c_str());
  return 0;
}
