// The listing on forms built for the purpose: keys too wide to show, an
// index of several leaves listed in key order across them, and a damaged
// node whose texts must stay inside the rows and the buffer.
#include <kv/le32.h>
#include <algorithm>
#include <cstdio>

#include "listing_fixture.h"
#include "states_print.h"

namespace {

using namespace listing_test;

std::string numbered(const char *prefix, int n, std::size_t width) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%04d", prefix, n);
  std::string key = text;
  key.resize(width, ' ');
  return key;
}

unsigned long kvtest_u32(const std::string &bytes, std::size_t at) {
  return kv::get_le32(reinterpret_cast<const unsigned char *>(&bytes.at(at + 3)) - 3);
}

class ListingBounds : public ListingTest {
 protected:
  // One AlNmKy key of `width` cells on row 2, a record per key.
  void make_keys(int width, int records) {
    width_ = width;
    make_form([&](kvtest::FormCells &f) { f.label(1, 1, "Key:").field(2, 1, FLD_ALNMKY, width); }, {"C:\\KEYS.IDX"},
              records, [&](kvtest::FormCells &f, int n) { f.type(2, 1, numbered("Key", n, width)); });
    start();
  }
  KeyField key_field() const { return KeyField{2, 1, width_, FLD_ALNMKY, 0}; }

  // Goes to the last listed row of the page and asks for the next page;
  // false when the listing stayed where it was.
  bool next_page() {
    int row = k().cursor().row;
    for (;;) {
      k().s().key(Key::Down);
      if (k().cursor().row == row) break;
      row = k().cursor().row;
    }
    k().s().chr('+');
    return row != 1 && k().cursor().row == 1;
  }
  int width_ = 0;
};

TEST_F(ListingBounds, KeysWiderThan76AreNotListed) {
  make_keys(77, 1);
  find(1, key_field(), numbered("Key", 0, 77));
  k().s().key(Key::F2);
  const auto box = take_box();
  EXPECT_EQ(box.text, "Display format is out of range.");
  EXPECT_EQ(box.title, "Error : ");
  EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_ERROR));
  EXPECT_NE(korvane::mode(), korvane::TaskMode::kIndexListing);
}

TEST_F(ListingBounds, PagesGoOnThroughTheNextLeavesInKeyOrder) {
  constexpr int kKeys = 150;  // 61 entries of 65 bytes at most in a node: three leaves or more
  make_keys(60, kKeys);
  find(1, key_field(), numbered("Key", 0, 60));
  ASSERT_GE(::Korvane[cur_index].End_Node, 4) << "three leaves and their root at least";
  k().s().key(Key::F2);
  std::vector<std::string> listed;
  for (int pages = 0; pages < 40; ++pages) {
    for (int row = 1; row <= 23; ++row) {
      const std::string key = k().text(row, 3, 60);
      if (key == std::string(60, ' ')) break;
      listed.push_back(key);
    }
    if (!next_page()) break;
  }
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(kKeys));
  for (int n = 0; n < kKeys; ++n) EXPECT_EQ(listed[static_cast<std::size_t>(n)], numbered("Key", n, 60)) << n;
}

TEST_F(ListingBounds, AnEmptyLeafIsPassedOver) {
  constexpr int kKeys = 150;
  make_keys(60, kKeys);
  // The leaf right of node 1 loses its entries.
  std::string index = get("KEYS.IDX");
  auto word = [&](std::size_t at) { return static_cast<long>(kvtest_u32(index, at)); };
  const long second = word(32 + 12);
  ASSERT_GT(second, 1);
  const std::size_t second_at = 32 + static_cast<std::size_t>(second - 1) * 4096;
  const long emptied = word(second_at + 16);
  ASSERT_GT(emptied, 0);
  index.replace(second_at + 16, 4, std::string(4, '\0'));
  put("KEYS.IDX", index);

  find(1, key_field(), numbered("Key", 0, 60));
  k().s().key(Key::F2);
  std::vector<std::string> listed;
  for (int pages = 0; pages < 40; ++pages) {
    for (int row = 1; row <= 23; ++row) {
      const std::string key = k().text(row, 3, 60);
      if (key == std::string(60, ' ')) break;
      listed.push_back(key);
    }
    if (!next_page()) break;
  }
  EXPECT_EQ(listed.size(), static_cast<std::size_t>(kKeys - emptied));
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_EQ(listed.back(), numbered("Key", kKeys - 1, 60));
}

// Two leaves (nodes 1 and 2) under the root, node 3.
TEST_F(ListingBounds, F5PrintsFromTheLeafOfTheSearchOnwards) {
  constexpr int kKeys = 70;
  make_keys(60, kKeys);
  auto printed_keys = [&] {
    std::vector<std::string> keys;
    const std::string out = printed();
    for (std::size_t at = 0; at + kFormBytes <= out.size(); at += kFormBytes)
      keys.push_back(printed_lines(out.substr(at, kFormBytes))[2].substr(1, 60));
    return keys;
  };
  find(1, key_field(), numbered("Key", 0, 60));
  ASSERT_EQ(::Korvane[cur_index].End_Node, 3);
  ASSERT_EQ(::Korvane[cur_index].Root, 3);
  ASSERT_EQ(RDBMS[cur_index].Curr_Node, 1);
  k().s().key(Key::F5);
  EXPECT_EQ(take_box().text, "End of print-out.");
  const auto all = printed_keys();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kKeys)) << "node 1, node 2, and no entry of the root";
  for (int n = 0; n < kKeys; ++n) EXPECT_EQ(all[static_cast<std::size_t>(n)], numbered("Key", n, 60));

  put("PRN.TXT", "");
  find(1, key_field(), numbered("Key", kKeys - 1, 60));
  ASSERT_EQ(RDBMS[cur_index].Curr_Node, 2);
  k().s().key(Key::F5);
  EXPECT_EQ(take_box().text, "End of print-out.");
  const auto second_leaf = printed_keys();
  ASSERT_FALSE(second_leaf.empty());
  EXPECT_LT(second_leaf.size(), all.size());
  EXPECT_TRUE(std::equal(second_leaf.begin(), second_leaf.end(), all.end() - static_cast<long>(second_leaf.size())));
}

TEST_F(ListingBounds, ADamagedNodeStaysInsideItsRowsAndBuffer) {
  make_keys(76, 3);
  find(1, key_field(), numbered("Key", 1, 76));
  // Node 1 now claims far more entries than it holds, and its first key
  // holds control bytes.
  std::string index = get("KEYS.IDX");
  ASSERT_EQ(index.size(), 32u + 4096u);
  index.replace(32 + 16, 4, "\xff\xff\xff\x7f");
  index[32 + 24 + 3] = '\n';
  index[32 + 24 + 4] = '\x07';
  put("KEYS.IDX", index);
  k().s().key(Key::F2);
  EXPECT_EQ(k().text(1, 3, 8), "Key  00 ") << "control bytes show as blanks";
  EXPECT_EQ(k().text(2, 3, 76), numbered("Key", 1, 76));
  int pages = 1;
  while (next_page() && pages < 10) ++pages;
  EXPECT_EQ(pages, 3) << "50 entries of 81 bytes fit a node: 23 + 23 + 4 rows";
  EXPECT_EQ(k().text(24, 12, 50), std::string(50, ' ')) << "nothing is listed below row 23";
  EXPECT_EQ(k().cell(2, 79).ch, ' ') << "a 76-character key ends in column 78";
}

}  // namespace
