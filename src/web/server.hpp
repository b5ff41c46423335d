#pragma once
// The loopback HTTP bridge: the stored page and the command dispatcher for a browser.
//   GET  <any path>           the stored page or script (unknown paths get the page)
//   POST /invoke/<name>       JSON argument object → 200 + the reply's JSON value,
//                             or 400 + the error text as a JSON string
// Requests pipelined on one connection are answered in the order they came.
// It listens on 127.0.0.1 only and refuses requests whose Host is not its own address
// and port, or that come from another origin (DNS rebinding, cross-site requests). Any
// reply given before a request's body has been read (every refusal) closes the
// connection, so nothing sent after a refused request is ever run.
//
// One thread watches every connection and reads requests as they come; only a request
// that has arrived whole goes to a worker, so connections that are silent, idle or
// trickling hold no worker. The thread never sleeps longer than half a second, and runs
// the library again at once after connections closed, so a freed place is taken at once.
// What is decided from a request's head alone is in web/request_policy.hpp.
//
// A failure while one request is handled (memory running out included) refuses that
// request alone: 503 once it has been read, else its connection is dropped. A stop lets
// the commands under way finish and answers every request that has come whole.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "core/command_table.hpp"

namespace ostrivel::web {

// What one client may hold of the bridge, so that a slow, idle or hostile one never keeps
// the page waiting.
struct ConnectionLimits {
  // A request must arrive whole (headers and body) within this of its request line.
  std::chrono::milliseconds request_deadline{5000};
  // A connection with no request under way (new, or kept alive after a reply) is closed
  // after this; replies say so ("Keep-Alive: timeout=N", whole seconds rounded down).
  std::chrono::milliseconds keep_alive_idle{2000};
  // Whole requests handled at once. Commands run one at a time anyway; more workers let
  // the page's script and plug-in calls be answered while a command runs.
  std::size_t workers = 4;
  // A larger body is refused (413) before it is read. The largest real calls, a bill or a
  // held cart of 500 lines with every field filled, are about 250 KB.
  std::size_t body_bytes = 4u << 20;
  // The request line and headers with the connection's read and write buffers; a request
  // whose head does not fit is refused (431).
  std::size_t connection_memory = 32u << 10;
  // Connections held at once, fewer when the process may open fewer files (room is left
  // for the files the process has open and a few more). A connection past them waits in
  // the system's accept queue until a place is free; the deadlines above free one within
  // seconds.
  std::size_t connections = 4096;
  // What the bodies of the commands being read or waiting for a worker may hold together.
  // A body holds the room its bytes have taken as they arrive (at most twice what came), so
  // a length declared and never sent holds nothing. A request whose declared body does not
  // fit in what is free is refused (503, and the connection closed) before the body is
  // read; one that outgrows what is free while it is read is dropped. So a crowd of large
  // bodies keeps the memory near this.
  std::size_t waiting_bodies = 48u << 20;
  // Kept beyond that for bodies of at most `everyday_body` bytes (declared and read), the
  // page's own calls, so that the till is answered however many large bodies wait.
  std::size_t everyday_bodies = 16u << 20;
  std::size_t everyday_body = 256u << 10;
  // Of that, kept for bodies of at most `till_body` bytes, the till's own calls (a bill of
  // some fifty lines), so that no crowd of bodies just under the everyday size takes it.
  std::size_t till_bodies = 8u << 20;
  std::size_t till_body = 32u << 10;
  // What one command's arguments may take in memory once read (web::args_memory); text
  // that would take more is refused (400) before it is read. The largest real calls take
  // about 1 MB; a body of the largest size takes up to sixteen times its text.
  std::size_t args_memory = 32u << 20;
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
