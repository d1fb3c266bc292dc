// The whole road of a new form: File-Open creating the form file, the
// never-built form taken from the list, designed, built, and its set file
// and three index files named through the Directory/Path dialog.
#include <filesystem>
#include <fstream>
#include <string>

#include "designer_session.h"
#include "korvane/cells.h"
#include "../../korvane/src/handlers.h"
#include "korvane/records.h"
#include "states_print.h"

namespace {

using namespace designer_test;

using FormFiles = DesignerTest;

TEST_F(FormFiles, DesignBuildAndNameTheSetFileAndThreeIndexFiles) {
  create_form_file();
  s().key(Key::Enter);  // form 1 has never been built
  expect_box("Point-and-click the Form menu bar.", "- Help -", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kUnprotected);
  s().chr('c', kCtrl);
  ASSERT_EQ(korvane::mode(), korvane::TaskMode::kDesigning);
  // The cells of a never-built form are blank labels: each field ends in a
  // NULL cell of its own.
  paint(1, 1, "'Name:'NNNNNN','NNNNNN0");
  paint(2, 1, "'Cust no:'JJJJJ0");
  paint(3, 1, "'City:'kkkkkkkkkk0");
  paint(4, 1, "'Since:'mm'/'dd'/'yy0' Limit:'$$$$'.'cc0");
  end_of_data();
  s().type("01");
  s().chr('b', kCtrl);
  expect_box("Primary index system does not exist. Create it ?", "Form # 1", MB_YESNO | MB_QUERY);
  s().answer(MBID_YES);

  // The set file, then one index file per key field in grid order; the
  // status row behind the dialog says which file it asks for.
  ASSERT_TRUE(s().dialog());
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kNamingSetFile);
  EXPECT_EQ(k().text(24, 24, 30), "Set file of form 1            ");
  s().fill_entry(kPath, "cust.dat");
  s().click_item(kCreate);
  const std::pair<const char *, const char *> indexes[] = {{"name.k", "Index file of field 1: Name    "},
                                                           {"custno.k", "Index file of field 2: Cust no "},
                                                           {"city.k", "Index file of field 3: City    "}};
  for (const auto &[index, wanted] : indexes) {
    ASSERT_TRUE(s().dialog()) << index;
    EXPECT_EQ(korvane::mode(), korvane::TaskMode::kNamingIndexFile);
    EXPECT_EQ(k().text(24, 24, 31), wanted);
    s().fill_entry(kPath, index);
    s().click_item(kCreate);
  }
  EXPECT_EQ(k().text(24, 24, 31), std::string(31, ' ')) << "cleared once the files are named";
  EXPECT_FALSE(s().dialog());
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kReady);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kProtected);
  for (const char *name : {"CUST.SET", "CUST.DBF", "NAME.IDX", "CUSTNO.IDX", "CITY.IDX"})
    EXPECT_TRUE(std::filesystem::exists(host(name))) << name;
  const std::string set = file("CUST.SET");
  EXPECT_EQ(set.substr(0, set.find('\x15')), std::string("NAME.IDX\0CUSTNO.IDX\0CITY.IDX\0CUST.DBF\0", 38));
  // The stored form names its set file from column 3 of row 0.
  EXPECT_EQ(stored_form("SHOP.FRM", 1).substr(0, 12), std::string("01 CUST.SET\0", 12));
  EXPECT_EQ(k().text(26, 0, 9), "<Ctrl F1>");
  // Built, the form carries its own number in two digits: a plain form.
  EXPECT_FALSE(korvane::is_relational_form());

  // The new form takes records at once, and finds them by its first key.
  EXPECT_EQ(k().cursor().row, 1);
  EXPECT_EQ(k().cursor().col, 6);
  s().type("SMITH");
  s().key(Key::Tab);
  s().key(Key::Tab);
  s().type("12345");   // a full field goes on to the next
  s().type("LONDON");  // every key field needs its key
  s().key(Key::Tab);
  s().type("123199");  // and a date its month, day and year
  s().key(Key::F4);
  EXPECT_FALSE(s().open_message_box()) << box().text << " / " << box().title;
  s().key(Key::Delete);
  EXPECT_EQ(k().text(2, 9, 5), "     ");
  s().type("SMITH");
  s().key(Key::F1, kv::display::kCtrl);
  EXPECT_FALSE(s().open_message_box()) << box().text << " / " << box().title;
  EXPECT_EQ(k().text(2, 9, 5), "12345");
  EXPECT_EQ(k().text(3, 6, 6), "LONDON");
  EXPECT_EQ(k().text(4, 7, 8), "12/31/99");

  // The form list now shows the built form's row 0.
  s().chr('p', kCtrl);
  EXPECT_EQ(k().text(3, 19, 11), "01 CUST.SET");
  EXPECT_EQ(related_forms[0], 1);
}

