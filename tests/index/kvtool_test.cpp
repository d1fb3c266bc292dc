// kvtool index check and index dump, run as the program itself.
#include <sys/wait.h>

#include <cstdio>
#include <random>

#include "index_fixture.h"
#include "raw_file.h"

namespace {

using namespace kvtest;

// Runs the kvtool program on a freshly built index and judges it by exit status and printed text.
// The fixture fills K.IDX through the engine, closes it and keeps its bytes in good_; the damage
// tests alter a copy of those and write it back before each run. The statuses expected are 0 for a
// sound file, 1 for reported damage, and 2 for bad usage or a missing file.
struct Outcome {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
};

Outcome kvtool(const std::string &args) {
  const std::string command = std::string(KV_TEST_BIN_DIR) + "/kvtool " + args + " 2>&1";
  Outcome o;
  FILE *p = popen(command.c_str(), "r");
  if (p == nullptr) return o;
  char buf[4096];
  // Reads to end of file before pclose, so a long dump cannot block on a full pipe.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
  const int raw = pclose(p);
  if (WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
  return o;
}

class Kvtool : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    create(0, "K.IDX", 4);
    for (int i = 0; i < 2000; ++i) {
      char k[8];
      // 7 shares no factor with 2000, so each key 0000 to 1999 comes up exactly once, out of
      // order.
      std::snprintf(k, sizeof k, "%04d", (i * 7) % 2000);
      ASSERT_EQ(avl_insert(0, key(k, 4), i, 0), 0);
    }
    // Deletes i = 0, 3, .. 1998, which is 667 keys, and leaves 1333.
    for (int i = 0; i < 2000; i += 3) {
      char k[8];
      std::snprintf(k, sizeof k, "%04d", (i * 7) % 2000);
      ASSERT_EQ(avl_delete(0, key(k, 4), i), 0);
    }
    DosClose(RDBMS[0].Handle);
    RDBMS[0].Handle = 0;
    good_ = file_bytes(host("K.IDX"));
  }
  std::vector<unsigned char> good_;
};

TEST_F(Kvtool, CheckPassesASoundFile) {
  const Outcome o = kvtool("index check " + host("K.IDX"));
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_NE(o.out.find("sound: 1333 keys"), std::string::npos) << o.out;
}

TEST_F(Kvtool, CheckReportsViolations) {
  auto bad = good_;
  const long root = word(bad, kRoot);
  // Swap the first two keys of the root: keys out of order and separators
  // that no longer bound their subtrees.
  std::swap_ranges(bad.begin() + node_at(root) + 24, bad.begin() + node_at(root) + 28,
                   bad.begin() + node_at(root) + 24 + 9);
  bad[kEndNode] = static_cast<unsigned char>(bad[kEndNode] + 1);  // a node nobody owns
  put_file_bytes(host("K.IDX"), bad);
  const Outcome o = kvtool("index check " + host("K.IDX"));
  EXPECT_EQ(o.status, 1) << o.out;
  EXPECT_NE(o.out.find("NOT sound"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("less than the one before it"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("outside the separators"), std::string::npos) << o.out;
}

TEST_F(Kvtool, DumpListsHeaderAndKeysInOrder) {
  const Outcome o = kvtool("index dump " + host("K.IDX"));
  ASSERT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out.rfind("Root ", 0), 0u) << o.out;
  EXPECT_NE(o.out.find("Key_Len 5, Max_Obj 451"), std::string::npos);
  // Key 0002 was inserted as i = 286 (286 * 7 % 2000 == 2) and kept.
  EXPECT_NE(o.out.find("\n\"0002\" 286\n"), std::string::npos) << o.out.substr(0, 300);
  EXPECT_EQ(o.out.find("\"0000\""), std::string::npos);  // deleted (i = 0)
  // One header line, then one line per remaining key.
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1 + 1333);
}

TEST_F(Kvtool, UsageAndMissingFiles) {
  EXPECT_EQ(kvtool("").status, 2);
  EXPECT_EQ(kvtool("index").status, 2);
  EXPECT_EQ(kvtool("nonsense").status, 2);
  EXPECT_EQ(kvtool("index check " + host("NONE.IDX")).status, 2);
}

TEST_F(Kvtool, FuzzedFilesGiveAReportNeverACrash) {
  std::mt19937 rng(11);
  for (int round = 0; round < 12; ++round) {
    // Starts from the sound bytes, so damage does not pile up over rounds.
    auto bad = good_;
    for (int f = 0; f < 6; ++f)
      bad[std::uniform_int_distribution<std::size_t>(0, bad.size() - 1)(rng)] ^=
          static_cast<unsigned char>(1 << std::uniform_int_distribution<int>(0, 7)(rng));
    // Flips one more bit within the 32-byte header, which the random flips over the whole file
    // would seldom hit.
    bad[std::uniform_int_distribution<std::size_t>(0, 31)(rng)] ^= 0x10;
    put_file_bytes(host("K.IDX"), bad);
    for (const char *command : {"check", "dump"}) {
      const Outcome o = kvtool(std::string("index ") + command + " " + host("K.IDX"));
      // Death by a signal gives -1 or a shell status above 128, so it fails here.
      EXPECT_TRUE(o.status == 0 || o.status == 1) << command << " round " << round << ": " << o.out.substr(0, 400);
    }
  }
}

}  // namespace
