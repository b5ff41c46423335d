// A failure passed over on purpose answers as its caller's rule says, and leaves a debug
// record under the caller's log target: nothing when the step succeeded, nothing under
// another target, and nowhere at all unless a sink is attached.
#include "clock_and_log.hpp"
#include "core/rows.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

using Records = std::vector<LogRecord>;

TEST(PassedOver, AFailureLeavesADebugRecordUnderTheCallersTarget) {
  SQLite::Database conn(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  conn.exec("CREATE TABLE kept (n INTEGER)");
  const auto debug = [](const std::string& text) { return Records{{spdlog::level::debug, text}}; };
  struct Case {
    const char* what;
    std::function<bool()> step;  // true when the step's answer was taken
    Records records;
  };
  const Case cases[] = {
      {"a step that answers nothing, refused by the engine",
       [&] { return ignoring_failure(log::kSales, [&] { conn.exec("INSERT INTO missing (n) VALUES (1)"); }); },
       debug("Passed over on purpose: no such table: missing")},
      {"a step that answers a value, refused by the engine",
       [&] {
         return ignoring_failure(log::kSales, [&] { return conn.execAndGet("SELECT lost FROM kept").getInt(); })
             .has_value();
       },
       debug("Passed over on purpose: no such column: lost")},
      {"a step that answers an error",
       [&] {
         return ignoring_failure(log::kSales, [] { return Result<int>(fail("the row cannot be read")); }).has_value();
       },
       debug("Passed over on purpose: the row cannot be read")},
      {"a step that succeeds", [&] { return ignoring_failure(log::kSales, [&] { conn.exec("DELETE FROM kept"); }); },
       Records{}},
  };
  for (const auto& c : cases) {
    CapturedLog caller(log::kSales);
    CapturedLog other(log::kSchema);
    EXPECT_EQ(c.step(), c.records.empty()) << c.what;
    EXPECT_EQ(caller.records(), c.records) << c.what;
    EXPECT_EQ(other.records(), Records{}) << c.what;
  }
}

TEST(PassedOver, NoSinkIsAttachedUnlessOneIs) {
  for (const char* target : {log::kDb, log::kSchema, log::kSales, log::kSettings})
    EXPECT_TRUE(log::target(target)->sinks().empty()) << target;
}

// A command that answers null for a value it cannot read still leaves the read's failure
// to be found.
class PassedOverCommandTest : public AppTest {};

TEST_F(PassedOverCommandTest, AnUnreadableSettingAnswersNullAndIsRecorded) {
  exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('theme_mode', X'FF')");
  CapturedLog settings(log::kSettings);
  EXPECT_TRUE(ok("settings_get", R"({"key":"theme_mode"})").is_null());
  const auto records = settings.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, spdlog::level::debug);
  EXPECT_TRUE(records[0].text.starts_with("Passed over on purpose: A stored row cannot be read: column value"))
      << records[0].text;
}

}  // namespace
}  // namespace ostrivel::testing
