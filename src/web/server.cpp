#include "web/server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/assets.hpp"
#include "shell/config.hpp"

namespace ostrivel::web {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kPollSliceMs = 50;  // how often a waiting connection looks whether the server stops

// One accepted connection for all of its requests, so that bytes read past the end of
// one request (a pipelined next one) stay for the next. Reads wait no longer than the
// current request's deadline; writes no longer than the write timeout.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, const std::atomic<socket_t>& listener, std::chrono::milliseconds write_timeout)
      : sock_(sock), listener_(listener), write_timeout_(write_timeout) {}

  // Waits up to `idle` for the next request's first byte; false when none comes, the
  // server stops, or the client has gone.
  bool await_request(std::chrono::milliseconds idle) {
    if (start_ < end_) return true;
    return wait(POLLIN, SteadyClock::now() + idle);
  }
  void begin_request(std::chrono::milliseconds deadline) { deadline_ = SteadyClock::now() + deadline; }
  void end_request() { deadline_.reset(); }

  bool is_readable() const override { return start_ < end_ || wait(POLLIN, read_until()); }
  bool is_writable() const override { return wait(POLLOUT, SteadyClock::now() + write_timeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (start_ == end_) {
      if (!wait(POLLIN, read_until())) return -1;
      ssize_t n;
      do n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      start_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, end_ - start_);
    std::memcpy(ptr, buffer_ + start_, n);
    start_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  SteadyClock::time_point read_until() const {
    return deadline_ ? *deadline_ : SteadyClock::now() + std::chrono::seconds(CPPHTTPLIB_READ_TIMEOUT_SECOND);
  }

  // Whether the socket becomes ready for `events` before `until`, looking in short slices
  // so that a stopping server is noticed.
  bool wait(short events, SteadyClock::time_point until) const {
    while (listener_ != INVALID_SOCKET) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
      if (left < 0) return false;
      pollfd p{sock_, events, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kPollSliceMs)));
      if (ready > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
      if (ready < 0 && errno != EINTR) return false;
    }
    return false;
  }

  template <class Lookup>
  void address(Lookup lookup, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    if (lookup(sock_, reinterpret_cast<sockaddr*>(&addr), &length) != 0 || addr.ss_family != AF_INET) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) ip = text;
    port = ntohs(in->sin_port);
  }

  socket_t sock_;
  const std::atomic<socket_t>& listener_;
  std::chrono::milliseconds write_timeout_;
  std::optional<SteadyClock::time_point> deadline_;
  char buffer_[4096];
  std::size_t start_ = 0, end_ = 0;
};

// The HTTP library's server with connections of our own: one stream per connection, a
// deadline per request, a short idle wait between requests, and a wider accept queue.
class BridgeHttp final : public httplib::Server {
 public:
  explicit BridgeHttp(const ConnectionLimits& limits) : limits_(limits) {
    const std::size_t workers = limits.workers;
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // Each reply says how long the connection is kept idle ("Keep-Alive: timeout=N"),
    // rounded down, so that a client closes it before the server does instead of
    // sending a request into a connection the server has just closed.
    set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.keep_alive_idle).count());
  }

  // The library listens with a queue of five; many clients connecting at once would
  // otherwise wait out a retransmission.
  void widen_accept_queue() {
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    ConnectionStream stream(sock, svr_sock_, std::chrono::seconds(write_timeout_sec_));
    bool ok = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && stream.await_request(limits_.keep_alive_idle); --left) {
      stream.begin_request(limits_.request_deadline);
      bool closed = false;
      ok = process_request(stream, left == 1, closed, nullptr);
      stream.end_request();
      if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }

  ConnectionLimits limits_;
};

}  // namespace

struct Server::Impl {
  const CommandTable& table;
  DbState& db;
  BridgeHttp http;
  int port = -1;
  std::mutex one_at_a_time;  // commands run one after another, as in the desktop window

  Impl(const CommandTable& t, DbState& d, const ConnectionLimits& limits) : table(t), db(d), http(limits) {}

  CommandReply invoke(const std::string& name, const json& args);

  bool host_is_ours(const std::string& host) const {
    const std::string p = std::to_string(port);
    return host == "127.0.0.1:" + p || host == "localhost:" + p;
  }
  bool origin_is_ours(const std::string& origin) const {
    const std::string p = std::to_string(port);
    return origin == "http://127.0.0.1:" + p || origin == "http://localhost:" + p;
  }
};

