// The entry checks of F4 and F3 on the fields beyond letters and numbers:
// alphanumeric, ASCII and date fields. Each bad entry gives its message,
// leaves the cursor on the offending cell and stores nothing.
#include "entry_fixture.h"

namespace {

using namespace entry_test;

// Form 1: a NumKy (R) number, an AlpNum code, an ASCII note and a date.
Layout item_form() {
  Layout f(1, 1);
  f.label(2, 1, "No:").field(2, 5, FLD_NUMKY_R, 5);
  f.label(3, 1, "Code:").field(3, 7, FLD_ALPNUM, 6);
  f.label(4, 1, "Note:").field(4, 7, FLD_ASCII, 6);
  f.label(5, 1, "Date:").field(5, 7, FLD_MONTH, 2).label(5, 9, "/").field(5, 10, FLD_DAY, 2);
  f.label(5, 12, "/").field(5, 13, FLD_YEAR, 2);
  return f;
}

class EntryMessages : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    make_shop({item_form()}, {{"C:\\ITEM.SET", "C:\\ITEMNO.IDX"}});
    start();
    take_form(1);
  }
  void fill(const std::string &no, const std::string &code, const std::string &note, const std::string &date) {
    s().key(Key::Delete);
    type_at(2, 5, no);
    type_at(3, 7, code);
    type_at(4, 7, note);
    type_at(5, 7, date.substr(0, 2));
    type_at(5, 10, date.substr(2, 2));
    type_at(5, 13, date.substr(4, 2));
  }
};

TEST_F(EntryMessages, EachBadEntryHasItsMessage) {
  struct Case {
    std::string code, date, text, title;
    int row, col;  // where the cursor is left
  };
  const Case cases[] = {
      {"AB$12", "010295", "Entry must be alphanumeric,'-', '.', ',', '#', or '/'.", "Error: different type.", 3, 9},
      {"A-1/#", "01029x", "Invalid year.", "Error:", 5, 13},
      {"A-1/#", "130295", "Invalid month.", "Error:", 5, 7},
      {"A-1/#", "0x0295", "Invalid month.", "Error:", 5, 7},
      {"A-1/#", "013295", "Invalid day.", "Error:", 5, 10},
      {"A-1/#", "023095", "Invalid day.", "Error:", 5, 10},  // no 30 February
      {"A-1/#", "020096", "Invalid day.", "Error:", 5, 10},
  };
  for (const Case &c : cases) {
    fill("00001", c.code, "ok", c.date);
    s().key(Key::F4);
    const auto refused = box();
    EXPECT_EQ(refused.text, c.text) << c.code << " " << c.date;
    EXPECT_EQ(refused.title, c.title) << c.code << " " << c.date;
    EXPECT_EQ(refused.style, static_cast<ULONG>(MB_OK | MB_ERROR));
    EXPECT_EQ(k().cursor().row, c.row) << c.code << " " << c.date;
    EXPECT_EQ(k().cursor().col, c.col) << c.code << " " << c.date;
  }
  EXPECT_EQ(num_recs("ITEM.DBF"), 0u);
  EXPECT_TRUE(entries("ITEMNO.IDX").empty());

  // A leap year has its 29 February.
  fill("00001", "A-1/#", "ok", "022996");
  s().key(Key::F4);
  EXPECT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(num_recs("ITEM.DBF"), 1u);
}

// Typing gives only characters from space to '~'; a record another program
// wrote with other bytes in an ASCII field is shown, but F3 does not store
// it back.
TEST_F(EntryMessages, AsciiFieldOfAStoredRecord) {
  fill("00001", "A1", "note", "010295");
  s().key(Key::F4);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  std::string dbf = get("ITEM.DBF");
  const std::size_t hdr_size = kvtest_u32(dbf, 8);
  const std::size_t note = hdr_size + 5 + 6;  // after the number and the code
  ASSERT_EQ(dbf.substr(note, 4), "note");
  dbf[note + 1] = static_cast<char>(0x80);
  put("ITEM.DBF", dbf);

  s().key(Key::Delete);
  type_at(2, 5, "00001");
  ctrl_f1();
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  s().key(Key::F3);
  const auto refused = box();
  EXPECT_EQ(refused.text, "Entry must be ASCII from space to '~'");
  EXPECT_EQ(refused.title, "Error: different type.");
  EXPECT_EQ(k().cursor().row, 4);
  EXPECT_EQ(k().cursor().col, 8);
  EXPECT_EQ(get("ITEM.DBF"), dbf);  // nothing written
}

}  // namespace
