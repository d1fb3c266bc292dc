/*
 * Accepts connections, ties each tab to a running program and shuts the server down in order.
 * listen() must succeed before run(), which posts the waits for connections, stop signals and
 * ended children and then blocks in the io_context. A connection goes to serve_http, and once it
 * has become a WebSocket its client comes back through join(), which finds or starts a session.
 * The sessions_ table holds the sessions until session_over() erases them, and stopping_ turns
 * newcomers away while the table drains. Neither has a lock, because the handlers run on one
 * thread.
 */
#include "gateway.h"

#include <sys/random.h>
#include <sys/wait.h>

#include <cstdio>

namespace kv::gateway {
namespace {

std::string new_session_id() {
  unsigned char bytes[16];
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked for or be interrupted, so the loop goes on until
  // all 16 are there. They make an id of 32 hex digits.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

}  // namespace

Gateway::Gateway(net::io_context &io, Options options, PageFiles pages, ProgramSetup program)
    : io_(io),
      options_(std::move(options)),
      pages_(std::move(pages)),
      program_(std::move(program)),
      acceptor_(io),
      stop_signals_(io, SIGTERM, SIGINT),
      child_signals_(io, SIGCHLD) {}

bool Gateway::listen() {
  beast::error_code error;
  const auto address = net::ip::make_address(options_.listen_address, error);
  if (error) {
    std::fprintf(stderr, "korvane-web: %s is not an address to listen on\n", options_.listen_address.c_str());
    return false;
  }
  const tcp::endpoint endpoint(address, options_.port);
  acceptor_.open(endpoint.protocol(), error);
  // Each step runs only if those before it succeeded, so error still holds the first failure when
  // it is reported. Address reuse must be set before bind; it lets a restarted server bind while
  // old connections linger in TIME_WAIT.
  if (!error) acceptor_.set_option(net::socket_base::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(net::socket_base::max_listen_connections, error);
  if (error) {
    std::fprintf(stderr, "korvane-web: cannot listen on %s port %u: %s\n", options_.listen_address.c_str(),
                 options_.port, error.message().c_str());
    return false;
  }
  return true;
}

// Asks the socket rather than the options, so a configured port 0 shows the port the system chose.
// The acceptor must be bound by then. An IPv6 address needs brackets to keep its colons apart from
// the port's.
std::string Gateway::address_text() const {
  const tcp::endpoint local = acceptor_.local_endpoint();
  const std::string host =
      local.address().is_v6() ? "[" + local.address().to_string() + "]" : local.address().to_string();
  return "http://" + host + ":" + std::to_string(local.port()) + "/";
}

void Gateway::run() {
  accept_next();
  wait_for_signal();
  wait_for_children();
  io_.run();
}

void Gateway::accept_next() {
  acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
    // Closing the acceptor in stop() completes the pending accept too; returning here ends the
    // chain. Other accept errors only lead to the next accept.
    if (stopping_) return;
    if (!error) {
      // Each screen change is a small message of its own: sent at once, not
      // held back to be joined with the next.
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      serve_http(*this, std::move(socket));
    }
    accept_next();
  });
}

void Gateway::wait_for_signal() {
  stop_signals_.async_wait([this](beast::error_code error, int) {
    if (!error) stop();
  });
}

void Gateway::wait_for_children() {
  child_signals_.async_wait([this](beast::error_code error, int) {
    if (error) return;
    int status = 0;
    // Several children ending close together may raise a single SIGCHLD, so every child that has
    // ended is collected before waiting again.
    for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;) {
      for (auto &[id, session] : sessions_) {
        if (session->pid() == pid) {
          const auto keep = session;  // exited() removes it from the table
          keep->exited(status);
          break;
        }
      }
    }
    wait_for_children();
  });
}

// Tries the wanted session first. An unknown id, another address or an ended program is not an
// error: the tab goes on to get a new session, if the limits allow one.
void Gateway::join(const std::shared_ptr<Client> &client, const std::string &wanted_session) {
  if (stopping_) {
    client->finish("The server is stopping.");
    return;
  }
  if (auto found = sessions_.find(wanted_session); !wanted_session.empty() && found != sessions_.end()) {
    const auto &session = found->second;
    // A session is found again only from the address that started it.
    if (session->address() == client->address() && !session->has_exited()) {
      client->session_ = session;
      session->attach(client);
      return;
    }
  }
  // Sessions count for as long as they are in the table, with or without a tab. With a limit of 3,
  // the third is started while two are present and a fourth is refused.
  if (static_cast<int>(sessions_.size()) >= options_.max_sessions) {
    client->finish("All " + std::to_string(options_.max_sessions) + " sessions are in use. Try again later.");
    return;
  }
  int from_address = 0;
  for (const auto &[id, session] : sessions_) from_address += session->address() == client->address();
  if (from_address >= options_.max_per_address) {
    client->finish("This address already has " + std::to_string(from_address) + " sessions. Close one and try again.");
    return;
  }
  std::string error;
  const StartedProgram started = start_program(program_, error);
  if (started.pid < 0) {
    client->finish(error);
    return;
  }
  auto session = std::make_shared<Session>(*this, new_session_id(), client->address(), started);
  // The session is in the table before it starts, so that wait_for_children() can find it by pid
  // and session_over() by id.
  sessions_.emplace(session->id(), session);
  session->start();
  client->session_ = session;
  session->attach(client);
}

void Gateway::session_over(const Session &session) {
  sessions_.erase(session.id());
  if (stopping_ && sessions_.empty()) {
    // The tabs' last messages go out before the gateway exits.
    auto timer = std::make_shared<net::steady_timer>(io_, std::chrono::milliseconds(200));
    // The handler holds the timer itself; without that copy the timer would be destroyed on return
    // and its wait cancelled.
    timer->async_wait([this, timer](beast::error_code) { io_.stop(); });
  }
}

void Gateway::stop() {
  if (stopping_) return;
  stopping_ = true;
  beast::error_code ignored;
  acceptor_.close(ignored);
  if (sessions_.empty()) {
    io_.stop();
    return;
  }
  // The io_context keeps running here, since the programs have yet to end; the last session_over()
  // stops it. The loop relies on end() leaving the table as it is.
  for (auto &[id, session] : sessions_) session->end("The server was stopped.");
}

}  // namespace kv::gateway
