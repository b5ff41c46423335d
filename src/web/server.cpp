#include "web/server.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "shell/config.hpp"
#include "web/request_policy.hpp"
#include "web/worker_pool.hpp"

namespace ostrivel::web {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr SteadyClock::time_point kNever = SteadyClock::time_point::max();
// Files the process may still open beside its connections: the library's own two, the
// database's journals and temporary files as commands run.
constexpr std::size_t kFilesSpare = 16;
// The longest the loop sleeps with nothing due, so that nothing the library waits for can
// keep it asleep for good.
constexpr int kLongestSleepMs = 500;
// The library's runs at a stop, at most, to take back the connections set aside for the
// workers (the first takes them all back).
constexpr int kStopRuns = 16;

// One accepted connection, kept by the HTTP library as the connection's own context, with
// the request it is reading or answering. The loop thread alone changes it, except that a
// worker fills in the reply of a request handed to it.
struct Connection {
  enum class Stage { waiting, head, body, handling, replying };

  MHD_Connection* http = nullptr;
  int fd = -1;
  Stage stage = Stage::waiting;
  SteadyClock::time_point due = kNever;  // closed then unless it has moved on
  std::string command;
  std::size_t declared = 0;  // the body's length as its head declares it (0 without one)
  std::string body;
  std::size_t body_read = 0;
  std::size_t held = 0;  // of the body bytes all connections may hold together: the body's room
  unsigned int status = 0;  // the worker's reply
  std::string reply;
  std::string_view failure;  // the reply's text instead, when handling the request failed
};

constexpr std::string_view kUnavailable = "Service Unavailable";
constexpr std::string_view kInternalError = "Internal Server Error";

std::optional<std::string_view> header(MHD_Connection* http, const char* name) {
  const char* value = MHD_lookup_connection_value(http, MHD_HEADER_KIND, name);
  if (!value) return std::nullopt;
  return std::string_view(value);
}

CommandReply plugin_operation(const std::string& name, const json& args) {
  if (auto refusal = shell::check_operation(shell::kMainWindow.label, name)) return CommandReply::failure(*refusal);
  if (auto identity = shell::app_identity(name)) return CommandReply::success(*identity);
  if (name == "plugin:opener|open_url") {
    const std::string url =
        args.is_object() && args.contains("url") && args["url"].is_string() ? args["url"].get<std::string>() : "";
    if (auto refusal = shell::check_open_url(url)) return CommandReply::failure(*refusal);
  }
  // Window sizing, the opener and the updater belong to the desktop window.
  return CommandReply::failure(name + " is not available in the browser");
}

// The files this process has open now; none when they cannot be listed.
std::optional<std::size_t> open_files() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return std::nullopt;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(dir);
  return count > 0 ? count - 1 : 0;  // the listing's own
}

// Each connection takes a file: past what the process may open, accepting would fail (and
// the library would stop accepting until a connection closed) and the database could not
// open its journals. So the cap leaves room for the files open now and the spare ones.
std::size_t connection_cap(std::size_t wanted) {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return wanted;
  const std::size_t kept = open_files().value_or(64) + kFilesSpare;
  const std::size_t room = files.rlim_cur > kept ? static_cast<std::size_t>(files.rlim_cur) - kept : 1;
  return std::max<std::size_t>(1, std::min(wanted, room));
}

}  // namespace

// ---- the library's callbacks: connections, their deadlines, their requests ----------------

// Runs on the loop thread, inside the library's runs, except for the commands the workers
// run.
class Requests {
 public:
  Requests(const CommandTable& table, DbState& db, const ConnectionLimits& limits, int wake)
      : table_(table),
        db_(db),
        limits_(limits),
        wake_(wake),
        keep_alive_("timeout=" +
                    std::to_string(std::chrono::floor<std::chrono::seconds>(limits.keep_alive_idle).count())) {}

  CommandReply invoke(const std::string& name, const json& args) {
    if (name.starts_with(shell::kPluginPrefix)) return plugin_operation(name, args);
    std::lock_guard<std::mutex> hold(one_at_a_time_);
    return invoke_command_written(table_, db_, name, args);
  }

