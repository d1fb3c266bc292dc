// The first steps of the walk-through in docs/sample.md on the headless
// display: maximise, File-Open of C:\SHOP.FRM through the Directory/Path
// dialog, the form list with the customer and order forms.
#include "listing_fixture.h"
#include "states_print.h"

namespace {

using namespace listing_test;

constexpr ULONG kPathEntry = 108;
constexpr ULONG kOpenButton = 113;

class SampleWalkthrough : public ListingTest {};

TEST_F(SampleWalkthrough, OpenShopFrmListsItsForms) {
  make_sample();
  start();
  k().s().chr('o', kv::display::kCtrl);
  const auto dialog = k().s().dialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title, "Directory/Path");
  ASSERT_TRUE(k().s().fill_entry(kPathEntry, "c:\\SHOP.FRM"));
  ASSERT_TRUE(k().s().click_item(kOpenButton));
  EXPECT_FALSE(k().s().dialog());
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
  EXPECT_EQ(k().text(3, 19, 18), "01 C:\\CUSTOMER.SET");
  EXPECT_EQ(k().text(4, 19, 16), "02 C:\\ORDERS.SET");
  EXPECT_EQ(k().text(5, 19, 3), "3  ") << "slot 3 was never built";
  EXPECT_EQ(related_forms[1], 1) << "the order form refers to the customers";
  EXPECT_EQ(k().cursor().row, 3);
  EXPECT_EQ(k().cursor().col, 16);
}

}  // namespace
