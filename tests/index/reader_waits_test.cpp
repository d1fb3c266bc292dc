// A reader whose lock is not granted within one wait, because a writer holds
// the file longer (it waits for another file itself), asks again instead of
// reporting an I/O error; a long reader that reads in steps sees whether a
// writer changed the file between them.
#include <kv/journal.h>
#include <kv/read_steps.h>
#include <korvane/operation_lock.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "child_processes.h"
#include "index_fixture.h"

namespace {

using namespace kvtest;

constexpr unsigned kWidth = 10;

TEST_F(IndexTest, ALookUpWaitsOutAWriterThatHoldsTheIndexLongerThanOneWait) {
  create(0, "HELD.IDX", kWidth);
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  void *shared = mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto *held = new (shared) std::atomic<bool>(false);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A writer under way: the whole file locked, its version odd.
    const HFILE h = open_file("HELD.IDX", OPEN_ACTION_OPEN_IF_EXISTS);
    if (lock(h, 0, KV_WHOLE_FILE_LOCK_BYTES) != NO_ERROR) _exit(10);
    kv::journal::Scope scope;
    if (!scope.begin(h, kv::journal::kOperationLock)) _exit(11);
    held->store(true);
    // Held for longer than a reader's one wait of 2 seconds: this is the
    // fault's condition, not a way to wait for the reader.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    if (scope.commit() != 0) _exit(12);
    _exit(unlock(h, 0, KV_WHOLE_FILE_LOCK_BYTES) == NO_ERROR ? 0 : 13);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!held->load() && std::chrono::steady_clock::now() < deadline) sched_yield();
  ASSERT_TRUE(held->load());
  EXPECT_EQ(locate_index(0, key(numbered(5), kWidth)), 5) << "errcde " << errcde;
  kvtest::expect_children_succeed({child});
  munmap(shared, sizeof(std::atomic<bool>));
}

TEST_F(IndexTest, AReaderInStepsSeesAWriterThatCameBetweenTwoSteps) {
  using kv::journal::ReadSteps;
  create(0, "STEPS.IDX", kWidth);
  ASSERT_EQ(avl_insert(0, key(numbered(1), kWidth), 1, 0), 0);
  const HFILE reader = open_file("STEPS.IDX", OPEN_ACTION_OPEN_IF_EXISTS);
  ReadSteps steps({reader});
  ASSERT_EQ(steps.take(), 0);
  // Steps with nobody writing between them go on.
  for (unsigned k = 0; k < 3 * ReadSteps::kUnitsPerStep; ++k) ASSERT_NO_THROW(steps.step());
  // A writer gets in between two steps (as it does while the locks are let go).
  steps.release();
  ASSERT_EQ(avl_insert(0, key(numbered(2), kWidth), 2, 0), 0);
  bool changed = false;
  for (unsigned k = 0; k < ReadSteps::kUnitsPerStep && !changed; ++k) {
    try {
      steps.step();
    } catch (const ReadSteps::Changed &) {
      changed = true;
    }
  }
  EXPECT_TRUE(changed);
  steps.release();
  // Read again from the start, it sees the files as they are now.
  long keys = 0;
  EXPECT_EQ(kv::journal::read_in_steps(steps,
                                       [&] {
                                         keys = 0;
                                         return kv::idx::walk_index(reader, &steps,
                                                                    [&](std::string_view, long) { ++keys; });
                                       }),
            0);
  EXPECT_EQ(keys, 2);
  DosClose(reader);
}

}  // namespace
