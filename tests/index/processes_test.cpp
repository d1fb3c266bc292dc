// Several programs changing one index at once: four processes insert and
// delete interleaved keys; the tree stays sound and holds exactly the
// result of all their operations.
#include <kv/dos_calls.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <new>
#include <set>
#include <thread>

#include "child_processes.h"
#include "index_fixture.h"

namespace {

using namespace kvtest;

constexpr int kProcesses = 4;
constexpr int kPerProcess = 1200;
constexpr unsigned kWidth = 77;

std::string wide_numbered(int i) { return IndexTest::padded(numbered(i), kWidth); }

// Process p owns keys j * 4 + p; after inserting key j it deletes key j - 2
// when j % 3 == 2, so every third key of each process goes again.
int work(int p) {
  for (int j = 0; j < kPerProcess; ++j) {
    const int mine = j * kProcesses + p;
    if (avl_insert(0, IndexTest::key(wide_numbered(mine), kWidth), mine, 0) != 0) return 10;
    if (j % 3 == 2) {
      const int old = (j - 2) * kProcesses + p;
      if (avl_delete(0, IndexTest::key(wide_numbered(old), kWidth), old) != 0) return 11;
    }
  }
  return 0;
}

TEST_F(IndexTest, FourProcessesInsertAndDeleteAtOnce) {
  create(0, "SHARED.IDX", kWidth);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      open(0, "SHARED.IDX");  // a handle of its own, as another program has
      _exit(work(p));
    }
    children.push_back(pid);
  }
  kvtest::expect_children_succeed(children);
  open(0, "SHARED.IDX");
  EXPECT_EQ(problems(0), "");
  std::set<std::pair<std::string, long>> expected;
  for (int p = 0; p < kProcesses; ++p)
    for (int j = 0; j < kPerProcess; ++j) {
      const bool deleted = j % 3 == 0 && j + 2 < kPerProcess;
      if (!deleted) expected.emplace(wide_numbered(j * kProcesses + p), j * kProcesses + p);
    }
  const auto stored = entries(0);
  const std::set<std::pair<std::string, long>> got(stored.begin(), stored.end());
  EXPECT_EQ(stored.size(), expected.size());
  EXPECT_TRUE(got == expected);
  const std::string command =
      std::string(KV_TEST_BIN_DIR) + "/kvtool index check " + host("SHARED.IDX") + " >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// A writer's progress, seen by the readers and the test.
struct Progress {
  std::atomic<int> started{0};  // keys 0 .. started - 1 have been begun
  std::atomic<int> done{0};     // keys 0 .. done - 1 are in
  std::atomic<bool> stop{false};
};

constexpr unsigned kShortWidth = 10;
long look_up_short(int i) { return locate_index(0, IndexTest::key(numbered(i), kShortWidth)); }

// Looks up keys until told to stop, each checked against the writer's
// progress: a key done before the look-up began is found with its record,
// one not begun when it ended is not found.
int check_until_stopped(Progress &p, unsigned seed) {
  for (unsigned n = seed; !p.stop.load(); n = n * 1103515245U + 12345U) {
    const int done = p.done.load();
    const int k = static_cast<int>((n >> 8) % static_cast<unsigned>(done + 50));
    const long got = look_up_short(k);
    const int started = p.started.load();
    if (k < done && got != k) return 20;
    if (k >= started && got != -2) return 21;
  }
  return 0;
}

// A writer killed (SIGKILL) at any point of its insertions, claimed changes
// of the nodes under way, while readers look up beside it: no reader ever
// gets a wrong answer, the next program's lock rolls back what it left, and
// look-ups need no system call again once that is done.
TEST_F(IndexTest, AWriterKilledMidwayLeavesLookUpsRight) {
  create(0, "KILLED.IDX", kShortWidth);
  void *shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto *progress = new (shared) Progress{};
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    open(0, "KILLED.IDX");
    for (int j = 0;; ++j) {
      progress->started.store(j + 1);
      if (avl_insert(0, IndexTest::key(numbered(j), kShortWidth), j, 0) != 0) _exit(10);
      progress->done.store(j + 1);
    }
  }
  std::vector<pid_t> readers;
  for (unsigned r = 0; r < 2; ++r) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      open(0, "KILLED.IDX");
      _exit(check_until_stopped(*progress, r + 1));
    }
    readers.push_back(pid);
  }
  // Past a few splits of leaves and of the root.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (progress->done.load() < 3000 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(kill(writer, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFSIGNALED(status));
  const int done = progress->done.load();
  const int started = progress->started.load();
  EXPECT_GE(done, 3000);

  open(0, "KILLED.IDX");
  for (int k = 0; k < done; ++k) ASSERT_EQ(look_up_short(k), k) << k;
  const long last = look_up_short(started - 1);
  EXPECT_TRUE(last == started - 1 || last == -2) << last;
  EXPECT_EQ(look_up_short(started), -2);
  EXPECT_EQ(problems(0), "");
  kv::dos::reset_syscall_count();
  EXPECT_EQ(look_up_short(done / 2), done / 2);
  EXPECT_EQ(kv::dos::syscall_count(), 0u) << "every node version settled";
  progress->stop.store(true);
  kvtest::expect_children_succeed(readers);
  munmap(shared, sizeof(Progress));
}

}  // namespace
