// A normal call to the browser bridge (settings_get_all on a fresh connection, as a new
// caller makes it) while a crowd of connections is attached: silent ones that never send
// a byte, trickling ones that send one byte a second of a request's head or body, and
// announcing ones that send a command's head declaring a body of the everyday size
// (256 KiB) and nothing more; and, without a crowd, a local client sending the longest
// search a command takes (200 characters, none repeated, so every three in a row are a
// new piece for the search index) back to back, over a catalogue of 10,000 products.
// Each row's median and worst of the calls, and the median against the row without a
// crowd, measured in the same run. The bridge runs in this process with its deadlines
// stretched, so that the crowd stays attached for the whole run; with its own deadlines
// it closes such connections within seconds, which only makes it lighter.
//
//   build/bench_web_crowd_bench [calls per row]      (8 by default; about 25 s)
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "bench_support.hpp"
#include "web/server.hpp"

using namespace ostrivel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMostConnections = 2000 + 300;

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror("connect");
    std::exit(1);
  }
  return fd;
}

void send_text(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// The attached connections of one row; the tricklers send a byte each second until the
// crowd is let go.
class Crowd {
 public:
  Crowd(int port, int silent, int trickling, int announcing) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (int i = 0; i < silent; ++i) silent_.push_back(connect_to(port));
    for (int i = 0; i < announcing; ++i) {
      silent_.push_back(connect_to(port));
      send_text(silent_.back(), "POST /invoke/settings_get HTTP/1.1\r\n" + host +
                                    "Content-Type: application/json\r\nContent-Length: " +
                                    std::to_string(web::ConnectionLimits{}.everyday_body) + "\r\n\r\n");
    }
    for (int i = 0; i < trickling; ++i) {
      trickling_.push_back(connect_to(port));
      send_text(trickling_.back(), i % 2 ? "POST /invoke/settings_get HTTP/1.1\r\n" + host +
                                               "Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n"
                                         : "GET / HTTP/1.1\r\n" + host);
    }
    if (!trickling_.empty()) trickle_ = std::thread([this] { trickle(); });
  }
  ~Crowd() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (trickle_.joinable()) trickle_.join();
    for (int fd : silent_) ::close(fd);
    for (int fd : trickling_) ::close(fd);
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

 private:
  void trickle() {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stop_) {
      for (std::size_t i = 0; i < trickling_.size(); ++i) send_text(trickling_[i], i % 2 ? " " : "X");
      wake_.wait_for(hold, std::chrono::seconds(1), [this] { return stop_; });
    }
  }

  std::vector<int> silent_, trickling_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread trickle_;
};

// The longest search a command takes, in distinct CJK characters: 198 distinct pieces.
std::string longest_search() {
  std::string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 200; ++c) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

// A client that sends product searches back to back on its own connection until it is
// let go; how many it sent and how many were not answered 200.
class Searcher {
 public:
  Searcher(int port, const std::string& origin) : thread_([this, port, origin] { run(port, origin); }) {}
  ~Searcher() {
    stop_ = true;
    thread_.join();
  }
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;
  int sent() const { return sent_; }
  int refused() const { return refused_; }

 private:
  void run(int port, const std::string& origin) {
    const std::string body = "{\"filters\":{\"search\":\"" + longest_search() + "\",\"limit\":200}}";
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    while (!stop_) {
      auto res =
          client.Post("/invoke/products_get_all", httplib::Headers{{"Origin", origin}}, body, "application/json");
      ++sent_;
      if (!res || res->status != 200) ++refused_;
    }
  }
  std::atomic<bool> stop_ = false;
  std::atomic<int> sent_ = 0, refused_ = 0;
  std::thread thread_;
};

