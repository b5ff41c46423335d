// The loopback HTTP bridge: serving, commands, the Host and Origin checks, and what a
// hostile or careless client may hold of it.
#include <arpa/inet.h>
#include <brotli/decode.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <new>
#include <optional>
#include <sstream>
#include <thread>

#include "core/assets.hpp"
#include "support.hpp"
#include "web/server.hpp"

// Allocations of at least `refused_allocations` bytes fail while a test sets it (nothing
// here allocates that much otherwise), so that memory running out inside the bridge can be
// made to happen where the test wants it. Once one has failed, memory stays short: from
// then on allocations of at least `refused_once_short` bytes fail too, as they do when the
// process is near its limit.
namespace {
std::atomic<std::size_t> refused_allocations{SIZE_MAX};
std::atomic<std::size_t> refused_once_short{SIZE_MAX};
std::atomic<bool> memory_short{false};
}  // namespace

// Kept out of line: inlined, the compiler would take the pairing of malloc and free below
// for a mismatch with new and delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (size >= refused_allocations.load(std::memory_order_relaxed)) {
    memory_short = true;
    throw std::bad_alloc();
  }
  if (size >= refused_once_short.load(std::memory_order_relaxed) && memory_short.load(std::memory_order_relaxed))
    throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ostrivel::testing {
namespace {

class WebBridgeTest : public AppTest {
 protected:
  virtual web::ConnectionLimits limits() const { return {}; }
  void SetUp() override {
    AppTest::SetUp();
    server_ = std::make_unique<web::Server>(command_table(), db(), limits());
    port_ = server_->bind(0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] {
      serving_thread_ = static_cast<pid_t>(::syscall(SYS_gettid));
      server_->serve();
    });
  }
  void TearDown() override {
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  httplib::Client client() {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    return c;
  }
  std::string own_origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::unique_ptr<web::Server> server_;
  std::thread thread_;
  std::atomic<pid_t> serving_thread_{0};
  int port_ = 0;
};

TEST_F(WebBridgeTest, ServesThePageForAnyPath) {
  auto c = client();
  for (const char* path : {"/", "/index.html", "/no/such/screen"}) {
    auto res = c.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(res->get_header_value("Content-Type").starts_with("text/html"));
    EXPECT_NE(res->body.find("<div id=\"root\">"), std::string::npos);
  }
}

std::string brotli_decoded(const std::string& packed, std::size_t size) {
  std::string out(size, '\0');
  std::size_t written = out.size();
  const auto status = BrotliDecoderDecompress(packed.size(), reinterpret_cast<const uint8_t*>(packed.data()), &written,
                                              reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || written != size)
    return "(not Brotli of " + std::to_string(size) + " bytes)";
  return out;
}

// The stored bytes go out as they are to a client that takes Brotli, and decompressed to
// one that does not; both decode to the same file, and neither is compressed again.
TEST_F(WebBridgeTest, ServesStoredBrotliOrThePlainBytes) {
  auto c = client();
  c.set_decompress(false);  // see the bytes on the wire
  const struct {
    const char* accept;
    bool brotli;
  } cases[] = {
      {"br", true},
      {"gzip, deflate, br, zstd", true},  // Chromium
      {"BR;q=0.5, gzip", true},
      {"gzip;q=1.0, br;q=0.001", true},
      {"gzip, deflate", false},  // the library would gzip a body it holds
      {"identity", false},
      {"br;q=0, gzip", false},
      {"br;q=0.000", false},
      {"brotli, xbr", false},
  };
  ASSERT_GT(asset_count(), 1u);  // the page and its script
  for (std::size_t i = 0; i < asset_count(); ++i) {
    const Asset& asset = asset_at(i);
    const std::string path(asset.path);
    std::string plain;
    for (const auto& k : cases) {
      const std::string what = path + " with Accept-Encoding: " + k.accept;
      auto res = c.Get(path, httplib::Headers{{"Accept-Encoding", k.accept}});
      ASSERT_TRUE(res) << what;
      EXPECT_EQ(res->status, 200) << what;
      EXPECT_EQ(res->get_header_value("Content-Type"), asset.mime_type) << what;
      EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding") << what;
      EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(res->body.size())) << what;
      if (k.brotli) {
        EXPECT_EQ(res->get_header_value("Content-Encoding"), "br") << what;
        EXPECT_EQ(res->body.size(), asset.compressed_size) << what;
        res->body = brotli_decoded(res->body, asset.size);
      } else {
        EXPECT_FALSE(res->has_header("Content-Encoding")) << what;
      }
      EXPECT_EQ(res->body.size(), asset.size) << what;
      if (plain.empty()) plain = res->body;
      EXPECT_TRUE(res->body == plain) << what << ": other bytes than the first answer";
    }
  }
}

// Script names under /assets/ carry their content's hash: kept for good. The page, also
// the answer for an unknown path (an old script name included), is checked every time.
TEST_F(WebBridgeTest, CacheHeadersKeepOnlyHashedScripts) {
  auto c = client();
  std::vector<std::string> scripts;
  for (std::size_t i = 0; i < asset_count(); ++i)
    if (asset_at(i).path.starts_with("/assets/")) scripts.emplace_back(asset_at(i).path);
  ASSERT_FALSE(scripts.empty());
  for (const auto& path : scripts) {
    for (const char* accept : {"br", "identity"}) {
      auto res = c.Get(path, httplib::Headers{{"Accept-Encoding", accept}});
      ASSERT_TRUE(res) << path;
      EXPECT_EQ(res->get_header_value("Cache-Control"), "public, max-age=31536000, immutable") << path << " " << accept;
    }
  }
  for (const char* path : {"/", "/index.html", "/settings", "/assets/index-0ld5cr1pt.js", "/assets/"}) {
    for (const char* accept : {"br", "identity"}) {
      auto res = c.Get(path, httplib::Headers{{"Accept-Encoding", accept}});
      ASSERT_TRUE(res) << path;
      EXPECT_TRUE(res->get_header_value("Content-Type").starts_with("text/html")) << path;
      EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache") << path << " " << accept;
      EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding") << path;
    }
  }
}

TEST_F(WebBridgeTest, InvokeAnswersTheReplyOrTheErrorText) {
  auto c = client();
  httplib::Headers h{{"Origin", own_origin()}};
  auto res = c.Post("/invoke/settings_get", h, R"({"key":"theme_mode"})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body), "light");

  res = c.Post("/invoke/settings_get", h, "{}", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body),
            "invalid args `key` for command `settings_get`: command settings_get missing required key key");

  res = c.Post("/invoke/settings_gett", h, "{}", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body), "Command settings_gett not found");

  res = c.Post("/invoke/settings_get", h, "[1]", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body), "The arguments of settings_get must be a JSON object");

  // Names travel URL-encoded; shell operations are checked against the grant.
  res = c.Post("/invoke/plugin%3Aapp%7Cversion", h, "{}", "application/json");
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body), "1.2.0");
  res = c.Post("/invoke/plugin%3Awindow%7Cclose", h, "{}", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body), "Command plugin:window|close not allowed by ACL");
  res = c.Post("/invoke/plugin%3Awindow%7Cset_size", h, R"({"width":400,"height":300})", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body), "plugin:window|set_size is not available in the browser");
}

