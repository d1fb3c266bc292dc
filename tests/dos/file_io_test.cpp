// DosOpen actions and access, DosRead/DosWrite/DosSetFilePtr semantics, and
// the system-call cost of an index node access.
#include <fcntl.h>
#include <kv/faults.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dos_fixture.h"

namespace {

using FileIo = DosTest;

// One row of the table: the state before, the flags, and what is expected. action is compared only
// if rc is NO_ERROR, so the 0 in failing rows is not checked. An empty content_after means a file
// of no bytes, unlike null.
struct OpenCase {
  const char *what;
  bool exists;
  ULONG flags;
  APIRET rc;
  ULONG action;
  const char *content_after;  // host file afterwards; null: no file
};

TEST_F(FileIo, OpenActionsTable) {
  // Flags combine a choice for a file that exists with one for a file that does not. Without
  // create a missing file is an error, and with replace the old content goes.
  const ULONG open = OPEN_ACTION_OPEN_IF_EXISTS, replace = OPEN_ACTION_REPLACE_IF_EXISTS,
              fail = OPEN_ACTION_FAIL_IF_EXISTS, create = OPEN_ACTION_CREATE_IF_NEW;
  const OpenCase cases[] = {
      {"open existing", true, open, NO_ERROR, FILE_EXISTED, "old"},
      {"open missing", false, open, ERROR_FILE_NOT_FOUND, 0, nullptr},
      {"open or create, existing", true, open | create, NO_ERROR, FILE_EXISTED, "old"},
      {"open or create, missing", false, open | create, NO_ERROR, FILE_CREATED, ""},
      {"replace existing", true, replace, NO_ERROR, FILE_TRUNCATED, ""},
      {"replace missing", false, replace, ERROR_FILE_NOT_FOUND, 0, nullptr},
      {"replace or create, missing", false, replace | create, NO_ERROR, FILE_CREATED, ""},
      {"create only, existing", true, fail | create, ERROR_FILE_EXISTS, 0, "old"},
      {"create only, missing", false, fail | create, NO_ERROR, FILE_CREATED, ""},
      {"no action at all", true, 0, ERROR_INVALID_PARAMETER, 0, "old"},
      {"unknown action", true, 0x0003, ERROR_INVALID_PARAMETER, 0, "old"},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(tc.what);
    // Each row starts from its own state, whatever the row before created or truncated.
    std::filesystem::remove(c("F.DAT"));
    if (tc.exists) put(c("F.DAT"), "old");
    HFILE h = 0;
    ULONG action = 0;
    // Passing &h keeps the handle open, so a successful row closes it below.
    EXPECT_EQ(open_rc("C:\\F.DAT", tc.flags, &h, &action), tc.rc);
    if (tc.rc == NO_ERROR) {
      EXPECT_EQ(action, tc.action);
      EXPECT_EQ(DosClose(h), NO_ERROR);
    }
    if (tc.content_after == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(c("F.DAT")));
    } else {
      EXPECT_EQ(get(c("F.DAT")), tc.content_after);
    }
  }
}

