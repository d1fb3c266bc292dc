// Taking a form into use from the form list: a form without fields goes to
// the designer, a form without files offers to create them and names them
// through the Directory/Path dialog, one index file per key field.
#include "entry_fixture.h"
#include "states_print.h"

namespace {

using namespace entry_test;

// Items of the Directory/Path dialog.
enum : ULONG { kPath = 108, kCreate = 112, kCancel = 114 };

class TakeForm : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // Form 1 designed and built but without files; form 2 still empty.
    put("SHOP.FRM", customer_form().record() + Layout(2, 2).record());
    start();
  }
  void name_in_dialog(const std::string &entry) {
    ASSERT_TRUE(s().dialog());
    ASSERT_EQ(s().dialog()->title, "Directory/Path");
    s().fill_entry(kPath, entry);
    s().click_item(kCreate);
  }
};

TEST_F(TakeForm, AFormWithoutFieldsIsForTheDesigner) {
  take_form(2);
  const auto help = box();
  EXPECT_EQ(help.text, "Point-and-click the Form menu bar.");
  EXPECT_EQ(help.title, "- Help -");
  EXPECT_EQ(help.style, static_cast<ULONG>(MB_OK | MB_INFORMATION));
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kUnprotected);
  EXPECT_EQ(k().cursor().row, 1);
  EXPECT_EQ(k().cursor().col, 0);
}

TEST_F(TakeForm, DecliningToCreateTheFilesLeavesThemMissing) {
  take_form(1);
  const auto ask = box(MBID_NO);
  EXPECT_EQ(ask.text, "Primary index system does not exist. Create it ?");
  EXPECT_EQ(ask.title, "Form # 1");
  EXPECT_EQ(ask.style, static_cast<ULONG>(MB_YESNO | MB_QUERY));
  EXPECT_TRUE(no_box());
  EXPECT_FALSE(exists("CUST.SET"));
}

TEST_F(TakeForm, CancellingTheDialogAsksAgain) {
  take_form(1);
  box(MBID_YES);
  ASSERT_TRUE(s().dialog());
  s().click_item(kCancel);
  EXPECT_EQ(box(MBID_NO).text, "Primary index system does not exist. Create it ?");
  EXPECT_FALSE(s().dialog());
  EXPECT_TRUE(no_box());
}

TEST_F(TakeForm, TheSetFileAndOneIndexFilePerKeyFieldAreNamed) {
  take_form(1);
  box(MBID_YES);
  name_in_dialog("cust.dat");    // the set file
  name_in_dialog("custno.k");    // the number key
  name_in_dialog("custname.k");  // the name key
  ASSERT_FALSE(s().dialog());
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  const std::string names("CUSTNO.IDX\0CUSTNAME.IDX\0CUST.DBF\0\x15", 34);
  EXPECT_EQ(get("CUST.SET").substr(0, names.size()), names);
  EXPECT_TRUE(exists("CUST.DBF"));
  EXPECT_EQ(k().text(26, 0, 9), "<Ctrl F1>");

  // The form is in use: a record goes in and is found again.
  fill_customer("00042", "ZOLA", "NICE");
  s().key(Key::F4);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  s().key(Key::Delete);
  type_at(3, 7, "ZOLA");
  ctrl_f1();
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(field(2, 5, 5), "00042");
  EXPECT_EQ(field(4, 7, 8), "NICE    ");
}

}  // namespace