namespace {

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

// The stored page and script: the Brotli bytes as stored to a client that takes them,
// else the bytes decompressed once. The body goes out through a provider with its
// length, which the HTTP library sends as it is (a body it holds itself it would
// compress again on every request).
void serve_asset(const httplib::Request& req, httplib::Response& res) {
  const Asset& asset = asset_for_request(req.path);
  const bool brotli = accepts_brotli(req.get_header_value("Accept-Encoding"));
  const std::string_view body = brotli ? asset_compressed(asset) : std::string_view(asset_content(asset));
  res.set_header("Cache-Control", std::string(asset_cache_control(asset)));
  res.set_header("Vary", "Accept-Encoding");
  res.set_header("X-Content-Type-Options", "nosniff");
  if (brotli) res.set_header("Content-Encoding", "br");
  const std::string mime(asset.mime_type);
  if (body.empty()) {
    res.set_content(std::string(), mime);
    return;
  }
  res.set_content_provider(body.size(), mime, [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    return sink.write(body.data() + offset, length);
  });
}

CommandReply plugin_operation(const std::string& name, const json& args) {
  if (auto refusal = shell::check_operation(shell::kMainWindow.label, name)) return CommandReply::failure(*refusal);
  if (name == "plugin:app|version") return CommandReply::success(shell::kVersion);
  if (name == "plugin:app|name") return CommandReply::success(shell::kProductName);
  if (name == "plugin:app|identifier") return CommandReply::success(shell::kIdentifier);
  if (name == "plugin:opener|open_url") {
    const std::string url =
        args.is_object() && args.contains("url") && args["url"].is_string() ? args["url"].get<std::string>() : "";
    if (auto refusal = shell::check_open_url(url)) return CommandReply::failure(*refusal);
  }
  // Window sizing, the opener and the updater belong to the desktop window.
  return CommandReply::failure(name + " is not available in the browser");
}

}  // namespace

Server::Server(const CommandTable& table, DbState& db, ConnectionLimits limits) : impl_(new Impl(table, db, limits)) {
  auto& http = impl_->http;
  Impl* self = impl_;
  // Replies are written as headers and then body; without this the body waits for the
  // browser's delayed acknowledgement (tens of milliseconds per command on loopback).
  http.set_tcp_nodelay(true);

  http.set_pre_routing_handler([self](const httplib::Request& req, httplib::Response& res) {
    if (!self->host_is_ours(req.get_header_value("Host"))) {
      res.status = 403;
      res.set_content("Forbidden: unknown host", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool has_origin = req.has_header("Origin");
    const std::string site = req.get_header_value("Sec-Fetch-Site");
    if ((has_origin && !self->origin_is_ours(req.get_header_value("Origin"))) ||
        (req.method != "GET" && (site == "cross-site" || site == "same-site"))) {
      res.status = 403;
      res.set_content("Forbidden: cross-origin request", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  http.Get(R"(/.*)", serve_asset);

  http.Post(R"(/invoke/(.+))", [self](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    const ParsedArgs parsed = parse_args_text(req.body);
    CommandReply reply;
    if (auto refusal = args_text_refusal(name, parsed))
      reply = CommandReply::failure(*refusal);
    else
      reply = self->invoke(name, parsed.value);
    res.status = reply.ok ? 200 : 400;
    // Sent through a provider, as the assets are: a reply is small, and compressing it
    // again on every call costs more at the till than the bytes it saves on loopback.
    auto text = std::make_shared<const std::string>(reply_value_text(std::move(reply)));
    res.set_content_provider(text->size(), "application/json",
                             [text](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               return sink.write(text->data() + offset, length);
                             });
  });
}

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

int Server::bind(int port) {
  impl_->port =
      port == 0 ? impl_->http.bind_to_any_port("127.0.0.1") : (impl_->http.bind_to_port("127.0.0.1", port) ? port : -1);
  if (impl_->port > 0) impl_->http.widen_accept_queue();
  return impl_->port;
}

bool Server::serve() { return impl_->http.listen_after_bind(); }

void Server::stop() { impl_->http.stop(); }

}  // namespace ostrivel::web
