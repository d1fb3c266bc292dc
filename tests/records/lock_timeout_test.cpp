// A record operation takes every lock it needs before its first change: a
// lock that times out changes nothing. Signals that arrive during an
// operation take effect after it.
#include <gtest/gtest.h>
#include <kv/journal.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "records_fixture.h"

namespace {

class LockTimeout : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    type_customer(form, "10101", "Alpha   ");
    ASSERT_EQ(do_Add(0, 0, 0), 0);
  }
  // Another handle holds the operation lock of the name index, as another
  // program inserting would.
  HFILE hold_name_index() {
    HFILE h = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen("C:\\CUSTNAME.IDX", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    EXPECT_EQ(lock(h, kv::journal::kOperationLock.offset, 1), NO_ERROR);
    return h;
  }
  kvtest::FormCells form;
};

TEST_F(LockTimeout, AnInsertionThatCannotLockAnIndexChangesNothing) {
  const std::string number_index = get("CUSTNO.IDX"), data = get("CUST.DBF");
  const HFILE other = hold_name_index();
  type_customer(form, "10102", "Beta    ");
  EXPECT_EQ(do_Add(0, 0, 0), -8);
  EXPECT_EQ(get("CUSTNO.IDX"), number_index) << "the first index was not touched";
  EXPECT_EQ(get("CUST.DBF"), data);
  DosClose(other);
  EXPECT_EQ(do_Add(0, 0, 0), 0) << "and the insertion goes in once the lock is free";
  EXPECT_EQ(entries(0, "10102"), std::vector<long>{1});
}

TEST_F(LockTimeout, ADeletionThatCannotLockAnIndexChangesNothing) {
  const std::string number_index = get("CUSTNO.IDX");
  const HFILE other = hold_name_index();
  type_customer(form, "10101", "Alpha   ");
  cur_index = 0;
  RDBMS[0].SaveKey = 0;
  EXPECT_EQ(do_Delete(0, 0, 0), -8);
  EXPECT_EQ(get("CUSTNO.IDX"), number_index) << "no entry was removed";
  DosClose(other);
  EXPECT_EQ(entries(0, "10101"), std::vector<long>{0});
}

// SIGTERM raised in the middle of an operation ends the program only once
// the operation is done: the record is whole.
TEST_F(LockTimeout, ATerminationDuringAnOperationWaitsForItsEnd) {
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kv::journal::Scope scope;
    if (!scope.begin(CurDat[0].File, kv::journal::kOperationLock)) _exit(10);
    raise(SIGTERM);
    type_customer(form, "10102", "Beta    ");
    const int rc = do_Add(0, 0, 0);  // inside the operation under way
    scope.commit();
    _exit(rc == 0 ? 20 : 21);  // not reached: SIGTERM takes effect at the commit
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(entries(0, "10102"), std::vector<long>{1}) << "the insertion under way was finished";
  EXPECT_EQ(kvtest::u32(get("CUST.DBF"), 4), 2u);
}

}  // namespace
