// The member lines built from a form's type cells, the names made from
// its labels and first row, and the text written into C literals and
// comments.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "../../part/src/c_text.h"
#include "../../part/src/generator.h"
#include "../../part/src/member_list.h"
#include "korvane/forms.h"
#include "korvane/screen.h"

namespace {

using namespace part;

class Cells {
 public:
  Cells() {
    cells_.fill('\0');
    wbuf = cells_.data();
  }
  ~Cells() { wbuf = nullptr; }
  Cells &label(int row, int col, const std::string &text) {
    for (std::size_t i = 0; i < text.size(); ++i) cells_[static_cast<std::size_t>(row * 79 + col) + i] = text[i];
    return *this;
  }
  Cells &date(int row, int col) {
    field(row, col, 0x16, 2).label(row, col + 2, "/").field(row, col + 3, 0x17, 2);
    return label(row, col + 5, "/").field(row, col + 6, 0x18, 2);
  }
  Cells &field(int row, int col, unsigned char code, int n) {
    for (int i = 0; i < n; ++i) cells_[static_cast<std::size_t>(row * 79 + col + i)] = static_cast<char>(code);
    return *this;
  }
  std::vector<std::string> lines() const { return build_member_lines(cells_.data()); }

 private:
  std::array<char, KV_CELLS> cells_{};
};

TEST(MemberLines, TheLineOfAPlainField) {
  Cells c;
  c.label(5, 15, "Phone").field(5, 20, 0x0b, 10);
  const auto lines = c.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "char phone[10];       // dbuf(5,20) - for (row=5,col=20,i=0;buf(row,col) == 0x0b;col++,i++)");
  const char *l = lines[0].c_str();
  EXPECT_EQ(member_name(l), "phone");
  EXPECT_EQ(member_size(l), 10);
  EXPECT_EQ(member_row(l), 5);
  EXPECT_EQ(member_col(l), 20);
  EXPECT_EQ(member_type(l), 0x0b);
  EXPECT_EQ(member_loop(l), "for (row=5,col=20,i=0;buf(row,col) == 0x0b;col++,i++)");
  EXPECT_EQ(member_declaration(l), "char phone[10];");
}

TEST(MemberLines, NamesFromLabels) {
  struct Case {
    const char *label;
    unsigned char code;
    const char *name;
  } cases[] = {
      {"Phone no:", 0x0b, "phone"},                            // the first word
      {"e-mail", 0x0d, "e_mail"},                              // a symbol inside the word
      {"E-Mail", 0x0d, "e_mail"},                              // upper case lowered
      {"x:", 0x0d, "field_1"},                                 // too short a label
      {"..", 0x11, "amount_1"},                                // too short, money
      {"#", 0x16, "date_1"},                                   // too short, date
      {"2nd line", 0x0d, "field_1"},                           // a word no C name can start with
      {"Customer no.:", 0x1c, "customer"},                     // the whole label, the dot dropped
      {"Contact.....:", 0x0c, "contact"},                      // the dots that end the word dropped
      {"Int:", 0x0d, "int_2"},                                 // a word of C
      {"Slot", 0x0d, "slot_2"},                                // a global of the program
      {"Mvaddstr", 0x0d, "mvaddstr_2"},                        // a function of the runtime
      {"Abcdefghijklmnopqrstuvwxyzabcdefg", 0x0d, "field_1"},  // no name is cut
  };
  for (const Case &k : cases) {
    Cells c;
    const std::string label = k.label;
    c.label(3, 40 - static_cast<int>(label.size()), label);
    if (k.code == 0x11) c.field(3, 40, 0x11, 3).label(3, 43, ".").field(3, 44, 0x12, 2);
    else if (k.code == 0x16)
      c.field(3, 40, 0x16, 2).label(3, 42, "/").field(3, 43, 0x17, 2).label(3, 45, "/").field(3, 46, 0x18, 2);
    else c.field(3, 40, k.code, 4);
    const auto lines = c.lines();
    ASSERT_EQ(lines.size(), 1u) << k.label;
    EXPECT_EQ(member_name(lines[0].c_str()), k.name) << k.label;
  }
}

// Labels with the same first word, and a label that reads like the name a
// later duplicate would get: every member of the structure has its own name.
TEST(MemberLines, NamesAreUniqueInTheStructure) {
  Cells c;
  int row = 0;
  for (const std::string label : {"Alpha one", "Alpha two", "alpha_2", "Alpha", "x", "field_5"}) {
    ++row;
    c.label(row, 10 - static_cast<int>(label.size()), label).field(row, 10, 0x0d, 4);
  }
  std::vector<std::string> names;
  for (const std::string &l : c.lines()) names.push_back(member_name(l.c_str()));
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "alpha_2", "alpha_2_2", "alpha_3", "field_5", "field_5_2"}));
}