// Form 2 designed as a relational form of form 1: no key fields of its own,
// referential form number 01; it gets a data file of its own and shares
// form 1's index files.
TEST_F(FormFiles, ARelationalFormSharesTheIndexesOfItsBaseForm) {
  create_form_file();
  s().key(Key::Enter);
  s().answer(MBID_OK);  // "Point-and-click the Form menu bar."
  s().chr('c', kCtrl);
  paint(1, 1, "'Cust no:'JJJJJ0");
  end_of_data();
  s().type("01");
  s().chr('b', kCtrl);
  s().answer(MBID_YES);
  s().fill_entry(kPath, "cust.dat");
  s().click_item(kCreate);
  s().fill_entry(kPath, "custno.k");
  s().click_item(kCreate);
  ASSERT_FALSE(s().dialog());

  s().chr('p', kCtrl);  // back to the list: the second form
  s().key(Key::Down);
  s().key(Key::Enter);
  expect_box("Point-and-click the Form menu bar.", "- Help -", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);
  s().chr('c', kCtrl);
  paint(1, 1, "'Order:'aaaaaaaa0' Qty:'UUU0");
  end_of_data();
  s().type("01");
  s().chr('b', kCtrl);
  expect_box("Primary index system does not exist. Create it ?", "Form # 2", MB_YESNO | MB_QUERY);
  s().answer(MBID_YES);
  s().fill_entry(kPath, "orders.dat");
  s().click_item(kCreate);
  EXPECT_FALSE(s().dialog());  // no index file to name
  EXPECT_FALSE(s().open_message_box());
  EXPECT_TRUE(korvane::is_relational_form());

  EXPECT_TRUE(std::filesystem::exists(host("ORDERS.DBF")));
  const std::string set = file("ORDERS.SET");
  EXPECT_EQ(set.substr(0, set.find('\x15')), std::string("CUSTNO.IDX\0ORDERS.DBF\0", 22));
  const std::string form = stored_form("SHOP.FRM", 2);
  EXPECT_EQ(form.substr(0, 2), "02");
  EXPECT_EQ(form.substr(23 * 80 + 77, 2), "01");
  s().chr('p', kCtrl);
  EXPECT_EQ(related_forms[0], 1);
  EXPECT_EQ(related_forms[1], 1);
  EXPECT_EQ(related_forms[2], 32);
}

}  // namespace

namespace {

// The sample of `make run` (mksample) makes its forms as the designer does:
// row 0 of its customer form holds what the designer stores for a form 1
// built with the same set file, blanks where no name is.
TEST_F(FormFiles, TheSamplesRowZeroIsTheDesignersRowZero) {
  start_design();
  paint(5, 18, "JJJJJJ0");
  end_of_data();
  s().type("01");
  s().chr('b', kCtrl);
  s().answer(MBID_YES);
  s().fill_entry(kPath, "c:\\customer.dat");
  s().click_item(kCreate);
  s().fill_entry(kPath, "custno.k");
  s().click_item(kCreate);
  ASSERT_FALSE(s().dialog());
  const std::string designed = stored_form("SHOP.FRM", 1).substr(0, max_col);

  const std::filesystem::path sample = host("sample");
  const std::string command = std::string(KV_TEST_BIN_DIR) + "/mksample " + sample.string() + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(sample / "SHOP.FRM", std::ios::binary);
  std::string sampled(max_col, '\0');
  in.read(sampled.data(), max_col);
  EXPECT_EQ(sampled, designed);
}

}  // namespace
