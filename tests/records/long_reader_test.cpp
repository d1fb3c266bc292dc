// A long reader never makes writers fail: `kvtool check` of 600,000
// records runs beside two programs making 30,000 insertions and updates,
// and not one of those is refused. The check reads a step at a time, starts
// again when the files changed between its steps, and reports them sound
// once it has read them with no change.
#include <gtest/gtest.h>
#include <kv/journal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "child_processes.h"
#include "records_fixture.h"

namespace {

constexpr int kRecords = 600000;
constexpr int kWriters = 2;
constexpr int kOperationsEach = 15000;  // half insertions, half updates

std::string number_of(long i) {
  char text[12];
  std::snprintf(text, sizeof text, "%07ld", i);
  return text;
}

int add_record(kvtest::FormCells &form, long i) {
  form.type(2, 5, number_of(i).c_str()).type(3, 7, ("N" + number_of(i)).c_str()).type(4, 7, "Smith ");
  return do_Add(0, 0, 0);
}

class LongReader : public kvtest::RecordsTest {
 protected:
  // Form 1: a unique number key of 7 cells, a name key of 8 and a name.
  void make_form(kvtest::FormCells &form) {
    form.nulls()
        .label(0, 0, "01")
        .label(0, 3, std::string(13, '\x09'))
        .label(2, 1, "No:")
        .field(2, 5, FLD_NUMKY_R, 7)
        .label(3, 1, "Name:")
        .field(3, 7, FLD_ALPKY_L, 8)
        .field(4, 7, FLD_ALPNAME, 6)
        .label(23, 77, "01")
        .finish();
    ASSERT_EQ(create_files("C:\\BIG.SET", {"C:\\BIGNO.IDX", "C:\\BIGNAME.IDX"}), 0);
    ASSERT_EQ(do_Open(0), 0) << errfunc;
  }
};

// Writer w: insertions of new numbers, each followed by an update of an
// existing record; the number of the first operation refused (0: none).
int write_beside(kvtest::FormCells &form, int w) {
  do_Close();
  if (do_Open(0) != 0) return 1;
  for (int k = 0; k < kOperationsEach / 2; ++k) {
    if (add_record(form, 1000000L + w * kOperationsEach + k) != 0) {
      std::fprintf(stderr, "writer %d: operation %d refused: %s %d\n", w, 2 * k, errfunc, errcde);
      return 2;
    }
    std::strcpy(indexKey, number_of((k * 7919L + w) % kRecords).c_str());
    cur_index = 0;
    RDBMS[0].SaveKey = locate_index(0, reinterpret_cast<unsigned char *>(indexKey));
    if (RDBMS[0].SaveKey < 0 || do_Fetch() != 0) return 3;
    form.type(4, 7, k % 2 ? "Jones " : "Brown ");
    if (do_Update(0) != 0) {
      std::fprintf(stderr, "writer %d: operation %d refused: %s %d\n", w, 2 * k + 1, errfunc, errcde);
      return 4;
    }
  }
  return 0;
}

TEST_F(LongReader, ACheckOfSixHundredThousandRecordsRefusesNoWriter) {
  kvtest::FormCells form;
  make_form(form);
  // The records go in without the journal: only how fast they are made.
  kv::journal::set_enabled(false);
  for (long i = 0; i < kRecords; ++i) ASSERT_EQ(add_record(form, i), 0) << i;
  kv::journal::set_enabled(true);
  std::fflush(nullptr);

  const std::string report = host("check.out").string();
  const pid_t check = fork();
  ASSERT_GE(check, 0);
  if (check == 0) {
    if (setenv("KORVANE_DRIVE_C", root().c_str(), 1) != 0) _exit(99);
    if (freopen(report.c_str(), "w", stdout) == nullptr || dup2(fileno(stdout), 2) < 0) _exit(99);
    execl(KV_TEST_BIN_DIR "/kvtool", "kvtool", "check", "C:\\TEST.FRM", "1", static_cast<char *>(nullptr));
    _exit(98);
  }
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(write_beside(form, w));
    writers.push_back(pid);
  }
  kvtest::expect_children_succeed(writers);
  int status = 0;
  ASSERT_EQ(waitpid(check, &status, 0), check);
  std::stringstream out;
  out << std::ifstream(report).rdbuf();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << out.str();
  const long total = kRecords + kWriters * kOperationsEach / 2;
  EXPECT_NE(out.str().find("BIG.DBF: sound: " + std::to_string(total) + " records"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("BIGNO.IDX: sound: " + std::to_string(total) + " entries"), std::string::npos) << out.str();
}

}  // namespace