  void start(int port) {
    port_ = port;
    workers_ = std::make_unique<WorkerPool>(std::max<std::size_t>(limits_.workers, 1));
  }
  // From here on a request that has come whole is refused (503) rather than handed to a
  // worker, and the workers finish what they hold.
  void finish_work() {
    closing_ = true;
    if (workers_) workers_->shutdown();
  }
  // The connections set aside for a worker and not yet answered: the library may not stop
  // while one is set aside.
  std::size_t handed_over() const { return handed_over_; }
  void forget() { deadlines_.clear(); }

  // Shuts the overdue connections' sockets: the library then finds them closed and lets
  // them go. Returns the milliseconds to the next deadline, or -1.
  int close_overdue() {
    const auto now = SteadyClock::now();
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
      Connection* c = deadlines_.begin()->second;
      deadlines_.erase(deadlines_.begin());
      c->due = kNever;
      ::shutdown(c->fd, SHUT_RDWR);
    }
    if (deadlines_.empty()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadlines_.begin()->first - now).count();
    return static_cast<int>(std::min<long long>(left, INT_MAX));
  }

  // Whether a connection closed since the last call.
  bool take_closed() { return std::exchange(closed_, false); }

  static void on_connection(void* self, MHD_Connection* http, void** context, MHD_ConnectionNotificationCode code) {
    auto* r = static_cast<Requests*>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const int fd = MHD_get_connection_info(http, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
      try {
        auto* c = new Connection;
        c->http = http;
        c->fd = fd;
        *context = c;
        r->await_request(c);
      } catch (...) {
        // No memory for the connection's own record or deadline: the library finds it
        // closed and lets it go.
        ::shutdown(fd, SHUT_RDWR);
      }
      return;
    }
    r->closed_ = true;
    if (auto* c = static_cast<Connection*>(*context)) {
      r->set_due(c, kNever);
      r->release(c);
      delete c;
      *context = nullptr;
    }
  }
  // The request line has come: the rest of the request must follow within its deadline.
  static void* on_request_line(void* self, const char*, MHD_Connection* http) {
    auto* r = static_cast<Requests*>(self);
    const MHD_ConnectionInfo* info = MHD_get_connection_info(http, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* c = info ? static_cast<Connection*>(info->socket_context) : nullptr;
    if (!c) return nullptr;
    c->stage = Connection::Stage::head;
    try {
      r->set_due(c, SteadyClock::now() + r->limits_.request_deadline);
    } catch (...) {
      ::shutdown(c->fd, SHUT_RDWR);  // no memory for its deadline: the connection goes
    }
    return c;
  }
  // A failure on the loop thread (memory ran out) drops the one connection it was for.
  static MHD_Result on_access(void* self, MHD_Connection*, const char* url, const char* method, const char*,
                              const char* data, std::size_t* size, void** request) {
    auto* c = static_cast<Connection*>(*request);
    if (!c) return MHD_NO;
    try {
      return static_cast<Requests*>(self)->on_request(c, url, method, data, size);
    } catch (...) {
      return MHD_NO;
    }
  }
  static void on_completed(void* self, MHD_Connection*, void** request, MHD_RequestTerminationCode) {
    if (auto* c = static_cast<Connection*>(*request)) static_cast<Requests*>(self)->await_request(c);
  }

 private:
  void rouse() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
  }

  void set_due(Connection* c, SteadyClock::time_point due) {
    if (c->due != kNever) deadlines_.erase({c->due, c});
    c->due = kNever;
    if (due == kNever) return;
    deadlines_.insert({due, c});
    c->due = due;
  }
  void hold(Connection* c, std::size_t bytes) {
    c->held += bytes;
    bodies_held_ += bytes;
  }
  void release(Connection* c) {
    bodies_held_ -= c->held;
    c->held = 0;
  }
  void await_request(Connection* c) {
    c->stage = Connection::Stage::waiting;
    std::string().swap(c->body);
    std::string().swap(c->reply);
    c->failure = {};
    release(c);
    set_due(c, SteadyClock::now() + limits_.keep_alive_idle);
  }

  // The reply queued (a response the library could not make drops the connection).
  MHD_Result answer(MHD_Connection* http, unsigned int status, MHD_Response* response, bool close) const {
    if (!response) return MHD_NO;
    if (close)
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    else
      MHD_add_response_header(response, "Keep-Alive", keep_alive_.c_str());
    const MHD_Result queued = MHD_queue_response(http, status, response);
    MHD_destroy_response(response);
    return queued;
  }
  // `text` is copied unless it lives as long as the program (a fixed text).
  MHD_Result answer_text(MHD_Connection* http, unsigned int status, std::string_view text, const char* type, bool close,
                         bool fixed = false) const {
    MHD_Response* response = MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()),
                                                             fixed ? MHD_RESPMEM_PERSISTENT : MHD_RESPMEM_MUST_COPY);
    if (response) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    return answer(http, status, response, close);
  }
  // A reply given before the request's body is read closes the connection: the library
  // then reads nothing more from it, so no byte sent after the request is taken as a
  // request of its own. Every refusal's text is fixed.
  MHD_Result refuse(MHD_Connection* http, unsigned int status, std::string_view text) const {
    return answer_text(http, status, text, "text/plain", true, true);
  }

  MHD_Result serve_asset(MHD_Connection* http, const char* path) const {
    const AssetReply stored = asset_reply(path, header(http, "Accept-Encoding").value_or(""));
    MHD_Response* response = MHD_create_response_from_buffer(stored.body.size(), const_cast<char*>(stored.body.data()),
                                                             MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, std::string(stored.asset->mime_type).c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL,
                            std::string(asset_cache_control(*stored.asset)).c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    if (stored.brotli) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "br");
    return answer(http, MHD_HTTP_OK, response, false);
  }

  // The request's head has come: refuse it, or read its body. A reply is sent only once
  // the request has been read whole, so that the connection can serve the next one.
  MHD_Result begin(Connection* c, const char* url, const char* method) {
    const RequestHead head{method,
                           url,
                           header(c->http, MHD_HTTP_HEADER_HOST),
                           header(c->http, "Origin"),
                           header(c->http, "Sec-Fetch-Site"),
                           header(c->http, MHD_HTTP_HEADER_CONTENT_LENGTH)};
    Decision decision = decide(head, port_, limits_, bodies_held_);
    if (decision.kind == Decision::Kind::refuse) return refuse(c->http, decision.status, decision.text);
    c->command = std::move(decision.command);
    c->declared = decision.declared;
    c->body_read = 0;
    c->stage = Connection::Stage::body;
    return MHD_YES;
  }

  // A part of the body has come; false when the connection is to be dropped. A body holds
  // only the room its bytes have taken, so a body declared and not sent holds nothing. No
  // reply can be sent while a body is read: past the limit of a body (a body sent in chunks
  // has no length to refuse beforehand), or of what the bodies may hold together, it is
  // dropped. A page request's body is not kept.
  bool take_body(Connection* c, const char* data, std::size_t size) {
    if (size > limits_.body_bytes - c->body_read) return false;
    const std::size_t read = c->body_read + size;
    if (!c->command.empty()) {
      if (read > c->body.capacity() && !make_room(c, read)) return false;
      c->body.append(data, size);
    }
    c->body_read = read;
    return true;
  }
  // Gives the body room for `needed` bytes out of what the bodies may hold together: twice
  // the room it had where that is free (so a body read in many parts is copied only a few
  // times), but never more than its declared length, nor more than the largest body of its
  // class (so that the room a body holds is counted in the class of its size). A body
  // declared larger counts in the larger class from its first byte.
  bool make_room(Connection* c, std::size_t needed) {
    const std::size_t size = std::max(c->declared, needed);
    const std::size_t ceiling = bodies_ceiling(size, limits_);
    const std::size_t others = bodies_held_ - c->held;
    if (others > ceiling || needed > ceiling - others) return false;
    const std::size_t whole = c->declared > 0 ? c->declared : body_class_largest(size, limits_);
    const std::size_t room = std::max(needed, std::min({2 * c->body.capacity(), whole, ceiling - others}));
    std::string larger;
    larger.reserve(room);
    larger.append(c->body);
    c->body.swap(larger);
    hold(c, c->body.capacity() - c->held);
    return true;
  }

  // The request has come whole: a worker runs it while the library leaves the connection
  // be, and the loop is roused to send the reply. While the server stops it is refused at
  // once instead, and its connection closed.
  MHD_Result hand_over(Connection* c) {
    if (closing_) return refuse(c->http, MHD_HTTP_SERVICE_UNAVAILABLE, kUnavailable);
    std::function<void()> job = [this, c] { handle(c); };
    c->stage = Connection::Stage::handling;
    MHD_suspend_connection(c->http);
    ++handed_over_;
    if (!workers_->enqueue(std::move(job))) {
      // No memory to queue it: refused as the loop takes the connection back.
      c->status = MHD_HTTP_SERVICE_UNAVAILABLE;
      c->failure = kUnavailable;
      MHD_resume_connection(c->http);
    }
    return MHD_YES;
  }
  // On a worker: the command's reply. A failure while handling it (memory ran out while its
  // arguments were read or its reply written) refuses this request alone.
  void handle(Connection* c) noexcept {
    try {
      CommandReply reply;
      if (args_memory(c->body) > limits_.args_memory) {
        reply = CommandReply::failure("The arguments of " + c->command + " would take more than " +
                                      std::to_string(limits_.args_memory >> 20) + " MB once read");
      } else {
        const ParsedArgs parsed = parse_args_text(c->body);
        if (auto refused = args_text_refusal(c->command, parsed))
          reply = CommandReply::failure(*refused);
        else
          reply = invoke(c->command, parsed.value);
      }
      c->status = reply.ok ? MHD_HTTP_OK : MHD_HTTP_BAD_REQUEST;
      c->reply = reply_value_text(std::move(reply));
    } catch (const std::bad_alloc&) {
      c->status = MHD_HTTP_SERVICE_UNAVAILABLE;
      c->failure = kUnavailable;
    } catch (...) {
      c->status = MHD_HTTP_INTERNAL_SERVER_ERROR;
      c->failure = kInternalError;
    }
    MHD_resume_connection(c->http);
    rouse();
  }

  MHD_Result on_request(Connection* c, const char* url, const char* method, const char* data, std::size_t* size) {
    switch (c->stage) {
      case Connection::Stage::head: return begin(c, url, method);
      case Connection::Stage::body:
        if (*size == 0) {
          // Read whole: from here on only the library's own timeout bounds a reply that
          // the client does not read.
          set_due(c, kNever);
          if (c->command.empty()) {
            c->stage = Connection::Stage::replying;
            return serve_asset(c->http, url);
          }
          return hand_over(c);
        }
        if (!take_body(c, data, *size)) return MHD_NO;
        *size = 0;
        return MHD_YES;
      case Connection::Stage::handling: {
        --handed_over_;
        c->stage = Connection::Stage::replying;
        std::string().swap(c->body);
        release(c);
        if (!c->failure.empty()) return answer_text(c->http, c->status, c->failure, "text/plain", false, true);
        // Sent as it is: a reply is small, and compressing it again on every call costs
        // more at the till than the bytes it saves on loopback.
        return answer_text(c->http, c->status, c->reply, "application/json", false);
      }
      default: return MHD_NO;
    }
  }

  const CommandTable& table_;
  DbState& db_;
  const ConnectionLimits limits_;
  const int wake_;
  const std::string keep_alive_;  // the Keep-Alive header of a reply that keeps its connection
  int port_ = -1;
  std::unique_ptr<WorkerPool> workers_;
  std::mutex one_at_a_time_;  // commands run one after another, as in the desktop window
  // The connections that are closed when their time comes, soonest first.
  std::set<std::pair<SteadyClock::time_point, Connection*>> deadlines_;
  std::size_t bodies_held_ = 0;  // by every connection's body
  std::size_t handed_over_ = 0;  // connections set aside until their worker is done
  bool closing_ = false;  // the server stops: no request goes to a worker any more
  bool closed_ = false;  // a connection closed since take_closed()
};

