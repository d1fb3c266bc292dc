// A tab's WebSocket: passes the program's messages to the browser in order,
// and the browser's input messages, checked and bounded, to the session.
#include <algorithm>

#include "gateway.h"
#include "kv/web_protocol.h"

namespace kv::gateway {

Client::Client(Gateway &gateway, tcp::socket socket, std::string address)
    : gateway_(gateway), ws_(std::move(socket)), address_(std::move(address)) {}

void Client::accept(http::request<http::string_body> request, std::string wanted_session) {
  auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  // A tab that vanished without closing (a dropped network) is noticed by
  // its missing answers to pings.
  timeouts.idle_timeout = std::chrono::seconds(30);
  timeouts.keep_alive_pings = true;
  ws_.set_option(timeouts);
  ws_.read_message_max(kMaxIncoming);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type &response) { response.set(http::field::server, "korvane-web"); }));
  ws_.async_accept(request, [self = shared_from_this(), wanted = std::move(wanted_session)](beast::error_code error) {
    if (error) return;
    self->open_ = true;
    self->gateway_.join(self, wanted);
    self->read_next();
  });
}

void Client::send_binary(std::string body) {
  if (closing_ || !open_) return;
  queued_ += body.size();
  if (queued_ > kMaxQueued) {
    closing_ = true;
    beast::get_lowest_layer(ws_).close();
    return;
  }
  out_.emplace_back(false, std::move(body));
  write_next();
}

void Client::send_text(std::string body) {
  if (closing_ || !open_) return;
  queued_ += body.size();
  out_.emplace_back(true, std::move(body));
  write_next();
}

void Client::finish(const std::string &message) {
  if (closing_) return;
  std::string json = "{\"type\":\"ended\",\"message\":\"";
  for (char c : message) {
    if (c == '"' || c == '\\') json += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) json += c;
  }
  json += "\"}";
  send_text(std::move(json));
  closing_ = true;
  session_.reset();
  write_next();
}

void Client::write_next() {
  if (writing_ || !open_) return;
  if (out_.empty()) {
    if (closing_) {
      writing_ = true;
      ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
    }
    return;
  }
  writing_ = true;
  ws_.text(out_.front().first);
  ws_.async_write(net::buffer(out_.front().second), [self = shared_from_this()](beast::error_code error, std::size_t) {
    self->writing_ = false;
    if (error) {
      self->out_.clear();
      self->gone();
      return;
    }
    self->queued_ -= self->out_.front().second.size();
    self->out_.pop_front();
    self->write_next();
  });
}

void Client::read_next() {
  ws_.async_read(in_, [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_read(error); });
}

bool Client::within_rate() {
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - last_check_).count();
  last_check_ = now;
  allowance_ = std::min(kBurst, allowance_ + seconds * kMessagesPerSecond);
  if (allowance_ < 1) return false;
  allowance_ -= 1;
  return true;
}

void Client::on_read(beast::error_code error) {
  if (error) {
    gone();
    return;
  }
  const std::string body = beast::buffers_to_string(in_.data());
  in_.consume(in_.size());
  // Only input, of its exact size, and within the rate; anything else is
  // dropped (a tab that sends text has nothing to say to a program).
  if (!ws_.got_text() && within_rate()) {
    if (auto session = session_.lock()) session->input(body);
  }
  read_next();
}

void Client::gone() {
  if (auto session = session_.lock()) session->detach(this);
  session_.reset();
}

}  // namespace kv::gateway
