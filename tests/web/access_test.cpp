// The gateway's checks of who may come in: the token's comparison, the
// cookie and query that carry it, and the WebSocket's Origin.
#include <gtest/gtest.h>

#include "access.h"

namespace {

using namespace kv::gateway;

TEST(GatewayAccess, TokensCompareWholeAndExactly) {
  EXPECT_TRUE(equal_in_constant_time("right-token", "right-token"));
  // Each wrong token fails in its own way: the case of the last letter, one character short, one
  // too many, nothing at all, and the same length but different from the start.
  for (const char *other : {"right-tokeN", "right-toke", "right-token!", "", "wrong-token"})
    EXPECT_FALSE(equal_in_constant_time(other, "right-token")) << other;
  EXPECT_FALSE(equal_in_constant_time("", ""));  // no token is never a match
}

TEST(GatewayAccess, FindsTheTokenInItsCookieAndQuery) {
  EXPECT_EQ(cookie_value("a=1; korvane_token=abc; b=2", kTokenCookie), "abc");
  // The name must match whole, not just as the tail of a longer one.
  EXPECT_EQ(cookie_value("xkorvane_token=abc", kTokenCookie), "");
  // %2D is the byte 0x2D, a hyphen, so the value comes back decoded.
  EXPECT_EQ(query_value("/?x=1&token=a%2Db", "token"), "a-b");
  // "tokens" only begins with the key asked for, so it doesn't count.
  EXPECT_EQ(query_value("/?tokens=1", "token"), "");
  EXPECT_EQ(query_value("/", "token"), "");
  EXPECT_EQ(query_value("/?token=%4", "token"), "%4");  // a broken escape stays as it is
  EXPECT_EQ(target_path("/session?id=1"), "/session");
  const std::string cookie = token_cookie("abc");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  // Secure is added only when the second argument asks for it, as browsers generally keep such a
  // cookie off plain HTTP.
  EXPECT_EQ(cookie.find("Secure"), std::string::npos);
  EXPECT_NE(token_cookie("abc", true).find("; Secure"), std::string::npos);
}

TEST(GatewayAccess, TheOriginMustBeThePagesOwn) {
  struct Case {
    const char *origin, *host;
    bool same;
  };
  // Scheme http or https, then the host regardless of case, port included. A longer host that
  // begins with the right one is refused.
  const Case cases[] = {
      {"http://127.0.0.1:8080", "127.0.0.1:8080", true},
      {"https://shop.example", "shop.example", true},
      {"http://Shop.Example", "shop.example", true},
      {"http://127.0.0.1:8081", "127.0.0.1:8080", false},
      {"http://127.0.0.1:8080.evil.example", "127.0.0.1:8080", false},
      {"null", "127.0.0.1:8080", false},
      {"", "127.0.0.1:8080", false},
      {"http://x", "", false},
      {"ws://127.0.0.1:8080", "127.0.0.1:8080", false},
  };
  for (const Case &c : cases) EXPECT_EQ(origin_matches_host(c.origin, c.host), c.same) << c.origin << " " << c.host;
}

}  // namespace
