// The whole chain: part writes SHOP.c for the sample's forms, the program
// is built with scripts/build-program and run, and it finds the records
// korvane's library stored, also those added after it was built.
#include "program_build.h"
#include "tmux_session.h"

namespace {

using namespace part_test;

class ShopProgram : public PartTest {
 protected:
  // A run with one declaration, the credit limit as Double: its converter
  // is the run's first code, so the lookups show the limit of each record
  // they read through its mover.
  void generate_with_credit_limit() {
    start_maximised();
    create_table();
    path_file("SHOP.FRM");
    ASSERT_TRUE(headers_open());
    continue_run();  // CUSTOMERS listed
    continue_run();  // its structure
    declare(7, kDouble);
    continue_run();  // the movers of the limit; ORDERS listed
    continue_run();  // its structure
    continue_run();  // past the last form
    answer_end_of_run("SHOP.c");
    session_.reset();
  }

  void build_shop() {
    std::string output;
    ASSERT_EQ(build_program(host("SHOP.c"), output), 0) << output;
    EXPECT_EQ(output.find("warning"), std::string::npos) << output;
    ASSERT_TRUE(exists("SHOP"));
    // The golden program of the form with every field type compiles too:
    // its labels give two members of one name.
    const std::string include = std::string(KV_TEST_SOURCE_DIR) + "/platform/include";
    const std::string all = std::string(KV_TEST_SOURCE_DIR) + "/tests/data/part/all.c";
    EXPECT_EQ(kvtest::run_logged("gcc -m32 -std=gnu99 -fno-strict-aliasing -fsyntax-only -I " +
                                     kvtest::shell_quoted(include + "/generated") + " -I " +
                                     kvtest::shell_quoted(include) + " " + kvtest::shell_quoted(all),
                                 output, host("all.log")),
              0)
        << output;
  }

  // kvtool load: the CSV rows added to form 1 as F4 adds them.
  void add_customers(const std::string &rows) {
    write_file(host("add.csv"), "Customer no,Name,Contact,City,Phone,Customer since,$\n" + rows);
    std::string output;
    const std::string command =
        "cd " + kvtest::shell_quoted(root_.string()) + " && KORVANE_DRIVE_C=" + kvtest::shell_quoted(root_.string()) +
        " " + kvtest::shell_quoted(std::string(KV_TEST_BIN_DIR) + "/kvtool") + " load SHOP.FRM 1 add.csv";
    ASSERT_EQ(kvtest::run_logged(command, output, host("kvtool.log")), 0) << output;
  }

