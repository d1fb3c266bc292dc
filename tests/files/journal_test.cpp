// The journal at the level of single writes: a file an operation first
// changes within its known size and then makes longer goes back to its
// bytes and its size, whether the operation rolls back itself or is killed
// and rolled back by the next program; the signals held during an
// operation reach the handlers that were there before, after it.
#include <gtest/gtest.h>
#include <kv/journal.h>
#include <korvane/status.h>
#include <kv/transfer.h>
#include <kv/dos_calls.h>
#include <kv/file_views.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "../forms/drive_fixture.h"

namespace {

class Journal : public kvtest::DriveC {
 protected:
  HFILE open_file(const std::string &name) {
    HFILE h = 0;
    ULONG action = 0;
    const std::string path = "C:\\" + name;
    EXPECT_EQ(DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              static_cast<APIRET>(NO_ERROR));
    return h;
  }
  // One operation on h: rewrites bytes inside the file as its size is known,
  // then appends past its end.
  static bool change(HFILE h, kv::journal::Scope &scope, const std::string &inside, const std::string &appended,
                     unsigned long end) {
    if (!scope.begin(h, kv::journal::kOperationLock)) return false;
    return kv::locked_write(kv::range_of(h, 10, inside.size()), inside.data(), inside.size()).ok() &&
           kv::locked_write(kv::range_of(h, end, appended.size()), appended.data(), appended.size()).ok();
  }
};

const std::string kOriginal(3000, 'o');

// A handler installed before the journal's keeps getting the signals: at
// once outside an operation, after its end inside one. An ignored signal
// stays ignored. (The journal's handler goes in front at the process's first
// operation: this case comes first.)
volatile sig_atomic_t g_seen = 0;
void count_signal(int) { g_seen = g_seen + 1; }

TEST_F(Journal, HeldSignalsReachTheHandlersThatWereThereBefore) {
  struct sigaction act {};
  act.sa_handler = count_signal;
  sigemptyset(&act.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &act, nullptr), 0);
  act.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGHUP, &act, nullptr), 0);
  put("DATA.DBF", kOriginal);
  HFILE h = open_file("DATA.DBF");
  {
    kv::journal::Scope scope;  // the first operation installs the journal's handler
    ASSERT_TRUE(scope.begin(h, kv::journal::kOperationLock));
    raise(SIGINT);
    raise(SIGHUP);
    EXPECT_EQ(g_seen, 0) << "held during the operation";
    EXPECT_EQ(scope.commit(), 0);
  }
  EXPECT_EQ(g_seen, 1) << "delivered at its end";
  raise(SIGINT);
  EXPECT_EQ(g_seen, 2) << "outside an operation at once";
  DosClose(h);
}

TEST_F(Journal, AFileGrownAfterAChangeInsideGoesBackToItsBytesAndSize) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "rolled back");
    put("DATA.DBF", kOriginal);
    HFILE h = open_file("DATA.DBF");
    char first[16];
    // Its size is known from a read through the mapping, so the first
    // write needs no size; the append does.
    ASSERT_EQ(kv::dos::read_mapped(h, 0, first, sizeof first), kv::dos::ViewRead::done);
    if (!killed) {
      kv::journal::Scope scope;
      ASSERT_TRUE(change(h, scope, "changed", std::string(5000, 'a'), kOriginal.size()));
      ASSERT_EQ(get("DATA.DBF").size(), 8000u);
      scope.rollback();
    } else {
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        kv::journal::Scope scope;
        _exit(change(h, scope, "changed", std::string(5000, 'a'), kOriginal.size()) ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      ASSERT_EQ(get("DATA.DBF").size(), 8000u) << "the killed operation left its change";
      ASSERT_EQ(lock(h, kv::journal::kOperationLock.offset, 1), NO_ERROR);
      ASSERT_TRUE(kv::journal::needs_recovery(h));
      ASSERT_EQ(unlock(h, kv::journal::kOperationLock.offset, 1), NO_ERROR);
      EXPECT_EQ(kv::journal::recover(h), 0);
    }
    EXPECT_EQ(get("DATA.DBF"), kOriginal);
    DosClose(h);
  }
}

// With the size of the file learned, an operation's journal costs no system
// call of its own: a write is its lock, the write and the unlock.
TEST_F(Journal, AWriteWithinTheFileCostsNoCallOfTheJournal) {
  put("DATA.DBF", kOriginal);
  HFILE h = open_file("DATA.DBF");
  char first[16];
  ASSERT_EQ(kv::dos::read_mapped(h, 0, first, sizeof first), kv::dos::ViewRead::done);
  for (int round = 0; round < 2; ++round) {
    kv::dos::reset_syscall_count();
    kv::journal::Scope scope;
    ASSERT_TRUE(scope.begin(h, kv::journal::kOperationLock));
    const std::string bytes = round == 0 ? "first" : "again";
    ASSERT_TRUE(kv::locked_write(kv::range_of(h, 100, bytes.size()), bytes.data(), bytes.size()).ok());
    ASSERT_EQ(scope.commit(), 0);
    // The first operation opens and maps its journal.
    if (round == 1) {
      EXPECT_EQ(kv::dos::syscall_count(), 3u);
    }
  }
  EXPECT_EQ(get("DATA.DBF").substr(100, 5), "again");
  DosClose(h);
}

}  // namespace
