// The cost of one command through the dispatcher (JSON text in, JSON text out) against
// the same SQL run directly on the same connection, as a ratio measured in one run.
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench_support.hpp"

using namespace ostrivel;
using Clock = std::chrono::steady_clock;

template <class F>
double nanos_per_call(int rounds, F&& f) {
  for (int i = 0; i < rounds / 10; ++i) f();  // warm up
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) f();
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / rounds;
}

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::stoi(argv[1]) : 200000;
  bench::BenchDatabase database("ostrivel-bench");
  DbState& db = database.db();
  const CommandTable& table = command_table();
  std::size_t sink = 0;

  const double through_dispatch = nanos_per_call(rounds, [&] {
    json args = json::parse(R"({"key":"theme_mode"})");
    auto reply = invoke_command(table, db, "settings_get", args);
    sink += reply.value.dump().size();
  });

  const double direct = nanos_per_call(rounds, [&] {
    auto guard = db.lock();
    SQLite::Statement q(guard->connection(), "SELECT value FROM settings WHERE key = ?1");
    q.bind(1, "theme_mode");
    if (q.executeStep()) sink += q.getColumn(0).getString().size();
  });

  std::printf("settings_get through dispatch_command: %.0f ns/call\n", through_dispatch);
  std::printf("same SQL run directly:                 %.0f ns/call\n", direct);
  std::printf("ratio: %.2f  (%d rounds, checksum %zu)\n", through_dispatch / direct, rounds, sink);
  return 0;
}