TEST_F(WebBridgeTest, RepliesGoOutUncompressedWhateverTheClientAccepts) {
  auto c = client();
  c.set_decompress(false);
  for (const char* accept : {"gzip, deflate, br, zstd", "gzip", "identity"}) {
    httplib::Headers h{{"Origin", own_origin()}, {"Accept-Encoding", accept}};
    auto res = c.Post("/invoke/settings_get_all", h, "{}", "application/json");
    ASSERT_TRUE(res) << accept;
    EXPECT_EQ(res->status, 200);
    EXPECT_FALSE(res->has_header("Content-Encoding")) << accept;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_TRUE(json::parse(res->body).is_object()) << accept;
    res = c.Post("/invoke/settings_get", h, "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_FALSE(res->has_header("Content-Encoding")) << accept;
    EXPECT_TRUE(json::parse(res->body).is_string());
  }
}

TEST_F(WebBridgeTest, RefusesForeignHostsAndOrigins) {
  auto c = client();
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  const Case cases[] = {
      {"rebound host name", {{"Host", "evil.example:" + std::to_string(port_)}}},
      {"wrong port", {{"Host", "127.0.0.1:1"}}},
      {"foreign origin", {{"Origin", "http://evil.example"}}},
      {"other loopback port", {{"Origin", "http://127.0.0.1:1"}}},
      {"cross-site fetch", {{"Sec-Fetch-Site", "cross-site"}}},
  };
  for (const auto& k : cases) {
    auto res = c.Post("/invoke/settings_set", k.headers, R"({"key":"theme_mode","value":"dark"})", "application/json");
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, 403) << k.what;
  }
  EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'theme_mode'"), "light");
  auto page = c.Get("/", httplib::Headers{{"Host", "evil.example"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
}

// ---- clients that hold a connection ------------------------------------------------------

// A raw connection to the bridge, for clients no HTTP library would be.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Sends `total` bytes of filler until the server stops taking them (it closed, or
  // took none for `limit`); how many it took.
  std::size_t send_filler(std::size_t total, std::chrono::seconds limit) {
    const timeval wait{static_cast<time_t>(limit.count()), 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const std::string block(64 << 10, ' ');
    std::size_t sent = 0;
    while (sent < total) {
      const ssize_t n = ::send(fd_, block.data(), std::min(block.size(), total - sent), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    return sent;
  }
  // Whether the server has read every byte sent on this connection, as the system's table
  // of loopback connections tells (nothing waits unread on the server's side of it).
  bool read_by_server() const {
    sockaddr_in own{}, peer{};
    socklen_t length = sizeof own;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&own), &length) != 0) return false;
    length = sizeof peer;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return true;
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, ":%04X 0100007F:%04X ", ntohs(peer.sin_port), ntohs(own.sin_port));
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);) {
      const auto at = line.find(wanted);
      if (at == std::string::npos) continue;
      // "… local rem st tx_queue:rx_queue …": the server's side has this one's port as its peer.
      std::istringstream fields(line.substr(at + std::strlen(wanted)));
      std::string state, queues;
      fields >> state >> queues;
      return queues.substr(queues.find(':') + 1) == "00000000";
    }
    return true;  // the server's side has gone
  }
  // Whether the server has closed the connection (or written to it) by now.
  bool touched() const {
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  // Reads until `enough` holds of what came, the server closes, or `limit` passes;
  // whether the server closed the connection.
  template <class Enough>
  bool read_until(Enough enough, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!enough(received_)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
  }
  // Whether the server closes the connection within `limit`.
  bool closed_within(std::chrono::milliseconds limit) {
    return read_until([](const std::string&) { return false; }, limit);
  }
  const std::string& received() const { return received_; }

 private:
  int fd_;
  bool connected_ = false;
  std::string received_;
};

