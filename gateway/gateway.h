// korvane-web: the HTTP and WebSocket server between browsers and programs.
// One thread runs everything on one io_context. Each tab's WebSocket is a
// Client; each running program is a Session, which outlives its Client for
// the grace period so that a reload finds it again.
#pragma once

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "options.h"
#include "page_files.h"
#include "program_process.h"

namespace kv::gateway {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

class Gateway;
class Session;

// One tab's WebSocket.
class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(Gateway &gateway, tcp::socket socket, std::string address);
  // Completes the upgrade, then joins the session the tab asks for or a new one.
  void accept(http::request<http::string_body> request, std::string wanted_session);

  void send_binary(std::string body);
  void send_text(std::string body);
  // Tells the tab why its session is over and closes the connection.
  void finish(const std::string &message);
  const std::string &address() const { return address_; }

  // Bounds on what a tab may send.
  static constexpr std::size_t kMaxIncoming = 64;
  static constexpr double kMessagesPerSecond = 200;
  static constexpr double kBurst = 400;
  // A tab that lets this much output pile up (it reads too slowly) is cut
  // off; reloading brings it back to the whole screen.
  static constexpr std::size_t kMaxQueued = 8u << 20;

 private:
  void read_next();
  void on_read(beast::error_code error);
  void write_next();
  void gone();
  bool within_rate();

  Gateway &gateway_;
  websocket::stream<beast::tcp_stream> ws_;
  std::string address_;
  beast::flat_buffer in_;
  std::deque<std::pair<bool, std::string>> out_;  // text?, payload
  std::size_t queued_ = 0;
  bool writing_ = false;
  bool open_ = false;
  bool closing_ = false;
  std::weak_ptr<Session> session_;
  double allowance_ = kBurst;
  std::chrono::steady_clock::time_point last_check_ = std::chrono::steady_clock::now();
  friend class Gateway;
};

// One running program.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Gateway &gateway, std::string id, std::string address, StartedProgram program);
  void start();
  void attach(const std::shared_ptr<Client> &client);
  void detach(const Client *client);
  void input(std::string_view body);
  // Asks the program to end as if its display went away; kills it if it
  // does not within a while.
  void end(std::string reason);
  void exited(int status);

  const std::string &id() const { return id_; }
  const std::string &address() const { return address_; }
  pid_t pid() const { return pid_; }
  bool has_exited() const { return exited_; }

 private:
  void read_program();
  void forward(std::string_view body);
  void send_program(std::string_view body);
  void flush_program();
  void arm_idle();

  Gateway &gateway_;
  std::string id_;
  std::string address_;
  pid_t pid_;
  net::local::stream_protocol::socket program_;
  std::array<char, 16384> chunk_{};
  std::string from_program_;
  std::string to_program_;
  bool program_writing_ = false;
  net::steady_timer grace_;
  net::steady_timer idle_;
  net::steady_timer kill_;
  std::shared_ptr<Client> client_;
  std::string reason_;                   // why the gateway ended it, if it did
  std::vector<std::string> held_print_;  // print messages while no tab is attached
  std::size_t held_print_bytes_ = 0;
  bool ending_ = false;
  bool exited_ = false;
};

class Gateway {
 public:
  Gateway(net::io_context &io, Options options, PageFiles pages, ProgramSetup program);
  // Binds the address; false after a message when it cannot.
  bool listen();
  std::string address_text() const;
  void run();

  // For the clients and sessions.
  net::io_context &io() { return io_; }
  const Options &options() const { return options_; }
  const PageFiles &pages() const { return pages_; }
  void join(const std::shared_ptr<Client> &client, const std::string &wanted_session);
  void session_over(const Session &session);

 private:
  void accept_next();
  void wait_for_signal();
  void wait_for_children();
  void stop();

  net::io_context &io_;
  Options options_;
  PageFiles pages_;
  ProgramSetup program_;
  tcp::acceptor acceptor_;
  net::signal_set stop_signals_;
  net::signal_set child_signals_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
  bool stopping_ = false;
};

// Serves one HTTP connection: the page's files, and the upgrade to a WebSocket.
void serve_http(Gateway &gateway, tcp::socket socket);

}  // namespace kv::gateway
