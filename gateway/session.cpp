// One program and the tab that shows it. The program's messages go to the
// attached tab; while none is attached (a reload under way) they are dropped,
// and the tab that comes back asks for the whole desktop again.
#include <csignal>
#include <cstdio>

#include "gateway.h"
#include "kv/web_protocol.h"

namespace kv::gateway {
namespace {

using kv::web::Message;

// A program asked to end is given this long before it is stopped with
// SIGTERM, and as long again before SIGKILL.
constexpr auto kEndWait = std::chrono::seconds(10);

constexpr std::size_t kMaxHeldPrint = 16u << 20;

bool valid_input(std::string_view body) {
  if (body.empty()) return false;
  switch (static_cast<Message>(body[0])) {
    case Message::Key: return body.size() == kv::web::kKeySize;
    case Message::Mouse: return body.size() == kv::web::kMouseSize;
    case Message::Resize: return body.size() == kv::web::kResizeSize;
    default: return false;
  }
}

}  // namespace

Session::Session(Gateway &gateway, std::string id, std::string address, StartedProgram program)
    : gateway_(gateway),
      id_(std::move(id)),
      address_(std::move(address)),
      pid_(program.pid),
      program_(gateway.io(), net::local::stream_protocol(), program.socket),
      grace_(gateway.io()),
      idle_(gateway.io()),
      kill_(gateway.io()) {}

void Session::start() {
  arm_idle();
  read_program();
}

void Session::attach(const std::shared_ptr<Client> &client) {
  if (client_ && client_ != client) client_->finish("This session was opened in another tab.");
  client_ = client;
  grace_.cancel();
  client->send_text("{\"type\":\"session\",\"id\":\"" + id_ + "\"}");
  for (std::string &held : held_print_) client->send_binary(std::move(held));
  held_print_.clear();
  held_print_bytes_ = 0;
  send_program(std::string(1, static_cast<char>(Message::Refresh)));
}

void Session::detach(const Client *client) {
  if (client_.get() != client) return;
  client_.reset();
  if (ending_) return;
  grace_.expires_after(std::chrono::seconds(gateway_.options().grace_seconds));
  grace_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (!error) self->end("The session ended: its tab did not come back in time.");
  });
}

void Session::input(std::string_view body) {
  if (ending_ || !valid_input(body)) return;
  if (static_cast<Message>(body[0]) != Message::Resize) arm_idle();
  send_program(body);
}

void Session::arm_idle() {
  idle_.expires_after(std::chrono::seconds(gateway_.options().idle_seconds));
  idle_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (!error)
      self->end("The session ended after " + std::to_string(self->gateway_.options().idle_seconds) +
                " seconds without input.");
  });
}

void Session::send_program(std::string_view body) {
  if (exited_) return;
  kv::web::append_frame(to_program_, body);
  flush_program();
}

void Session::flush_program() {
  if (program_writing_ || to_program_.empty()) return;
  program_writing_ = true;
  auto data = std::make_shared<std::string>(std::move(to_program_));
  to_program_.clear();
  net::async_write(program_, net::buffer(*data),
                   [self = shared_from_this(), data](beast::error_code error, std::size_t) {
                     self->program_writing_ = false;
                     if (error) return;
                     self->flush_program();
                   });
}

void Session::read_program() {
  program_.async_read_some(net::buffer(chunk_), [self = shared_from_this()](beast::error_code error, std::size_t n) {
    if (error) return;  // the program closed its end: it is ending, its exit status follows
    self->from_program_.append(self->chunk_.data(), n);
    for (;;) {
      bool bad = false;
      const std::size_t length = kv::web::frame_length(self->from_program_, bad);
      if (bad) {
        self->end("The program sent something the gateway cannot read.");
        return;
      }
      if (length == 0) break;
      self->forward(std::string_view(self->from_program_).substr(4, length));
      self->from_program_.erase(0, 4 + length);
    }
    self->read_program();
  });
}

void Session::forward(std::string_view body) {
  if (client_) {
    client_->send_binary(std::string(body));
    return;
  }
  // A print job finished while the tab reloads is kept for it (within a
  // bound); the desktop itself is sent again whole when the tab is back.
  const auto kind = static_cast<Message>(body[0]);
  if ((kind == Message::PrintData || kind == Message::PrintEnd) && held_print_bytes_ + body.size() <= kMaxHeldPrint) {
    held_print_.emplace_back(body);
    held_print_bytes_ += body.size();
  }
}

void Session::end(std::string reason) {
  if (ending_ || exited_) return;
  ending_ = true;
  reason_ = std::move(reason);
  grace_.cancel();
  idle_.cancel();
  send_program(std::string(1, static_cast<char>(Message::Quit)));
  kill_.expires_after(kEndWait);
  kill_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (error || self->exited_) return;
    ::kill(self->pid_, SIGTERM);
    self->kill_.expires_after(kEndWait);
    self->kill_.async_wait([self](beast::error_code again) {
      if (!again && !self->exited_) ::kill(self->pid_, SIGKILL);
    });
  });
}

void Session::exited(int status) {
  exited_ = true;
  grace_.cancel();
  idle_.cancel();
  kill_.cancel();
  beast::error_code ignored;
  program_.close(ignored);
  const std::string text = reason_.empty() ? ending_text(status) : reason_;
  // A log line for whoever runs the gateway; the id is shortened, as it lets
  // a tab in.
  std::printf("korvane-web: session %.8s from %s: %s\n", id_.c_str(), address_.c_str(), text.c_str());
  std::fflush(stdout);
  if (client_) client_->finish(text);
  client_.reset();
  gateway_.session_over(*this);
}

}  // namespace kv::gateway
