/*
 * Derives the date and the formatted time from now(), which prefers a pinned moment over the
 * system clock.
 */
#include "core/clock.hpp"

#include <ctime>

namespace ostrivel::clock {
namespace {
std::optional<TimePoint> g_fixed;

std::tm local_tm() {
  std::time_t t = std::chrono::system_clock::to_time_t(now());
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

TimePoint now() { return g_fixed ? *g_fixed : std::chrono::system_clock::now(); }

LocalDate today() {
  std::tm tm = local_tm();
  // tm holds 124 and 3 for April 2024.
  return LocalDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string format_local(const char* pattern) {
  std::tm tm = local_tm();
  char buffer[128];
  std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
  // A result too long for the buffer makes n 0, hence an empty string.
  return std::string(buffer, n);
}

void set_for_tests(std::optional<TimePoint> fixed) { g_fixed = fixed; }

}  // namespace ostrivel::clock
