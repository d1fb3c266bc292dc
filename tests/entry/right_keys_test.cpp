// Right-aligned key fields end to end: keys shorter than their field, typed
// at its left as a user types them, are stored right-aligned and found by a
// search typed the same way, or by the record as shown.
#include "entry_fixture.h"
#include "../records/tool_runner.h"

namespace {

using namespace entry_test;

// Form 1: a NumKy (R) number of 5 cells, an AlpKy (R) name of 8 cells and a
// town.
Layout right_keys_form() {
  Layout f(1, 1);
  f.label(2, 1, "No:").field(2, 5, FLD_NUMKY_R, 5);
  f.label(3, 1, "Name:").field(3, 7, FLD_ALPKY_R, 8);
  f.label(4, 1, "Town:").field(4, 7, FLD_ALPHA_L, 8);
  return f;
}

class RightKeys : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    make_shop({right_keys_form()}, {{"C:\\MEMB.SET", "C:\\MEMBNO.IDX", "C:\\MEMBNAME.IDX"}});
    start();
    take_form(1);
  }
  void insert(const std::string &no, const std::string &name, const std::string &town) {
    s().key(Key::Delete);
    type_at(2, 5, no);
    type_at(3, 7, name);
    type_at(4, 7, town);
    s().key(Key::F4);
    ASSERT_TRUE(no_box()) << s().open_message_box()->text << " " << s().open_message_box()->title;
  }
  // Clears the fields, types text at (row, col) and searches.
  void search(int row, int col, const std::string &text) {
    s().key(Key::Delete);
    type_at(row, col, text);
    ctrl_f1();
  }
};

TEST_F(RightKeys, ShortKeysAreInsertedAndFoundByEitherIndex) {
  insert("12", "BO", "BATH");
  insert("7", "AL", "YORK");
  EXPECT_EQ(num_recs("MEMB.DBF"), 2u);
  EXPECT_EQ(entries("MEMBNO.IDX"), (std::vector<std::pair<std::string, long>>{{"    7", 1}, {"   12", 0}}));
  EXPECT_EQ(entries("MEMBNAME.IDX"), (std::vector<std::pair<std::string, long>>{{"      AL", 1}, {"      BO", 0}}));
  const auto check = kvtest::run_kvtool(root().string(), "check C:\\SHOP.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;

  search(2, 5, "12");  // typed at the left of the number field
  ASSERT_TRUE(no_box()) << s().open_message_box()->text << " " << s().open_message_box()->title;
  EXPECT_EQ(field(2, 5, 5), "   12");
  EXPECT_EQ(field(3, 7, 8), "      BO");
  EXPECT_EQ(field(4, 7, 8), "BATH    ");
  EXPECT_EQ(cur_index, 0);

  search(3, 7, "AL");  // the number left blank: the name index
  ASSERT_TRUE(no_box()) << s().open_message_box()->text << " " << s().open_message_box()->title;
  EXPECT_EQ(field(2, 5, 5), "    7");
  EXPECT_EQ(field(4, 7, 8), "YORK    ");
  EXPECT_EQ(cur_index, 1);

  // A search on the record as shown uses its first key field again.
  ctrl_f1();
  ASSERT_TRUE(no_box()) << s().open_message_box()->text << " " << s().open_message_box()->title;
  EXPECT_EQ(cur_index, 0);
  EXPECT_EQ(field(4, 7, 8), "YORK    ");

  // A sign stays in front of the digits; two words keep one blank.
  insert("-3", "AL  BO", "HULL");
  search(2, 5, "-3");
  ASSERT_TRUE(no_box()) << s().open_message_box()->text << " " << s().open_message_box()->title;
  EXPECT_EQ(field(2, 5, 5), "   -3");
  EXPECT_EQ(field(3, 7, 8), "   AL BO");
  search(3, 7, "AL  BO");
  ASSERT_TRUE(no_box()) << s().open_message_box()->text << " " << s().open_message_box()->title;
  EXPECT_EQ(field(4, 7, 8), "HULL    ");

  // A short key that is not stored.
  search(2, 5, "99");
  EXPECT_EQ(box().text, "Key record could not be found.");
}

TEST_F(RightKeys, AllBlankKeysAreStillMissingAndShortKeysDelete) {
  s().key(Key::Delete);
  type_at(3, 7, "BO");
  s().key(Key::F4);
  const auto missing = box(MBID_ENTER);  // its one button
  EXPECT_EQ(missing.text, "Please enter your key.");
  EXPECT_EQ(missing.title, "Missing:");
  EXPECT_EQ(num_recs("MEMB.DBF"), 0u);

  insert("12", "BO", "BATH");
  search(2, 5, "12");
  ASSERT_TRUE(no_box());
  s().key(Key::F7);  // the shown record's short keys are taken out of both indexes
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_TRUE(entries("MEMBNO.IDX").empty());
  EXPECT_TRUE(entries("MEMBNAME.IDX").empty());
}

}  // namespace
