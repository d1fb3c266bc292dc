// mksample [--empty] DIR: makes the sample shop in DIR (created if missing;
// files of the sample already there are replaced); with --empty its forms
// and files without any record. DIR becomes drive C: while the sample is
// written, so the files name each other as C:\...
#include <os2.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "kv/drives.h"
#include "kv/program_options.h"
#include "shop.h"

namespace {

constexpr std::string_view kUsage = R"(usage: mksample [--empty] DIR

Makes the sample shop in DIR (created if missing): SHOP.FRM with a customer
form and an order form, their set, index and data files, 32 customers with
their orders, and the step program SHOP.OOP. With --empty the forms and their
files hold no record. Files of the sample already in DIR are replaced.
)";

}  // namespace

int main(int argc, char **argv) {
  if (const auto status = kv::program::answer_standard(argc, argv, "mksample", kUsage)) return *status;
  const bool empty = argc == 3 && std::string_view(argv[1]) == "--empty";
  if (argc != 2 && !empty) {
    std::fprintf(stderr, "usage: mksample [--empty] DIR\n");
    return 2;
  }
  if (std::string_view(argv[argc - 1]).starts_with('-')) return kv::program::refuse("mksample", argv[argc - 1]);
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
