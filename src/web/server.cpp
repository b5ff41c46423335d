#include "web/server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "core/assets.hpp"
#include "shell/config.hpp"

namespace ostrivel::web {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr SteadyClock::time_point kNever = SteadyClock::time_point::max();
// Files the process keeps for itself (the database and its journals, the loop's own)
// whatever the crowd of connections.
constexpr rlim_t kFilesKept = 64;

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
  std::string body;
  std::size_t body_read = 0;
  unsigned int status = 0;  // the worker's reply
  std::string reply;
};

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Whether an Accept-Encoding value ("gzip, deflate, br", "br;q=0.8, gzip") names Brotli
// with a weight above zero.
bool accepts_brotli(std::string_view header) {
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    const auto semi = item.find(';');
    if (!same_letters(trimmed(item.substr(0, semi)), "br")) continue;
    if (semi == std::string_view::npos) return true;
    std::string_view params = item.substr(semi + 1);
    while (!params.empty()) {
      const auto next = params.find(';');
      const std::string_view param = trimmed(params.substr(0, next));
      params = next == std::string_view::npos ? std::string_view{} : params.substr(next + 1);
      if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=')
        return trimmed(param.substr(2)).find_first_not_of("0.") != std::string_view::npos;
    }
    return true;
  }
  return false;
}

std::string header(MHD_Connection* http, const char* name) {
  const char* value = MHD_lookup_connection_value(http, MHD_HEADER_KIND, name);
  return value ? value : "";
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

}  // namespace

struct Server::Impl {
  const CommandTable& table;
  DbState& db;
  ConnectionLimits limits;
  int port = -1;
  int listener = -1;
  int wake = -1;  // an event that rouses the loop: a reply is ready, or the server stops
  MHD_Daemon* http = nullptr;
  std::unique_ptr<httplib::ThreadPool> workers;
  std::atomic<bool> stopping{false};
  std::mutex one_at_a_time;  // commands run one after another, as in the desktop window
  // The connections that are closed when their time comes, soonest first.
  std::set<std::pair<SteadyClock::time_point, Connection*>> deadlines;

  Impl(const CommandTable& t, DbState& d, const ConnectionLimits& l)
      : table(t), db(d), limits(l), wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Impl() {
    finish();
    if (wake >= 0) ::close(wake);
  }

