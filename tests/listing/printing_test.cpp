// Print Screen, F5 and F6: the printer output in PRN.TXT of drive C:, byte
// for byte.
#include <algorithm>

#include "listing_fixture.h"
#include "states_print.h"

namespace {

using namespace listing_test;

class PrintScreen : public ListingTest {};

TEST_F(PrintScreen, TheFormWithItsDataAs24Lines) {
  make_form(
      [](kvtest::FormCells &f) {
        f.label(1, 1, "Name:").field(1, 7, FLD_ALPKY_L, 8).label(2, 1, "Note:").field(2, 7, FLD_ALPHA_L, 6);
        f.label(22, 70,
                "\x09\x09"
                "end");
      },
      {"C:\\NAMES.IDX"}, 1, [](kvtest::FormCells &f, int) { f.type(1, 7, "Pencil  ").type(2, 7, "      "); });
  start();
  find(1, KeyField{1, 7, 8, FLD_ALPKY_L, 0}, "Pencil");
  k().s().key(Key::PrintScreen);
  const std::string out = printed();
  ASSERT_EQ(out.size(), kFormBytes);
  const auto lines = printed_lines(out);
  ASSERT_EQ(lines.size(), 24u);
  auto line = [](std::string text, std::size_t width = 79) {
    text.resize(width, ' ');
    return text;
  };
  EXPECT_EQ(lines[0], line("01 C:\\TEST.SET"));
  EXPECT_EQ(lines[1], line(" Name: Pencil"));
  EXPECT_EQ(lines[2], line(" Note:")) << "an empty field prints as blanks";
  for (int row = 3; row <= 21; ++row) EXPECT_EQ(lines[static_cast<std::size_t>(row)], line("")) << row;
  EXPECT_EQ(lines[22], line(std::string(72, ' ') + "end")) << "TAB label cells print as blanks";
  EXPECT_EQ(lines[23], line("", 76)) << "the referential form number is not printed";
  EXPECT_EQ(out.substr(79, 2), "\n\r") << "line feed, then carriage return";
  EXPECT_EQ(k().cursor().row, 1);
  EXPECT_EQ(k().cursor().col, 7) << "the cursor goes home";

  k().s().key(Key::PrintScreen);
  EXPECT_EQ(printed(), out + out) << "each print is appended to the printer";
}

class PrintAll : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    make_sample();
    start();
  }
  // The printed forms, each cut into its lines.
  std::vector<std::vector<std::string>> forms() {
    const std::string out = printed();
    EXPECT_EQ(out.size() % kFormBytes, 0u);
    std::vector<std::vector<std::string>> all;
    for (std::size_t at = 0; at + kFormBytes <= out.size(); at += kFormBytes)
      all.push_back(printed_lines(out.substr(at, kFormBytes)));
    return all;
  }
  void expect_end_of_print_out() {
    const auto box = take_box();
    EXPECT_EQ(box.text, "End of print-out.");
    EXPECT_EQ(box.title, "Listing");
    EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_INFORMATION));
  }
};

TEST_F(PrintAll, F5PrintsEveryRecordInKeyOrder) {
  find(1, kCustomerName, "Abbott Hardware");
  k().s().key(Key::F5);
  expect_end_of_print_out();
  const auto printed_forms = forms();
  ASSERT_EQ(printed_forms.size(), 32u);
  std::vector<std::string> names, contacts;
  for (const auto &form : printed_forms) {
    ASSERT_EQ(form.size(), 24u);
    EXPECT_EQ(form[2].substr(30, 17), "C U S T O M E R S");
    names.push_back(form[7].substr(18, 20));
    contacts.push_back(form[9].substr(18, 23));
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), "Abbott Hardware     ");
  EXPECT_EQ(printed_forms[0][5].substr(4, 20), "Customer no.: 1001  ");
  EXPECT_EQ(printed_forms[0][17].substr(4, 24), "Credit limit: $  500.00 ");
  EXPECT_EQ(printed_forms[0][15].substr(20, 8), "01/01/80");
  // Both customers called "Baker Bros" are printed, each with its own data.
  EXPECT_EQ(names[2], "Baker Bros          ");
  EXPECT_EQ(names[3], "Baker Bros          ");
  EXPECT_NE(contacts[2], contacts[3]);

  // The found mark is gone: F5 again needs a search first.
  EXPECT_EQ(RDBMS[cur_index].fndfg, 0u);
  k().s().key(Key::F5);
  const auto box = take_box();
  EXPECT_EQ(box.text, "Find any key record first.");
  EXPECT_EQ(box.title, "Ctrl-F1 or Alt-F1");
  EXPECT_EQ(printed().size(), 32 * kFormBytes);

  // Each record is printed as Print Screen prints it.
  find(1, kCustomerName, "Adams Cafe");
  k().s().key(Key::PrintScreen);
  const std::string out = printed();
  ASSERT_EQ(out.size(), 33 * kFormBytes);
  EXPECT_EQ(out.substr(32 * kFormBytes), out.substr(kFormBytes, kFormBytes));
}

