// The F2 name listing of a generated program over indexes of many lengths:
// every name listed once and in key order, page after page and node after
// node, and each one chosen with the second click reads its own record. The
// customers are loaded in a shuffled order, so the index's nodes do not lie
// in key order in the file. The program is the one `part --generate` writes,
// with the lines a user adds in its "PROGRAMMERS MAY ..." slots: one that
// logs each listed name, one that shows the record read.
#include <algorithm>
#include <cstdio>
#include <random>

#include "program_build.h"
#include "tmux_session.h"

namespace {

using namespace part_test;
namespace fs = std::filesystem;

// Names are letters only: Name Baa, Name Bab, ... in key order.
std::string name_of(int i) {
  return std::string("Name ") + static_cast<char>('B' + i / 676) + static_cast<char>('a' + i / 26 % 26) +
         static_cast<char>('a' + i % 26);
}

// Inserts `lines` after the first line equal to `slot` that follows `after`.
bool add_after(std::string &source, const std::string &after, const std::string &slot, const std::string &lines) {
  const std::size_t from = source.find(after);
  if (from == std::string::npos) return false;
  const std::size_t at = source.find("\n" + slot + "\n", from);
  if (at == std::string::npos) return false;
  source.insert(at + slot.size() + 2, lines);
  return true;
}

class NameListing : public PartTest {
 protected:
  // An empty shop, then the names as customers 1000, 1001, ... in a
  // shuffled order.
  void shop_with(const std::vector<std::string> &names) {
    const std::string command = "'" KV_TEST_BIN_DIR "/mksample' --empty '" + root_.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    if (names.empty()) return;
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(22));
    std::string csv = "Customer no,Name,Contact,City,Phone,Customer since,$\n";
    for (std::size_t i : order)
      csv += std::to_string(1000 + i) + "," + names[i] + ",\"Contact     ,Al\",Dover,555-0100,01/02/90,  100.00\n";
    write_file(host("add.csv"), csv);
    std::string output;
    const std::string load =
        "cd " + kvtest::shell_quoted(root_.string()) + " && KORVANE_DRIVE_C=" + kvtest::shell_quoted(root_.string()) +
        " " + kvtest::shell_quoted(std::string(KV_TEST_BIN_DIR) + "/kvtool") + " load SHOP.FRM 1 add.csv";
    ASSERT_EQ(kvtest::run_logged(load, output, host("kvtool.log")), 0) << output;
  }

  // part --generate, the user's lines added, built. `page_wait` replaces the
  // five seconds a page stays when the test does not watch the pages.
  void build_shop(const char *page_wait = nullptr) {
    std::string output;
    const std::string generate = "KORVANE_DRIVE_C=" + kvtest::shell_quoted(root_.string()) + " " +
                                 kvtest::shell_quoted(std::string(KV_TEST_BIN_DIR) + "/part") + " --generate " +
                                 kvtest::shell_quoted(host("SHOP.FRM").string());
    ASSERT_EQ(kvtest::run_logged(generate, output, host("part.log")), 0) << output;
    std::string source = file("SHOP.c");
    ASSERT_TRUE(add_after(source, "SELECT (duplicate key-record)", "// PROGRAMMERS MAY ADD CODE HERE.",
                          "{FILE *listed = fopen(\"listed.txt\",\"a\");\n"
                          "if (listed) {fprintf(listed,\"%s\\n\",(char *)getnode); fclose(listed);}}\n"));
    // The name starts after the six cells of the customer number.
    ASSERT_TRUE(add_after(source, "if (AUTO == -VK_F2)", "// PROGRAMMERS MAY MODIFY CODE HERE",
                          "mvprintw(hwnd,24,30,\"Found %.20s %.6s\",((char *)&customer)+6,(char *)&customer);\n"));
    if (page_wait != nullptr) {
      const std::size_t at = source.find("DosSleep(5000);");
      ASSERT_NE(at, std::string::npos);
      source.replace(at, 15, std::string("DosSleep(") + page_wait + ");");
    }
    write_file(host("SHOP.c"), source);
    ASSERT_EQ(build_program(host("SHOP.c"), output), 0) << output;
  }

  std::vector<std::string> run(const std::string &script) {
    std::filesystem::remove(host("screens.txt"));
    return play(root_, "SHOP", script);
  }

  // The names the last listings logged, then the log emptied.
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    std::istringstream in(file("listed.txt"));
    for (std::string line; std::getline(in, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      names.push_back(line);
    }
    std::filesystem::remove(host("listed.txt"));
    return names;
  }
};

// Whether the screen shows the record of `name` and customer `number` read.
bool shows_found(const std::string &screen, const std::string &name, int number) {
  const std::size_t at = screen.find("Found " + name + " ");
  if (at == std::string::npos) return false;
  const std::size_t end = screen.find('\n', at);
  return screen.substr(at, end - at).find(" " + std::to_string(number)) != std::string::npos;
}

// F2, the name typed, the first click lists, the second reads the record
// of the last equal name.
std::string choose(const std::string &name) { return "key F2\ntype " + name + "\nclick 7 18\nclick 7 18\nscreen\n"; }

