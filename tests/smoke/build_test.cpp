/*
 * Checks that os2.h and gtest build together with NO_ERROR zero.
 */
#include <gtest/gtest.h>
#include <os2.h>

TEST(Build, HeadersCompileAndLink) { EXPECT_EQ(NO_ERROR, 0); }
