// kvtool export and the check of a relational form read every data file
// they use under that file's operation lock: a program that rewrites a record
// in more than one write while it holds the lock (a change by hand, as the
// repair mode makes) is never seen half way. The test is that program: it
// writes the first part of a record, starts kvtool, waits until kvtool has
// either ended or waits for the lock, and only then writes the rest.
#include <gtest/gtest.h>
#include <kv/form_tools.h>
#include <kv/lock_waits.h>
#include <kv/journal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "child_processes.h"
#include "records_fixture.h"
#include "tool_runner.h"

namespace {

using kv::records::DataHeader;

class ToolReadLocks : public kvtest::RecordsTest {
 protected:
  void TearDown() override {
    if (data_ != 0) DosClose(data_);
    kvtest::RecordsTest::TearDown();
  }

  // A handle of its own on the data file (OS/2 name) that the test rewrites.
  void open_data(const char *name) {
    ULONG action = 0;
    ASSERT_EQ(DosOpen(name, &data_, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    ASSERT_EQ(kv::records::read_header(data_, header_), 0);
  }
  std::string record(unsigned long r) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(kv::records::read_record_bytes(data_, header_, r, bytes).ok());
    return std::string(bytes.begin(), bytes.end());
  }

  // Rewrites record r in two writes under one change by hand: the first
  // `split` bytes of `part`, then `whole`; between() runs in between.
  void rewrite_in_two_writes(unsigned long r, const std::string &part, std::size_t split, const std::string &whole,
                             const std::function<void()> &between) {
    kv::records::HandChange change;
    ASSERT_EQ(change.begin(data_), 0);
    const auto *first = reinterpret_cast<const unsigned char *>(part.data());
    ASSERT_TRUE(kv::records::write_record_bytes(data_, header_, r, first, static_cast<ULONG>(split)).ok());
    between();
    const auto *all = reinterpret_cast<const unsigned char *>(whole.data());
    ASSERT_TRUE(kv::records::write_record_bytes(data_, header_, r, all, static_cast<ULONG>(whole.size())).ok());
    ASSERT_EQ(change.end(), 0);
  }

  // kvtool args in a child, both streams into out.
  pid_t start_kvtool(const std::vector<std::string> &args) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      if (setenv("KORVANE_DRIVE_C", root().c_str(), 1) != 0) _exit(99);
      if (freopen(host("kvtool.out").c_str(), "w", stdout) == nullptr || dup2(fileno(stdout), 2) < 0) _exit(99);
      std::vector<char *> argv{const_cast<char *>("kvtool")};
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(KV_TEST_BIN_DIR "/kvtool", argv.data());
      _exit(98);
    }
    return pid;
  }