struct Row {
  const char* what;
  int silent, trickling, announcing = 0;
  bool searching = false;
  double median_ms = 0, worst_ms = 0;
  int refused = 0;  // calls not answered 200
};

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::stoi(argv[1])) : 8;

  // Both ends of every connection are in this process.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  const rlim_t needed = 2 * kMostConnections + 256;
  if (files.rlim_cur < needed) {
    files.rlim_cur = std::min(needed, files.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < needed) {
      std::fprintf(stderr, "the process may open only %llu files; %llu are needed\n",
                   static_cast<unsigned long long>(files.rlim_cur), static_cast<unsigned long long>(needed));
      return 1;
    }
  }

  bench::BenchDatabase database("ostrivel-web-crowd-bench");
  auto seeded = database.db().with_connection([](SQLite::Database& conn) -> Result<Null> {
    conn.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO products (name, item_code, price) SELECT 'Product ' || hex(randomblob(4)), 'C' || i, 10 FROM n");
    return nullptr;
  });
  if (!seeded) {
    std::fprintf(stderr, "%s\n", seeded.error().c_str());
    return 1;
  }
  web::ConnectionLimits limits;
  limits.request_deadline = limits.keep_alive_idle = std::chrono::minutes(10);
  web::Server server(command_table(), database.db(), limits);
  const int port = server.bind(0);
  if (port < 0) {
    std::fprintf(stderr, "could not listen\n");
    return 1;
  }
  std::thread serving([&] { server.serve(); });
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);

  std::vector<Row> rows = {
      {"no crowd", 0, 0},
      {"300 silent", 300, 0},
      {"300 trickling", 0, 300},
      {"1,000 silent", 1000, 0},
      {"1,000 silent + 300 trickling", 1000, 300},
      {"2,000 silent", 2000, 0},
      {"2,000 trickling", 0, 2000},
      {"2,000 silent + 300 trickling", 2000, 300},
      {"1,000 announcing", 0, 0, 1000},
      {"1,000 announcing + 300 trickling", 0, 300, 1000},
      {"longest searches back to back", 0, 0, 0, true},
  };
  bool failed = false;
  for (auto& row : rows) {
    Crowd crowd(port, row.silent, row.trickling, row.announcing);
    std::unique_ptr<Searcher> searcher;
    if (row.searching) searcher = std::make_unique<Searcher>(port, origin);
    std::vector<double> took;
    for (int i = 0; i < calls; ++i) {
      // Spread over the row, so that the tricklers' bytes come in between the calls.
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
      httplib::Client client("127.0.0.1", port);
      client.set_connection_timeout(60);
      client.set_read_timeout(60);
      const auto start = Clock::now();
      auto res =
          client.Post("/invoke/settings_get_all", httplib::Headers{{"Origin", origin}}, "{}", "application/json");
      took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!res || res->status != 200) {
        std::fprintf(stderr, "%s: call %d was not answered (%d)\n", row.what, i + 1, res ? res->status : 0);
        ++row.refused;
        failed = true;
      }
    }
    if (searcher) {
      const int sent = searcher->sent(), refused = searcher->refused();
      searcher.reset();
      std::printf("%s: %d searches sent meanwhile, %d not answered 200\n", row.what, sent, refused);
    }
    std::sort(took.begin(), took.end());
    row.median_ms = took.size() % 2 ? took[took.size() / 2] : (took[took.size() / 2 - 1] + took[took.size() / 2]) / 2;
    row.worst_ms = took.back();
  }
  server.stop();
  serving.join();

  std::printf("settings_get_all on a new connection, %d calls per row\n", calls);
  std::printf("%-34s %12s %12s %10s %8s\n", "connections attached", "median ms", "worst ms", "× none", "refused");
  for (const auto& row : rows)
    std::printf("%-34s %12.2f %12.2f %10.2f %8d\n", row.what, row.median_ms, row.worst_ms,
                row.median_ms / rows.front().median_ms, row.refused);
  bool met = true;
  for (const Row* budget : {&rows[4], &rows[8], &rows[10]}) {
    const bool within = budget->median_ms <= 1000 && budget->refused == 0;
    std::printf("budget: every call answered, median within 1,000 ms, with %s: %s\n", budget->what,
                within ? "met" : "MISSED");
    met = met && within;
  }
  return failed || !met ? 1 : 0;
}