TEST_F(PrintAll, F6PrintsEachCustomerWithItsOrder) {
  related_forms[0] = 1;  // as the form list reads them from SHOP.FRM
  related_forms[1] = 1;
  find(1, kCustomerName, "Abbott Hardware");
  k().s().key(Key::F6);
  expect_end_of_print_out();
  const auto printed_forms = forms();
  ASSERT_EQ(printed_forms.size(), 64u);
  // Abbott Hardware (record 0) and its order 5001, Adams Cafe (27) and 5028.
  EXPECT_EQ(printed_forms[0][7].substr(18, 20), "Abbott Hardware     ");
  EXPECT_EQ(printed_forms[1][2].substr(32, 11), "O R D E R S");
  EXPECT_EQ(printed_forms[1][6].substr(18, 6), "  5001");
  EXPECT_EQ(printed_forms[2][7].substr(18, 20), "Adams Cafe          ");
  EXPECT_EQ(printed_forms[3][6].substr(18, 6), "  5028");
  EXPECT_EQ(printed_forms[3][0].substr(0, 2), "02");
  EXPECT_EQ(std::string(wbuf, 2), "01") << "the customer form is back on screen";
}

TEST_F(PrintAll, NothingIsPrintedBeforeASearch) {
  std::strcpy(fmname, "C:\\SHOP.FRM");
  FPT = 0;
  cur_form = 0;
  ASSERT_EQ(form_rd(client()), 0);
  records_flag = 1;
  kv::set_screen_mode(kv::ScreenMode::kProtected);
  k().s().key(Key::F5);
  const auto box = take_box();
  EXPECT_EQ(box.text, "Find any key record first.");
  EXPECT_EQ(box.title, "Ctrl-F1 or Alt-F1");
  EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_INFORMATION));
  EXPECT_EQ(printed(), "");
}

TEST_F(PrintAll, RepairModeTakesNoPrintCommand) {
  find(1, kCustomerName, "Abbott Hardware");
  korvane::set_mode(korvane::TaskMode::kRepairLastKey);
  k().s().key(Key::F5);
  k().s().key(Key::F6);
  EXPECT_FALSE(k().s().open_message_box());
  EXPECT_EQ(printed(), "");
}

}  // namespace

TEST_F(PrintAll, F6ThatFailsOnARelatedFormLeavesTheStartingFormInUse) {
  related_forms[0] = 1;
  related_forms[1] = 1;
  related_forms[5] = 1;  // names the customers, but the slot holds no form with files
  find(1, kCustomerName, "Abbott Hardware");
  k().s().key(Key::F6);
  const auto box = take_box();
  EXPECT_EQ(box.text, "Disk I/O error");
  EXPECT_EQ(take_box().text, "") << "the one failure is told once";
  // As after a print-out that ends well, the customer form is in use.
  EXPECT_EQ(FPT, 0);
  EXPECT_EQ(cur_form, 0);
  EXPECT_EQ(std::string(wbuf, 2), "01") << "the customer form is back on screen";
}

// A printer that cannot be opened must not pass for a printed page: the
// failure is shown, and F5 stops instead of ending with "End of print-out.".
TEST_F(PrintAll, APrinterThatFailsIsReported) {
  ASSERT_EQ(setenv("KORVANE_PRINTER", "/nonexistent-korvane-dir/printer.txt", 1), 0);
  find(1, kCustomerName, "Abbott Hardware");
  k().s().key(Key::PrintScreen);
  auto box = take_box();
  EXPECT_EQ(box.text, "Disk I/O error.");
  EXPECT_EQ(box.title.rfind("PRN : ", 0), 0u) << box.title;
  EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_ERROR));

  k().s().key(Key::F5);
  box = take_box();
  EXPECT_EQ(box.text, "Disk I/O error.");
  EXPECT_EQ(take_box().text, "") << "no \"End of print-out.\" after a lost page";
  unsetenv("KORVANE_PRINTER");
}

namespace {

// F5 is one print job: a printer command runs once for all 32 pages, and a
// command that fails is reported instead of "End of print-out.".
TEST_F(PrintAll, F5IsOnePrintJobForEveryPage) {
  const std::string out = (root() / "piped.out").string(), runs = (root() / "runs.out").string();
  ASSERT_EQ(setenv("KORVANE_PRINTER", ("|cat >> '" + out + "'; echo run >> '" + runs + "'").c_str(), 1), 0);
  find(1, kCustomerName, "Abbott Hardware");
  k().s().key(Key::F5);
  expect_end_of_print_out();
  EXPECT_EQ(get("runs.out"), "run\n");
  EXPECT_EQ(get("piped.out").size(), 32 * kFormBytes);

  ASSERT_EQ(setenv("KORVANE_PRINTER", "|cat > /dev/null; exit 3", 1), 0);
  find(1, kCustomerName, "Abbott Hardware");
  k().s().key(Key::F5);
  const auto box = take_box();
  EXPECT_EQ(box.text, "Disk I/O error.");
  EXPECT_EQ(box.title.rfind("PRN : ", 0), 0u) << box.title;
  EXPECT_EQ(take_box().text, "") << "no \"End of print-out.\" after a failed job";
  unsetenv("KORVANE_PRINTER");
}

}  // namespace
