#pragma once
// Test helpers: a pinned clock in the shop's time zone (UTC+5:30), and the records a log
// target wrote while a test ran.
#include <spdlog/sinks/base_sink.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.hpp"
#include "core/log.hpp"

namespace ostrivel::testing {

// While alive, the process runs in Asia/Kolkata and the clock says what `at` set.
class PinnedClock {
 public:
  PinnedClock() {
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
  }
  ~PinnedClock() {
    clock::set_for_tests(std::nullopt);
    if (saved_tz_)
      setenv("TZ", saved_tz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  PinnedClock(const PinnedClock&) = delete;
  PinnedClock& operator=(const PinnedClock&) = delete;

  // Local wall-clock time in the shop.
  void at(int year, int month, int day, int hour = 12, int minute = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    clock::set_for_tests(std::chrono::system_clock::from_time_t(std::mktime(&tm)));
  }
  // A moment given in UTC.
  void at_utc(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    clock::set_for_tests(std::chrono::system_clock::from_time_t(timegm(&tm)));
  }

 private:
  std::optional<std::string> saved_tz_;
};

struct LogRecord {
  spdlog::level::level_enum level;
  std::string text;
  bool operator==(const LogRecord&) const = default;
};
// How a failed comparison shows a record.
inline void PrintTo(const LogRecord& record, std::ostream* out) {
  *out << "{" << spdlog::level::to_string_view(record.level).data() << ", \"" << record.text << "\"}";
}

// Attaches a sink to one target for its lifetime.
class CapturedLog {
 public:
  explicit CapturedLog(const char* target) : logger_(log::target(target)), sink_(std::make_shared<Sink>()) {
    logger_->sinks().push_back(sink_);
  }
  ~CapturedLog() {
    auto& sinks = logger_->sinks();
    for (auto it = sinks.begin(); it != sinks.end(); ++it)
      if (*it == sink_) {
        sinks.erase(it);
        break;
      }
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::vector<LogRecord> records() const {
    std::lock_guard<std::mutex> hold(sink_->records_mutex);
    return sink_->records;
  }
  std::vector<std::string> texts(spdlog::level::level_enum level) const {
    std::vector<std::string> out;
    for (const auto& r : records())
      if (r.level == level) out.push_back(r.text);
    return out;
  }
  std::vector<std::string> infos() const { return texts(spdlog::level::info); }
  std::vector<std::string> errors() const { return texts(spdlog::level::err); }
  void clear() {
    std::lock_guard<std::mutex> hold(sink_->records_mutex);
    sink_->records.clear();
  }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    std::mutex records_mutex;
    std::vector<LogRecord> records;
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard<std::mutex> hold(records_mutex);
      records.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}
  };
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<Sink> sink_;
};

}  // namespace ostrivel::testing
