#pragma once
// Shared fixture: a fresh data folder per test, the real start-up, and calls through
// the dispatcher with JSON exactly as the page sends it. Each test's database begins as a
// copy of one that a start prepared once for this build of the tests.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "lib.hpp"

namespace ostrivel::testing {

// The field names a record declares, in their order.
struct FieldNames {
  template <class T>
  void operator()(const char* name, const T&) {
    names.emplace_back(name);
  }
  std::vector<std::string> names;
};
template <class T>
std::vector<std::string> field_names() {
  T probe{};
  FieldNames collector;
  T::fields(probe, collector);
  return collector.names;
}
// The keys of a reply object in the order they were written.
inline std::vector<std::string> keys_of(const reply_json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

}  // namespace ostrivel::testing

namespace ostrivel::testing {

// A temporary folder removed when the test ends.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("ostrivel-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The database a first start leaves in an empty data folder, made once for this build of
// the tests (kept beside the test program, under its size and time, so a rebuilt program
// makes its own) and shared by every test process of the run. Made in a folder of its own
// and renamed into place, so a process never sees half of it. Empty when it cannot be made.
inline std::filesystem::path template_database() {
  namespace fs = std::filesystem;
  static const fs::path made = []() -> fs::path {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto size = fs::file_size(program, ec);
    const auto time = fs::last_write_time(program, ec);
    if (ec) return {};
    const fs::path root = program.parent_path() / "test-template";
    const std::string key = std::to_string(size) + "-" + std::to_string(time.time_since_epoch().count());
    const fs::path ready = root / key;
    if (fs::exists(ready / "tillora.db", ec)) return ready / "tillora.db";
    // Templates of earlier builds go.
    for (const auto& entry : fs::directory_iterator(root, ec))
      if (entry.path().filename().string().find('-') != std::string::npos && entry.path() != ready)
        fs::remove_all(entry.path(), ec);
    std::random_device rd;
    const fs::path making = root / ("making." + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(making, ec);
    {
      auto state = app_setup(making);
      if (!state.ok()) {
        fs::remove_all(making, ec);
        return {};
      }
    }  // closed: the log is folded into the file
    fs::rename(making, ready, ec);
    if (ec) fs::remove_all(making, ec);  // another process was first
    return fs::exists(ready / "tillora.db", ec) ? ready / "tillora.db" : fs::path();
  }();
  return made;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    from_template();
    start();
  }

  // This test's database begins as the prepared one; without it, the start makes its own.
  void from_template() {
    const auto prepared = template_database();
    if (prepared.empty()) return;
    std::filesystem::create_directories(data_dir());
    std::filesystem::copy_file(prepared, db_file(), std::filesystem::copy_options::overwrite_existing);
  }

  // Runs the start-up on this test's data folder (again, for a restart).
  void start() {
    state_.reset();
    auto state = app_setup(data_dir());
    ASSERT_TRUE(state.ok()) << state.error();
    state_ = std::move(state.value());
  }

  std::filesystem::path data_dir() const { return dir_.path() / "data" / "com.zorvi.pos.windows"; }
  std::filesystem::path db_file() const { return data_dir() / "tillora.db"; }
  DbState& db() { return *state_; }

  CommandReply call(const std::string& name, const std::string& args_json = "{}") {
    return invoke_command(table(), *state_, name, json::parse(args_json));
  }
  virtual const CommandTable& table() { return command_table(); }

  // The reply's value; fails the test when the call was refused.
  json ok(const std::string& name, const std::string& args_json = "{}") {
    auto reply = call(name, args_json);
    EXPECT_TRUE(reply.ok) << name << " " << args_json << " → " << reply.value.dump();
    return plain(reply.value);
  }
  // The reply with its keys in the order they were sent, for checking that order.
  reply_json ok_ordered(const std::string& name, const std::string& args_json = "{}") {
    auto reply = call(name, args_json);
    EXPECT_TRUE(reply.ok) << name << " " << args_json << " → " << reply.value.dump();
    return reply.value;
  }
  // The refusal text of a call made with the argument text as sent (duplicate keys kept).
  std::string refused_text(const std::string& name, const std::string& args_text) {
    auto reply = invoke_command_text(table(), *state_, name, args_text);
    EXPECT_FALSE(reply.ok) << name << " " << args_text << " → " << reply.value.dump();
    return reply.value.is_string() ? reply.value.get<std::string>() : reply.value.dump();
  }
  static json plain(const reply_json& value) { return json::parse(value.dump()); }
  // The refusal text; fails the test when the call succeeded.
  std::string refused(const std::string& name, const std::string& args_json = "{}") {
    auto reply = call(name, args_json);
    EXPECT_FALSE(reply.ok) << name << " " << args_json << " → " << reply.value.dump();
    return reply.value.is_string() ? reply.value.get<std::string>() : reply.value.dump();
  }

  // Leaves the lock poisoned, as a command that ended abnormally while holding it does.
  void poison_lock() {
    try {
      auto guard = db().lock();
      throw std::runtime_error("a command ended abnormally");
    } catch (const std::runtime_error&) {}
    ASSERT_TRUE(db().poisoned());
  }

  // A second connection to the same file, for checking rows behind the commands' back.
  SQLite::Database raw() { return SQLite::Database(db_file().string(), SQLite::OPEN_READWRITE); }
  std::string scalar_text(const std::string& sql) {
    auto conn = raw();
    SQLite::Statement q(conn, sql);
    return q.executeStep() ? q.getColumn(0).getString() : std::string("<no row>");
  }
  long long scalar_int(const std::string& sql) {
    auto conn = raw();
    SQLite::Statement q(conn, sql);
    return q.executeStep() ? q.getColumn(0).getInt64() : -1;
  }
  double number(const std::string& sql) {
    auto conn = raw();
    SQLite::Statement q(conn, sql);
    return q.executeStep() ? q.getColumn(0).getDouble() : -1.0;
  }
  // Statements run behind the commands' back (foreign keys are not enforced here).
  void exec(const std::string& sql) {
    auto conn = raw();
    conn.exec(sql);
  }
  // Every row of a query, as "a|b|c" (NULL for a null).
  std::vector<std::string> rows(const std::string& sql) {
    auto conn = raw();
    SQLite::Statement q(conn, sql);
    std::vector<std::string> out;
    while (q.executeStep()) {
      std::string row;
      for (int i = 0; i < q.getColumnCount(); ++i) {
        if (i) row += "|";
        row += q.getColumn(i).isNull() ? "NULL" : q.getColumn(i).getString();
      }
      out.push_back(row);
    }
    return out;
  }

  // The text of every statement the commands' connection runs while `act` does.
  std::vector<std::string> statements_during(const std::function<void()>& act) {
    static thread_local std::vector<std::string>* seen = nullptr;
    std::vector<std::string> statements;
    seen = &statements;
    const auto trace = [](unsigned, void*, void* statement, void*) -> int {
      if (seen) seen->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
      return 0;
    };
    const auto set_trace = [&](bool on) {
      (void)db().with_connection([&](SQLite::Database& conn) -> Result<Null> {
        sqlite3_trace_v2(conn.getHandle(), on ? SQLITE_TRACE_STMT : 0, on ? +trace : nullptr, nullptr);
        return nullptr;
      });
    };
    set_trace(true);
    act();
    set_trace(false);
    seen = nullptr;
    return statements;
  }

  // The query plan of a statement as the commands' connection would run it, one step a line.
  std::vector<std::string> plan_of(const std::string& sql) {
    std::vector<std::string> steps;
    (void)db().with_connection([&](SQLite::Database& conn) -> Result<Null> {
      SQLite::Statement plan(conn, "EXPLAIN QUERY PLAN " + sql);
      while (plan.executeStep()) steps.push_back(plan.getColumn(3).getString());
      return nullptr;
    });
    return steps;
  }

  TempDir dir_;
  std::unique_ptr<DbState> state_;
};

// For what a first start itself does: the start finds an empty data folder.
class FirstStartTest : public AppTest {
 protected:
  void SetUp() override { start(); }
};

}  // namespace ostrivel::testing
