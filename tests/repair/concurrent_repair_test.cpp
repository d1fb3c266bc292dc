// The repair mode beside another program that inserts into the same index:
// the other program's insertions made between the repair's deletion and the
// end of its command stay in the index file. The other program is a second
// process; it inserts exactly when the repair's deletion has let go of the
// index's operation lock.
#include <kv/faults.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "../entry/entry_fixture.h"

namespace {

using namespace entry_test;

constexpr long kOperationLock = 0x7FFFFFF0L;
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
void let_the_other_program_insert() {
  const char go = 'g';
  if (write(g_go[1], &go, 1) != 1) return;
  char done = 0;
  if (read(g_done[0], &done, 1) != 1) return;
}

class ConcurrentRepair : public EntryTest {};

TEST_F(ConcurrentRepair, DeleteIndexKeepsWhatAnotherProgramInsertedMeanwhile) {
  Layout f(1, 1);
  f.label(2, 1, "No:").field(2, 5, FLD_NUMKY_R, 5);
  f.label(3, 1, "Name:").field(3, 7, FLD_ALPHA_L, 10);
  make_shop({f}, {{"C:\\ACCT.SET", "C:\\ACCTNO.IDX"}});
  ASSERT_EQ(pipe(g_go), 0);
  ASSERT_EQ(pipe(g_done), 0);
  // The other program starts before korvane's threads do.
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) _exit(insert_as_another_program());

  start();
  take_form(1);
  for (const char *no : {"00001", "00002"}) {
    s().key(Key::Delete);
    type_at(2, 5, no);
    s().key(Key::F4);
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  }
  s().key(Key::Delete);
  type_at(2, 5, "00001");
  s().key(Key::F9);  // looks the key up
  ASSERT_TRUE(no_box());
  kv::dos::after_unlock(kOperationLock, let_the_other_program_insert);
  s().key(Key::F7);  // Delete index
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const auto stored = entries("ACCTNO.IDX");
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(kInserted) + 1);
  EXPECT_EQ(stored.front(), (std::pair<std::string, long>{"00002", 1}));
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

}  // namespace
