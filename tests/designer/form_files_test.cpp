// The whole road of a new form: File-Open creating the form file, the
// never-built form taken from the list, designed, built, and its set file
// and three index files named through the Directory/Path dialog.
#include <filesystem>
#include <string>

#include "designer_session.h"
#include "korvane/cells.h"
#include "korvane/records.h"

namespace {

using namespace designer_test;

using FormFiles = DesignerTest;

TEST_F(FormFiles, DesignBuildAndNameTheSetFileAndThreeIndexFiles) {
  create_form_file();
  s().key(Key::Enter);  // form 1 has never been built
  expect_box("Point-and-click the Form menu bar.", "- Help -", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);
  EXPECT_EQ(blink, 0);
  s().chr('c', kCtrl);
  ASSERT_EQ(task_mode, 2);
  // The cells of a never-built form are blank labels: each field ends in a
  // NULL cell of its own.
  paint(1, 1, "'Name:'NNNNNN','NNNNNN0");
  paint(2, 1, "'Cust no:'JJJJJ0");
  paint(3, 1, "'Phone:'kkkkkkkkkk0");
  paint(4, 1, "'Since:'mm'/'dd'/'yy0' Limit:'$$$$'.'cc0");
  end_of_data();
  s().type("01");
  s().chr('b', kCtrl);
  expect_box("Primary index system does not exist. Create it ?", "Form # 1", MB_YESNO | MB_QUERY);
  s().answer(MBID_YES);

  // The set file, then one index file per key field in grid order.
  ASSERT_TRUE(s().dialog());
  EXPECT_EQ(task_mode, 3);
  s().fill_entry(kPath, "cust.dat");
  s().click_item(kCreate);
  for (const char *index : {"name.k", "custno.k", "phone.k"}) {
    ASSERT_TRUE(s().dialog()) << index;
    EXPECT_EQ(task_mode, 4);
    s().fill_entry(kPath, index);
    s().click_item(kCreate);
  }
  EXPECT_FALSE(s().dialog());
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(task_mode, 9999);
  EXPECT_EQ(blink, 1);
  for (const char *name : {"CUST.SET", "CUST.DBF", "NAME.IDX", "CUSTNO.IDX", "PHONE.IDX"})
    EXPECT_TRUE(std::filesystem::exists(host(name))) << name;
  const std::string set = file("CUST.SET");
  EXPECT_EQ(set.substr(0, set.find('\x15')),
            std::string("NAME.IDX\0CUSTNO.IDX\0PHONE.IDX\0CUST.DBF\0", 39));
  // The stored form names its set file from column 3 of row 0.
  EXPECT_EQ(stored_form("SHOP.FRM", 1).substr(0, 12), std::string("1  CUST.SET\0", 12));
  EXPECT_EQ(k().text(26, 0, 9), "<Ctrl F1>");

  // The form list now shows the built form's row 0.
  s().chr('p', kCtrl);
  EXPECT_EQ(k().text(3, 19, 11), "1  CUST.SET");
  EXPECT_EQ(related_forms[0], 1);
}

}  // namespace