TEST_F(NameListing, EveryNameIsListedOnceInOrderAndCanBeChosen) {
  for (int count : {0, 1, 23, 24, 46, 47, 500}) {
    SCOPED_TRACE(count);
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(root_)) fs::remove_all(entry.path(), ignored);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(name_of(i));
    ASSERT_NO_FATAL_FAILURE(shop_with(names));
    ASSERT_NO_FATAL_FAILURE(build_shop("1"));

    // From the first name, the listing runs through the whole index.
    run("key F10 alt\nkey F2\ntype " + (count > 0 ? names[0] : "Nobody") + "\nclick 7 18\n");
    EXPECT_EQ(listed(), names);

    std::string script = "key F10 alt\n";
    for (const std::string &name : names) script += choose(name);
    const auto screens = run(script);
    ASSERT_EQ(screens.size(), names.size() + 1);  // and the screen at the end
    for (std::size_t i = 0; i < names.size(); ++i)
      ASSERT_TRUE(shows_found(screens[i], names[i], 1000 + static_cast<int>(i))) << names[i] << "\n" << screens[i];
  }
}

// Two equal names on either side of a page break: both are listed and the
// second, on the next page, is the one read.
TEST_F(NameListing, EqualNamesAcrossAPageBreak) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back(name_of(i == 23 ? 22 : i));
  ASSERT_NO_FATAL_FAILURE(shop_with(names));
  ASSERT_NO_FATAL_FAILURE(build_shop("1"));
  const auto screens = run("key F10 alt\n" + choose(names[22]));
  ASSERT_EQ(screens.size(), 2u);
  const std::vector<std::string> shown = listed();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), names[22]), 2);
  // Equal keys stand in the order they were added; the shuffled load
  // decides which of the two customers comes last.
  EXPECT_TRUE(shows_found(screens[0], names[22], 1022) || shows_found(screens[0], names[22], 1023)) << screens[0];
}

// The two lines docs/sample.md tells a user to add to the F1 lookup show
// the record found, not the last one the walk would reach.
TEST_F(NameListing, TheSampleGuidesLinesShowTheRecordFound) {
  make_sample();
  std::string output;
  const std::string generate = "KORVANE_DRIVE_C=" + kvtest::shell_quoted(root_.string()) + " " +
                               kvtest::shell_quoted(std::string(KV_TEST_BIN_DIR) + "/part") + " --generate " +
                               kvtest::shell_quoted(host("SHOP.FRM").string());
  ASSERT_EQ(kvtest::run_logged(generate, output, host("part.log")), 0) << output;
  const std::string guide = read_file(std::filesystem::path(KV_TEST_SOURCE_DIR) / "docs/sample.md");
  const std::string slot = "// PROGRAMMERS MAY ADD CODE HERE.\n";
  const std::size_t from = guide.find("```c\n" + slot);
  ASSERT_NE(from, std::string::npos);
  const std::size_t lines = from + 5 + slot.size();
  const std::string added = guide.substr(lines, guide.find("```", lines) - lines);
  std::string source = file("SHOP.c");
  ASSERT_TRUE(add_after(source, "SELECT (unique key-record)", "// PROGRAMMERS MAY ADD CODE HERE.", added));
  write_file(host("SHOP.c"), source);
  ASSERT_EQ(build_program(host("SHOP.c"), output), 0) << output;
  const auto screens = run("key F10 alt\nkey F1\ntype 1005\nclick 7 18\nscreen\n");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[0].find("Ellis and Sons"), std::string::npos) << screens[0];
  EXPECT_NE(screens[0].find("1005"), std::string::npos) << screens[0];
}

// In a terminal, with the five seconds a page stays: each page of 500 names
// is on the screen while the program waits, 23 names in order, the last
// page the rest, and the name chosen is read.
TEST_F(NameListing, EveryPageIsSeenInATerminal) {
  if (!kvtest::on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  std::vector<std::string> names;
  for (int i = 0; i < 500; ++i) names.push_back(name_of(i));
  ASSERT_NO_FATAL_FAILURE(shop_with(names));
  ASSERT_NO_FATAL_FAILURE(build_shop());
  kvtest::TmuxOptions options = kvtest::generated_program_in(root_, host("SHOP"));
  options.patience = std::chrono::seconds(60);
  kvtest::TmuxKorvane tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
  tmux.keys("M-F10");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Point-and-click") == std::string::npos; }))
      << tmux.screen();
  tmux.keys("F2");
  tmux.type("Name Baa");
  ASSERT_TRUE(tmux.wait_for_text("FROM  Name Baa")) << tmux.screen();
  tmux.click(7, 18);
  // The listing starts at the node of the name found: the names before
  // that node are not listed, so the pages start at the first name logged.
  ASSERT_TRUE(tmux.wait_for([&] { return fs::exists(host("listed.txt")); }));
  const std::vector<std::string> first = listed();
  ASSERT_FALSE(first.empty());
  const auto from = std::find(names.begin(), names.end(), first.front());
  ASSERT_NE(from, names.end());
  for (auto page = from; page < names.end(); page += std::min<std::ptrdiff_t>(23, names.end() - page)) {
    const auto end = page + std::min<std::ptrdiff_t>(23, names.end() - page);
    SCOPED_TRACE(*page);
    ASSERT_TRUE(tmux.wait_for([&] {
      const std::string screen = tmux.screen();
      std::size_t at = 0;
      for (auto name = page; name < end; ++name) {
        at = screen.find(*name, at);
        if (at == std::string::npos) return false;
      }
      return true;
    })) << tmux.screen();
  }
  tmux.click(7, 18);
  EXPECT_TRUE(tmux.wait_for_text("Found Name Baa")) << tmux.screen();
}

}  // namespace
