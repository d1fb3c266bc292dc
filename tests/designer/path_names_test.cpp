// The names the Directory/Path dialog builds from its entry text, and the
// bytes of an empty form file.
#include <gtest/gtest.h>

#include <string>

#include "../../korvane/src/files/form_file.h"
#include "kv/dialogs/path_names.h"

namespace {

using kv::dialogs::compose_path;
using kv::dialogs::form_file_name;
using kv::dialogs::with_extension;

TEST(ComposePath, DriveRootAndEntryText) {
  struct Case {
    const char *text;
    bool drive_set;
    const char *path;  // nullptr: no path
  } cases[] = {
      {"x", true, "c:\\x"},
      {"\\x\\y", true, "c:\\x\\y"},
      {"x\\y", true, "c:\\x\\y"},  // the part before the first backslash stays
      {"SHOP.FRM", true, "c:\\SHOP.FRM"},
      {"d:\\forms\\SHOP.FRM", false, "d:\\forms\\SHOP.FRM"},  // a drive of its own needs no "Set"
      {"a:x", true, "a:x"},
      {"x", false, nullptr},
  };
  for (const Case &c : cases) {
    const auto path = compose_path("c:\\", c.drive_set, c.text);
    if (c.path == nullptr) {
      EXPECT_FALSE(path) << c.text;
    } else {
      ASSERT_TRUE(path) << c.text;
      EXPECT_EQ(*path, c.path);
    }
  }
}

TEST(ComposePath, RefusesWhatDoesNotFitTheBuffer) {
  const std::string long_text(76, 'x');
  EXPECT_TRUE(compose_path("c:\\", true, long_text, 80));  // 3 + 76 + zero = 80
  EXPECT_FALSE(compose_path("c:\\", true, long_text + "x", 80));
  EXPECT_FALSE(compose_path("c:\\", true, "c:" + long_text + "x", 79));  // 79 characters
}

TEST(FormFileName, UpperCaseAndExtension) {
  EXPECT_EQ(form_file_name("cust", "SET").value(), "CUST");
  EXPECT_EQ(form_file_name("cust.dat", "SET").value(), "CUST.SET");
  EXPECT_EQ(form_file_name("Cust1.x.y", "IDX").value(), "CUST1.IDX");
  EXPECT_EQ(form_file_name("c:\\data\\ord.no", "IDX").value(), "C:\\DATA\\ORD.IDX");
  EXPECT_FALSE(form_file_name(std::string(80, 'a'), "SET", 80));
}

TEST(WithExtension, ReplacesOrAddsTheLastComponentsExtension) {
  EXPECT_EQ(with_extension("c:\\steps.dir\\run", "oop").value(), "c:\\steps.dir\\run.oop");
  EXPECT_EQ(with_extension("c:\\RUN.TXT", "oop").value(), "c:\\RUN.oop");
  EXPECT_FALSE(with_extension(std::string(77, 'a'), "oop", 80));
  // The wanted extension typed in another case stays as typed.
  EXPECT_EQ(with_extension("c:\\NEW.OOP", "oop").value(), "c:\\NEW.OOP");
  EXPECT_EQ(with_extension("c:\\new.Oop", "oop").value(), "c:\\new.Oop");
}

TEST(EmptyFormFile, SlotsNumbersTabsAndTheLastSlot) {
  const std::string image = korvane::empty_form_file_image("c:\\SHOP.FRM");
  ASSERT_EQ(image.size(), 32640u);
  EXPECT_EQ(image.substr(0, 3), "1  ");
  EXPECT_EQ(image.substr(9 * 1920, 3), "10 ");
  EXPECT_EQ(image.substr(15 * 1920, 3), "16 ");
  // A short name still marks cells 3 to 15, the cells that tell a form
  // without files.
  EXPECT_EQ(image.substr(3, 13), std::string(13, '\t'));
  EXPECT_EQ(image[16], ' ');
  EXPECT_EQ(image.substr(16 * 1920, 5), std::string("\0\0\0\0 ", 5));
  EXPECT_EQ(image.find_first_not_of(' ', 16 * 1920 + 4), std::string::npos);

  const std::string name = "c:\\forms\\customers\\SHOP2026.FRM";  // 31 characters
  const std::string longer = korvane::empty_form_file_image(name);
  EXPECT_EQ(longer.substr(1920 + 3, name.size() + 1), std::string(name.size() + 1, '\t'));
  EXPECT_EQ(longer[1920 + 3 + name.size() + 1], ' ');
  // Never past the last cell of row 0.
  const std::string longest = korvane::empty_form_file_image(std::string(78, 'x'));
  EXPECT_EQ(longest.substr(3, 76), std::string(76, '\t'));
  EXPECT_EQ(longest[79], ' ');
}

}  // namespace
