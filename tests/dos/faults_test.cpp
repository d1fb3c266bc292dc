// Failures on purpose: the n-th call of an operation fails with the chosen
// code and has no effect; the calls before and after it work.
#include <kv/faults.h>

#include <functional>

#include "dos_fixture.h"

namespace {

using kv::dos::Op;
using kv::dos::Repeat;

// Opens the same file twice: the armed operations mostly run on h_, while other_ looks from
// outside at which ranges h_ has locked.
class Faults : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    put(c("F"), "abcdef");
    std::filesystem::create_directory(c("Sub"));
    h_ = open_rw("F", OPEN_ACTION_OPEN_IF_EXISTS);
    other_ = open_rw("F", OPEN_ACTION_OPEN_IF_EXISTS);
    // Comes last because the opens above are calls too; each test starts with counts at zero and
    // nothing armed.
    kv::dos::reset_faults();
  }
  void TearDown() override {
    // The handles are closed before the base class removes the directory that holds their file.
    DosClose(h_);
    DosClose(other_);
    DosTest::TearDown();
  }
  HFILE h_ = 0, other_ = 0;
};

// One operation and the check of its failure. The loop runs call three times, with unchanged
// between the second and third, so call must be repeatable and often changes captured locals to
// pick a new range or name.
struct FaultCase {
  const char *what;
  Op op;
  std::function<APIRET()> call;
  std::function<void()> unchanged;  // run right after the failed call
};

// Each case arms the second call to fail: the first works, the second fails
// with the code and leaves no trace, the later ones work again.
TEST_F(Faults, TheArmedCallFailsWithoutEffect) {
  const APIRET code = 999;
  LONG next_range = 0;
  int next_dir = 0;
  HFILE last = 0;
  ULONG at = 0, done = 0;
  char buf[2];
  const FaultCase cases[] = {
      {"open", Op::open, [&] { return open_rc("NEW", OPEN_ACTION_CREATE_IF_NEW); },
       [&] { EXPECT_FALSE(std::filesystem::exists(c("NEW"))); }},
      {"read", Op::read, [&] { return DosRead(h_, buf, 2, &done); },
       [&] {
         // The first read left 2 here, so the failing call has to set the count to 0 itself.
         EXPECT_EQ(done, 0u);
         DosSetFilePtr(h_, 0, FILE_CURRENT, &at);
         EXPECT_EQ(at, 2u);  // only the first read moved on
       }},
      {"write", Op::write, [&] { return DosWrite(h_, "0123456789", 10, &done); },
       [&] {
         EXPECT_EQ(done, 0u);
         // The first write replaced "abcdef" with ten digits; a second one that took effect would
         // make 20 bytes.
         EXPECT_EQ(std::filesystem::file_size(c("F")), 10u);
         DosSetFilePtr(h_, 0, FILE_CURRENT, &at);
         EXPECT_EQ(at, 10u);
       }},
      {"seek", Op::seek, [&] { return DosSetFilePtr(h_, 3, FILE_CURRENT, &at); },
       [&] {
         DosSetFilePtr(h_, 0, FILE_CURRENT, &at);
         // Each call moves 3 onwards, so a failed call that still moved would show 6.
         EXPECT_EQ(at, 3u);
       }},
      {"lock", Op::lock,
       [&] {
         FILELOCK range{next_range, 1};
         // The calls ask for bytes 0, 10 and 20. The first lock is never released within the case,
         // and a handle may not lock its own range twice.
         next_range += 10;
         return DosSetFileLocks(h_, nullptr, &range, 0, 0);
       },
       [&] {
         FILELOCK second{10, 1};
         // Byte 10 is the range of the failed second call; another handle gets it, so nothing was
         // left locked.
         EXPECT_EQ(DosSetFileLocks(other_, nullptr, &second, 0, 0), NO_ERROR);
         DosSetFileLocks(other_, &second, nullptr, 0, 0);
       }},
      {"unlock", Op::unlock,
       [&] {
         FILELOCK range{next_range, 1};
         next_range += 10;
         // Only the unlock is armed, so this lock works each time. In the second round byte 10
         // stays locked, which is why the third round needs byte 20.
         DosSetFileLocks(h_, nullptr, &range, 0, 0);
         return DosSetFileLocks(h_, &range, nullptr, 0, 0);
       },
       [&] {
         FILELOCK second{10, 1};
         EXPECT_EQ(DosSetFileLocks(other_, nullptr, &second, 0, 0), ERROR_LOCK_VIOLATION);
       }},
      {"close", Op::close,
       [&] {
         last = open_rw("F", OPEN_ACTION_OPEN_IF_EXISTS);
         // last always holds the newest handle, so the check after the second call sees the one
         // whose close failed. It closes that handle itself, which works because only one call was
         // armed.
         return DosClose(last);
       },
       [&] {
         EXPECT_EQ(read_all(last), "abcdef");  // still open
         EXPECT_EQ(DosClose(last), NO_ERROR);
       }},
      {"delete", Op::delete_file,
       [&] {
         // Made anew on each call, so every delete has something to remove.
         put(c("DEL"), "x");
         return DosDelete("DEL");
       },
       [&] { EXPECT_TRUE(std::filesystem::exists(c("DEL"))); }},
      {"create dir", Op::create_dir,
       [&] {
         std::string name = "D";
         // The rounds use D0, D1 and D2, so D1 is the one that must not exist after the failure.
         name += std::to_string(next_dir++);
         return DosCreateDir(name.c_str(), nullptr);
       },
       [&] { EXPECT_FALSE(std::filesystem::exists(c("D1"))); }},
      {"delete dir", Op::delete_dir,
       [&] {
         // Does nothing if the directory is still there, as it is in the third round after the
         // failed delete.
         std::filesystem::create_directory(c("GONE"));
         return DosDeleteDir("GONE");
       },
       [&] { EXPECT_TRUE(std::filesystem::exists(c("GONE"))); }},
      {"set current dir", Op::set_current_dir, [&] { return DosSetCurrentDir(next_dir++ == 0 ? "\\SUB" : "\\"); },
       [&] {
         BYTE dir[16];
         ULONG size = sizeof dir;
         DosQueryCurrentDir(3, dir, &size);
         EXPECT_STREQ(reinterpret_cast<char *>(dir), "Sub");  // the failed call did not go back to the root
       }},
      {"alloc mem", Op::alloc_mem,
       [&] {
         // Starts at a known address, so the failing call can be seen to leave the pointer alone.
         PVOID p = buf;
         APIRET rc = DosAllocMem(&p, 64, PAG_COMMIT | PAG_READ | PAG_WRITE);
         if (rc == NO_ERROR) {
           DosFreeMem(p);
         } else {
           EXPECT_EQ(p, buf);
         }
         return rc;
       },
       [] {}},
  };
  for (const auto &tc : cases) {
    SCOPED_TRACE(tc.what);
    // Closing drops the locks the previous case left on h_, and the new open starts at position 0
    // in a file with its old content.
    DosClose(h_);
    put(c("F"), "abcdef");
    // The name is relative. The "set current dir" case ends with "\" in its third round, so the
    // case after it finds F again.
    h_ = open_rw("F", OPEN_ACTION_OPEN_IF_EXISTS);
    next_range = 0;
    next_dir = 0;
    // Must come before the arming, because a reset also disarms.
    kv::dos::reset_faults();
    kv::dos::fail_call(tc.op, 2, code);
    EXPECT_EQ(tc.call(), NO_ERROR);
    // Matters for the "open" case, which only creates: with NEW from the first round still there,
    // the check after the failure would find it and the third round would be refused. For the
    // other cases there is nothing to remove.
    std::filesystem::remove(c("NEW"));
    EXPECT_EQ(tc.call(), code);
    tc.unchanged();
    EXPECT_EQ(tc.call(), NO_ERROR);
  }
}

