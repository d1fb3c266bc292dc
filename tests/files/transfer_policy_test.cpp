// The one failure policy of a locked transfer: the first step that fails is
// reported with the routine's own code, and a range that was locked is
// released whatever failed after the lock, so that another program can lock
// it at once. Checked for the transfer routine itself and for the public
// routines built on it.
#include <gtest/gtest.h>
#include <kv/form_tools.h>
#include <korvane/index.h>
#include <kv/le32.h>
#include <korvane/operation_lock.h>
#include <kv/transfer.h>

#include <array>
#include <functional>
#include <string>

#include "../forms/drive_fixture.h"

namespace {

using kv::dos::Op;

// A failed step as the fault injection makes it: the nth call of op.
struct Step {
  const char *name;
  Op op;
  unsigned long nth;
  kv::TransferStep failed;
};
// Reads and writes differ only in the transfer call.
std::array<Step, 5> steps(Op transfer) {
  return {{{"seek", Op::seek, 1, kv::TransferStep::seek},
           {"lock", Op::lock, 1, kv::TransferStep::lock},
           {"transfer", transfer, 1, kv::TransferStep::transfer},
           {"reposition", Op::seek, 2, kv::TransferStep::reposition},
           {"unlock", Op::unlock, 1, kv::TransferStep::unlock}}};
}

class TransferPolicy : public kvtest::DriveC {
 protected:
  void SetUp() override {
    DriveC::SetUp();
    // A data file of two 10-byte records; also 32 bytes of index header.
    std::string bytes(32 + 20, '\0');
    bytes[0] = 3;
    kv::put_le32(reinterpret_cast<unsigned char *>(&bytes[4]), 2);
    kv::put_le32(reinterpret_cast<unsigned char *>(&bytes[8]), 32);
    kv::put_le32(reinterpret_cast<unsigned char *>(&bytes[12]), 10);
    put("FILE.DAT", bytes);
    mine_ = open();
    other_ = open();
  }
  void TearDown() override {
    DosClose(mine_);
    DosClose(other_);
    DriveC::TearDown();
  }
  static HFILE open() {
    HFILE h = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen("C:\\FILE.DAT", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    return h;
  }
  // Whether another program could lock the range now.
  bool free_for_others(long offset, long bytes) const {
    const FILELOCK range{offset, bytes};
    if (DosSetFileLocks(other_, nullptr, &range, 0, 0) != NO_ERROR) return false;  // without waiting
    return unlock(other_, offset, bytes) == NO_ERROR;
  }
  // Runs `call` with each step failing in turn: it returns `codes`' code for
  // that step, and the range is free afterwards (but for a failed unlock,
  // which leaves it held).
  void expect_policy(Op transfer, const kv::TransferCodes &codes, long offset, long bytes,
                     const std::function<int()> &call) {
    for (const Step &step : steps(transfer)) {
      SCOPED_TRACE(step.name);
      kv::dos::reset_faults();
      kv::dos::fail_call(step.op, step.nth, ERROR_ACCESS_DENIED);
      EXPECT_EQ(call(), kv::transfer_code(kv::TransferResult{step.failed, 0}, codes));
      kv::dos::reset_faults();
      if (step.failed == kv::TransferStep::unlock) {
        EXPECT_FALSE(free_for_others(offset, bytes));
        EXPECT_EQ(unlock(mine_, offset, bytes), NO_ERROR);
      }
      EXPECT_TRUE(free_for_others(offset, bytes));
    }
  }

  HFILE mine_ = 0, other_ = 0;
};

TEST_F(TransferPolicy, ReadReportsTheFirstFailedStepAndNeverKeepsTheLock) {
  std::array<unsigned char, 16> bytes{};
  for (const Step &step : steps(Op::read)) {
    SCOPED_TRACE(step.name);
    kv::dos::reset_faults();
    kv::dos::fail_call(step.op, step.nth, ERROR_ACCESS_DENIED);
    const kv::TransferResult r = kv::locked_read(kv::range_of(mine_, 4, 16), bytes.data(), 16);
    EXPECT_EQ(r.failed, step.failed);
    // Nothing is transferred once positioning or locking failed.
    const bool read = step.failed != kv::TransferStep::seek && step.failed != kv::TransferStep::lock;
    EXPECT_EQ(kv::dos::call_count(Op::read), read ? 1u : 0u);
    kv::dos::reset_faults();
    if (step.failed == kv::TransferStep::unlock) {
      EXPECT_EQ(unlock(mine_, 4, 16), NO_ERROR);
    }
  }
  expect_policy(Op::read, kv::kReadCodes, 4, 16, [&] {
    return kv::transfer_code(kv::locked_read(kv::range_of(mine_, 4, 16), bytes.data(), 16), kv::kReadCodes);
  });
}

TEST_F(TransferPolicy, WriteReportsTheFirstFailedStepAndNeverKeepsTheLock) {
  const std::array<unsigned char, 4> bytes{1, 2, 3, 4};
  expect_policy(Op::write, kv::kWriteCodes, 40, 4, [&] {
    return kv::transfer_code(kv::locked_write(kv::range_of(mine_, 40, 4), bytes.data(), 4), kv::kWriteCodes);
  });
}

TEST_F(TransferPolicy, AShortReadIsNoFailureAndTellsWhatCame) {
  std::array<unsigned char, 16> bytes{};
  const kv::TransferResult r = kv::locked_read(kv::range_of(mine_, 44, 16), bytes.data(), 16);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.got, 8u);
  EXPECT_TRUE(free_for_others(44, 16));
}

TEST_F(TransferPolicy, ARangeOfNoBytesLocksNothing) {
  ASSERT_EQ(lock(other_, 0, 32), NO_ERROR);
  std::array<unsigned char, 4> bytes{};
  EXPECT_TRUE(kv::locked_read(kv::range_of(mine_, 0, 0), bytes.data(), 4).ok());
  EXPECT_EQ(kv::dos::call_count(Op::lock), 1u);  // the other handle's only
  EXPECT_EQ(unlock(other_, 0, 32), NO_ERROR);
}

// A lock of the whole file (a record insertion's) keeps every byte from
// others, its transfers lock nothing more and cut no hole into it, and once
// it is given back the file is free and transfers lock again.
TEST_F(TransferPolicy, TransfersUnderALockOfTheWholeFileLockNothingMore) {
  const std::array<unsigned char, 10> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(lock(mine_, 0, KV_WHOLE_FILE_LOCK_BYTES), NO_ERROR);
  kv::dos::reset_faults();
  EXPECT_TRUE(kv::locked_write(kv::range_of(mine_, 42, 10), bytes.data(), 10).ok());
  EXPECT_TRUE(kv::locked_write(kv::range_of(mine_, 0, 16), bytes.data(), 10).ok());
  EXPECT_EQ(kv::dos::call_count(Op::lock) + kv::dos::call_count(Op::unlock), 0u);
  const std::array<std::pair<long, long>, 4> ranges{
      {{0, 16}, {42, 10}, {KV_OPERATION_LOCK_OFFSET, 1}, {KV_OPERATION_LOCK_LAST, 1}}};
  for (const auto &[offset, n] : ranges) EXPECT_FALSE(free_for_others(offset, n)) << offset;
  ASSERT_EQ(unlock(mine_, 0, KV_WHOLE_FILE_LOCK_BYTES), NO_ERROR);
  for (const auto &[offset, n] : ranges) EXPECT_TRUE(free_for_others(offset, n)) << offset;
  kv::dos::reset_faults();
  EXPECT_TRUE(kv::locked_write(kv::range_of(mine_, 42, 10), bytes.data(), 10).ok());
  EXPECT_EQ(kv::dos::call_count(Op::lock), 1u);
}

// The routines over the transfer keep their documented codes and the policy.
TEST_F(TransferPolicy, DataFileHeaderRead) {
  kv::records::DataHeader h;
  expect_policy(Op::read, kv::kReadCodes, 0, 16, [&] { return kv::records::read_header(mine_, h); });
}

TEST_F(TransferPolicy, RecordRead) {
  const kv::records::DataHeader h{3, 2, 32, 10};
  expect_policy(Op::read, kv::kReadCodes, 42, 10, [&] { return kv::records::read_record(mine_, h, 1); });
}

TEST_F(TransferPolicy, RecordWrite) {
  const kv::records::DataHeader h{3, 2, 32, 10};
  const std::array<unsigned char, 10> bytes{};
  expect_policy(Op::write, kv::kWriteCodes, 32, 10, [&] {
    return kv::transfer_code(kv::records::write_record_bytes(mine_, h, 0, bytes.data(), 10), kv::kWriteCodes);
  });
}

TEST_F(TransferPolicy, DataFileHeaderStart) {
  const kv::records::DataHeader h{3, 2, 32, 10};
  expect_policy(Op::write, kv::kWriteCodes, 0, 16, [&] { return kv::records::write_header_start(mine_, h); });
}

TEST_F(TransferPolicy, IndexHeaderReadAndWrite) {
  INDEX header{};
  expect_policy(Op::read, kv::kReadCodes, 0, 32, [&] { return read_index_header(mine_, &header); });
  expect_policy(Op::write, kv::kWriteCodes, 0, 32, [&] { return write_index_header(mine_, &header); });
}

}  // namespace
