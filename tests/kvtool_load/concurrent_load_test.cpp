// kvtool load beside other programs and under signals: four loads into one
// form at once, and a load stopped by Ctrl+C or SIGTERM, leave sound files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "load_fixture.h"

namespace {

using kvtest::contains;
using kvtest::KvtoolLoad;
using kvtest::read_file;

// A customer name of letters only, distinct for each number.
std::string name_for(int n) {
  std::string name = "Row ";
  for (char c : std::to_string(n)) name += static_cast<char>('A' + (c - '0'));
  return name;
}

// rows customers from number first on, as CSV.
std::string customers(int first, int rows) {
  std::string csv;
  for (int n = first; n < first + rows; ++n) csv += std::to_string(n) + "," + name_for(n) + ",,Leeds,,,\r\n";
  return csv;
}

// Starts kvtool load in dir on file; its output goes to dir/out. batch_rows:
// KVTOOL_BATCH_ROWS for it, when given.
pid_t start_load(const std::string &dir, const std::string &file, const std::string &out,
                 const char *batch_rows = nullptr) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0 || setenv("KORVANE_DRIVE_C", dir.c_str(), 1) != 0) _exit(99);
  if (batch_rows != nullptr && setenv("KVTOOL_BATCH_ROWS", batch_rows, 1) != 0) _exit(99);
  if (freopen(out.c_str(), "w", stdout) == nullptr || dup2(fileno(stdout), 2) < 0) _exit(99);
  execl(KV_TEST_BIN_DIR "/kvtool", "kvtool", "load", "SHOP.FRM", "1", file.c_str(), static_cast<char *>(nullptr));
  _exit(98);
}