TEST_F(Faults, RepeatCountsAndReset) {
  char buf[1];
  ULONG got = 0;
  DosRead(h_, buf, 1, &got);
  EXPECT_EQ(kv::dos::call_count(Op::read), 1u);
  // Counted from the arming: the 2nd call from now is the 3rd in all.
  kv::dos::fail_call(Op::read, 2, ERROR_READ_FAULT, Repeat::from_then_on);
  EXPECT_EQ(DosRead(h_, buf, 1, &got), NO_ERROR);
  // Once reached, the failure stays for every later read. Failed calls count too: 1 before the
  // arming, 1 good and 3 failed make 5.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DosRead(h_, buf, 1, &got), ERROR_READ_FAULT);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(kv::dos::call_count(Op::read), 5u);
  EXPECT_EQ(kv::dos::call_count(Op::write), 0u);
  // Arming again replaces the earlier arming; a reset disarms and clears the counts.
  kv::dos::fail_call(Op::read, 3, ERROR_ACCESS_DENIED);
  // Under the earlier arming this read would still fail. It is the first of the three now counted.
  EXPECT_EQ(DosRead(h_, buf, 1, &got), NO_ERROR);
  kv::dos::reset_faults();
  EXPECT_EQ(kv::dos::call_count(Op::read), 0u);
  // Without the reset the second of these would be the third since the arming and fail.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DosRead(h_, buf, 1, &got), NO_ERROR);
  // A call that unlocks and locks counts as both and fails whole.
  FILELOCK first{0, 1}, second{5, 1};
  ASSERT_EQ(DosSetFileLocks(h_, nullptr, &first, 0, 0), NO_ERROR);
  kv::dos::fail_call(Op::lock, 1, ERROR_LOCK_VIOLATION);
  // The request gives up byte 0 and takes byte 5. Only the lock half is armed, yet the unlock must
  // not happen either.
  EXPECT_EQ(DosSetFileLocks(h_, &first, &second, 0, 0), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(kv::dos::call_count(Op::unlock), 1u);
  EXPECT_EQ(DosSetFileLocks(other_, nullptr, &first, 0, 0), ERROR_LOCK_VIOLATION);  // still held
}

// Needs neither files nor drives, so it does not use the fixture.
TEST(Memory, AllocatedBlocksAreZeroFilledAndFreedOnce) {
  PVOID p = nullptr;
  ASSERT_EQ(DosAllocMem(&p, 4000, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
  auto *bytes = static_cast<unsigned char *>(p);
  for (int i = 0; i < 4000; ++i) ASSERT_EQ(bytes[i], 0) << i;
  bytes[3999] = 1;
  EXPECT_EQ(DosFreeMem(p), NO_ERROR);
  // p keeps the old address after the free and is now refused like an address that was never
  // allocated.
  EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
  int local = 0;
  EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_ADDRESS);
  // Each of these four has one thing wrong: a size of zero, no access right besides PAG_COMMIT, an
  // unknown flag bit, and no place for the address.
  EXPECT_EQ(DosAllocMem(&p, 0, PAG_COMMIT | PAG_READ), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosAllocMem(&p, 16, PAG_COMMIT), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosAllocMem(&p, 16, PAG_READ | 0x10000), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosAllocMem(nullptr, 16, PAG_READ), ERROR_INVALID_PARAMETER);
}

}  // namespace
