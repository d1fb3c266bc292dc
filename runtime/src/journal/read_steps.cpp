// ReadSteps: a long reader's locks, let go and taken again step by step
// (kv/read_steps.h).
#include "kv/read_steps.h"

#include <kv/journal.h>
#include <kv/lock_waits.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "files/locks.h"
#include "shared_state/shared_state.h"

namespace kv::journal {

ReadSteps::ReadSteps(std::vector<HFILE> files) : files_(std::move(files)) {}

ReadSteps::~ReadSteps() { release(); }

int ReadSteps::lock_all() {
  for (int attempt = 0;; ++attempt) {
    int rc = 0;
    for (held_ = 0; held_ < files_.size(); ++held_) {
      const HFILE f = files_[held_];
      rc = settle(
          f,
          [&] {
            return files::lock_range(f, kOperationLock.offset, kOperationLock.bytes, files::LockMode::shared) ==
                           NO_ERROR
                       ? 0
                       : KV_LOCK_FAILED;
          },
          [&] { files::unlock_range(f, kOperationLock.offset, kOperationLock.bytes); });
      if (rc != 0) break;
    }
    if (rc == 0) return 0;
    release();
    // Not granted in time: a writer is at work (or waits itself). Nothing
    // is held while this reader waits its turn again.
    if (rc != KV_LOCK_FAILED) return rc;
    pause_before_restart(attempt + 1);
  }
}

int ReadSteps::take() {
  if (const int rc = lock_all(); rc != 0) return rc;
  states_.clear();
  keep_ = false;
  units_ = 0;
  for (const HFILE f : files_) {
    // Nothing is under way and nothing is left to roll back: a version a
    // writer left odd is made even before it is noted.
    if (!active()) shared::settle(f);
    states_.push_back(shared::stamp(f));
    keep_ = keep_ || !states_.back();
  }
  return 0;
}

bool ReadSteps::same_states() {
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (shared::stamp(files_[i]) != states_[i]) return false;
  return true;
}

void ReadSteps::step() {
  if (++units_ < kUnitsPerStep || keep_) return;
  units_ = 0;
  const bool awaited = kv::dos::lock_awaited(files_);
  release();
  if (awaited) give_way();
  if (lock_all() != 0 || !same_states()) throw Changed{};
}

void ReadSteps::give_way() const {
  // The program waiting was woken by the release; it has its turn once it
  // holds a lock that keeps this reader out. One that does not come within
  // a while (it gave up, or is slow to run) gets the next step's turn.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < until) {
    for (const HFILE f : files_)
      if (kv::dos::locked_elsewhere(f, kOperationLock.offset, kOperationLock.bytes)) return;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void ReadSteps::release() {
  // Released in the reverse order of taking.
  while (held_ > 0) {
    --held_;
    files::unlock_range(files_[held_], kOperationLock.offset, kOperationLock.bytes);
  }
}

void pause_before_restart(int restarts) {
  const int ms = std::min(100, 1 << std::min(restarts, 7));
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace kv::journal
