/*
 * Picks the token, query parameters and cookies out of raw header text and decides whether a
 * secret or an origin matches. A request's token is read by query_value or cookie_value and then
 * compared by equal_in_constant_time; token_cookie writes the cookie that cookie_value finds on
 * later requests. Nothing is stored between calls. The functions that return a string_view point
 * into their argument, so that text must outlive the result.
 */
#include "access.h"

#include <cctype>

namespace kv::gateway {

bool equal_in_constant_time(std::string_view a, std::string_view b) {
  // Every byte of the longer text is looked at, whatever the lengths.
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  // Unequal lengths are recorded here, since padding the shorter text with zeros would otherwise
  // make "a" equal to "a" followed by a zero byte.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff = static_cast<unsigned char>(diff | (x ^ y));
  }
  // Two empty texts do not match, so an absent cookie or parameter, which is read as empty, cannot
  // pass as a token.
  return diff == 0 && n > 0;
}

namespace {

constexpr int kNotHex = -1;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return kNotHex;
}

// Decodes form encoding: + is a space and %41 is 4 * 16 + 1 = 65, the letter A. A % without two
// hex digits after it stays as it is.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() + 0 && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string_view target_path(std::string_view target) { return target.substr(0, target.find('?')); }

std::string query_value(std::string_view target, std::string_view name) {
  const auto question = target.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    // Without an = sign the whole pair is the name and its value is empty. The first pair with the
    // name wins, and the name itself is compared undecoded.
    if (pair.substr(0, eq) == name)
      return eq == std::string_view::npos ? std::string() : percent_decoded(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// Cookies are separated by a semicolon and a space, hence the skipped blanks. The value is
// returned as sent, without decoding.
std::string_view cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const auto semi = header.find(';');
    std::string_view pair = header.substr(0, semi);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
    if (semi == std::string_view::npos) break;
    header.remove_prefix(semi + 1);
  }
  return {};
}

bool origin_matches_host(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (origin.substr(0, scheme.size()) != scheme) continue;
    const std::string_view rest = origin.substr(scheme.size());
    if (rest.size() != host.size()) return false;
    for (std::size_t i = 0; i < rest.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(rest[i])) != std::tolower(static_cast<unsigned char>(host[i])))
        return false;
    return true;
  }
  return false;
}

std::string token_cookie(std::string_view token, bool secure) {
  std::string value(kTokenCookie);
  value += '=';
  value += token;
  // HttpOnly hides the token from the page's scripts, and SameSite=Strict keeps the browser from
  // sending it with requests that other sites start. With no expiry given, the cookie lasts for
  // the browser session.
  value += "; Path=/; HttpOnly; SameSite=Strict";
  if (secure) value += "; Secure";
  return value;
}

}  // namespace kv::gateway
