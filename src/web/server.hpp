#pragma once
// The loopback HTTP bridge: the stored page and the command dispatcher for a browser.
//   GET  <any path>           the stored page or script (unknown paths get the page)
//   POST /invoke/<name>       JSON argument object → 200 + the reply's JSON value,
//                             or 400 + the error text as a JSON string
// Requests pipelined on one connection are answered in the order they came.
// It listens on 127.0.0.1 only and refuses requests whose Host is not its own address
// and port, or that come from another origin (DNS rebinding, cross-site requests).
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "core/command_table.hpp"

namespace ostrivel::web {

// What one client may hold of the bridge, so that a slow or idle one never keeps the
// page waiting: a request must arrive whole within `request_deadline` of its first byte,
// a kept-alive connection is closed after `keep_alive_idle` without a next request, and
// `workers` connections are served at once (further ones wait to be accepted).
struct ConnectionLimits {
  std::chrono::milliseconds request_deadline{5000};
  std::chrono::milliseconds keep_alive_idle{2000};
  std::size_t workers = 256;
};

class Server {
 public:
  Server(const CommandTable& table, DbState& db, ConnectionLimits limits = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1:port (0 picks a free one); the bound port, or -1.
  int bind(int port);
  // Serves until stop(); call after bind().
  bool serve();
  void stop();

  // The reply to one call, as the HTTP handler sends it (tests use it directly).
  CommandReply invoke(const std::string& name, const json& args);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace ostrivel::web
