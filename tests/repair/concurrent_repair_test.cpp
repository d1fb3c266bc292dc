// The repair mode beside another program that inserts into the same index:
// the other program's insertions made between the repair's deletion and the
// end of its command stay in the index file. The other program is a second
// process; it inserts exactly when the repair's deletion has let go of the
// index's operation lock.
#include <kv/faults.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "../entry/entry_fixture.h"

namespace {

using namespace entry_test;

// An index insertion or deletion locks the whole index file, from byte 0
// through its operation range, and lets go of it in one call.
constexpr long kIndexOperationLock = 0;
constexpr int kInserted = 1000;  // enough to split the leaf and grow the tree

int g_go[2];    // the repair tells the inserting process to start
int g_done[2];  // and waits until it has inserted everything

// Inserts kInserted keys 10000.. through its own handle of ACCTNO.IDX.
int insert_as_another_program() {
  char go = 0;
  if (read(g_go[0], &go, 1) != 1) return 2;
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen("C:\\ACCTNO.IDX", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return 3;
  RDBMS[0].Handle = h;
  Korvane[0].locked = h;
  if (init_tree_buffers() != 0 || read_index_header(h, &Korvane[0]) != 0) return 4;
  Korvane[0].locked = h;
  for (int i = 0; i < kInserted; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "%05d", 10000 + i);
    if (avl_insert(0, reinterpret_cast<unsigned char *>(key), 100 + i, 0) != 0) return 5;
  }
  const char done = 'd';
  return write(g_done[1], &done, 1) == 1 ? 0 : 6;
}

// Run by the repairing korvane right after its deletion released the
// operation lock: the other program inserts now, while the repair command
// is still under way.
bool g_released = false;
void let_the_other_program_insert() {
  g_released = true;
  const char go = 'g';
  if (write(g_go[1], &go, 1) != 1) return;
  char done = 0;
  if (read(g_done[0], &done, 1) != 1) return;
}

// The account form of one NumKy (R) key with two records (00001, 00002),
// and the other program waiting to insert.
class ConcurrentRepair : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    Layout f(1, 1);
    f.label(2, 1, "No:").field(2, 5, FLD_NUMKY_R, 5);
    f.label(3, 1, "Name:").field(3, 7, FLD_ALPHA_L, 10);
    make_shop({f}, {{"C:\\ACCT.SET", "C:\\ACCTNO.IDX"}});
    ASSERT_EQ(pipe(g_go), 0);
    ASSERT_EQ(pipe(g_done), 0);
    // The other program starts before korvane's threads do.
    other_ = fork();
    ASSERT_GE(other_, 0);
    if (other_ == 0) _exit(insert_as_another_program());
    start();
    take_form(1);
    for (const char *no : {"00001", "00002"}) {
      s().key(Key::Delete);
      type_at(2, 5, no);
      s().key(Key::F4);
      ASSERT_TRUE(no_box()) << s().open_message_box()->text;
    }
  }
  // The repair key, with the other program inserting right after the
  // repair's own index operation; then everything is in the index.
  void repair_beside_the_other_program(Key key, const std::vector<std::pair<std::string, long>> &own) {
    kv::dos::after_unlock(kIndexOperationLock, let_the_other_program_insert);
    s().key(key);
    if (!g_released) {
      ADD_FAILURE() << "the repair made no index operation";
      let_the_other_program_insert();
    }
    int status = 0;
    ASSERT_EQ(waitpid(other_, &status, 0), other_);
    other_ = 0;
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const auto stored = entries("ACCTNO.IDX");
    ASSERT_EQ(stored.size(), own.size() + kInserted);
    EXPECT_EQ(std::vector(stored.begin(), stored.begin() + static_cast<long>(own.size())), own);
    EXPECT_EQ(stored.back(), (std::pair<std::string, long>{"10999", 100 + kInserted - 1}));
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("C:\\ACCTNO.IDX", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    const kv::idx::CheckReport report = kv::idx::check_index(h);
    DosClose(h);
    EXPECT_TRUE(report.sound()) << report.problems.front();
  }
  void TearDown() override {
    if (other_ > 0) {
      kill(other_, SIGKILL);
      waitpid(other_, nullptr, 0);
    }
    EntryTest::TearDown();
  }
  pid_t other_ = 0;
};

TEST_F(ConcurrentRepair, DeleteIndexKeepsWhatAnotherProgramInsertedMeanwhile) {
  s().key(Key::Delete);
  type_at(2, 5, "00001");
  s().key(Key::F9);  // looks the key up
  ASSERT_TRUE(no_box());
  repair_beside_the_other_program(Key::F7, {{"00002", 1}});  // Delete index
}

TEST_F(ConcurrentRepair, InsertIndexKeepsWhatAnotherProgramInsertedMeanwhile) {
  s().key(Key::Delete);
  type_at(2, 5, "00002");
  ctrl_f1();  // the look-up shows the last key
  ASSERT_TRUE(no_box());
  task_mode = 6;
  s().key(Key::End);
  ASSERT_TRUE(no_box());
  type_at(2, 5, "00003");
  // Insert index: 00003 with the last index number.
  repair_beside_the_other_program(Key::F4, {{"00001", 0}, {"00002", 1}, {"00003", 1}});
}

}  // namespace
