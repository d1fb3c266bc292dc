// Readers in other processes look records up by key and read them into the
// form (locate_index, do_Fetch) while a writer adds records and rewrites the
// others: what they read without a lock is never a record half written, and
// agrees with what the writer had done before each read began.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>

#include "child_processes.h"
#include "records_fixture.h"

namespace {

constexpr int kBase = 40;    // added before the readers start, never removed
constexpr int kAdded = 160;  // added by the writer while they read
constexpr int kRounds = 6;   // rewrites of every base record

std::string number_of(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "1%04d", i);
  return text;
}
std::string name_of(int i) {
  char text[12];
  std::snprintf(text, sizeof text, "N%04d   ", i);
  return text;
}

// Shared by the writer and the readers.
struct Progress {
  std::atomic<int> added;  // records 0 .. added - 1 are in
  std::atomic<bool> done;
};

class UnlockedReads : public kvtest::RecordsTest {};

// Adds the records and, between additions, rewrites the surname and first
// name of a base record with one letter throughout ('A'..'F' by round).
int write_all(kvtest::FormCells &form, Progress &p) {
  do_Close();
  if (do_Open(0) != 0) return 10;
  for (int i = kBase; i < kBase + kAdded; ++i) {
    form.type(2, 5, number_of(i).c_str()).type(3, 7, name_of(i).c_str());
    if (do_Add(0, 0, 0) != 0) return 11;
    p.added.store(i + 1);
    const int base = i % kBase, round = (i - kBase) / kBase % kRounds;
    std::strcpy(indexKey, number_of(base).c_str());
    cur_index = 0;
    RDBMS[0].SaveKey = locate_index(0, reinterpret_cast<unsigned char *>(indexKey));
    if (RDBMS[0].SaveKey < 0 || do_Fetch() != 0) return 12;
    const std::string letter(6, static_cast<char>('A' + round));
    form.type(4, 7, letter.c_str()).type(4, 14, letter.substr(0, 4).c_str());
    if (do_Update(0) != 0) return 13;
  }
  p.done.store(true);
  return 0;
}

// Every read must show a whole record: its own number and name, and a
// surname and first name both as added or both of one rewrite. Records added
// before the read began must be found. Returns 0, or what went wrong; at
// least some reads must have been made without a system call.
int read_until_done(kvtest::FormCells &form, Progress &p, unsigned seed) {
  do_Close();
  if (do_Open(0) != 0) return 20;
  std::mt19937 rng(seed);
  long checked = 0, unlocked = 0;
  while (!p.done.load() || checked < 500) {
    const int added = p.added.load();
    const int i = static_cast<int>(rng() % static_cast<unsigned>(kBase + kAdded));
    std::strcpy(indexKey, number_of(i).c_str());
    cur_index = 0;
    kv::dos::reset_syscall_count();
    const long r = locate_index(0, reinterpret_cast<unsigned char *>(indexKey));
    if (r == -1) return 21;
    if (r < 0) {
      if (i < added) return 22;  // added before this look-up began, yet missing
      continue;
    }
    RDBMS[0].SaveKey = r;
    if (do_Fetch() != 0) return 23;
    if (kv::dos::syscall_count() == 0) ++unlocked;
    if (form.data(2, 5, 5) != number_of(i) || form.data(3, 7, 8) != name_of(i)) return 24;
    const std::string surname = form.data(4, 7, 6), first = form.data(4, 14, 4);
    const bool as_added = surname == "Smith " && first == "Jo  ";
    const bool rewritten = surname == std::string(6, surname[0]) && first == std::string(4, surname[0]) &&
                           surname[0] >= 'A' && surname[0] < 'A' + kRounds;
    if (!as_added && !rewritten) return 25;  // a record half written
    ++checked;
  }
  return unlocked > 0 ? 0 : 26;
}

TEST_F(UnlockedReads, ReadersNeverSeeAHalfWrittenRecord) {
  kvtest::FormCells form;
  make_customer(form);
  for (int i = 0; i < kBase; ++i) {
    type_customer(form, number_of(i).c_str(), name_of(i).c_str());
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc;
  }
  std::fflush(nullptr);
  void *shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto *progress = new (shared) Progress{};
  progress->added.store(kBase);
  std::vector<pid_t> children;
  for (int c = 0; c < 3; ++c) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
      _exit(c == 0 ? write_all(form, *progress) : read_until_done(form, *progress, static_cast<unsigned>(c)));
    children.push_back(pid);
  }
  kvtest::expect_children_succeed(children);
  munmap(shared, sizeof(Progress));
  EXPECT_EQ(index_keys(0), kBase + kAdded);
}

}  // namespace