// Clients that send a header line now and then and never finish their request.
class SlowClients {
 public:
  SlowClients(int port, int count) {
    for (int i = 0; i < count; ++i) {
      clients_.push_back(std::make_unique<RawClient>(port));
      clients_.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n");
    }
    trickle_ = std::thread([this] {
      for (int line = 0; !stop_; ++line) {
        for (auto& c : clients_) c->send("X-Slow-" + std::to_string(line) + ": 1\r\n");
        for (int k = 0; k < 10 && !stop_; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~SlowClients() {
    stop_ = true;
    trickle_.join();
  }
  bool all_connected() const {
    for (const auto& c : clients_)
      if (!c->connected()) return false;
    return true;
  }
  RawClient& first() { return *clients_.front(); }

 private:
  std::vector<std::unique_ptr<RawClient>> clients_;
  std::atomic<bool> stop_{false};
  std::thread trickle_;
};

// 64 clients trickling header lines and 100 idle connections do not keep the page's own
// requests waiting.
TEST_F(WebBridgeTest, SlowAndIdleClientsDoNotHoldUpThePage) {
  SlowClients slow(port_, 64);
  ASSERT_TRUE(slow.all_connected());
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawClient>(port_));

  httplib::Client c("127.0.0.1", port_);
  c.set_connection_timeout(1);
  c.set_read_timeout(1);
  auto page = c.Get("/");
  ASSERT_TRUE(page) << "the page was not answered within 1 s";
  EXPECT_EQ(page->status, 200);
  auto res = c.Post("/invoke/settings_get", httplib::Headers{{"Origin", own_origin()}}, R"({"key":"theme_mode"})",
                    "application/json");
  ASSERT_TRUE(res) << "the command was not answered within 1 s";
  EXPECT_EQ(json::parse(res->body), "light");
}

// Two requests sent at once on one connection are both answered, in their order.
TEST_F(WebBridgeTest, PipelinedRequestsAreAnsweredInOrder) {
  RawClient raw(port_);
  ASSERT_TRUE(raw.connected());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  auto post = [&](const std::string& name, const std::string& body) {
    return "POST /invoke/" + name + " HTTP/1.1\r\n" + host +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  ASSERT_TRUE(raw.send(post("settings_get", R"({"key":"theme_mode"})") + post("settings_gett", "{}")));
  const auto both = [](const std::string& got) { return got.find("settings_gett not found\"") != std::string::npos; };
  raw.read_until(both, std::chrono::seconds(3));
  const std::string& got = raw.received();
  ASSERT_TRUE(both(got)) << "answered only: " << got;
  const auto first = got.find("HTTP/1.1 200"), second = got.find("HTTP/1.1 400");
  ASSERT_NE(first, std::string::npos) << got;
  EXPECT_LT(first, second) << got;
  EXPECT_LT(got.find("\"light\""), second) << got;
}

class WebBridgeLimitsTest : public WebBridgeTest {
 protected:
  web::ConnectionLimits limits() const override {
    return {std::chrono::milliseconds(300), std::chrono::milliseconds(300), 16};
  }
};

// A request that does not arrive whole within its deadline, however steadily its header
// lines come, loses its connection; so does a kept-alive connection left idle.
TEST_F(WebBridgeLimitsTest, SlowRequestsAndIdleConnectionsAreClosed) {
  SlowClients slow(port_, 1);
  EXPECT_TRUE(slow.first().closed_within(std::chrono::seconds(3))) << "a trickling request kept its connection";

  RawClient idle(port_);
  ASSERT_TRUE(idle.connected());
  EXPECT_TRUE(idle.closed_within(std::chrono::seconds(3))) << "an idle connection was kept";

  // A kept-alive connection still serves the requests that come in time.
  auto c = client();
  for (int i = 0; i < 3; ++i) {
    auto res = c.Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
}

class WebBridgeIdleTest : public WebBridgeTest {
 protected:
  web::ConnectionLimits limits() const override {
    return {std::chrono::milliseconds(5000), std::chrono::milliseconds(2500), 16};
  }
};

// A client that keeps a connection for as long as the reply's "Keep-Alive: timeout=N"
// says finds it still open: had the server said more than it keeps, the client's next
// request would go into a connection the server had closed ("other side closed").
TEST_F(WebBridgeIdleTest, TheIdleWaitSaidInTheReplyIsKept) {
  RawClient raw(port_);
  ASSERT_TRUE(raw.connected());
  const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n";
  const auto answered = [](std::size_t count) {
    return [count](const std::string& got) {
      std::size_t found = 0;
      for (auto at = got.find("</html>"); at != std::string::npos; at = got.find("</html>", at + 1)) ++found;
      return found >= count;
    };
  };
  ASSERT_TRUE(raw.send(request));
  ASSERT_FALSE(raw.read_until(answered(1), std::chrono::seconds(3)));
  ASSERT_TRUE(answered(1)(raw.received())) << raw.received();

  const std::string& got = raw.received();
  const auto at = got.find("Keep-Alive: timeout=");
  ASSERT_NE(at, std::string::npos) << "the reply does not say how long the connection is kept: " << got;
  const int seconds = std::stoi(got.substr(at + std::string("Keep-Alive: timeout=").size()));
  EXPECT_FALSE(raw.closed_within(std::chrono::seconds(seconds)))
      << "the server closed the connection before the " << seconds << " s it said";
  ASSERT_TRUE(raw.send(request));
  raw.read_until(answered(2), std::chrono::seconds(3));
  EXPECT_TRUE(answered(2)(raw.received())) << "the second request was not answered";
}

// ---- what a hostile page may send ----------------------------------------------------

std::string http_post(int port, const std::string& name, const std::string& body, const std::string& headers = "") {
  return "POST /invoke/" + name + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers +
         "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::size_t replies_in(const std::string& got) {
  std::size_t count = 0;
  for (auto at = got.find("HTTP/1.1 "); at != std::string::npos; at = got.find("HTTP/1.1 ", at + 1)) ++count;
  return count;
}

// A page on any site can post text to the bridge; a refused request whose body (or
// whatever follows it in the same write) is itself a request for the bridge gets one
// refusal, its connection closes, and nothing it carried runs.
TEST_F(WebBridgeTest, NothingSentAfterARefusedRequestRuns) {
  const std::string smuggled = http_post(port_, "settings_set", R"({"key":"theme_mode","value":"dark"})");
  const std::string own = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  const struct {
    const char* what;
    std::string headers;  // the refused request's own
  } refusals[] = {
      {"foreign host", "Host: evil.example:" + std::to_string(port_) + "\r\n"},
      {"foreign origin", own + "Origin: https://evil.example\r\n"},
      {"cross-site fetch", own + "Sec-Fetch-Site: cross-site\r\n"},
  };
  for (const auto& k : refusals) {
    for (const bool as_body : {true, false}) {
      const std::string what = std::string(k.what) + (as_body ? ", as its body" : ", after it");
      const std::string refused =
          "POST /invoke/settings_get HTTP/1.1\r\n" + k.headers +
          "Content-Type: text/plain\r\nContent-Length: " + std::to_string(as_body ? smuggled.size() : 0) + "\r\n\r\n";
      RawClient raw(port_);
      ASSERT_TRUE(raw.connected());
      ASSERT_TRUE(raw.send(refused + smuggled)) << what;
      EXPECT_TRUE(raw.closed_within(std::chrono::seconds(10))) << what << ": the connection stayed open";
      EXPECT_TRUE(raw.received().starts_with("HTTP/1.1 403")) << what << ": " << raw.received();
      EXPECT_EQ(replies_in(raw.received()), 1u) << what << ": " << raw.received();
      EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'theme_mode'"), "light") << what;
    }
  }
}

// A body over the limit is refused from its declared length, before it is read: the
// client cannot even send it all. One of exactly the limit is read and answered.
TEST_F(WebBridgeTest, AnOversizedBodyIsRefusedBeforeItIsSent) {
  constexpr std::size_t kSize = 64u << 20;
  RawClient raw(port_);
  ASSERT_TRUE(raw.connected());
  ASSERT_TRUE(raw.send("POST /invoke/settings_get HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                       "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(kSize) + "\r\n\r\n"));
  auto sent = std::async(std::launch::async, [&] { return raw.send_filler(kSize, std::chrono::seconds(20)); });
  EXPECT_TRUE(raw.closed_within(std::chrono::seconds(30))) << "the connection stayed open";
  EXPECT_LT(sent.get(), kSize) << "the whole body was taken";
  EXPECT_TRUE(raw.received().starts_with("HTTP/1.1 413")) << raw.received();

  const std::size_t limit = web::ConnectionLimits{}.body_bytes;
  std::string body = R"({"key":"theme_mode"})";
  body.resize(limit, ' ');
  auto res = client().Post("/invoke/settings_get", body, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body), "light");
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Whether `got` holds one whole reply, its body as long as its Content-Length says.
bool holds_a_reply(const std::string& got) {
  const auto head_end = got.find("\r\n\r\n");
  const auto length_at = got.find("Content-Length: ");
  if (head_end == std::string::npos || length_at == std::string::npos || length_at > head_end) return false;
  return got.size() >= head_end + 4 + std::stoul(got.substr(length_at + 16));
}

// Bodies nested far deeper than any command's arguments are refused while they are read,
// so forty of them at once leave the memory where it was.
TEST_F(WebBridgeTest, DeeplyNestedBodiesAreRefusedAndLeaveNoMemoryBehind) {
  constexpr std::size_t kDepth = 100'000;
  const std::string body = R"({"key":)" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
  const auto send_all = [&](std::size_t count) {
    std::vector<std::unique_ptr<RawClient>> clients;
    for (std::size_t i = 0; i < count; ++i) {
      clients.push_back(std::make_unique<RawClient>(port_));
      EXPECT_TRUE(clients.back()->send(http_post(port_, "settings_get", body)));
    }
    std::vector<std::string> replies;
    for (auto& c : clients) {
      c->read_until(holds_a_reply, std::chrono::seconds(30));
      replies.push_back(c->received());
    }
    return replies;
  };
  send_all(4);  // the bridge's own first use of its workers and buffers
  const std::size_t before = resident_bytes();
  const auto replies = send_all(40);
  const std::size_t after = resident_bytes();
  for (const auto& reply : replies) {
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400")) << reply.substr(0, 200);
    EXPECT_NE(reply.find("\"The arguments of settings_get are nested deeper than 64 levels\""), std::string::npos)
        << reply.substr(0, 400);
  }
  EXPECT_LE(after, before + (20u << 20)) << "resident memory grew from " << (before >> 20) << " MB to " << (after >> 20)
                                         << " MB";
}

// What one call's arguments may take once read is bounded: a body of small numbers, which
// would take many times its text, is refused before it is parsed; a body as large whose
// value is one long text is read and run.
TEST_F(WebBridgeTest, ArgumentsThatWouldTakeTooMuchMemoryAreRefusedBeforeTheyAreRead) {
  std::string numbers = "0";
  for (int i = 1; i < 1'500'000; ++i) numbers += ",0";  // 3 MB of text, about 48 MB once read
  RawClient refused(port_);
  ASSERT_TRUE(refused.send(http_post(port_, "settings_get", R"({"key":[)" + numbers + "]}")));
  refused.read_until(holds_a_reply, std::chrono::seconds(30));
  EXPECT_TRUE(refused.received().starts_with("HTTP/1.1 400")) << refused.received().substr(0, 200);
  EXPECT_NE(refused.received().find("\"The arguments of settings_get would take more than 32 MB once read\""),
            std::string::npos)
      << refused.received().substr(0, 400);

  const std::string logo = "data:image/png;base64," + std::string(3'000'000, 'A');
  auto res = client().Post("/invoke/settings_set", json{{"key", "logo"}, {"value", logo}}.dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body.substr(0, 200);
  EXPECT_EQ(scalar_int("SELECT length(value) FROM settings WHERE key = 'logo'"), static_cast<long long>(logo.size()));
}

// Memory running out while one request is handled refuses that request alone: on a
// worker, as its arguments are read, it is answered 503, even when memory stays short while
// what was read of them is taken apart; on the loop, as its body is read, its connection is
// dropped. The program goes on and answers the next call.
TEST_F(WebBridgeTest, MemoryRunningOutRefusesOneRequestAndTheProgramGoesOn) {
  // 1.2 MB of text; read, a list of 600,000 values whose last growth asks for 16 MB.
  std::string list = "0";
  for (int i = 1; i < 600'000; ++i) list += ",0";
  const std::string request = http_post(port_, "settings_get", R"({"key":[)" + list + "]}");
  const struct {
    const char* what;
    std::size_t refused_from;  // bytes
    std::size_t refused_once_short;  // bytes, after the first refusal
    const char* reply;  // none: the connection is dropped
  } cases[] = {
      {"reading the arguments", 8u << 20, SIZE_MAX, "HTTP/1.1 503"},
      {"reading the arguments, memory staying short", 8u << 20, 64u << 10, "HTTP/1.1 503"},
      {"reading the body", 1u << 20, SIZE_MAX, nullptr},
  };
  for (const auto& k : cases) {
    RawClient raw(port_);
    ASSERT_TRUE(raw.connected()) << k.what;
    bool closed = false;
    {
      refused_once_short = k.refused_once_short;
      refused_allocations = k.refused_from;
      struct Restore {
        ~Restore() {
          refused_allocations = SIZE_MAX;
          refused_once_short = SIZE_MAX;
          memory_short = false;
        }
      } restore;
      raw.send(request);
      closed = raw.read_until(holds_a_reply, std::chrono::seconds(30));  // a hang guard
    }
    if (k.reply) {
      EXPECT_TRUE(raw.received().starts_with(k.reply)) << k.what << ": " << raw.received().substr(0, 200);
    } else {
      EXPECT_TRUE(closed) << k.what << ": the connection stayed open";
      EXPECT_EQ(raw.received(), "") << k.what;
    }
    auto res = client().Post("/invoke/settings_get", R"({"key":"theme_mode"})", "application/json");
    ASSERT_TRUE(res) << k.what << ": the next call was not answered";
    EXPECT_EQ(res->status, 200) << k.what;
    EXPECT_EQ(json::parse(res->body), "light") << k.what;
  }
}

// Whether thread `tid` of this process has ended or waits on a lock or another thread (a
// futex), as the loop does while a stop waits for the workers, rather than on its
// connections.
bool ended_or_waits_on_a_futex(pid_t tid) {
  std::ifstream syscall_of("/proc/self/task/" + std::to_string(tid) + "/syscall");
  if (!syscall_of) return true;
  long number = -1;
  syscall_of >> number;
  return number == SYS_futex;
}

// A stop while a command still runs, with a request come whole behind it on its connection
// and another arriving while the stop waits: the command finishes, the server ends in
// order, and every connection is closed, having got only a command's reply or a refusal
// (503).
TEST_F(WebBridgeTest, AStopWhileACommandRunsEndsInOrder) {
  auto held = db().lock();  // the command waits for the database
  ASSERT_TRUE(held);
  RawClient running(port_), late(port_);
  ASSERT_TRUE(running.connected() && late.connected());
  ASSERT_TRUE(running.send(http_post(port_, "settings_set", R"({"key":"theme_mode","value":"dark"})") +
                           http_post(port_, "settings_get", R"({"key":"theme_mode"})")));
  server_->stop();
  for (int looks = 0; !ended_or_waits_on_a_futex(serving_thread_) && looks < 10'000; ++looks)  // a hang guard
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(late.send(http_post(port_, "settings_get", R"({"key":"theme_mode"})")));
  held.reset();
  thread_.join();

  for (RawClient* c : {&running, &late}) {
    EXPECT_TRUE(c->closed_within(std::chrono::seconds(10))) << "a connection stayed open";
    const std::string& got = c->received();
    for (auto at = got.find("HTTP/1.1 "); at != std::string::npos; at = got.find("HTTP/1.1 ", at + 1))
      EXPECT_TRUE(got.compare(at, 12, "HTTP/1.1 200") == 0 || got.compare(at, 12, "HTTP/1.1 503") == 0) << got;
  }
  if (running.received().starts_with("HTTP/1.1 200")) {
    EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'theme_mode'"), "dark");
  }
}

// With the deadlines stretched, so that a crowd of silent and trickling connections stays
// attached for as long as the test runs.
class WebBridgeCrowdTest : public WebBridgeTest {
 protected:
  static constexpr int kSilent = 1000, kTrickling = 300;
  web::ConnectionLimits limits() const override {
    web::ConnectionLimits l;
    l.request_deadline = l.keep_alive_idle = std::chrono::minutes(2);
    return l;
  }
  // The crowd and the bridge's side of it take a file each, more than the usual soft limit.
  void SetUp() override {
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    const rlim_t needed = 2 * (kSilent + kTrickling) + 256;
    if (files.rlim_cur < needed) {
      if (files.rlim_max < needed) GTEST_SKIP() << "the process may not open " << needed << " files";
      files.rlim_cur = needed;
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    WebBridgeTest::SetUp();
  }
};

// Connections that say nothing, or a byte now and then of a request's head or body, hold
// no worker: a call made among them is answered while they are all still attached.
TEST_F(WebBridgeCrowdTest, ACallIsAnsweredAmongSilentAndTricklingConnections) {
  std::vector<std::unique_ptr<RawClient>> crowd;
  for (int i = 0; i < kSilent + kTrickling; ++i) {
    crowd.push_back(std::make_unique<RawClient>(port_));
    ASSERT_TRUE(crowd.back()->connected()) << "connection " << i;
  }
  // Half the tricklers are in their request's head, half in its body.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  const std::string in_head = "GET / HTTP/1.1\r\n" + host;
  const std::string in_body = "POST /invoke/settings_get HTTP/1.1\r\n" + host +
                              "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n";
  for (int i = 0; i < kTrickling; ++i) ASSERT_TRUE(crowd[kSilent + i]->send(i % 2 ? in_body : in_head));
  std::atomic<bool> stop{false};
  std::promise<void> first_round;
  std::thread trickle([&] {
    for (int round = 0; !stop; ++round) {
      for (int i = 0; i < kTrickling; ++i) crowd[kSilent + i]->send(i % 2 ? " " : "X");
      if (round == 0) first_round.set_value();
      for (int k = 0; k < 10 && !stop; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  first_round.get_future().wait();

  httplib::Client c("127.0.0.1", port_);
  c.set_connection_timeout(30);  // only a guard against a hang
  c.set_read_timeout(30);
  auto res = c.Post("/invoke/settings_get_all", httplib::Headers{{"Origin", own_origin()}}, "{}", "application/json");
  stop = true;
  trickle.join();
  ASSERT_TRUE(res) << "the call was not answered";
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body)["theme_mode"], "light");
  int touched = 0;
  for (const auto& member : crowd) touched += member->touched();
  EXPECT_EQ(touched, 0) << "connections of the crowd were closed or answered";
}

// Connections that announce a body and never send it hold none of the room kept for
// bodies: among a thousand of them, each announcing a body of the everyday size, none is
// refused and the till's calls are answered.
TEST_F(WebBridgeCrowdTest, BodiesAnnouncedAndNeverSentLeaveTheTillItsRoom) {
  const std::string announce =
      "POST /invoke/settings_get HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(web::ConnectionLimits{}.everyday_body) +
      "\r\nExpect: 100-continue\r\n\r\n";
  std::vector<std::unique_ptr<RawClient>> crowd;
  for (int i = 0; i < kSilent; ++i) {
    crowd.push_back(std::make_unique<RawClient>(port_));
    ASSERT_TRUE(crowd.back()->connected() && crowd.back()->send(announce)) << "connection " << i;
  }
  // A head has been taken once the bridge asks for its body ("100 Continue").
  const auto head_answered = [](const std::string& got) { return got.find("\r\n\r\n") != std::string::npos; };
  int asked = 0;
  for (auto& member : crowd) {
    member->read_until(head_answered, std::chrono::seconds(30));  // a hang guard
    asked += member->received().starts_with("HTTP/1.1 100 Continue");
  }
  EXPECT_EQ(asked, kSilent) << "bodies announced and not sent were refused";

  for (int i = 0; i < 20; ++i) {
    auto res = client().Post("/invoke/settings_get", httplib::Headers{{"Origin", own_origin()}},
                             R"({"key":"theme_mode"})", "application/json");
    ASSERT_TRUE(res) << "call " << i << " was not answered";
    EXPECT_EQ(res->status, 200) << "call " << i;
  }
  int closed = 0;
  for (auto& member : crowd) closed += member->closed_within(std::chrono::milliseconds(0));
  EXPECT_EQ(closed, 0) << "connections of the crowd were closed";
}

// Bodies that arrive whole but for their last byte, and stay so, hold the room the till's
// own calls need only within their own classes: large ones and then everyday ones just
// under the everyday size, each until no more of them fit, leave a bill-sized call its room.
TEST_F(WebBridgeCrowdTest, BodiesStalledAtTheirLastByteLeaveTheTillItsRoom) {
  const web::ConnectionLimits limits;
  const auto stalled = [&](std::size_t size) {
    return "POST /invoke/settings_get HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" +
           std::string(size - 1, ' ');
  };
  // Sends one stalled body; whether the bridge took it (it read all that came, and did not
  // refuse it).
  std::vector<std::unique_ptr<RawClient>> crowd;
  const auto taken = [&](std::size_t size) {
    crowd.push_back(std::make_unique<RawClient>(port_));
    RawClient& member = *crowd.back();
    if (!member.connected() || !member.send(stalled(size))) return false;
    for (int looks = 0; looks < 30'000; ++looks) {  // a hang guard
      if (member.touched()) return false;
      if (member.read_by_server()) return !member.touched();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  int large = 0, everyday = 0;
  while (large < 32 && taken(limits.body_bytes - 1)) ++large;
  while (everyday < 256 && taken(limits.everyday_body - 1)) ++everyday;
  ASSERT_GT(large, 0);
  ASSERT_GT(everyday, 0);
  crowd.back()->read_until(holds_a_reply, std::chrono::seconds(30));  // a hang guard
  EXPECT_TRUE(crowd.back()->received().starts_with("HTTP/1.1 503")) << "the last body was not refused";

  const std::string note(20'000, 'n');
  auto res = client().Post("/invoke/settings_set", httplib::Headers{{"Origin", own_origin()}},
                           json{{"key", "invoice_footer_note"}, {"value", note}}.dump(), "application/json");
  ASSERT_TRUE(res) << "the till's call was not answered";
  EXPECT_EQ(res->status, 200) << large << " large and " << everyday << " everyday bodies held the till's room";
  EXPECT_TRUE(scalar_text("SELECT value FROM settings WHERE key = 'invoice_footer_note'") == note)
      << "the till's call was not stored";
}

// ---- the bridge's own program, watched as a process ----------------------------------

// `ostrivel-web --port 0` on a data folder of its own (holding a copy of the prepared
// database), under `prlimit --nofile=N` when a file limit is given; stopped when it goes.
class BridgeProcess {
 public:
  explicit BridgeProcess(std::optional<int> files = std::nullopt) {
    const auto data = dir_.path() / "data";
    std::filesystem::create_directories(data / "com.zorvi.pos.windows");
    if (const auto prepared = template_database(); !prepared.empty())
      std::filesystem::copy_file(prepared, data / "com.zorvi.pos.windows" / "tillora.db");
    std::vector<std::string> args;
    if (files) args = {"prlimit", "--nofile=" + std::to_string(*files)};
    for (const char* a : {OSTRIVEL_WEB_PROGRAM, "--port", "0"}) args.emplace_back(a);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + data.string(), "TZ=Asia/Kolkata"};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      pid_ = -1;
      ::close(out[0]);
      return;
    }
    // Its one line once it serves: "Ostrivel is serving on http://127.0.0.1:<port>/".
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a hang guard
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    const auto at = line.find("127.0.0.1:");
    if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 10);
  }
  ~BridgeProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  BridgeProcess(const BridgeProcess&) = delete;
  BridgeProcess& operator=(const BridgeProcess&) = delete;

  int port() const { return port_; }
  std::filesystem::path database() const { return dir_.path() / "data" / "com.zorvi.pos.windows" / "tillora.db"; }
  void signal(int number) const { ::kill(pid_, number); }
  // Its exit status once it has ended (128 + the signal that ended it), or -1 when it has
  // not ended within `guard` (a guard against a hang; it is then stopped).
  int ended(std::chrono::seconds guard) {
    const auto until = std::chrono::steady_clock::now() + guard;
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (got != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The most memory the program has held resident so far.
  std::size_t resident_peak() const { return status_kb("VmHWM:") << 10; }
  // The files it has open now.
  std::size_t open_files() const {
    std::error_code ec;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid_) + "/fd", ec), end; !ec && it != end;
         it.increment(ec))
      ++count;
    return count;
  }

  // A normal call, answered within `guard` (a guard against a hang, not a budget).
  std::optional<std::string> settings_get(std::chrono::seconds guard) const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(guard);
    c.set_read_timeout(guard);
    c.set_write_timeout(guard);
    auto res = c.Post("/invoke/settings_get", R"({"key":"theme_mode"})", "application/json");
    if (!res || res->status != 200) return std::nullopt;
    return res->body;
  }

 private:
  std::size_t status_kb(const std::string& key) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with(key)) return std::stoul(line.substr(key.size()));
    return 0;
  }

  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// SIGTERM and SIGINT stop the program in order: a command under way (waiting for the
// database, which the test holds) finishes and is answered, the program ends with status 0
// and has closed its file (its write-ahead log is gone).
TEST(BridgeProcessTest, ASignalStopsTheProgramInOrder) {
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number == SIGTERM ? "SIGTERM" : "SIGINT");
    BridgeProcess bridge;
    ASSERT_GT(bridge.port(), 0);
    auto holder = std::make_unique<SQLite::Database>(bridge.database().string(), SQLite::OPEN_READWRITE);
    holder->exec("BEGIN IMMEDIATE");
    RawClient raw(bridge.port());
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.send(http_post(bridge.port(), "settings_set", R"({"key":"theme_mode","value":"dark"})")));
    // Read whole, the request is a worker's; then the signal comes, then the database is free.
    for (int looks = 0; !raw.read_by_server() && looks < 30'000; ++looks)  // a hang guard
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bridge.signal(number);
    holder->exec("ROLLBACK");
    holder.reset();

    raw.read_until(holds_a_reply, std::chrono::seconds(30));  // a hang guard
    EXPECT_TRUE(raw.received().starts_with("HTTP/1.1 200")) << raw.received();
    EXPECT_EQ(bridge.ended(std::chrono::seconds(30)), 0);
    EXPECT_FALSE(std::filesystem::exists(bridge.database().string() + "-wal")) << "the file was not closed";
    SQLite::Database file(bridge.database().string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(file.execAndGet("SELECT value FROM settings WHERE key = 'theme_mode'").getString(), "dark");
  }
}

// Makes sure this process may open `files` files.
bool may_open(rlim_t files) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= files) return true;
  if (limit.rlim_max < files) return false;
  limit.rlim_cur = files;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

constexpr auto kGuard = std::chrono::seconds(2);

// Under a file limit of 256 or 128, a crowd of silent connections more than the bridge
// holds at once (its cap stays below the limit: the limit itself and 40 more) goes, by the
// clients ending them or by the idle deadline closing them: a normal call is answered
// afterwards, round after round. A place freed is taken at once, the connections past the
// cap waiting in the accept queue meanwhile, and the cap leaves the bridge its own files.
class BridgeAtAFileLimitTest : public ::testing::TestWithParam<int> {};

TEST_P(BridgeAtAFileLimitTest, APlaceFreedIsTakenAtOnce) {
  const int files = GetParam();
  const int crowd = files + 40;
  ASSERT_TRUE(may_open(static_cast<rlim_t>(crowd + 256)));
  BridgeProcess bridge(files);
  ASSERT_GT(bridge.port(), 0) << "the bridge did not start under a limit of " << files << " files";
  const std::size_t own = bridge.open_files();
  ASSERT_TRUE(bridge.settings_get(kGuard));
  for (int round = 0; round < 6; ++round) {
    const bool client_ends = round % 2 == 0;
    SCOPED_TRACE(std::string("round ") + std::to_string(round) +
                 (client_ends ? ": the clients end" : ": the idle deadline closes"));
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < crowd; ++i) {
      silent.push_back(std::make_unique<RawClient>(bridge.port()));
      ASSERT_TRUE(silent.back()->connected()) << "connection " << i;
    }
    if (client_ends) {
      // Once the bridge has taken all it will: its files stop growing.
      std::size_t held = 0;
      for (int same = 0, looks = 0; same < 10 && looks < 1500; ++looks) {  // a hang guard
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::size_t now = bridge.open_files();
        same = now == held ? same + 1 : 0;
        held = now;
      }
      EXPECT_GT(held, own) << "the bridge took none of the crowd";
      EXPECT_LT(held, static_cast<std::size_t>(files)) << "the bridge holds as many files as it may open";
      silent.clear();
    } else {
      // The bridge closes each, those past its cap once they have had a place.
      for (int i = 0; i < crowd; ++i)
        ASSERT_TRUE(silent[static_cast<std::size_t>(i)]->closed_within(std::chrono::seconds(30)))
            << "connection " << i << " was never closed";
    }
    EXPECT_TRUE(bridge.settings_get(kGuard)) << "the call was not answered afterwards";
  }
}

INSTANTIATE_TEST_SUITE_P(FileLimits, BridgeAtAFileLimitTest, ::testing::Values(256, 128),
                         [](const auto& info) { return std::to_string(info.param) + "Files"; });

// Many clients sending a body of the largest size at once: what the waiting bodies hold is
// bounded (past it a request is refused before its body is read), so the program's memory
// stays near that bound, and a normal call made among them is answered.
TEST(BridgeBodiesTest, ManyLargeBodiesAtOnceKeepTheMemoryBoundedAndTheTillAnswered) {
  constexpr int kClients = 100;
  ASSERT_TRUE(may_open(kClients + 256));
  BridgeProcess bridge;
  ASSERT_GT(bridge.port(), 0);
  const web::ConnectionLimits limits;
  std::string body = R"({"key":"theme_mode"})";
  body.resize(limits.body_bytes, ' ');
  const std::string request = http_post(bridge.port(), "settings_get", body);
  // The program's own first use of its workers and buffers, with one such body.
  {
    RawClient one(bridge.port());
    ASSERT_TRUE(one.send(request));
    one.read_until(holds_a_reply, std::chrono::seconds(30));
    ASSERT_TRUE(one.received().starts_with("HTTP/1.1 200")) << one.received().substr(0, 200);
  }
  const std::size_t before = bridge.resident_peak();

  // Every client writes as fast as the bridge takes, all from one thread.
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<RawClient>(bridge.port()));
    ASSERT_TRUE(clients.back()->connected());
  }
  std::atomic<bool> flooding{true};
  auto till = std::async(std::launch::async, [&] {
    std::vector<bool> answered;
    while (flooding) answered.push_back(bridge.settings_get(std::chrono::seconds(10)).has_value());
    return answered;
  });
  std::vector<std::size_t> sent(kClients, 0);
  std::vector<bool> open(kClients, true);
  for (int left = kClients; left > 0;) {
    std::vector<pollfd> watched;
    for (int i = 0; i < kClients; ++i)
      if (open[i]) watched.push_back({clients[i]->fd(), POLLOUT, 0});
    if (::poll(watched.data(), watched.size(), 30'000) <= 0) break;  // a hang guard
    for (const auto& w : watched) {
      if (!w.revents) continue;
      const auto i = static_cast<std::size_t>(
          std::find_if(clients.begin(), clients.end(), [&](const auto& c) { return c->fd() == w.fd; }) -
          clients.begin());
      const ssize_t n = ::send(w.fd, request.data() + sent[i], request.size() - sent[i], MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent[i] += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN) || sent[i] == request.size()) {
        open[i] = false;  // sent whole, or refused and closed
        --left;
      }
    }
  }
  int answered = 0, refused = 0;
  for (auto& c : clients) {
    c->read_until(holds_a_reply, std::chrono::seconds(30));
    answered += c->received().starts_with("HTTP/1.1 200");
    refused += c->received().starts_with("HTTP/1.1 503") || c->received().empty();
  }
  flooding = false;
  const auto calls = till.get();
  const std::size_t after = bridge.resident_peak();

  EXPECT_EQ(answered + refused, kClients) << "a reply was neither the command's nor the refusal";
  EXPECT_GT(answered, 0);
  EXPECT_GT(refused, 0) << "every body was taken at once";
  EXPECT_FALSE(calls.empty());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), false), 0) << "the till's call was not answered";
  EXPECT_TRUE(bridge.settings_get(kGuard)) << "the call was not answered afterwards";
  const std::size_t bound = limits.waiting_bodies + limits.everyday_bodies + (64u << 20);
  EXPECT_LE(after, before + bound) << "resident memory grew from " << (before >> 20) << " MB to " << (after >> 20)
                                   << " MB";
}

// ---- start-up ------------------------------------------------------------------------

// `ostrivel-web --port 0` with its data under `data_home`, until it ends or says it serves
// (then it is stopped): its exit status (-1 when it served) and what it wrote.
std::pair<int, std::string> start_bridge(const std::filesystem::path& data_home) {
  std::string home = "XDG_DATA_HOME=" + data_home.string(), zone = "TZ=Asia/Kolkata";
  std::string program = OSTRIVEL_WEB_PROGRAM, port_option = "--port", port = "0";
  char* argv[] = {program.data(), port_option.data(), port.data(), nullptr};
  char* envp[] = {home.data(), zone.data(), nullptr};
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {-2, "no pipe"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return {-2, "not started"};
  }
  std::string said;
  bool served = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a hang guard
  while (!served && std::chrono::steady_clock::now() < until) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<std::size_t>(n));
    served = said.find("is serving") != std::string::npos;
  }
  ::close(out[0]);
  if (served || std::chrono::steady_clock::now() >= until) ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {served ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)), said};
}

