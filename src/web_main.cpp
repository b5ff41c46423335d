// The browser bridge: the same start-up as the desktop program (data folder, database,
// schema, default settings), then the stored page and the commands over loopback HTTP.
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "db/mod.hpp"
#include "lib.hpp"
#include "web/server.hpp"

namespace {

// SIGTERM and SIGINT stop the server in order (what is under way finishes, what comes
// meanwhile is refused) so that the database is closed cleanly. They are taken by a thread
// of their own that waits for them: blocked everywhere else, they end nothing at once.
class StopOnSignal {
 public:
  explicit StopOnSignal(ostrivel::web::Server& server) : server_(server) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    waiter_ = std::thread([this] {
      int signal = 0;
      while (sigwait(&signals_, &signal) == 0 && !ended_) server_.stop();
    });
  }
  // The server has ended: the waiter is woken by a signal of this program's own.
  ~StopOnSignal() {
    ended_ = true;
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
  }
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

 private:
  ostrivel::web::Server& server_;
  sigset_t signals_;
  std::atomic<bool> ended_{false};
  std::thread waiter_;
};

}  // namespace

int main(int argc, char** argv) {
  int port = 1420;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      if (!end || *end != '\0' || value < 0 || value > 65535) {
        std::fprintf(stderr, "--port needs a number from 0 to 65535\n");
        return 2;
      }
      port = static_cast<int>(value);
    } else {
      std::fprintf(stderr, "usage: ostrivel-web [--port N]   (0 picks a free port)\n");
      return 2;
    }
  }

  auto data_dir = ostrivel::db::app_data_dir();
  if (!data_dir) ostrivel::exit_on_startup_failure(data_dir.error());
  auto state = ostrivel::app_setup(*data_dir);
  if (!state) ostrivel::exit_on_startup_failure(state.error());

  // Every connection takes a file: the usual soft limit (1,024) would keep the bridge
  // below its own cap on connections.
  const ostrivel::web::ConnectionLimits limits;
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, std::max<rlim_t>(files.rlim_cur, limits.connections + 256));
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  ostrivel::web::Server server(ostrivel::command_table(), **state, limits);
  // Before the server's own threads start, so that they leave the signals to the waiter.
  const StopOnSignal stop_on_signal(server);
  const int bound = server.bind(port);
  if (bound < 0) {
    std::fprintf(stderr, "Could not listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("Ostrivel is serving on http://127.0.0.1:%d/\n", bound);
  std::fflush(stdout);
  // Returning closes the server, then the database.
  return server.serve() ? 0 : 1;
}
