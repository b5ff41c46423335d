// Stored text that is not UTF-8 (an old file, an outside writer): the row readers treat
// such a column as unreadable, so lists answer the reader's text rather than a shorter
// list, and the look-ups that answer none for any failure answer none; and whatever a
// reply holds, both bridges write it as JSON.
#include <httplib.h>

#include <thread>

#include "core/rows.hpp"
#include "db/mod.hpp"
#include "support.hpp"
#include "web/server.hpp"

namespace ostrivel::testing {
namespace {

class StoredTextTest : public AppTest {
 protected:
  // Writes bytes that are not UTF-8 behind the commands' back (0xFF never occurs in UTF-8).
  void store_bad_bytes(const std::string& sql_with_blob_param) {
    auto conn = raw();
    SQLite::Statement write(conn, sql_with_blob_param);
    const std::string bad = std::string("Ra") + char(0xFF) + char(0xFE) + "vi";
    write.bind(1, bad);  // bound as text: the engine keeps the bytes as they are
    write.exec();
  }
};

TEST_F(StoredTextTest, ASettingThatIsNotUtf8FailsTheMapAndReadsAsAbsent) {
  store_bad_bytes("INSERT OR REPLACE INTO settings (key, value) VALUES ('business_name', ?1)");
  EXPECT_EQ(refused("settings_get_all"), "A stored row cannot be read: column value holds text that is not UTF-8");
  EXPECT_TRUE(ok("settings_get", R"({"key":"business_name"})").is_null());
  EXPECT_EQ(ok("settings_get", R"({"key":"currency_symbol"})"), "\u20B9");
}

TEST_F(StoredTextTest, AUserWhoseNameIsNotUtf8FailsTheListAndCannotSignIn) {
  ok("users_create", R"({"data":{"username":"good","password":"pw","full_name":"Good One","role":"admin"}})");
  ok("users_create", R"({"data":{"username":"bad","password":"pw","full_name":"x","role":"cashier"}})");
  store_bad_bytes("UPDATE users SET full_name = ?1 WHERE username = 'bad'");

  EXPECT_EQ(refused("users_get_all"), "A stored row cannot be read: column full_name holds text that is not UTF-8");

  // The sign-in reads the user as a failed look-up and stores no session for it.
  auto reply = ok("auth_login", R"({"username":"bad","password":"pw"})");
  EXPECT_EQ(reply["success"], false);
  EXPECT_EQ(reply["error"], "User not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sessions"), 0);

  // A session made while the name was still readable is not restored once it is not.
  auto good = ok("auth_login", R"({"username":"good","password":"pw"})");
  store_bad_bytes("UPDATE users SET username = ?1 WHERE username = 'good'");
  EXPECT_TRUE(ok("auth_get_session", json{{"token", good["token"]}}.dump()).is_null());
}

TEST_F(StoredTextTest, BothBridgesWriteTheSameJsonWhateverTheReplyHolds) {
  // A caller's own bytes can still reach a reply, inside an error text naming them.
  const std::string bad_name = std::string("settings_") + char(0xFF);
  auto reply = invoke_command(command_table(), db(), bad_name, json::object());
  ASSERT_FALSE(reply.ok);
  const std::string text = reply_text(reply.value);
  EXPECT_EQ(json::parse(text), "Command settings_\xEF\xBF\xBD not found");

  store_bad_bytes("INSERT OR REPLACE INTO settings (key, value) VALUES ('business_name', ?1)");
  web::Server server(command_table(), db());
  const int port = server.bind(0);
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.serve(); });
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(10);
  const httplib::Headers origin{{"Origin", "http://127.0.0.1:" + std::to_string(port)}};
  auto res = client.Post("/invoke/settings_get_all", origin, "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body), "A stored row cannot be read: column value holds text that is not UTF-8");
  // An unknown name made of such bytes is a 400 with a JSON string, never an empty 500.
  res = client.Post("/invoke/settings_%FF", origin, "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_TRUE(json::parse(res->body).is_string());
  server.stop();
  serving.join();
}

TEST(Utf8Check, AcceptsWellFormedTextOnly) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"plain", true},
      {"\u20B9 100", true},
      {"\xF0\x9F\x8D\xB5 tea", true},  // four-byte sequence
      {std::string("a\0b", 3), true},  // NUL is UTF-8
      {"\xFF", false},
      {"\xC0\xAF", false},  // overlong
      {"\xE0\x80\xAF", false},  // overlong
      {"\xED\xA0\x80", false},  // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE2\x82", false},  // cut short at the end
      {"\xE2\x82"
       "A",
       false},  // cut short before a letter
      {"\x80", false},  // lone continuation byte
      // The shortest form of each length is the only one: the first and last of each, and
      // the same code points written one byte longer.
      {"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true},
      {"\xC1\xBF", false},  // U+007F in two bytes
      {"\xE0\x9F\xBF", false},  // U+07FF in three
      {"\xF0\x8F\xBF\xBF", false},  // U+FFFF in four
      {"\xF0\x80\x80\x80", false},  // U+0000 in four
      {"\xE0\x80\x80", false},  // U+0000 in three
      {"\xF8\x88\x80\x80\x80", false},  // five bytes
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << json(c.bytes).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The database's path is held to the same check: a folder name with an overlong form is
// refused before the file is opened.
TEST(Utf8Check, ADatabasePathThatIsNotUtf8IsRefused) {
  TempDir dir;
  for (const std::string folder : {"shop-\xC0\xAF", "shop-\xE0\x80\xAF", "shop-\xFF"}) {
    auto conn = db::init_database(dir.path() / folder);
    ASSERT_FALSE(conn.ok()) << folder;
    EXPECT_EQ(conn.error(), "Could not open database: the path is not valid Unicode text");
  }
  EXPECT_TRUE(db::init_database(dir.path() / "shop-\u20B9").ok());
}

}  // namespace
}  // namespace ostrivel::testing
