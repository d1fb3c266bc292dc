// docs/formats.md against the files the programs write: the offsets its
// tables marked "(checked)" give are read from the sample mksample makes,
// and what stands there must be what the table says. A format changed
// without its description (or the other way round) fails here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

// The lines of one "## " section of the document.
std::vector<std::string> section(const std::string &doc, const std::string &heading) {
  std::vector<std::string> lines;
  std::istringstream in(doc);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inside = line == "## " + heading;
    else if (inside) lines.push_back(line);
  }
  return lines;
}

// The first number of the first cell of the table row (after the line that
// starts with `table`) whose first cell is `cell`, or, for a field name in
// backticks, any of whose cells is; nullopt when none is.
std::optional<long> offset_of(const std::vector<std::string> &lines, const std::string &table,
                              const std::string &cell) {
  bool in_table = false;
  for (const std::string &line : lines) {
    if (line.rfind(table, 0) == 0) in_table = true;
    if (!in_table || line.rfind("| ", 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string c; std::getline(row, c, '|');) cells.push_back(c.size() >= 2 ? c.substr(1, c.size() - 2) : c);
    bool found = cells[0] == cell;
    for (std::size_t i = 1; i < cells.size() && cell.front() == '`'; ++i) found = found || cells[i] == cell;
    if (found) return std::stol(cells[0]);
  }
  return std::nullopt;
}

std::uint32_t word(const std::string &bytes, long at) {
  EXPECT_LE(static_cast<std::size_t>(at + 4), bytes.size());
  if (static_cast<std::size_t>(at + 4) > bytes.size()) return 0;
  const auto b = [&](long i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

class FormatsDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_ = kvtest::read_whole_file(fs::path(KV_TEST_SOURCE_DIR) / "docs" / "formats.md");
    ASSERT_FALSE(doc_.empty());
    char pattern[] = "/tmp/kv-formats-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    int status = 0;
    const std::string out = kvtest::run(
        std::string(KV_TEST_BIN_DIR) + "/mksample " + kvtest::shell_quoted((dir_ / "shop").string()) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << out;
    const std::string empty = kvtest::run(
        std::string(KV_TEST_BIN_DIR) + "/mksample --empty " + kvtest::shell_quoted((dir_ / "empty").string()) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << empty;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // A file of the sample shop, or of the same forms without records.
  std::string file(const std::string &name, const char *sample = "shop") const {
    return kvtest::read_whole_file(dir_ / sample / name);
  }
  // The documented offset of a row, failing the test when the row is gone.
  long at(const std::string &heading, const std::string &table, const std::string &cell) const {
    const auto got = offset_of(section(doc_, heading), table, cell);
    EXPECT_TRUE(got.has_value()) << "no row \"" << cell << "\" in " << heading << ", " << table;
    return got.value_or(0);
  }

  std::string doc_;
  fs::path dir_;
};

TEST_F(FormatsDoc, TheIndexHeaderAndNodesAreWhereTheTablesSay) {
  const std::string idx = file("CUSTNO.IDX");
  const std::string h = "*Header (checked)*", n = "*Node (checked)*";
  const long key_len = word(idx, at("Index file", h, "`Key_Len`"));
  EXPECT_EQ(key_len, 7);  // the customer number: 6 characters and the NUL
  EXPECT_EQ(word(idx, at("Index file", h, "`Max_Obj`")), 4072 / (key_len + 4) - 1);
  const long end = word(idx, at("Index file", h, "`End_Node`"));
  EXPECT_EQ(static_cast<long>(idx.size()), 32 + end * 4096);
  const long root = word(idx, at("Index file", h, "`Root`"));
  EXPECT_EQ(word(idx, at("Index file", h, "`L_Justified`")), 1u);
  EXPECT_EQ(word(idx, at("Index file", h, "`R_Justified`")), 1u);
  EXPECT_EQ(word(idx, at("Index file", h, "`Nxt_Node`")), 0u);
  ASSERT_EQ(root, 1);
  // The root is the one leaf, at 32, holding the 32 customers in key order.
  const long node = 32 + (root - 1) * 4096;
  EXPECT_EQ(word(idx, node + at("Index file", n, "`Leaf`")), 0u);
  EXPECT_EQ(word(idx, node + at("Index file", n, "`Parent`")), 0u);
  EXPECT_EQ(word(idx, node + at("Index file", n, "`Used`")), 32u);
  const long entries = node + at("Index file", n, "`buffer`");
  const long entry = key_len + 4;
  EXPECT_EQ(idx.substr(static_cast<std::size_t>(entries), 7), std::string("1001  \0", 7));
  EXPECT_EQ(word(idx, entries + key_len), 0u);  // record 0
  EXPECT_EQ(idx.substr(static_cast<std::size_t>(entries + entry), 6), "1002  ");
}

TEST_F(FormatsDoc, TheDataHeaderCountsTheRecordsThatFollowIt) {
  // The customers (32 records of 92 bytes), the orders (32 of 56), and the
  // same files without records.
  const std::string h = "*Header (checked)*";
  for (const auto &[sample, name, count, bytes] : {std::tuple{"shop", "CUSTOMER.DBF", 32L, 92L},
                                                   {"shop", "ORDERS.DBF", 32L, 56L},
                                                   {"empty", "CUSTOMER.DBF", 0L, 92L},
                                                   {"empty", "ORDERS.DBF", 0L, 56L}}) {
    const std::string dbf = file(name, sample);
    ASSERT_GE(dbf.size(), 32u) << sample << "/" << name;
    EXPECT_EQ(static_cast<unsigned char>(dbf[static_cast<std::size_t>(at("Data file", h, "`dbf_type`"))]), 3);
    EXPECT_EQ(word(dbf, at("Data file", h, "`num_recs`")), count) << sample << "/" << name;
    EXPECT_EQ(word(dbf, at("Data file", h, "`hdr_size`")), 32u) << sample << "/" << name;
    EXPECT_EQ(word(dbf, at("Data file", h, "`rec_size`")), bytes) << sample << "/" << name;
    EXPECT_EQ(static_cast<long>(dbf.size()), 32 + count * bytes) << sample << "/" << name;
  }
}

TEST_F(FormatsDoc, TheTableHeaderAndTheSharedStateAreWhereTheTablesSay) {
  const std::string oop = file("SHOP.OOP");
  const std::string t = "*Header (checked)*";
  const long count = word(oop, at("Table file", t, "68"));
  EXPECT_GE(count, 1);
  EXPECT_EQ(word(oop, at("Table file", t, "76")), 124u);
  EXPECT_EQ(word(oop, at("Table file", t, "80")), static_cast<std::uint32_t>(84 + count * 124));
  EXPECT_EQ(static_cast<long>(oop.size()), 84 + (count + 1) * 124);  // N + 1 elements

  const std::string shm = file("CUSTOMER.DBF.SHM");
  const std::string w = "*Words (checked)*";
  ASSERT_EQ(shm.size(), 8320u);
  EXPECT_EQ(shm.substr(static_cast<std::size_t>(at("Shared state", w, "0")), 4), "KVS3");
  const std::uint32_t version = word(shm, at("Shared state", w, "4"));
  EXPECT_EQ(version % 2, 0u);  // no change under way
  EXPECT_EQ(word(shm, at("Shared state", w, "8")), file("CUSTOMER.DBF").size());
  EXPECT_EQ(word(shm, at("Shared state", w, "12")), 0u);
  // A data file's changes are never claimed: the last of them is the unclaimed one.
  EXPECT_EQ(word(shm, at("Shared state", w, "16")), 0u);
  EXPECT_EQ(word(shm, at("Shared state", w, "20")), version);
  EXPECT_EQ(word(shm, at("Shared state", w, "64 + 4 × s")) % 2, 0u);
  EXPECT_EQ(word(shm, at("Shared state", w, "8256")), 0u);  // and never quiet
}

TEST_F(FormatsDoc, TheFormRecordHoldsItsNumberSetFileAndReference) {
  const std::string frm = file("SHOP.FRM");
  const std::string r = "*Form record (checked)*";
  EXPECT_EQ(frm.size() % 1920, 0u);
  EXPECT_EQ(frm.substr(static_cast<std::size_t>(at("Form file", r, "0, 1")), 2), "01");
  EXPECT_EQ(frm.substr(static_cast<std::size_t>(at("Form file", r, "3 .. 15")), 16),
            std::string("C:\\CUSTOMER.SET\0", 16));
  // The order form is form 2 and refers to form 1.
  EXPECT_EQ(frm.substr(1920 + static_cast<std::size_t>(at("Form file", r, "1917, 1918")), 2), "01");
  // Its set file lists the customer indexes and its own data file.
  const std::string names =
      std::string("C:\\CUSTNO.IDX") + '\0' + "C:\\CUSTNAME.IDX" + '\0' + "C:\\ORDERS.DBF" + '\0' + '\x15';
  EXPECT_EQ(file("ORDERS.SET").substr(0, names.size()), names);
}

}  // namespace
