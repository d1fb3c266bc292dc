// One HTTP connection: the page's files from the fixed table, the token's
// first visit (answered with the cookie), and the WebSocket upgrade, which
// must come from the page's own origin.
#include <optional>

#include "access.h"
#include "gateway.h"

namespace kv::gateway {
namespace {

constexpr std::size_t kMaxHeader = 8 * 1024;
constexpr std::size_t kMaxBody = 1024;
constexpr auto kRequestTimeout = std::chrono::seconds(30);

// Serves requests one after another: read_next() reads one, handle() answers it through send(),
// and send() reads the next if the connection stays open. Each pending operation holds a
// shared_ptr to the object, which goes away with its socket once no operation is left. It must
// therefore be owned by a shared_ptr before read_next() is called.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(Gateway &gateway, tcp::socket socket) : gateway_(gateway), stream_(std::move(socket)) {
    beast::error_code error;
    const auto remote = stream_.socket().remote_endpoint(error);
    // The port is left out, so that all tabs of one machine count as the same address. The text
    // stays empty if the peer is already gone.
    if (!error) address_ = remote.address().to_string();
  }

  void read_next() {
    // A parser serves one message only, so each request gets a new one. buffer_ is kept, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kMaxHeader);
    parser_->body_limit(kMaxBody);
    // The deadline is not renewed in send(), so waiting for a request, reading it and writing its
    // answer share these 30 seconds. An idle kept-alive connection ends the same way.
    stream_.expires_after(kRequestTimeout);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) {
        if (error == http::error::header_limit || error == http::error::body_limit) {
          // The rest of the oversized request is still unread and would be taken for a new one, so
          // the connection must not be kept.
          self->reply_status(http::status::payload_too_large, "Request too large.\n", false);
        }
        return;
      }
      self->handle(self->parser_->release());
    });
  }

 private:
  // Whether the request carries the token, in its cookie or its query.
  bool has_token(const http::request<http::string_body> &request, bool &from_query) const {
    const std::string &token = gateway_.options().token;
    from_query = false;
    // An empty token in the options means that no token is asked for.
    if (token.empty()) return true;
    const auto cookie = request.find(http::field::cookie);
    if (cookie != request.end() &&
        equal_in_constant_time(
            cookie_value(std::string_view(cookie->value().data(), cookie->value().size()), kTokenCookie), token))
      return true;
    const std::string_view target(request.target().data(), request.target().size());
    if (equal_in_constant_time(query_value(target, "token"), token)) {
      // Set only when the cookie did not already settle it; handle() then answers with the
      // redirect that stores the cookie. A browser that has the cookie gets its page at once, even
      // with the token in the address.
      from_query = true;
      return true;
    }
    return false;
  }

  void handle(http::request<http::string_body> request) {
    const std::string_view target(request.target().data(), request.target().size());
    const std::string_view path = target_path(target);
    bool from_query = false;
    const bool allowed = has_token(request, from_query);

    if (websocket::is_upgrade(request)) {
      const auto origin = request.find(http::field::origin);
      const auto host = request.find(http::field::host);
      // A missing Origin or Host counts as a foreign origin. Browsers let any site open a
      // WebSocket to any host, so this check has to be made here.
      const bool same_origin = origin != request.end() && host != request.end() &&
                               origin_matches_host(std::string_view(origin->value().data(), origin->value().size()),
                                                   std::string_view(host->value().data(), host->value().size()));
      if (path != "/session") return reply_status(http::status::not_found, "Not found.\n", false);
      if (!allowed) return reply_status(http::status::forbidden, "A valid token is needed.\n", false);
      if (!same_origin) return reply_status(http::status::forbidden, "Not this page's origin.\n", false);
      // The request deadline would otherwise go on running; from here the WebSocket sets its own
      // timeouts.
      stream_.expires_never();
      auto client = std::make_shared<Client>(gateway_, stream_.release_socket(), address_);
      client->accept(std::move(request), query_value(target, "id"));
      return;
    }

    if (request.method() != http::verb::get && request.method() != http::verb::head)
      return reply_status(http::status::method_not_allowed, "Only GET.\n", request.keep_alive());
    if (!allowed)
      return reply_status(http::status::forbidden,
                          "A valid token is needed: open the address with ?token=TOKEN once.\n", false);
    if (from_query) {
      // The token goes into a cookie and out of the address bar (and history).
      http::response<http::string_body> response{http::status::see_other, request.version()};
      response.set(http::field::location, std::string(path));
      // The gateway itself speaks plain HTTP, so only this header, set by a proxy in front, can
      // tell that the browser came over https. Marked Secure without that, the cookie would not
      // come back over plain HTTP.
      const auto proto = request.find("X-Forwarded-Proto");
      const bool secure = proto != request.end() && proto->value() == "https";
      response.set(http::field::set_cookie, token_cookie(gateway_.options().token, secure));
      response.set(http::field::cache_control, "no-store");
      response.keep_alive(request.keep_alive());
      response.prepare_payload();
      return send(std::move(response));
    }
    const PageFile *file = gateway_.pages().find(path);
    if (file == nullptr) return reply_status(http::status::not_found, "Not found.\n", request.keep_alive());
    http::response<http::string_body> response{http::status::ok, request.version()};
    response.set(http::field::content_type, file->content_type);
    // The browser may store the file but must ask again before using it.
    response.set(http::field::cache_control, "no-cache");
    response.set("Content-Security-Policy",
                 "default-src 'self'; connect-src 'self'; img-src 'self' data: blob:; frame-ancestors 'none'");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.keep_alive(request.keep_alive());
    if (request.method() == http::verb::get) response.body() = file->body;
    response.prepare_payload();
    // A HEAD answer has no body but gives the length that GET would. This must follow
    // prepare_payload(), which has just set the length from the empty body.
    if (request.method() == http::verb::head) response.content_length(file->body.size());
    send(std::move(response));
  }

  void reply_status(http::status status, std::string text, bool keep_alive) {
    // 11 is Beast's number for HTTP/1.1. It is fixed because this also answers requests that could
    // not be parsed to the end.
    http::response<http::string_body> response{status, 11};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.keep_alive(keep_alive);
    response.body() = std::move(text);
    response.prepare_payload();
    send(std::move(response));
  }

  void send(http::response<http::string_body> response) {
    // The write refers to the message until it completes, so the handler shares ownership of it; a
    // local variable would be gone by then.
    auto message = std::make_shared<http::response<http::string_body>>(std::move(response));
    http::async_write(stream_, *message, [self = shared_from_this(), message](beast::error_code error, std::size_t) {
      if (error || !message->keep_alive()) {
        beast::error_code ignored;
        // Only the sending side is closed, which tells the browser that the answer is complete.
        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        return;
      }
      self->read_next();
    });
  }

  Gateway &gateway_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string address_;
};

}  // namespace

void serve_http(Gateway &gateway, tcp::socket socket) {
  // The local pointer ends with this line; the handler of the first read keeps the connection
  // alive.
  std::make_shared<HttpConnection>(gateway, std::move(socket))->read_next();
}

}  // namespace kv::gateway
