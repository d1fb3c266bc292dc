// A writer working on the form's files through a FUSE mount of their folder
// (bindfs), beside programs that read them on the folder itself without a
// lock: the writer cannot keep their shared state current, so it marks it,
// and every local look-up takes the lock until a local writer has put the
// state right. Every look-up is checked against the writer's progress.
#include <gtest/gtest.h>
#include <kv/dos_calls.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>

#include "child_processes.h"
#include "fuse_mount.h"
#include "records_fixture.h"

namespace {

constexpr int kBase = 40;    // added locally before the writer starts
constexpr int kAdded = 200;  // added through the mount while the readers read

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

struct Progress {
  std::atomic<int> added;  // records 0 .. added - 1 are in
  std::atomic<bool> done;
};

// In a child: drive C: is the mount from now on, the form's files are opened
// again through it.
bool work_through_mount(const std::filesystem::path &point) {
  do_Close();
  return kv::dos::set_drive('C', point.string()) && do_Open(0) == 0;
}

class RemoteMount : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    ASSERT_TRUE(kvtest::bindfs_installed()) << "bindfs is missing: run scripts/install-deps";
    const std::string refused = mount_.mount(root());
    if (!refused.empty()) GTEST_SKIP() << refused;
  }
  void TearDown() override {
    mount_.unmount();
    RecordsTest::TearDown();
  }

  long look_up(int i) {
    std::strcpy(indexKey, number_of(i).c_str());
    cur_index = 0;
    return locate_index(0, reinterpret_cast<unsigned char *>(indexKey));
  }
  // The calls a look-up of record i and its read make (0: without a lock).
  unsigned long calls_to_read(int i) {
    kv::dos::reset_syscall_count();
    RDBMS[0].SaveKey = look_up(i);
    EXPECT_EQ(RDBMS[0].SaveKey, i) << number_of(i);
    EXPECT_EQ(do_Fetch(), 0);
    return kv::dos::syscall_count();
  }

  void add_local(kvtest::FormCells &form, int i) {
    type_customer(form, number_of(i).c_str(), name_of(i).c_str());
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc;
  }

  kvtest::FuseMount mount_;
};

// Adds the records through the mount and, after each, rewrites the surname
// and first name of a base record with one letter throughout.
int write_through_mount(kvtest::FormCells &form, Progress &p, const std::filesystem::path &point) {
  if (!work_through_mount(point)) return 10;
  for (int i = kBase; i < kBase + kAdded; ++i) {
    form.type(2, 5, number_of(i).c_str()).type(3, 7, name_of(i).c_str());
    form.type(4, 7, "Smith ").type(4, 14, "Jo  ");
    if (do_Add(0, 0, 0) != 0) return 11;
    p.added.store(i + 1);
    std::strcpy(indexKey, number_of(i % kBase).c_str());
    cur_index = 0;
    RDBMS[0].SaveKey = locate_index(0, reinterpret_cast<unsigned char *>(indexKey));
    if (RDBMS[0].SaveKey < 0 || do_Fetch() != 0) return 12;
    const std::string letter(6, static_cast<char>('A' + i % 6));
    form.type(4, 7, letter.c_str()).type(4, 14, letter.substr(0, 4).c_str());
    if (do_Update(0) != 0) return 13;
  }
  p.done.store(true);
  return 0;
}

// Every look-up finds each record added before it began, takes the lock
// once the writer has changed the files, and reads a whole record: its own
// number and name, a surname and first name both as added or both of one
// rewrite.
int read_beside(kvtest::FormCells &form, Progress &p, unsigned seed) {
  do_Close();
  if (do_Open(0) != 0) return 20;
  std::mt19937 rng(seed);
  long checked = 0;
  while (!p.done.load() || checked < 500) {
    const int added = p.added.load();
    const int i = static_cast<int>(rng() % static_cast<unsigned>(kBase + kAdded));
    std::strcpy(indexKey, number_of(i).c_str());
    cur_index = 0;
    kv::dos::reset_syscall_count();
    const long r = locate_index(0, reinterpret_cast<unsigned char *>(indexKey));
    if (r == -1) return 21;
    // Once the writer has changed the files, nothing read without a lock
    // can be trusted: no local writer has put the shared state right.
    if (added > kBase && kv::dos::syscall_count() == 0) return 26;
    if (r < 0) {
      if (i < added) return 22;  // added before this look-up began, yet missing
      continue;
    }
    RDBMS[0].SaveKey = r;
    if (do_Fetch() != 0) return 23;
    if (form.data(2, 5, 5) != number_of(i) || form.data(3, 7, 8) != name_of(i)) return 24;
    const std::string surname = form.data(4, 7, 6), first = form.data(4, 14, 4);
    const bool as_added = surname == "Smith " && first == "Jo  ";
    const bool rewritten = surname == std::string(6, surname[0]) && first == std::string(4, surname[0]) &&
                           surname[0] >= 'A' && surname[0] < 'A' + 6;
    if (!as_added && !rewritten) return 25;  // a record half written
    ++checked;
  }
  return 0;
}

TEST_F(RemoteMount, AWriterOnTheMountSendsLocalReadersToTheLockUntilALocalWriter) {
  kvtest::FormCells form;
  make_customer(form);
  for (int i = 0; i < 20; ++i) add_local(form, i);
  std::fflush(nullptr);
  void *shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto *go = new (shared) Progress{};
  // The writer opens the files through the mount before this process reads
  // them into its form, and adds one record once told to.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!work_through_mount(mount_.point())) _exit(10);
    while (!go->done.load()) sched_yield();
    type_customer(form, number_of(20).c_str(), name_of(20).c_str());
    _exit(do_Add(0, 0, 0) == 0 ? 0 : 11);
  }
  (void)calls_to_read(3);
  EXPECT_EQ(calls_to_read(3), 0u) << "a local look-up reads without a lock";
  go->done.store(true);
  kvtest::expect_children_succeed({child});
  munmap(shared, sizeof(Progress));

  // The record added on the mount is found, and look-ups lock from now on.
  EXPECT_GT(calls_to_read(20), 0u);
  EXPECT_GT(calls_to_read(3), 0u);
  EXPECT_GT(calls_to_read(3), 0u);
  // A local writer makes the shared state current again.
  add_local(form, 21);
  (void)calls_to_read(21);
  EXPECT_EQ(calls_to_read(21), 0u);
  EXPECT_EQ(calls_to_read(20), 0u);
}

TEST_F(RemoteMount, LocalReadersWithoutLocksFollowAWriterOnTheMount) {
  kvtest::FormCells form;
  make_customer(form);
  for (int i = 0; i < kBase; ++i) add_local(form, i);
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
      _exit(c == 0 ? write_through_mount(form, *progress, mount_.point())
                   : read_beside(form, *progress, static_cast<unsigned>(c)));
    children.push_back(pid);
  }
  kvtest::expect_children_succeed(children);
  munmap(shared, sizeof(Progress));
  EXPECT_EQ(index_keys(0), kBase + kAdded);
}

}  // namespace