  // Waits until kvtool (pid) has ended or some program waits for a lock of
  // the data file; true when it ended, with its exit status in status.
  bool ended_or_waits(pid_t pid, int &status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) return true;
      if (kv::dos::lock_awaited({data_})) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "kvtool neither ended nor waited for a lock";
    return false;
  }
  // kvtool's exit status and what it wrote, once it has ended.
  int finish(pid_t pid, int status, bool ended) {
    if (!ended) {
      EXPECT_EQ(waitpid(pid, &status, 0), pid);
    }
    out_ = get("kvtool.out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  kvtest::FormCells form;
  HFILE data_ = 0;
  DataHeader header_;
  std::string out_;
};

// Record 1 goes from Smith, Jo to Brown, Bo: the export shows it as one or
// the other, never as Brown, Jo.
TEST_F(ToolReadLocks, ExportNeverShowsARecordHalfRewritten) {
  make_customer(form);
  for (const char *no : {"10101", "10102", "10103"}) {
    type_customer(form, no, "Name    ");
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
  }
  ASSERT_EQ(form_wr(0), 0);
  open_data("C:\\CUST.DBF");
  std::string now = record(1);
  const auto surname = now.find("Smith "), first = now.find("Jo  ");
  ASSERT_NE(surname, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  ASSERT_LT(surname, first);
  now.replace(surname, 6, "Brown ").replace(first, 4, "Bo  ");

  const std::string db = host("out.db").string();
  pid_t pid = 0;
  int status = 0;
  bool ended = false;
  rewrite_in_two_writes(1, now, first, now, [&] {
    pid = start_kvtool({"export", "--sqlite", db, "C:\\TEST.FRM", "1"});
    ended = ended_or_waits(pid, status);
  });
  ASSERT_EQ(finish(pid, status, ended), 0) << out_;
  const auto rows = kvtest::run_shell("sqlite3 '" + db + "' 'SELECT * FROM CUST ORDER BY recno'");
  ASSERT_EQ(rows.status, 0) << rows.out;
  std::istringstream lines(rows.out);
  std::vector<std::string> row(3);
  for (auto &line : row) std::getline(lines, line);
  EXPECT_NE(row[1].find("Brown"), std::string::npos) << rows.out;
  EXPECT_NE(row[1].find("Bo"), std::string::npos) << rows.out;
  EXPECT_EQ(row[1].find("Jo"), std::string::npos) << "a row half old, half new:\n" << rows.out;
  EXPECT_NE(row[2].find("Smith"), std::string::npos) << rows.out;
}

// Form 2 refers to form 1 and labels a field like its number key: the check
// of form 2 compares it with the base records' keys, and must not meet a
// key half rewritten (here rewritten as it was, in two writes).
TEST_F(ToolReadLocks, CheckOfARelationalFormNeverMeetsABaseKeyHalfRewritten) {
  make_customer(form);
  ASSERT_EQ(form_wr(0), 0);
  {
    kvtest::FormCells order;
    order.nulls().label(0, 0, "02").label(0, 3, std::string(13, '\x09'));
    order.label(1, 0, "No:").field(1, 4, FLD_NUM_R, 5).label(23, 77, "01").finish();
    cur_form = 1;
    FPT = 1920;
    ASSERT_EQ(create_files("C:\\ORDER.SET", {}), 0) << errcde;
    ASSERT_EQ(form_wr(0), 0);
  }
  related_forms[0] = 1;
  related_forms[1] = 1;
  form.use();
  cur_form = 0;
  FPT = 0;
  ASSERT_EQ(form_rd(0), 0);
  ASSERT_EQ(do_Open(0), 0);
  for (const char *no : {"10101", "10102"}) {
    type_customer(form, no, "Name    ");
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
    ASSERT_EQ(cur_form, 1) << "the order form waits";
    form.type(1, 4, no);
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
  }
  const auto before = kvtest::run_kvtool(root().string(), "check C:\\TEST.FRM 2");
  ASSERT_EQ(before.status, 0) << before.out;

  open_data("C:\\CUST.DBF");
  const std::string same = record(0);
  ASSERT_EQ(same.substr(0, 5), "10101");
  std::string first_part = same;
  first_part.replace(0, 3, "999");
  pid_t pid = 0;
  int status = 0;
  bool ended = false;
  // The first write puts "999" in front of the key; the second puts the
  // record back whole.
  rewrite_in_two_writes(0, first_part, 3, same, [&] {
    pid = start_kvtool({"check", "C:\\TEST.FRM", "2"});
    ended = ended_or_waits(pid, status);
  });
  EXPECT_EQ(finish(pid, status, ended), 0) << out_;
  EXPECT_EQ(out_.find("99901"), std::string::npos) << out_;
}

// Six steps' worth of records exported while two programs keep rewriting
// them, each record with one of two names throughout: every record is sent
// once, with its own number and one of the two names, and no rewrite is
// refused.
TEST_F(ToolReadLocks, AnExportBesideWritersSendsEveryRowOnceAndWholeRefusingNoWriter) {
  constexpr int kRecords = 3000, kWriters = 2, kBeforeExport = 100;
  const auto number_of = [](int i) { return std::to_string(10000 + i); };
  make_customer(form);
  kv::journal::set_enabled(false);  // only how fast the records are made
  for (int i = 0; i < kRecords; ++i) {
    type_customer(form, number_of(i).c_str(), "Name    ");
    ASSERT_EQ(do_Add(0, 0, 0), 0) << i;
  }
  kv::journal::set_enabled(true);
  ASSERT_EQ(form_wr(0), 0);
  std::fflush(nullptr);
  // Shared with the writers: the rewrites each has made, and whether the
  // export has ended.
  struct Progress {
    std::array<std::atomic<long>, kWriters> made;
    std::atomic<bool> exported;
  };
  void *shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto *progress = new (shared) Progress{};
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      do_Close();
      if (do_Open(0) != 0) _exit(1);
      for (long k = 0; !progress->exported.load(); ++k) {
        std::strcpy(indexKey, number_of(static_cast<int>((k * 7919 + w * 13) % kRecords)).c_str());
        cur_index = 0;
        RDBMS[0].SaveKey = locate_index(0, reinterpret_cast<unsigned char *>(indexKey));
        if (RDBMS[0].SaveKey < 0 || do_Fetch() != 0) _exit(2);
        const bool brown = (k + w) % 2 == 0;
        form.type(4, 7, brown ? "Brown " : "Smith ").type(4, 14, brown ? "Bo  " : "Jo  ");
        if (do_Update(0) != 0) {
          std::fprintf(stderr, "writer %d: rewrite %ld refused: %s %d\n", w, k, errfunc, errcde);
          _exit(3);
        }
        progress->made[static_cast<std::size_t>(w)].store(k + 1);
      }
      _exit(0);
    }
    writers.push_back(pid);
  }
  // The export starts once both writers are at work, and they go on until
  // it has ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  const auto at_work = [&] {
    for (const auto &made : progress->made)
      if (made.load() < kBeforeExport) return false;
    return true;
  };
  while (!at_work() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(at_work()) << "the writers did not start";
  const std::string db = host("out.db").string();
  const pid_t pid = start_kvtool({"export", "--sqlite", db, "C:\\TEST.FRM", "1"});
  const int status = finish(pid, 0, false);
  progress->exported.store(true);
  kvtest::expect_children_succeed(writers);
  munmap(shared, sizeof(Progress));
  ASSERT_EQ(status, 0) << out_;

  const auto rows = kvtest::run_shell("sqlite3 '" + db + "' 'SELECT * FROM CUST ORDER BY recno'");
  ASSERT_EQ(rows.status, 0) << rows.out;
  std::istringstream lines(rows.out);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
    ASSERT_GE(cells.size(), 4u) << line;
    ASSERT_EQ(cells[0], std::to_string(count)) << line;
    ASSERT_EQ(cells[1], number_of(count)) << line;
    ASSERT_TRUE(cells[3] == "Smith, Jo" || cells[3] == "Brown, Bo") << "a row half old, half new: " << line;
  }
  EXPECT_EQ(count, kRecords);
}

}  // namespace
