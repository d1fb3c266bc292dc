// Several programs changing one index at once: four processes insert and
// delete interleaved keys; the tree stays sound and holds exactly the
// result of all their operations.
#include <sys/wait.h>
#include <unistd.h>

#include <set>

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

}  // namespace
