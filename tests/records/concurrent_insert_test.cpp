// Four processes insert into one form at the same time: every record gets a
// number of its own, every key is in its index once, and kvtool check passes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "records_fixture.h"
#include "tool_runner.h"

namespace {

constexpr int kWriters = 4;
constexpr int kEach = 60;

class ConcurrentInsert : public kvtest::RecordsTest {};

// One writer: its own handles (the files are opened again after the fork).
int insert_many(kvtest::FormCells &form, int writer) {
  do_Close();
  if (do_Open(0) != 0) return 10;
  for (int k = 0; k < kEach; ++k) {
    char no[24], name[24];
    std::snprintf(no, sizeof no, "%d%04d", (writer + 1) % 10, k % 10000);
    std::snprintf(name, sizeof name, "W%dN%04d ", writer % 10, k % 10000);
    form.type(2, 5, no).type(3, 7, name);
    const int rc = do_Add(0, 0, 0);
    if (rc != 0) {
      std::fprintf(stderr, "writer %d record %d: %d %s\n", writer, k, rc, errfunc);
      return 11;
    }
  }
  return 0;
}

TEST_F(ConcurrentInsert, FourProcessesGetDistinctRecordNumbers) {
  kvtest::FormCells form;
  make_customer(form);
  type_customer(form, "00000", "Start   ");
  ASSERT_EQ(form_wr(0), 0);
  std::fflush(nullptr);

  pid_t children[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) _exit(insert_many(form, w));
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  }

  const std::string dbf = get("CUST.DBF");
  const unsigned rec_size = CurDHdr[0].rec_size;
  ASSERT_EQ(kvtest::u32(dbf, 4), static_cast<unsigned long>(kWriters * kEach));
  ASSERT_EQ(dbf.size(), 32u + kWriters * kEach * rec_size);
  // Every record once, each under the number its keys carry.
  std::map<std::string, int> seen;
  for (int r = 0; r < kWriters * kEach; ++r) ++seen[dbf.substr(32 + static_cast<std::size_t>(r) * rec_size, 5)];
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kEach));
  for (const auto &[no, count] : seen) {
    EXPECT_EQ(count, 1) << no;
  }
  EXPECT_EQ(index_keys(0), kWriters * kEach);
  EXPECT_EQ(index_keys(1), kWriters * kEach);

  const auto check = kvtest::run_kvtool(root().string(), "check C:\\TEST.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