// ---- the server: the listening socket and the loop that runs the library ------------------

struct Server::Impl {
  ConnectionLimits limits;
  int wake = -1;  // an event that rouses the loop: a reply is ready, or the server stops
  Requests requests;
  int listener = -1;
  MHD_Daemon* http = nullptr;
  std::atomic<bool> stopping{false};

  Impl(const CommandTable& t, DbState& d, const ConnectionLimits& l)
      : limits(l), wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), requests(t, d, l, wake) {}
  ~Impl() {
    finish();
    if (wake >= 0) ::close(wake);
  }

  int bind(int port);
  bool serve();
  void finish();
  void rouse() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake, &one, sizeof one);
  }
  // How long the loop may sleep: until the next deadline or the library's own timeout, and
  // never longer than kLongestSleepMs.
  int sleep_ms() {
    int timeout = requests.close_overdue();
    MHD_UNSIGNED_LONG_LONG library = 0;
    if (MHD_get_timeout(http, &library) == MHD_YES)
      timeout = timeout < 0 ? static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(library, INT_MAX))
                            : static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(library, timeout));
    return timeout < 0 ? kLongestSleepMs : std::min(timeout, kLongestSleepMs);
  }
};

Server::Server(const CommandTable& table, DbState& db, ConnectionLimits limits) : impl_(new Impl(table, db, limits)) {}