  // F1, the number typed into the entry box, the left button.
  std::string find_number(const std::string &number) {
    const auto screens = play(root_, "SHOP", "key F10 alt\nkey F1\ntype " + number + "\nscreen\nclick 7 18\n");
    EXPECT_EQ(screens.size(), 2u);
    if (screens.size() != 2) return "";
    EXPECT_NE(screens[0].find("SELECT  customer_customer"), std::string::npos) << screens[0];
    EXPECT_NE(screens[0].find("Click left mouse button 1"), std::string::npos) << screens[0];
    return screens[1];
  }
};

// The customers of the sample stored by the library (a few, so that the
// name listing fits one page), the program built, then one more added.
TEST_F(ShopProgram, FindsByNumberListsEqualNamesAndFindsALaterRecord) {
  const std::string command = "'" KV_TEST_BIN_DIR "/mksample' --empty '" + root_.string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  add_customers(
      "1001,Abbott Hardware,\"Abbott      ,Lena\",Springfield,555-0101,01/01/80,  500.00\n"
      "1002,Baker Bros,\"Baker       ,Tom\",Riverside,555-0102,02/08/81,  750.00\n"
      "1003,Carver Tools,\"Carver      ,Ana\",Fairview,555-0103,03/15/82, 1000.00\n"
      "1027,Baker Bros,\"Baker       ,Sue\",Oakland,555-0127,03/15/91, 7000.00\n");
  generate_with_credit_limit();
  build_shop();

  // The unique key: the record read and shown through the limit's mover.
  // The sample lookup reads on in key order to the last record, so the
  // last customer is the one it stops at.
  std::string screen = find_number("1027");
  EXPECT_NE(screen.find("C U S T O M E R S"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Credit limit: $ 7000.00"), std::string::npos) << screen;

  // The duplicate key: the names of the index listed, the equal ones
  // marked for the next click, which reads the last of them in the
  // index's order (Tom's).
  const auto screens = play(root_, "SHOP", "key F10 alt\nkey F2\ntype Baker Bros\nclick 7 18\nscreen\nclick 7 18\n");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(count_of(screens[0], "Baker Bros"), 2) << screens[0];
  EXPECT_NE(screens[0].find("Abbott Hardware"), std::string::npos) << screens[0];
  EXPECT_NE(screens[1].find("Credit limit: $  750.00"), std::string::npos) << screens[1];

  // Added after the build: found all the same.
  add_customers("1040,Zeta Zinc,\"Zeta        ,Ann\",Dover,555-0140,01/02/90, 1234.56\n");
  screen = find_number("1040");
  EXPECT_NE(screen.find("Credit limit: $ 1234.56"), std::string::npos) << screen;
  EXPECT_EQ(find_number("9999").find("Credit limit: $ 1234.56"), std::string::npos);

  // A lower number added last: the last key is no longer the last record,
  // and the walk ends after the last key without a disk error.
  add_customers("1000,Aaron Axes,\"Aaron       ,Bo\",Dover,555-0100,01/02/90,   10.00\n");
  screen = find_number("1027");
  EXPECT_NE(screen.find("Credit limit: $ 1234.56"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Disk I/O error."), std::string::npos) << screen;
}

// Each lookup opens its index and data file again: a long session of
// lookups by number and by name, with no more open files allowed than a
// small system gives, still finds its records.
TEST_F(ShopProgram, ManyLookupsInOneRun) {
  const std::string command = "'" KV_TEST_BIN_DIR "/mksample' --empty '" + root_.string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  add_customers(
      "1001,Abbott Hardware,\"Abbott      ,Lena\",Springfield,555-0101,01/01/80,  500.00\n"
      "1002,Baker Bros,\"Baker       ,Tom\",Riverside,555-0102,02/08/81,  750.00\n");
  generate_with_credit_limit();
  build_shop();
  std::string script = "key F10 alt\n";
  for (int i = 0; i < 150; ++i)
    script += "key F1\ntype 1002\nclick 7 18\nkey F2\ntype Baker Bros\nclick 7 18\nclick 7 18\n";
  const auto screens = play(root_, "SHOP", script + "key F1\ntype 1002\nscreen\nclick 7 18\n", 64);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[0].find("SELECT  customer_customer"), std::string::npos) << screens[0];
  EXPECT_NE(screens[1].find("Credit limit: $  750.00"), std::string::npos) << screens[1];
  EXPECT_EQ(screens[1].find("Disk I/O error."), std::string::npos) << screens[1];
}

// A text member as the run's first declaration, the name answered Yes: the
// lookups show it through its mover, as a first numeric declaration shows
// its value (the last record's, as the walk goes on to the end).
TEST_F(ShopProgram, AFirstTextDeclarationShowsTheMember) {
  make_sample();
  start_maximised();
  create_table();
  path_file("SHOP.FRM");
  ASSERT_TRUE(headers_open());
  continue_run();  // CUSTOMERS listed
  continue_run();  // its structure
  declare(2, kInteger);
  answer_question(MBID_YES);
  continue_run();  // ORDERS listed
  continue_run();  // its structure
  continue_run();  // past the last form
  answer_end_of_run("SHOP.c");
  session_.reset();
  const std::string program = file("SHOP.c");
  const std::size_t select = program.find("int Select_custno(HWND hwnd)");
  ASSERT_NE(select, std::string::npos);
  EXPECT_NE(program.find("customer_nameTOdbuf(hwnd);", select), std::string::npos);
  build_shop();
  const auto screens = play(root_, "SHOP", "key F10 alt\nkey F1\ntype 1005\nclick 7 18\nscreen\n");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[0].find("Name........: Evans Florist"), std::string::npos) << screens[0];
}

TEST_F(ShopProgram, RunsInATerminal) {
  if (!kvtest::on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  make_sample();
  generate_with_credit_limit();
  build_shop();
  kvtest::TmuxKorvane tmux(kvtest::generated_program_in(root_, host("SHOP")));
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(kvtest::look_up_in_tmux(tmux, "SELECT  customer_customer", "1032"));
  ASSERT_TRUE(tmux.wait_for_text("Credit limit: $ 8250.00")) << tmux.screen() << tmux.errors();

  // While the program runs, after its lookup, the library still adds a
  // customer (the program keeps no lock on the index), and the program
  // finds it.
  add_customers("1040,Zeta Zinc,\"Zeta        ,Ann\",Dover,555-0140,01/02/90, 1234.56\n");
  EXPECT_EQ(tmux.exit_status(), -1) << "the program still runs";
  // A second lookup in the same run, of the customer just added.
  tmux.keys("F1");
  tmux.type("1040");
  ASSERT_TRUE(tmux.wait_for_text("FROM  1040")) << tmux.screen();
  tmux.click(7, 18);
  EXPECT_TRUE(tmux.wait_for_text("Credit limit: $ 1234.56")) << tmux.screen() << tmux.errors();
}

// F3 (File > Exit) ends the generated program, and the terminal shows again
// what it showed before the program started.
TEST_F(ShopProgram, F3EndsItAndPutsBackTheScreen) {
  if (!kvtest::on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  make_sample();
  generate_with_credit_limit();
  build_shop();
  kvtest::TmuxOptions options = kvtest::generated_program_in(root_, host("SHOP"));
  options.shell_line = "kv-earlier-line: what the shell showed before";
  options.shell_stays = true;
  kvtest::TmuxKorvane tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
  tmux.keys("M-F10");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Point-and-click") == std::string::npos; }))
      << tmux.screen();
  tmux.keys("F3");
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.screen();
  EXPECT_EQ(tmux.exit_status(), 0) << tmux.errors();
  const auto lines = tmux.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], options.shell_line) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("Project"), std::string::npos) << tmux.screen();
}

}  // namespace
