// Who may use the gateway: the token (asked once per browser, then kept in a
// cookie) and the WebSocket's Origin. Pure functions over header values.
#pragma once

#include <string>
#include <string_view>

namespace kv::gateway {

// The cookie that carries the token after a first visit with ?token=.
inline constexpr std::string_view kTokenCookie = "korvane_token";

// Compares in time that depends only on the lengths, not on where the texts differ.
bool equal_in_constant_time(std::string_view a, std::string_view b);

// The value of a query parameter of a request target ("/?token=x"), decoded;
// empty when absent.
std::string query_value(std::string_view target, std::string_view name);

// The path of a request target, without its query.
std::string_view target_path(std::string_view target);

// The value of one cookie in a Cookie header; empty when absent.
std::string_view cookie_value(std::string_view header, std::string_view name);

// Whether a WebSocket's Origin is the page's own: http or https with exactly
// the Host the request was sent to.
bool origin_matches_host(std::string_view origin, std::string_view host);

// The Set-Cookie value that keeps a token for this site; secure (sent only
// over TLS) when the page was reached through https at a proxy.
std::string token_cookie(std::string_view token, bool secure = false);

}  // namespace kv::gateway