  CommandReply invoke(const std::string& name, const json& args);
  int bind(int port);
  bool serve();
  void finish();
  void rouse() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake, &one, sizeof one);
  }

  // ---- deadlines ----
  void set_due(Connection* c, SteadyClock::time_point due) {
    if (c->due != kNever) deadlines.erase({c->due, c});
    c->due = due;
    if (due != kNever) deadlines.insert({due, c});
  }
  void await_request(Connection* c) {
    c->stage = Connection::Stage::waiting;
    std::string().swap(c->body);
    std::string().swap(c->reply);
    set_due(c, SteadyClock::now() + limits.keep_alive_idle);
  }
  // Shuts the overdue connections' sockets: the library then finds them closed and lets
  // them go. Returns the milliseconds to the next deadline, or -1.
  int close_overdue() {
    const auto now = SteadyClock::now();
    while (!deadlines.empty() && deadlines.begin()->first <= now) {
      Connection* c = deadlines.begin()->second;
      deadlines.erase(deadlines.begin());
      c->due = kNever;
      ::shutdown(c->fd, SHUT_RDWR);
    }
    if (deadlines.empty()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadlines.begin()->first - now).count();
    return static_cast<int>(std::min<long long>(left, INT_MAX));
  }

  // ---- requests ----
  bool host_is_ours(const std::string& host) const {
    const std::string p = std::to_string(port);
    return host == "127.0.0.1:" + p || host == "localhost:" + p;
  }
  bool origin_is_ours(const std::string& origin) const {
    const std::string p = std::to_string(port);
    return origin == "http://127.0.0.1:" + p || origin == "http://localhost:" + p;
  }
  // The refusal of a request from anywhere but the page itself, or none.
  const char* refusal(MHD_Connection* http, std::string_view method) const {
    if (!host_is_ours(header(http, "Host"))) return "Forbidden: unknown host";
    const char* origin = MHD_lookup_connection_value(http, MHD_HEADER_KIND, "Origin");
    const std::string site = header(http, "Sec-Fetch-Site");
    if ((origin && !origin_is_ours(origin)) || (method != "GET" && (site == "cross-site" || site == "same-site")))
      return "Forbidden: cross-origin request";
    return nullptr;
  }

  MHD_Result answer(MHD_Connection* http, unsigned int status, MHD_Response* response, bool close) const {
    if (close)
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    else
      MHD_add_response_header(
          response, "Keep-Alive",
          ("timeout=" + std::to_string(std::chrono::floor<std::chrono::seconds>(limits.keep_alive_idle).count()))
              .c_str());
    const MHD_Result queued = MHD_queue_response(http, status, response);
    MHD_destroy_response(response);
    return queued;
  }
  MHD_Result answer_text(MHD_Connection* http, unsigned int status, std::string_view text, const char* type,
                         bool close) const {
    MHD_Response* response =
        MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    return answer(http, status, response, close);
  }
  // A reply given before the request's body is read closes the connection: the library
  // then reads nothing more from it, so no byte sent after the request is taken as a
  // request of its own.
  MHD_Result refuse(MHD_Connection* http, unsigned int status, std::string_view text) const {
    return answer_text(http, status, text, "text/plain", true);
  }

  // The stored page and script: the Brotli bytes as stored to a client that takes them,
  // else the bytes decompressed once; both live as long as the program.
  MHD_Result serve_asset(MHD_Connection* http, const char* path) const {
    const Asset& asset = asset_for_request(path);
    const bool brotli = accepts_brotli(header(http, "Accept-Encoding"));
    const std::string_view body = brotli ? asset_compressed(asset) : std::string_view(asset_content(asset));
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, std::string(asset.mime_type).c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, std::string(asset_cache_control(asset)).c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    if (brotli) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "br");
    return answer(http, MHD_HTTP_OK, response, false);
  }

  // The request's head has come: refuse it, or read its body. A reply is sent only once
  // the request has been read whole, so that the connection can serve the next one.
  MHD_Result begin(Connection* c, const char* url, std::string_view method) {
    if (const char* text = refusal(c->http, method)) return refuse(c->http, MHD_HTTP_FORBIDDEN, text);
    const std::string length = header(c->http, MHD_HTTP_HEADER_CONTENT_LENGTH);
    std::size_t declared = 0;
    if (!length.empty()) {
      const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), declared);
      if (ec != std::errc() || end != length.data() + length.size() || declared > limits.body_bytes)
        return refuse(c->http, MHD_HTTP_CONTENT_TOO_LARGE, "Payload Too Large");
    }
    constexpr std::string_view kInvoke = "/invoke/";
    const std::string_view path = url;
    c->command.clear();
    c->body_read = 0;
    if (method == "POST" && path.starts_with(kInvoke) && path.size() > kInvoke.size()) {
      c->command = path.substr(kInvoke.size());
    } else if (method != "GET" && method != "HEAD") {
      return refuse(c->http, MHD_HTTP_NOT_FOUND, "Not Found");
    }
    c->stage = Connection::Stage::body;
    return MHD_YES;
  }

  // The request has come whole: a worker runs it while the library leaves the connection
  // be, and the loop is roused to send the reply.
  void hand_over(Connection* c) {
    c->stage = Connection::Stage::handling;
    MHD_suspend_connection(c->http);
    workers->enqueue([this, c] {
      const ParsedArgs parsed = parse_args_text(c->body);
      CommandReply reply;
      if (auto refused = args_text_refusal(c->command, parsed))
        reply = CommandReply::failure(*refused);
      else
        reply = invoke(c->command, parsed.value);
      c->status = reply.ok ? MHD_HTTP_OK : MHD_HTTP_BAD_REQUEST;
      c->reply = reply_value_text(std::move(reply));
      MHD_resume_connection(c->http);
      rouse();
    });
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
          hand_over(c);
          return MHD_YES;
        }
        // A body sent in chunks has no length to refuse beforehand: past the limit the
        // connection is dropped. A page request's body is not kept.
        if (*size > limits.body_bytes - c->body_read) return MHD_NO;
        c->body_read += *size;
        if (!c->command.empty()) c->body.append(data, *size);
        *size = 0;
        return MHD_YES;
      case Connection::Stage::handling: {
        c->stage = Connection::Stage::replying;
        std::string().swap(c->body);
        // Sent as it is: a reply is small, and compressing it again on every call costs
        // more at the till than the bytes it saves on loopback.
        return answer_text(c->http, c->status, c->reply, "application/json", false);
      }
      default: return MHD_NO;
    }
  }

  // ---- the library's callbacks ----
  static void on_connection(void* self, MHD_Connection* http, void** context, MHD_ConnectionNotificationCode code) {
    auto* impl = static_cast<Impl*>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* c = new Connection;
      c->http = http;
      c->fd = MHD_get_connection_info(http, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
      *context = c;
      impl->await_request(c);
    } else if (auto* c = static_cast<Connection*>(*context)) {
      impl->set_due(c, kNever);
      delete c;
      *context = nullptr;
    }
  }
  static Connection* connection_of(MHD_Connection* http) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(http, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Connection*>(info->socket_context) : nullptr;
  }
  // The request line has come: the rest of the request must follow within its deadline.
  static void* on_request_line(void* self, const char*, MHD_Connection* http) {
    auto* impl = static_cast<Impl*>(self);
    Connection* c = connection_of(http);
    if (!c) return nullptr;
    c->stage = Connection::Stage::head;
    impl->set_due(c, SteadyClock::now() + impl->limits.request_deadline);
    return c;
  }
  static MHD_Result on_access(void* self, MHD_Connection*, const char* url, const char* method, const char*,
                              const char* data, std::size_t* size, void** request) {
    auto* c = static_cast<Connection*>(*request);
    if (!c) return MHD_NO;
    return static_cast<Impl*>(self)->on_request(c, url, method, data, size);
  }
  static void on_completed(void* self, MHD_Connection*, void** request, MHD_RequestTerminationCode) {
    if (auto* c = static_cast<Connection*>(*request)) static_cast<Impl*>(self)->await_request(c);
  }
};

