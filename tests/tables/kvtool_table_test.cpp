// kvtool table dump and table check, run as the program itself.
#include <kv/table_format.h>

#include "../records/tool_runner.h"
#include "table_fixture.h"

namespace kvtest {
namespace {

// Each test puts a table file on drive C:, sound or damaged through its raw words, runs kvtool on
// it and checks the exit status and the text printed. The kvtool helper appends the host path of
// T.OOP, so a test names just the command. Steps are edited in memory and reach the file through
// tbl_store, which has to come before kvtool runs.
class KvtoolTable : public TableTest {
 protected:
  ToolResult kvtool(const std::string &command) {
    return run_kvtool(root().string(), command + " " + host("T.OOP").string());
  }
  // Text after the last newline is dropped, so the size of the result is the number of finished
  // lines.
  static std::vector<std::string> lines(const std::string &out) {
    std::vector<std::string> all;
    std::size_t from = 0;
    for (std::size_t nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
      all.push_back(out.substr(from, nl - from));
    return all;
  }
};

TEST_F(KvtoolTable, DumpListsStepsAndFreshElementsByTheirCellName) {
  allocate();
  ASSERT_EQ(tbl_load(0), 0);
  // tbl_element returns the payload, which starts 36 bytes into the element, while write_step
  // wants the element's start.
  kv::table::write_step(reinterpret_cast<unsigned char *>(tbl_element(1)) - 36, {1, 2, 5, "FORM"});
  kv::table::write_step(reinterpret_cast<unsigned char *>(tbl_element(2)) - 36, {1, 3, 7, "GOSUB 110"});
  ASSERT_EQ(tbl_store(0), 0);

  const ToolResult r = kvtool("table dump");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto out = lines(r.out);
  // One summary line, one heading line and 110 steps, which puts step k at out[k + 1].
  ASSERT_EQ(out.size(), 112u) << r.out;
  EXPECT_NE(out[0].find(": 110 steps, highest step 110"), std::string::npos) << out[0];
  EXPECT_EQ(out[1], "STEP #  FORM #  ROW #  COL #  SYNTAX");
  EXPECT_EQ(out[2], "  1       1       2      5     FORM");
  EXPECT_EQ(out[3], "  2       1       3      7     GOSUB 110");
  EXPECT_EQ(out[4], "  3                            A2");
  EXPECT_EQ(out[111], "  110                          J10");
}

TEST_F(KvtoolTable, CheckPassesAFreshTable) {
  allocate();
  const ToolResult r = kvtool("table check");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("sound: 110 elements of 124 bytes, highest step 0"), std::string::npos) << r.out;
}

struct Damage {
  const char *what;
  std::size_t at;
  long value;
  const char *reported;
  bool loadable;  // Table-Load takes it (and dump lists it)
};

// gtest finds this by the argument's type and names the case with it instead of dumping the
// struct's bytes.
void PrintTo(const Damage &d, std::ostream *os) { *os << d.what; }

class KvtoolTableDamage : public KvtoolTable, public ::testing::WithParamInterface<Damage> {};

TEST_P(KvtoolTableDamage, CheckReportsItAndDumpRefusesWhatCannotBeLoaded) {
  allocate();
  std::string file = get("T.OOP");
  // One 32-bit word is overwritten and the rest stays as allocated, so the report can be tied to
  // that field.
  put_word(file, GetParam().at, GetParam().value);
  put("T.OOP", file);
  const ToolResult r = kvtool("table check");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("NOT sound"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(GetParam().reported), std::string::npos) << r.out;
  EXPECT_EQ(kvtool("table dump").status, GetParam().loadable ? 0 : 1);
}

// The offsets follow from 84 header bytes and 124 per element: 110 elements end at 84 + 13640 =
// 13724, and element 6 starts at 84 + 5 * 124 = 704 with its own offset stored 20 bytes in. The
// names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Tables, KvtoolTableDamage,
    ::testing::Values(Damage{"beyond", 68, 500, "element count 500 runs beyond the file, which holds 110 elements",
                             true},
                      Damage{"zero", 68, 0, "element count 0 is not positive", false},
                      Damage{"negative", 68, -3, "element count -3 is not positive", false},
                      Damage{"huge", 68, 0x7FFFFFFF, "is beyond 32767", false},
                      Damage{"size", 76, 128, "element size 128 is not 124", false},
                      Damage{"next", 80, 84, "next element offset 84 does not match 13724", true},
                      Damage{"element", 84 + 5 * 124 + 20, 999, "element 6: offset 999 does not match 704", true}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(KvtoolTable, AShortHeaderIsReported) {
  put("T.OOP", std::string(40, '\0'));
  const ToolResult r = kvtool("table check");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("fewer than 84"), std::string::npos) << r.out;
  EXPECT_EQ(kvtool("table dump").status, 1);
  // A file that does not exist gives status 2, apart from the 1 for a file that is damaged.
  EXPECT_EQ(run_kvtool(root().string(), "table check " + host("NONE.OOP").string()).status, 2);
}

}  // namespace
}  // namespace kvtest