TEST_F(FileIo, OpenRefusesBadModesDirectoriesAndNullOutputs) {
  put(c("F.DAT"), "x");
  std::filesystem::create_directory(c("SUB"));
  const ULONG open = OPEN_ACTION_OPEN_IF_EXISTS;
  // The access part of the mode knows read, write and both; 3 is none of them.
  EXPECT_EQ(open_rc("F.DAT", open, nullptr, nullptr, 0x0003 | OPEN_SHARE_DENYNONE), ERROR_INVALID_ACCESS);
  // The mode must name a sharing choice: leaving it out is an error and not a default.
  EXPECT_EQ(open_rc("F.DAT", open, nullptr, nullptr, OPEN_ACCESS_READWRITE), ERROR_INVALID_PARAMETER);
  for (ULONG share : {OPEN_SHARE_DENYREADWRITE, OPEN_SHARE_DENYWRITE, OPEN_SHARE_DENYREAD, OPEN_SHARE_DENYNONE}) {
    // open_rc closes its handle at once, so the four share modes never meet each other.
    EXPECT_EQ(open_rc("F.DAT", open, nullptr, nullptr, OPEN_ACCESS_READWRITE | share), NO_ERROR) << share;
  }
  // Directories, the root included, exist but cannot be opened as files, hence access denied and
  // not file not found.
  EXPECT_EQ(open_rc("SUB", open), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open_rc("C:\\", open), ERROR_ACCESS_DENIED);
  // Creating makes the file only, never the directory in front of it.
  EXPECT_EQ(open_rc("NOWHERE\\F.DAT", open | OPEN_ACTION_CREATE_IF_NEW), ERROR_PATH_NOT_FOUND);
  ULONG action = 0;
  EXPECT_EQ(
      DosOpen("F.DAT", nullptr, &action, 0, FILE_NORMAL, open, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
      ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosOpen(nullptr, nullptr, &action, 0, 0, open, 0, nullptr), ERROR_INVALID_PARAMETER);
}

// The size 100 takes effect when the file is created; the 7 passed with the later open of the
// existing file is ignored and does not shorten it.
TEST_F(FileIo, InitialSizeAppliesToNewAndReplacedFilesOnly) {
  HFILE h = 0;
  ULONG action = 0;
  const ULONG mode = OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE;
  ASSERT_EQ(DosOpen("SIZED", &h, &action, 100, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW, mode, nullptr), NO_ERROR);
  DosClose(h);
  EXPECT_EQ(std::filesystem::file_size(c("SIZED")), 100u);
  ASSERT_EQ(DosOpen("SIZED", &h, &action, 7, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, mode, nullptr), NO_ERROR);
  DosClose(h);
  EXPECT_EQ(std::filesystem::file_size(c("SIZED")), 100u);
}

// Reads, writes and moves share one position per handle, followed here step by step on ten digits.
TEST_F(FileIo, ReadWriteSeekKeepOnePosition) {
  HFILE h = open_rw("C:\\DATA.BIN");
  write_text(h, "0123456789");
  ULONG at = 99;
  // A move by 0 from the current position changes nothing and is the way to ask for it. The write
  // left it at 10.
  ASSERT_EQ(DosSetFilePtr(h, 0, FILE_CURRENT, &at), NO_ERROR);
  EXPECT_EQ(at, 10u);
  seek(h, 2);
  EXPECT_EQ(read_all(h, 3), "234");
  // Reading three bytes from 2 left the position at 5, and two back is 3.
  ASSERT_EQ(DosSetFilePtr(h, -2, FILE_CURRENT, &at), NO_ERROR);
  EXPECT_EQ(at, 3u);
  write_text(h, "ab");  // overwrites 3 and 4
  // The two bytes written moved it to 5 again; the end is 10, so one before it is 9.
  ASSERT_EQ(DosSetFilePtr(h, -1, FILE_END, &at), NO_ERROR);
  EXPECT_EQ(at, 9u);
  EXPECT_EQ(read_all(h), "9");
  // Refused moves leave the position where it was.
  EXPECT_EQ(DosSetFilePtr(h, -11, FILE_END, &at), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(DosSetFilePtr(h, 0, 7, &at), ERROR_INVALID_FUNCTION);
  ASSERT_EQ(DosSetFilePtr(h, 0, FILE_CURRENT, &at), NO_ERROR);
  // Reading the last byte moved to 10, and neither refused move changed that.
  EXPECT_EQ(at, 10u);
  EXPECT_EQ(DosClose(h), NO_ERROR);
  EXPECT_EQ(get(c("DATA.BIN")), "012ab56789");
}

// The end of the file is no error: the caller learns of it from a count smaller than asked for,
// and at the end from 0.
TEST_F(FileIo, ReadPastEndIsShortAndSucceeds) {
  put(c("SHORT"), "abc");
  HFILE h = open_rw("SHORT");
  seek(h, 1);
  char buf[16] = {};
  ULONG got = 99;
  EXPECT_EQ(DosRead(h, buf, sizeof buf, &got), NO_ERROR);
  // Two bytes are left after position 1, although 16 were asked for.
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(buf, got), "bc");
  EXPECT_EQ(DosRead(h, buf, sizeof buf, &got), NO_ERROR);
  EXPECT_EQ(got, 0u);
  // Moving beyond the end is allowed and gives nothing to read; only a write there makes the file
  // grow.
  seek(h, 1000);
  EXPECT_EQ(DosRead(h, buf, sizeof buf, &got), NO_ERROR);
  EXPECT_EQ(got, 0u);
  // Writing beyond the end fills the gap with zeros.
  write_text(h, "Z");
  DosClose(h);
  std::string content = get(c("SHORT"));
  // 1000 bytes up to the position and the one written there.
  ASSERT_EQ(content.size(), 1001u);
  EXPECT_EQ(content[500], '\0');
  EXPECT_EQ(content.back(), 'Z');
}

TEST_F(FileIo, AccessModesAndHandlesAreEnforced) {
  put(c("RO"), "data");
  HFILE h = 0;
  ULONG action = 0;
  ASSERT_EQ(DosOpen("RO", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR);
  ULONG done = 7;
  EXPECT_EQ(DosWrite(h, "x", 1, &done), ERROR_ACCESS_DENIED);
  // Starts as 7, so the refused write is seen to set the count to 0.
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(read_all(h), "data");
  DosClose(h);
  ASSERT_EQ(DosOpen("RO", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR);
  char buf[4];
  EXPECT_EQ(DosRead(h, buf, sizeof buf, &done), ERROR_ACCESS_DENIED);
  // The missing count is reported before the access: this handle may not read either, but the
  // error is the one for a bad parameter.
  EXPECT_EQ(DosRead(h, buf, sizeof buf, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosClose(h), NO_ERROR);
  // A closed handle, and handles never given out, are invalid everywhere.
  for (HFILE bad : {h, HFILE{0}, HFILE{1}, HFILE{12345}}) {
    // The other arguments in this loop are valid, so the handle alone causes the error. h shows
    // that a close really gives the number up.
    EXPECT_EQ(DosRead(bad, buf, 1, &done), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosWrite(bad, "x", 1, &done), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosSetFilePtr(bad, 0, FILE_BEGIN, &done), ERROR_INVALID_HANDLE);
    FILELOCK range{0, 1};
    EXPECT_EQ(DosSetFileLocks(bad, nullptr, &range, 0, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosClose(bad), ERROR_INVALID_HANDLE);
  }
}

TEST_F(FileIo, HostReadOnlyFileOpensForReadingOnly) {
  // File permissions do not hold root back, so the refusals below would not happen.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  put(c("LOCKED"), "keep");
  std::filesystem::permissions(c("LOCKED"), std::filesystem::perms::owner_read);
  EXPECT_EQ(open_rc("LOCKED", OPEN_ACTION_OPEN_IF_EXISTS), ERROR_ACCESS_DENIED);
  // Replacing empties the host file, which needs write permission even though the handle asks only
  // to read.
  EXPECT_EQ(
      open_rc("LOCKED", OPEN_ACTION_REPLACE_IF_EXISTS, nullptr, nullptr, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE),
      ERROR_ACCESS_DENIED);
  HFILE h = 0;
  ASSERT_EQ(open_rc("LOCKED", OPEN_ACTION_OPEN_IF_EXISTS, &h, nullptr, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE),
            NO_ERROR);
  EXPECT_EQ(read_all(h), "keep");
  FILELOCK range{0, 4};
  // A shared lock works on a handle opened for reading only.
  EXPECT_EQ(DosSetFileLocks(h, nullptr, &range, 0, LOCK_SHARED), NO_ERROR);
  DosClose(h);
  EXPECT_EQ(get(c("LOCKED")), "keep");
}

// Five Dos calls may cost three system calls: lock, read and unlock need one each, which leaves
// none for the two moves. An extra call on this path would be paid on every node access.
TEST_F(FileIo, NodeAccessCostsThreeSystemCalls) {
  HFILE h = open_rw("INDEX.IDX");
  std::string node(4096, 'n');
  write_text(h, std::string(32, 'h') + node + node);
  // The second node starts after the 32 byte header and one node of 4096, at 4128.
  const LONG offset = 32 + 4096;
  const FILELOCK range{offset, 4096};
  // Placed after the open and the write, so only the node access is counted.
  kv::dos::reset_syscall_count();
  ULONG at = 0, got = 0;
  ASSERT_EQ(DosSetFilePtr(h, offset, FILE_BEGIN, &at), NO_ERROR);
  ASSERT_EQ(DosSetFileLocks(h, nullptr, &range, 2000, 0), NO_ERROR);
  ASSERT_EQ(DosRead(h, node.data(), 4096, &got), NO_ERROR);
  // The read had moved on to 8224, so this is a real change of position and still costs no system
  // call.
  ASSERT_EQ(DosSetFilePtr(h, offset, FILE_BEGIN, &at), NO_ERROR);
  ASSERT_EQ(DosSetFileLocks(h, &range, nullptr, 2000, 0), NO_ERROR);
  EXPECT_EQ(got, 4096u);
  EXPECT_EQ(kv::dos::syscall_count(), 3u);
  DosClose(h);
}

// Reading a file leaves its access time as it was (O_NOATIME), and a file
// of another owner, for whom the system refuses O_NOATIME, opens all the same.
TEST_F(FileIo, ReadingLeavesTheAccessTimeAlone) {
  put(c("DATA.DBF"), "records");
  // The first entry is the access time, and UTIME_OMIT leaves the modification time as it is.
  // Systems that update access times sparingly still do so for one more than a day old, so two
  // days make an ordinary read show up.
  const timespec two_days_ago[2] = {{time(nullptr) - 2 * 86400, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(utimensat(AT_FDCWD, c("DATA.DBF").c_str(), two_days_ago, 0), 0);
  HFILE h = open_rw("DATA.DBF");
  EXPECT_EQ(read_all(h), "records");
  DosClose(h);
  struct stat st {};
  ASSERT_EQ(stat(c("DATA.DBF").c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, two_days_ago[0].tv_sec);

  // For other users the test ends here, with the first half checked.
  if (geteuid() != 0) return;  // only root can open as another owner here
  // mkdtemp makes a directory only its owner may enter, so the other user needs the way down
  // opened as well as the file.
  std::filesystem::permissions(root(), std::filesystem::perms::all);
  std::filesystem::permissions(c(), std::filesystem::perms::all);
  std::filesystem::permissions(c("DATA.DBF"), std::filesystem::perms::all);
  // The change of user stays in the child, which reports by exit code because a failed EXPECT
  // there would not reach the parent: 2 if the user could not be changed, 1 if the open or read
  // failed, 0 if all went well.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // _exit ends the child without returning into the test, whose TearDown would remove the
    // directory the parent still uses.
    if (seteuid(65534) != 0) _exit(2);
    HFILE theirs = 0;
    ULONG action = 0;
    if (DosOpen("DATA.DBF", &theirs, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
      _exit(1);
    char text[8] = {};
    ULONG got = 0;
    _exit(DosRead(theirs, text, 7, &got) == NO_ERROR && got == 7 ? 0 : 1);
  }
  int status = 0;
  // Waits for the child to finish with the file before TearDown removes it.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(FileIo, DeleteRemovesFilesOnly) {
  put(c("GONE.TXT"), "x");
  std::filesystem::create_directory(c("DIR"));
  // The name matches the host file GONE.TXT whatever the case of its letters.
  EXPECT_EQ(DosDelete("gone.txt"), NO_ERROR);
  EXPECT_FALSE(std::filesystem::exists(c("GONE.TXT")));
  EXPECT_EQ(DosDelete("GONE.TXT"), ERROR_FILE_NOT_FOUND);
  // A missing directory is told apart from a missing file in an existing one.
  EXPECT_EQ(DosDelete("NODIR\\GONE.TXT"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosDelete("DIR"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(std::filesystem::exists(c("DIR")));
}

}  // namespace