Server::Server(const CommandTable& table, DbState& db, ConnectionLimits limits) : impl_(new Impl(table, db, limits)) {}

Server::~Server() {
  stop();
  delete impl_;
}

CommandReply Server::Impl::invoke(const std::string& name, const json& args) {
  if (name.starts_with(shell::kPluginPrefix)) return plugin_operation(name, args);
  std::lock_guard<std::mutex> hold(one_at_a_time);
  return invoke_command_written(table, db, name, args);
}

CommandReply Server::invoke(const std::string& name, const json& args) { return impl_->invoke(name, args); }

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
  // retransmission.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, SOMAXCONN) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    ::close(listener);
    listener = -1;
    return -1;
  }

  // Each connection takes a file; past what the process may open, accepting would fail
  // and the database could not open its journals.
  std::size_t connections = limits.connections;
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    connections =
        std::min<std::size_t>(connections, files.rlim_cur > 2 * kFilesKept ? files.rlim_cur - kFilesKept : kFilesKept);
  // The library's own timeout only gives up a reply the client has stopped reading; the
  // deadlines above come sooner whenever a request is awaited or read.
  const auto stall = std::chrono::ceil<std::chrono::seconds>(std::max(limits.request_deadline, limits.keep_alive_idle));

  // No thread of the library's own: the loop in serve() runs it (MHD_USE_EPOLL without
  // an internal thread) and keeps the deadlines beside it.
  http = MHD_start_daemon(
      MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &Impl::on_access, this, MHD_OPTION_LISTEN_SOCKET,
      listener, MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned int>(connections), MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned int>(stall.count() + 1), MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connection_memory,
      MHD_OPTION_NOTIFY_CONNECTION, &Impl::on_connection, this, MHD_OPTION_URI_LOG_CALLBACK, &Impl::on_request_line,
      this, MHD_OPTION_NOTIFY_COMPLETED, &Impl::on_completed, this, MHD_OPTION_END);
  if (!http) {
    ::close(listener);
    listener = -1;
    return -1;
  }
  workers = std::make_unique<httplib::ThreadPool>(std::max<std::size_t>(limits.workers, 1));
  port = ntohs(addr.sin_port);
  return port;
}

bool Server::Impl::serve() {
  if (!http) return false;
  const MHD_DaemonInfo* info = MHD_get_daemon_info(http, MHD_DAEMON_INFO_EPOLL_FD);
  if (!info) return false;
  pollfd watched[2] = {{info->epoll_fd, POLLIN, 0}, {wake, POLLIN, 0}};
  while (!stopping) {
    int timeout = close_overdue();
    MHD_UNSIGNED_LONG_LONG library = 0;
    if (MHD_get_timeout(http, &library) == MHD_YES)
      timeout = timeout < 0 ? static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(library, INT_MAX))
                            : static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(library, timeout));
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

// Lets the workers finish what they hold (the library may not stop while a connection
// waits for one), then closes every connection and the listener.
void Server::Impl::finish() {
  if (!http) return;
  workers->shutdown();
  MHD_run(http);
  MHD_stop_daemon(http);
  http = nullptr;
  deadlines.clear();
}

int Server::bind(int port) { return impl_->bind(port); }

bool Server::serve() { return impl_->serve(); }

void Server::stop() {
  impl_->stopping = true;
  impl_->rouse();
}

}  // namespace ostrivel::web