Server::~Server() {
  stop();
  delete impl_;
}

CommandReply Server::invoke(const std::string& name, const json& args) { return impl_->requests.invoke(name, args); }

int Server::Impl::bind(int wanted) {
  if (http || wake < 0) return -1;
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(wanted));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  // A wide accept queue: many clients connecting at once would otherwise wait out a
  // retransmission, and past the cap a new connection waits there for a place.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, SOMAXCONN) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    ::close(listener);
    listener = -1;
    return -1;
  }

  const std::size_t connections = connection_cap(limits.connections);
  // The library's own timeout only gives up a reply the client has stopped reading; the
  // deadlines come sooner whenever a request is awaited or read.
  const auto stall = std::chrono::ceil<std::chrono::seconds>(std::max(limits.request_deadline, limits.keep_alive_idle));

  // No thread of the library's own: the loop in serve() runs it (MHD_USE_EPOLL without
  // an internal thread) and keeps the deadlines beside it.
  http = MHD_start_daemon(MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &Requests::on_access,
                          &requests, MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_CONNECTION_LIMIT,
                          static_cast<unsigned int>(connections), MHD_OPTION_CONNECTION_TIMEOUT,
                          static_cast<unsigned int>(stall.count() + 1), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                          limits.connection_memory, MHD_OPTION_NOTIFY_CONNECTION, &Requests::on_connection, &requests,
                          MHD_OPTION_URI_LOG_CALLBACK, &Requests::on_request_line, &requests,
                          MHD_OPTION_NOTIFY_COMPLETED, &Requests::on_completed, &requests, MHD_OPTION_END);
  if (!http) {
    ::close(listener);
    listener = -1;
    return -1;
  }
  const int port = ntohs(addr.sin_port);
  requests.start(port);
  return port;
}