// A file or folder made unwritable for as long as this lives, by a means that holds for
// root too: marked immutable where the file system allows it, else its write permission
// taken away. holds() tells, by trying to write there, whether it worked.
class Unwritable {
 public:
  explicit Unwritable(std::filesystem::path path) : path_(std::move(path)) {
    immutable_ = std::system(("chattr +i '" + path_.string() + "' 2>/dev/null").c_str()) == 0;
    if (!immutable_)
      std::filesystem::permissions(path_, std::filesystem::perms::all & ~std::filesystem::perms::owner_write &
                                              ~std::filesystem::perms::group_write &
                                              ~std::filesystem::perms::others_write);
  }
  ~Unwritable() {
    if (immutable_) [[maybe_unused]]
      const int rc = std::system(("chattr -i '" + path_.string() + "'").c_str());
    else
      std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

  bool holds() const {
    const bool folder = std::filesystem::is_directory(path_);
    const auto probe = folder ? path_ / "probe" : path_;
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CLOEXEC | (folder ? O_CREAT | O_EXCL : 0), 0600);
    if (fd < 0) return true;
    ::close(fd);
    if (folder) std::filesystem::remove(probe);
    return false;
  }

 private:
  std::filesystem::path path_;
  bool immutable_ = false;
};

// Started on a data folder holding a database it cannot write, the bridge does not serve:
// it ends at once with a text naming the folder.
TEST(BridgeStartTest, ADatabaseThatCannotBeWrittenIsRefusedAtStart) {
  for (const bool whole_folder : {false, true}) {
    SCOPED_TRACE(whole_folder ? "the folder and its file read-only" : "the file read-only");
    TempDir dir;
    const auto folder = dir.path() / "data" / "com.zorvi.pos.windows";
    std::filesystem::create_directories(folder);
    const auto prepared = template_database();
    ASSERT_FALSE(prepared.empty());
    std::filesystem::copy_file(prepared, folder / "tillora.db");
    const auto bytes = [&] {
      std::ifstream file(folder / "tillora.db", std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string before = bytes();
    {
      Unwritable file(folder / "tillora.db");
      std::optional<Unwritable> whole;
      if (whole_folder) whole.emplace(folder);
      if (!file.holds() || (whole && !whole->holds())) GTEST_SKIP() << "no way here to make a file unwritable";
      const auto [status, said] = start_bridge(dir.path() / "data");
      EXPECT_EQ(status, 1) << said;
      EXPECT_NE(said.find("Failed to setup app: Could not write to the data folder " + folder.string() + ": "),
                std::string::npos)
          << said;
    }
    EXPECT_TRUE(bytes() == before) << "the file was changed";
    // Writable again, the same folder serves.
    EXPECT_EQ(start_bridge(dir.path() / "data").first, -1);
  }
}

}  // namespace
}  // namespace ostrivel::testing
