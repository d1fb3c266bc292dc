// A long reader (kvtool check, dump, export) reads in bounded steps, each
// under its own shared locks, so that it never keeps writers waiting longer
// than one step: between two steps every lock goes, and the files' shared
// state (their version, kv/journal.h and docs/formats.md#shared-state)
// tells whether anything changed them meanwhile. When something
// did, what was read no longer belongs together and the reader starts
// again; read_in_steps runs that loop.
//
// A lock not granted in time is asked for again, as long as it takes: a
// long reader waits for writers, it never reports them as an I/O error.
#pragma once

#include <os2.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv::journal {

class ReadSteps {
 public:
  // Thrown by step() when a file changed between two steps.
  struct Changed {};

  // The files, in the order every writer locks them: a data file before
  // the indexes of its form.
  explicit ReadSteps(std::vector<HFILE> files);
  ~ReadSteps();
  ReadSteps(const ReadSteps &) = delete;
  ReadSteps &operator=(const ReadSteps &) = delete;

  // Takes the shared operation lock of every file (an operation another
  // program left half done is rolled back first) and notes their states.
  // 0, or the rollback's failure (-2).
  int take();
  // One unit of work read (a node, a record); after every kUnitsPerStep the
  // locks go and are taken again. Throws Changed when a file changed since
  // take(). Where a file's state cannot be known (no shared state can be
  // had) the locks are kept from take() to release(), as a reader did
  // before steps.
  void step();
  void release();

  static constexpr unsigned kUnitsPerStep = 512;

 private:
  int lock_all();
  bool same_states();
  // Waits, without a lock, until a program that waited for one of the
  // files has taken its lock.
  void give_way() const;

  std::vector<HFILE> files_;
  std::vector<std::optional<std::array<std::uint32_t, 3>>> states_;  // shared::stamp
  std::size_t held_ = 0;
  unsigned units_ = 0;
  bool keep_ = false;
};

// Waits a little before a reader starts again (longer after each start in
// a row, at most a tenth of a second), so that writers get on meanwhile.
void pause_before_restart(int restarts);

// Runs read() with every file of steps held, again from the start whenever
// it throws ReadSteps::Changed, until it reads them with no change between
// its steps. Gives read()'s result, or take()'s failure.
template <typename Read>
int read_in_steps(ReadSteps &steps, Read &&read) {
  for (int restarts = 0;; ++restarts) {
    if (restarts > 0) pause_before_restart(restarts);
    if (const int rc = steps.take(); rc != 0) return rc;
    try {
      const int rc = read();
      steps.release();
      return rc;
    } catch (const ReadSteps::Changed &) {
      steps.release();
    }
  }
}

}  // namespace kv::journal
