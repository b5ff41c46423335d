#pragma once
// The one clock of the back end. Document periods, the financial year and dated numbers
// read "today" through it, so tests can set the day; stored timestamps come from SQLite.
#include <chrono>
#include <optional>
#include <string>

namespace ostrivel::clock {

using TimePoint = std::chrono::system_clock::time_point;

TimePoint now();

// The local calendar date and time of `now()` (the process's time zone).
struct LocalDate {
  int year;
  int month;  // 1..12
  int day;  // 1..31
};
LocalDate today();

// strftime on the local time of now().
std::string format_local(const char* pattern);

// Tests only: pin the clock to a moment, or give it back to the system (nullopt).
void set_for_tests(std::optional<TimePoint> fixed);

}  // namespace ostrivel::clock