bool Server::Impl::serve() {
  if (!http) return false;
  const MHD_DaemonInfo* info = MHD_get_daemon_info(http, MHD_DAEMON_INFO_EPOLL_FD);
  if (!info) return false;
  pollfd watched[2] = {{info->epoll_fd, POLLIN, 0}, {wake, POLLIN, 0}};
  while (!stopping) {
    // After a run in which connections closed the library runs again at once: at its cap
    // it sets the listening socket aside, and puts it back only at the start of a run, so
    // that a freed place is taken without waiting for a client or a deadline to wake it.
    const bool closed = requests.take_closed();
    const int wait = sleep_ms();
    const int timeout = closed ? 0 : wait;
    if (::poll(watched, 2, timeout) < 0 && errno != EINTR) break;
    if (watched[1].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto n = ::read(wake, &count, sizeof count);
    }
    if (MHD_run(http) != MHD_YES) break;
  }
  const bool stopped = stopping;
  finish();
  return stopped;
}

// Lets the workers finish what they hold, and runs the library until every connection set
// aside for a worker has been taken back and its reply queued (the library may not stop
// while one is set aside; a request that comes whole meanwhile is refused, not set
// aside), then closes every connection and the listener.
void Server::Impl::finish() {
  if (!http) return;
  requests.finish_work();
  for (int run = 0; run == 0 || (requests.handed_over() > 0 && run < kStopRuns); ++run) MHD_run(http);
  MHD_stop_daemon(http);
  http = nullptr;
  requests.forget();
}

int Server::bind(int port) { return impl_->bind(port); }

bool Server::serve() { return impl_->serve(); }

void Server::stop() {
  impl_->stopping = true;
  impl_->rouse();
}

}  // namespace ostrivel::web
