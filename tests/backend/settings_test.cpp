// The settings commands: reading, the upsert, and writes that either all land or none.
#include "support.hpp"

namespace ostrivel::testing {
namespace {

using SettingsTest = AppTest;

TEST_F(SettingsTest, GetAnswersTheStoredTextOrNull) {
  EXPECT_EQ(ok("settings_get", R"({"key":"theme_mode"})"), "light");
  EXPECT_EQ(ok("settings_get", R"({"key":"business_name"})"), "");  // empty text, not null
  EXPECT_TRUE(ok("settings_get", R"({"key":"no_such_key"})").is_null());
}

TEST_F(SettingsTest, SetCreatesAndReplaces) {
  EXPECT_TRUE(ok("settings_set", R"({"key":"bank_details","value":"SBI 1234"})").is_null());
  EXPECT_EQ(ok("settings_get", R"({"key":"bank_details"})"), "SBI 1234");
  EXPECT_TRUE(ok("settings_set", R"({"key":"bank_details","value":"HDFC 99"})").is_null());
  EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'bank_details'"), "HDFC 99");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key = 'bank_details'"), 1);
}

TEST_F(SettingsTest, GetAllAnswersEveryRow) {
  ok("settings_set", R"({"key":"last_frontend_error","value":"[render] x"})");
  auto all = ok("settings_get_all");
  ASSERT_TRUE(all.is_object());
  EXPECT_EQ(all.size(), 30u);
  EXPECT_EQ(all["last_frontend_error"], "[render] x");
  EXPECT_EQ(all["currency_symbol"], "\u20B9");
}

TEST_F(SettingsTest, SetMultipleWritesEveryPair) {
  EXPECT_TRUE(ok("settings_set_multiple", R"({"settings":{}})").is_null());
  EXPECT_TRUE(
      ok("settings_set_multiple", R"({"settings":{"theme_mode":"dark","upi_id":"shop@upi","new_key":""}})").is_null());
  auto all = ok("settings_get_all");
  EXPECT_EQ(all["theme_mode"], "dark");
  EXPECT_EQ(all["upi_id"], "shop@upi");
  EXPECT_EQ(all["new_key"], "");
}

TEST_F(SettingsTest, SetMultipleWithANonTextValueWritesNothing) {
  for (const char* args :
       {R"({"settings":{"theme_mode":"dark","upi_id":5}})", R"({"settings":{"theme_mode":"dark","upi_id":null}})"}) {
    refused("settings_set_multiple", args);
    EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'theme_mode'"), "light") << args;
  }
}

// A failing write is reported with the engine's message, and a batch stands or falls whole.
class SettingsWriteFailureTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    auto conn = raw();
    conn.exec(
        "CREATE TRIGGER refuse_locked BEFORE INSERT ON settings WHEN NEW.key = 'locked' "
        "BEGIN SELECT RAISE(ABORT, 'locked key refused'); END;");
  }
};

TEST_F(SettingsWriteFailureTest, SetReportsTheEngineMessage) {
  EXPECT_EQ(refused("settings_set", R"({"key":"locked","value":"x"})"), "locked key refused");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key = 'locked'"), 0);
}

TEST_F(SettingsWriteFailureTest, SetMultipleIsAllOrNothing) {
  // Keys are written in order: "a_first" lands before "locked" fails, and must be undone.
  EXPECT_EQ(refused("settings_set_multiple", R"({"settings":{"a_first":"1","locked":"2","z_last":"3"}})"),
            "locked key refused");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key IN ('a_first','locked','z_last')"), 0);
  // The connection is usable afterwards: no transaction was left open.
  EXPECT_TRUE(ok("settings_set_multiple", R"({"settings":{"a_first":"1","z_last":"3"}})").is_null());
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key IN ('a_first','z_last')"), 2);
}

}  // namespace
}  // namespace ostrivel::testing
