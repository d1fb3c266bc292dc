// What each system call left on our index and record paths costs here: an
// uncontended byte-range lock and its release, a 4096-byte pread and
// pwrite, a 42-byte pwrite (a record), an fstat, the seek to the end that learns a file's size instead,
// and beside them a node copied out of the file's
// mapping (no call). Prints "call NAME NANOSECONDS" lines for
// bench/run_bench.py.
#include <kv/drives.h>
#include <kv/file_views.h>
#include <korvane/operation_lock.h>
#include <os2.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 200000;

template <typename Body>
void time_call(const char *name, Body &&body) {
  const auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) body(i);
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kRounds;
  std::printf("call %s %.0f\n", name, ns);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/kv-bench-calls-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  kv::dos::set_drive('C', dir);
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen("C:\\CALLS.IDX", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return 1;
  std::array<unsigned char, 4096> node{};
  constexpr int kNodes = 256;
  ULONG done = 0;
  for (int n = 0; n < kNodes; ++n) DosWrite(h, node.data(), node.size(), &done);
  auto at = [](int i) { return static_cast<ULONG>((i % kNodes) * 4096); };
  bool ok = true;
  time_call("lock_and_unlock", [&](int) {
    const FILELOCK range{KV_OPERATION_LOCK_OFFSET, KV_OPERATION_LOCK_BYTES};
    ok &= DosSetFileLocks(h, nullptr, &range, 2000, LOCK_SHARED) == NO_ERROR;
    ok &= DosSetFileLocks(h, &range, nullptr, 2000, 0) == NO_ERROR;
  });
  time_call("pread_4096", [&](int i) {
    ULONG pos = 0, got = 0;
    DosSetFilePtr(h, static_cast<LONG>(at(i)), FILE_BEGIN, &pos);
    ok &= DosRead(h, node.data(), node.size(), &got) == NO_ERROR && got == node.size();
  });
  time_call("pwrite_4096", [&](int i) {
    ULONG pos = 0;
    DosSetFilePtr(h, static_cast<LONG>(at(i)), FILE_BEGIN, &pos);
    ok &= DosWrite(h, node.data(), node.size(), &done) == NO_ERROR;
  });
  time_call("pwrite_42", [&](int i) {
    ULONG pos = 0;
    DosSetFilePtr(h, static_cast<LONG>(at(i)), FILE_BEGIN, &pos);
    ok &= DosWrite(h, node.data(), 42, &done) == NO_ERROR;
  });
  const int fd = ::open((dir + "/CALLS.IDX").c_str(), O_RDONLY);
  time_call("fstat", [&](int) {
    struct stat st {};
    ok &= ::fstat(fd, &st) == 0;
  });
  time_call("lseek_end", [&](int) { ok &= ::lseek(fd, 0, SEEK_END) >= 0; });
  ::close(fd);
  time_call("mapped_copy_4096",
            [&](int i) { ok &= kv::dos::read_mapped(h, at(i), node.data(), node.size()) == kv::dos::ViewRead::done; });
  DosClose(h);
  std::filesystem::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "bench_calls: a call failed\n");
    return 1;
  }
  return 0;
}