TEST(MemberLines, SizesAndExtentsByType) {
  Cells c;
  c.label(1, 1, "Price").field(1, 10, 0x11, 4).label(1, 14, ".").field(1, 15, 0x12, 2);  // money: digits only
  c.label(2, 1, "Since").date(2, 10);
  c.label(3, 1, "Contact").field(3, 10, 0x0c, 5).label(3, 15, ",").field(3, 16, 0x0c, 4);  // commas counted
  c.label(4, 1, "Key name")
      .field(4, 10, 0x1b, 3)
      .label(4, 13, ",")
      .field(4, 14, 0x1b, 3)
      .label(4, 17, ",")
      .field(4, 18, 0x1b, 2);
  c.field(5, 70, 0x0d, 9);  // runs to the end of the row
  const auto lines = c.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(member_size(lines[0].c_str()), 6);
  EXPECT_EQ(member_type(lines[0].c_str()), 0x11);
  EXPECT_EQ(member_size(lines[1].c_str()), 6);
  EXPECT_EQ(member_type(lines[1].c_str()), 0x16);
  EXPECT_EQ(member_size(lines[2].c_str()), 10);
  EXPECT_NE(lines[2].find("== 0x0c || buf(row,col) == ',';col++,i++)"), std::string::npos);
  // An AlpNameKy field names the offset of its last comma after its loop;
  // the loop the movers use ends at its parenthesis.
  EXPECT_EQ(lines[3].substr(lines[3].size() - 12), "col++,i++) 7");
  EXPECT_EQ(member_loop(lines[3].c_str()).back(), ')');
  EXPECT_EQ(member_size(lines[4].c_str()), 9);
}

TEST(MemberLines, RenamingKeepsSizeAndComment) {
  Cells c;
  c.label(5, 15, "Phone").field(5, 20, 0x0b, 10);
  const std::string line = c.lines()[0];
  const std::string renamed = renamed_line(line.c_str(), "tel");
  EXPECT_EQ(renamed, "char tel[10];         " + line.substr(22));
  EXPECT_TRUE(is_c_name("tel_2", 10));
  for (const char *bad : {"", "2x", "a b", "x[1];int", "abcdefghijk", "a-b"}) EXPECT_FALSE(is_c_name(bad, 10)) << bad;
}

TEST(StructureName, FromTheFirstRow) {
  struct Case {
    const char *row0;
    const char *name;
  } cases[] = {
      {"01 C:\\CUSTOMER.SET", "customer"}, {"01 C:\\SETS\\Orders.SET", "orders"},
      {"01 C:CUST2.SET", "cust2"},         {"01 C:\\NODOT", "nodot"},  // no '.': the path ends at its end
      {"01 C:\\2024.SET", "form_2024"},                                // not a C name as it stands
      {"01 C:\\.SET", "form_1"},                                       // empty
      {"01 C:\\A-B\"C.SET", "a_b_c"},                                  // symbols become '_'
      {"01 C:\\..\\..\\X.SET", "x"},                                   // only the last component
  };
  for (const Case &k : cases) {
    Cells c;
    c.label(0, 0, k.row0);
    FPT = 0;
    EXPECT_EQ(structure_name(), k.name) << k.row0;
  }
}

TEST(CText, LiteralsAndComments) {
  EXPECT_EQ(c_string_text("C:\\SHOP.FRM"), "C:\\\\SHOP.FRM");
  EXPECT_EQ(c_string_text("a\"b"), "a\\\"b");
  EXPECT_EQ(c_string_text("what?"), "what\\077");
  EXPECT_EQ(c_string_text("\n\x01\xff"), "\\012\\001\\377");
  EXPECT_EQ(c_comment_text("C:\\DIR\\"), "C:\\DIR\\134");  // no line splice
  EXPECT_EQ(c_comment_text("?\?/x?"), "\\077\\077/x\\077");
  EXPECT_EQ(c_comment_text("a\nb"), "a\\012b");
}

TEST(OutputNames, FirstDotOfThePath) {
  EXPECT_EQ(with_first_dot_extension("B:\\SHOP.FRM", "c"), "B:\\SHOP.c");
  EXPECT_EQ(with_first_dot_extension("B:\\V1.0\\SHOP.FRM", "c"), "B:\\V1.c");
  EXPECT_EQ(with_first_dot_extension("B:\\SHOP.c", "c1"), "B:\\SHOP.c1");
  EXPECT_EQ(with_first_dot_extension("NAME", "c"), "NAME.c");
}

}  // namespace