int wait_status(pid_t pid) {
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

TEST_F(KvtoolLoad, FourLoadsAtOnceGiveEveryRowOnce) {
  constexpr int kLoads = 4, kEach = 150;
  const std::string dir = sample("shop", false);
  pid_t loads[kLoads];
  for (int k = 0; k < kLoads; ++k) {
    const std::string file = "part" + std::to_string(k) + ".csv";
    std::ofstream(dir + "/" + file, std::ios::binary) << customers(200000 + k * kEach, kEach);
    loads[k] = start_load(dir, file, dir + "/out" + std::to_string(k));
    ASSERT_GT(loads[k], 0);
  }
  for (int k = 0; k < kLoads; ++k) {
    EXPECT_EQ(wait_status(loads[k]), 0) << read_file(dir + "/out" + std::to_string(k));
    EXPECT_EQ(read_file(dir + "/out" + std::to_string(k)),
              "form 1: " + std::to_string(kEach) + " rows loaded, 0 refused\n");
  }
  const auto dumped = kvtool_in(dir, "dump SHOP.FRM 1 --csv --all");
  std::multiset<std::string> numbers;
  std::istringstream lines(dumped.out);
  for (std::string line; std::getline(lines, line);) numbers.insert(line.substr(0, line.find(',')));
  for (int n = 200000; n < 200000 + kLoads * kEach; ++n) EXPECT_EQ(numbers.count(std::to_string(n)), 1u) << n;
  EXPECT_EQ(kvtest::u32(read_file(dir + "/CUSTOMER.DBF"), 4), 32u + kLoads * kEach);
  const auto check = kvtool_in(dir, "check SHOP.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
}

// Stopped part way, the load ends after a whole record: every record it
// wrote is in both indexes and nothing else is.
TEST_F(KvtoolLoad, AStopSignalEndsTheLoadAfterAWholeRecord) {
  for (int sig : {SIGINT, SIGTERM}) {
    const std::string dir = sample("shop" + std::to_string(sig), true);
    constexpr int kRows = 20000;
    std::ofstream(dir + "/many.csv", std::ios::binary) << customers(100000, kRows);
    const pid_t pid = start_load(dir, "many.csv", dir + "/out");
    ASSERT_GT(pid, 0);
    struct stat st {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           (stat((dir + "/CUSTOMER.DBF").c_str(), &st) != 0 || st.st_size < 32 + 200 * 100))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, sig);
    EXPECT_EQ(wait_status(pid), 1) << read_file(dir + "/out");
    const std::string out = read_file(dir + "/out");
    EXPECT_NE(out.find("kvtool: stopped after line "), std::string::npos) << out;
    EXPECT_EQ(out.find("rows/s"), std::string::npos) << "a progress line off a terminal: " << out;
    const unsigned long records = kvtest::u32(read_file(dir + "/CUSTOMER.DBF"), 4);
    EXPECT_GT(records, 0u);
    EXPECT_LT(records, static_cast<unsigned long>(kRows)) << "the load ended before the signal came";
    EXPECT_NE(out.find("form 1: " + std::to_string(records) + " rows loaded"), std::string::npos) << out;
    const auto check = kvtool_in(dir, "check SHOP.FRM 1");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("CUSTNO.IDX: sound: " + std::to_string(records) + " entries"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("CUSTNAME.IDX: sound: " + std::to_string(records) + " entries"), std::string::npos)
        << check.out;
  }
}

// Killed outright (no chance to finish the record), the load leaves the
// files as they were after its last whole record: the next program that
// opens the form puts back whatever the cut record had changed.
TEST_F(KvtoolLoad, AKillLeavesTheFilesAtTheLastWholeRecord) {
  for (int round = 0; round < 3; ++round) {
    const std::string dir = sample("killed" + std::to_string(round), true);
    constexpr int kRows = 20000;
    std::ofstream(dir + "/many.csv", std::ios::binary) << customers(100000, kRows);
    const pid_t pid = start_load(dir, "many.csv", dir + "/out");
    ASSERT_GT(pid, 0);
    struct stat st {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           (stat((dir + "/CUSTOMER.DBF").c_str(), &st) != 0 || st.st_size < 32 + (100 + 150 * round) * 100))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const auto check = kvtool_in(dir, "check SHOP.FRM 1");
    EXPECT_EQ(check.status, 0) << check.out;
    const unsigned long records = kvtest::u32(read_file(dir + "/CUSTOMER.DBF"), 4);
    EXPECT_GT(records, 0u);
    EXPECT_LT(records, static_cast<unsigned long>(kRows)) << "the load ended before the kill";
    EXPECT_NE(check.out.find("CUSTNO.IDX: sound: " + std::to_string(records) + " entries"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("CUSTNAME.IDX: sound: " + std::to_string(records) + " entries"), std::string::npos)
        << check.out;
  }
}

// The load puts its rows in batches of KVTOOL_BATCH_ROWS: killed at any
// moment, it leaves whole batches, each of its rows in both indexes, and
// nothing of the batch it was in (batches of 1000 rows reserve room in the
// data file past their 256th row, which the rollback takes back too).
TEST_F(KvtoolLoad, AKillLeavesWholeBatches) {
  struct Case {
    const char *batch_rows;
    unsigned long batch;
    unsigned long kill_past;  // records the data file has room for
  };
  const Case cases[] = {{"100", 100, 350}, {"100", 100, 650}, {"100", 100, 950}, {"1000", 1000, 1600}};
  int round = 0;
  for (const Case &c : cases) {
    const std::string dir = sample("batches" + std::to_string(round++), true);
    constexpr int kRows = 20000;
    std::ofstream(dir + "/many.csv", std::ios::binary) << customers(100000, kRows);
    const pid_t pid = start_load(dir, "many.csv", dir + "/out", c.batch_rows);
    ASSERT_GT(pid, 0);
    // Killed part way through a batch: records beyond the last whole batch
    // are in the data file.
    struct stat st {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto past = static_cast<off_t>(32 + c.kill_past * 100);
    while (std::chrono::steady_clock::now() < deadline &&
           (stat((dir + "/CUSTOMER.DBF").c_str(), &st) != 0 || st.st_size < past))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const auto check = kvtool_in(dir, "check SHOP.FRM 1");
    EXPECT_EQ(check.status, 0) << check.out;
    const std::string dbf = read_file(dir + "/CUSTOMER.DBF");
    const unsigned long records = kvtest::u32(dbf, 4);
    EXPECT_GE(records, c.batch) << c.batch_rows;
    EXPECT_LT(records, static_cast<unsigned long>(kRows)) << "the load ended before the kill";
    EXPECT_EQ(records % c.batch, 0u) << records << " records: part of a batch stayed";
    EXPECT_EQ(dbf.size(), 32 + records * kvtest::u32(dbf, 12)) << "no record beyond the count";
    EXPECT_NE(check.out.find("CUSTNO.IDX: sound: " + std::to_string(records) + " entries"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("CUSTNAME.IDX: sound: " + std::to_string(records) + " entries"), std::string::npos)
        << check.out;
  }
}

// A load from a pipe that pauses holds no lock while it waits: the batch
// under way is made final first, so another program's check goes ahead
// and finds every row sent so far.
TEST_F(KvtoolLoad, APausedPipeHoldsNoLockWhileTheLoadWaits) {
  const std::string dir = sample("piped", true);
  const std::string fifo = dir + "/rows.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = start_load(dir, "rows.fifo", dir + "/out");
  ASSERT_GT(pid, 0);
  FILE *rows = std::fopen(fifo.c_str(), "w");
  ASSERT_NE(rows, nullptr);
  const std::string first = customers(300000, 100);
  ASSERT_EQ(std::fwrite(first.data(), 1, first.size(), rows), first.size());
  std::fflush(rows);
  struct stat st {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline &&
         (stat((dir + "/CUSTOMER.DBF").c_str(), &st) != 0 || kvtest::u32(read_file(dir + "/CUSTOMER.DBF"), 4) < 100))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A check that found the form locked for good would wait for ever.
  const auto check = shell_in(dir, "KORVANE_DRIVE_C=" + kvtest::shell_quote(dir) +
                                       " timeout 120 '" KV_TEST_BIN_DIR "/kvtool' check SHOP.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("CUSTNO.IDX: sound: 100 entries"), std::string::npos) << check.out;
  const std::string rest = customers(300100, 50);
  ASSERT_EQ(std::fwrite(rest.data(), 1, rest.size(), rows), rest.size());
  std::fclose(rows);
  EXPECT_EQ(wait_status(pid), 0) << read_file(dir + "/out");
  EXPECT_EQ(read_file(dir + "/out"), "form 1: 150 rows loaded, 0 refused\n");
}

// On a terminal a long load shows its progress, and clears it at the end.
// KVTOOL_PROGRESS_AFTER=0 shows the line at once, however fast the machine.
TEST_F(KvtoolLoad, ALongLoadShowsProgressOnATerminal) {
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) to give kvtool a terminal";
  const std::string dir = sample("shop", true);
  std::ofstream(dir + "/many.csv", std::ios::binary) << customers(100000, 6000);
  const auto r = shell_in(dir, "KVTOOL_PROGRESS_AFTER=0 KORVANE_DRIVE_C=" + kvtest::shell_quote(dir) +
                                   " script -qec \"'" KV_TEST_BIN_DIR "/kvtool' load SHOP.FRM 1 many.csv\" /dev/null");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("rows/s"), std::string::npos) << r.out.substr(0, 400);
  EXPECT_NE(r.out.find(" left"), std::string::npos) << r.out.substr(0, 400);
  EXPECT_NE(r.out.find("\r\033[Kform 1: 6000 rows loaded, 0 refused"), std::string::npos)
      << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
}

}  // namespace
