// A relational form (orders sharing the customer indexes) keeps each record
// at the number of the customer it belongs to, whatever its own data file
// held before: with one user who leaves an order form unfilled, and with two
// programs inserting customer and order pairs at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "relational_fixture.h"
#include "tool_runner.h"

namespace {

using Relational = kvtest::RelationalTest;

// F4 a customer, leave the order form (Esc, Ctrl+P: the insertion is
// dropped), then a customer with its order: the order is the second one's.
TEST_F(Relational, AnOrderLeftUnfilledShiftsNoLaterOrder) {
  insert_customer("10101");
  insert_order("Ab  ");
  insert_customer("10102");
  reset_insertion();  // the form list takes another form into use
  use_base();
  insert_customer("10103");
  insert_order("Cd  ");
  EXPECT_EQ(order(0), "AAb  ");
  EXPECT_EQ(order(1), "     ") << "the customer without an order shows an empty one";
  EXPECT_EQ(order(2), "CCd  ") << "the order is at its customer's number";
  const std::string dbf = get("ORDER.DBF");
  EXPECT_EQ(kvtest::u32(dbf, 4), 3u);
  EXPECT_EQ(dbf.size(), 32u + 3u * 7u);
  expect_checks_sound();
}

// An order written again for a customer number already holding one (the
// order file ran ahead) replaces it and the count stays.
TEST_F(Relational, AnOrderBelowTheCountReplacesTheRecordThere) {
  insert_customer("10101");
  insert_order("Ab  ");
  std::string dbf = get("ORDER.DBF");
  dbf += std::string("XXXXX\0\0", 7);
  dbf[4] = 2;
  put("ORDER.DBF", dbf);
  insert_customer("10102");
  insert_order("Cd  ");
  EXPECT_EQ(order(1), "CCd  ");
  EXPECT_EQ(kvtest::u32(get("ORDER.DBF"), 4), 2u);
}

TEST_F(Relational, CheckReportsAnOrderWithoutItsCustomer) {
  insert_customer("10101");
  insert_order("Ab  ");
  std::string dbf = get("ORDER.DBF");
  dbf += std::string("XXXXX\0\0", 7);
  dbf[4] = 2;
  put("ORDER.DBF", dbf);
  const auto check = kvtest::run_kvtool(root().string(), "check C:\\TEST.FRM 2");
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("record 1 has no base record"), std::string::npos) << check.out;
}

// Two programs insert customer and order pairs at once: every order lands at
// its customer's number.
TEST_F(Relational, TwoProgramsKeepEveryOrderWithItsCustomer) {
  constexpr int kEach = 40;
  std::fflush(nullptr);
  pid_t children[2];
  for (int w = 0; w < 2; ++w) {
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      do_Close();
      use_base();
      for (int k = 0; k < kEach; ++k) {
        char no[8];
        std::snprintf(no, sizeof no, "%d%04d", w + 1, k);
        type_customer(form, no, "Name    ");
        if (do_Add(0, 0, 0) != 0 || cur_form != 1) _exit(10);
        form.type(1, 0, no + 1);
        if (do_Add(0, 0, 0) != 0 || cur_form != 0) _exit(11);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  }
  const std::string cust = get("CUST.DBF");
  ASSERT_EQ(kvtest::u32(cust, 4), 2u * kEach);
  ASSERT_EQ(kvtest::u32(get("ORDER.DBF"), 4), 2u * kEach);
  for (unsigned long r = 0; r < 2 * kEach; ++r) {
    const std::string no = cust.substr(32 + r * rec_size, 5);
    EXPECT_EQ(order(r).substr(1), no.substr(1)) << "record " << r;
  }
  expect_checks_sound();
}

}  // namespace
