// Sign-in and sessions: the checks of a sign-in with their exact texts, the session row
// and its 24 hours, one live session per user, and a sign-out that ends them all.
#include <chrono>
#include <regex>

#include "commands/auth.hpp"
#include "core/clock.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Signs users in and out through the commands and compares the replies with the rows in sessions
// and activity_logs. Accounts are made with users_create, a sign-in then yields a token, and that
// token is what a session lookup takes. A refused sign-in is an ordinary reply with success false
// and a text, while a sign-out that fails or an argument of the wrong type is an error of the
// command itself. Tests that depend on time override the application clock, which the fixture
// releases afterwards.
class AuthTest : public AppTest {
 protected:
  // The override is set through a free function and not held by the fixture, so without this reset
  // it would carry over into the next test. GoogleTest runs this even after a failed assertion.
  void TearDown() override { clock::set_for_tests(std::nullopt); }

  // Goes through the command so that the password is stored in the form the sign-in checks
  // against.
  std::int64_t add_user(const std::string& username, const std::string& password, const std::string& role = "cashier",
                        const std::string& full_name = "Some One") {
    json data = {{"username", username}, {"password", password}, {"full_name", full_name}, {"role", role}};
    return ok("users_create", json{{"data", data}}.dump()).get<std::int64_t>();
  }
  // Works for refused sign-ins too, since they answer normally; the caller has to look at success
  // or error.
  json login(const std::string& username, const std::string& password) {
    return ok("auth_login", json{{"username", username}, {"password", password}}.dump());
  }
  // A token without a live session gives null, not an error.
  json session(const std::string& token) { return ok("auth_get_session", json{{"token", token}}.dump()); }
  long long count(const std::string& sql) { return scalar_int(sql); }
};

TEST_F(AuthTest, ASignInAnswersTheUserAndALiveSession) {
  const auto id = add_user("priya", "chai-time", "manager", "Priya Nair");
  const auto reply = login("priya", "chai-time");
  ASSERT_TRUE(reply.is_object());
  // Exactly four fields: success, error, user and token. Together with the full comparison of the
  // user below, nothing extra such as a password hash can slip into the reply.
  EXPECT_EQ(reply.size(), 4u);
  EXPECT_EQ(reply["success"], true);
  EXPECT_TRUE(reply["error"].is_null());
  EXPECT_EQ(
      reply["user"],
      (json{{"id", id}, {"username", "priya"}, {"full_name", "Priya Nair"}, {"role", "manager"}, {"is_active", true}}));
  const std::string token = reply["token"];
  // The pattern is that of a random (version 4) UUID: the third group starts with 4 and the fourth
  // with 8, 9, a or b.
  EXPECT_TRUE(
      std::regex_match(token, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << token;

  // Reads the tables over a separate connection, so the rows are checked as stored and not as the
  // reply tells them.
  auto conn = raw();
  SQLite::Statement row(conn, "SELECT user_id, is_active, started_at FROM sessions WHERE token = ?1");
  row.bind(1, token);
  ASSERT_TRUE(row.executeStep());
  EXPECT_EQ(row.getColumn(0).getInt64(), id);
  EXPECT_EQ(row.getColumn(1).getInt(), 1);

  // The query has no condition on purpose. With the final step finding no second row, it proves
  // that the sign-in wrote one entry and that creating the user wrote none.
  SQLite::Statement log(conn, "SELECT user_id, action, entity_type, entity_id, details FROM activity_logs");
  ASSERT_TRUE(log.executeStep());
  EXPECT_EQ(log.getColumn(0).getInt64(), id);
  EXPECT_EQ(log.getColumn(1).getString(), "login");
  EXPECT_EQ(log.getColumn(2).getString(), "user");
  EXPECT_EQ(log.getColumn(3).getInt64(), id);
  EXPECT_TRUE(log.getColumn(4).isNull());
  EXPECT_FALSE(log.executeStep());

  // The restore answers the same user and the token exactly as passed in.
  EXPECT_EQ(session(token), reply);
}

TEST_F(AuthTest, RefusedSignInsAnswerTheirTextAndWriteNothing) {
  add_user("admin", "s3cret", "admin");
  // This account is deleted before the sign-ins. Both the right and a wrong password then answer
  // "User not found", so the user is looked up before the password is checked.
  const auto gone = add_user("ravi", "s3cret");
  ok("users_delete", json{{"id", gone}}.dump());
  // A stored text that is no bcrypt hash can never match.
  add_user("legacy", "s3cret");
  // The column now holds the very text that is typed in, and the sign-in must still fail: the
  // password is never compared as plain text.
  raw().exec("UPDATE users SET password_hash = 's3cret' WHERE username = 'legacy'");

  struct Case {
    const char* username;
    const char* password;
    const char* error;
  };
  // User names must match exactly, including case and trailing spaces, and so must passwords.
  for (const Case& c : {Case{"admin ", "s3cret", "User not found"}, Case{"Admin", "s3cret", "User not found"},
                        Case{"nobody", "s3cret", "User not found"}, Case{"admin", "S3cret", "Invalid password"},
                        Case{"admin", "s3cret ", "Invalid password"}, Case{"admin", "", "Invalid password"},
                        Case{"ravi", "s3cret", "User not found"}, Case{"ravi", "wrong", "User not found"},
                        Case{"legacy", "s3cret", "Invalid password"}}) {
    EXPECT_EQ(login(c.username, c.password),
              (json{{"success", false}, {"user", nullptr}, {"token", nullptr}, {"error", c.error}}))
        << c.username << " / " << c.password;
  }
  // Both tables are still empty after all nine attempts, so a refused sign-in leaves neither a
  // session nor a log entry.
  EXPECT_EQ(count("SELECT COUNT(id) FROM sessions"), 0);
  EXPECT_EQ(count("SELECT COUNT(id) FROM activity_logs"), 0);
}

TEST_F(AuthTest, AnAccountWithAnEmptyPasswordSignsInWithIt) {
  add_user("counter", "");
  EXPECT_EQ(login("counter", "")["success"], true);
  // A single space is not trimmed to an empty password.
  EXPECT_EQ(login("counter", " ")["error"], "Invalid password");
}

TEST_F(AuthTest, ASessionLastsUntilTheSecondBefore24HoursHavePassed) {
  using namespace std::chrono;
  // 5 March 2025, 09:07:30 UTC.
  const sys_seconds signed_in = sys_days{year{2025} / March / 5} + hours{9} + minutes{7} + seconds{30};
  // Has to come before the sign-in, because the expiry is worked out from the clock at that
  // moment.
  clock::set_for_tests(signed_in);
  add_user("asha", "pw");
  const std::string token = login("asha", "pw")["token"];
  EXPECT_EQ(scalar_text("SELECT expires_at FROM sessions"), "2025-03-06 09:07:30");

  // One second short of 24 hours, at 09:07:29 on the next day, is the last second the session is
  // valid.
  clock::set_for_tests(signed_in + seconds{86399});
  EXPECT_EQ(session(token)["token"], token);
  clock::set_for_tests(signed_in + seconds{86400});  // expires_at equals the current second
  EXPECT_TRUE(session(token).is_null());
  clock::set_for_tests(signed_in + seconds{86401});
  EXPECT_TRUE(session(token).is_null());
  // Looking the session up never extends it.
  EXPECT_EQ(scalar_text("SELECT expires_at FROM sessions"), "2025-03-06 09:07:30");
}

TEST_F(AuthTest, ASecondSignInEndsOnlyThatUsersEarlierSession) {
  add_user("asha", "pw");
  add_user("bala", "pw");
  // Bala signs in first, so Asha's two later sign-ins would end this session if they reached
  // beyond her own.
  const std::string bala = login("bala", "pw")["token"];
  const std::string first = login("asha", "pw")["token"];
  const std::string second = login("asha", "pw")["token"];
  EXPECT_NE(first, second);
  EXPECT_TRUE(session(first).is_null());
  EXPECT_EQ(session(second)["user"]["username"], "asha");
  EXPECT_EQ(session(bala)["user"]["username"], "bala");
  // Ended rows stay in the table.
  EXPECT_EQ(count("SELECT COUNT(id) FROM sessions"), 3);
  // Of the three rows, Bala's and Asha's second are active; Asha's first has been switched off.
  EXPECT_EQ(count("SELECT COUNT(id) FROM sessions WHERE is_active = 1"), 2);
  EXPECT_EQ(count("SELECT COUNT(id) FROM activity_logs WHERE action = 'login'"), 3);
}

TEST_F(AuthTest, ASignOutEndsEverySessionOfEveryUser) {
  add_user("asha", "pw");
  add_user("bala", "pw");
  const std::string asha = login("asha", "pw")["token"];
  const std::string bala = login("bala", "pw")["token"];
  // The sign-out takes no token and ignores what it is sent, so it cannot single out one session
  // and ends them all.
  EXPECT_TRUE(ok("auth_logout", R"({"unused":true})").is_null());
  EXPECT_TRUE(session(asha).is_null());
  EXPECT_TRUE(session(bala).is_null());
  EXPECT_EQ(count("SELECT COUNT(id) FROM sessions WHERE is_active = 1"), 0);
  EXPECT_TRUE(ok("auth_logout").is_null());  // nobody signed in: still null
}

TEST_F(AuthTest, ASessionIsRestoredOnlyWhileItsUserIsActive) {
  add_user("admin", "pw", "admin");
  const auto cashier = add_user("ravi", "pw");
  const std::string token = login("ravi", "pw")["token"];
  // Shows that the session works before the user is deleted, so the null afterwards can only come
  // from the deletion.
  ASSERT_FALSE(session(token).is_null());
  ok("users_delete", json{{"id", cashier}}.dump());
  EXPECT_TRUE(session(token).is_null());
  EXPECT_TRUE(session("not-a-token").is_null());
  EXPECT_TRUE(session("").is_null());
}

// A sign-in whose rows cannot be written reports the engine's message and hands out no
// token; the user's earlier session is left as it was.
TEST_F(AuthTest, ASignInThatCannotBeStoredIsRefusedWhole) {
  // Covers a sign-in that fails at its log entry. The new session row and the ending of the
  // earlier session must both be undone with it, so the three writes have to stand or fall
  // together.
  add_user("asha", "pw");
  const std::string earlier = login("asha", "pw")["token"];
  // Set up after the first sign-in, which needs its own log entry. The text given to RAISE becomes
  // the error the reply must carry.
  raw().exec(
      "CREATE TRIGGER refuse_log BEFORE INSERT ON activity_logs "
      "BEGIN SELECT RAISE(ABORT, 'activity log is full'); END;");
  EXPECT_EQ(login("asha", "pw"),
            (json{{"success", false}, {"user", nullptr}, {"token", nullptr}, {"error", "activity log is full"}}));
  // The counts of one session and one log entry are those of the first sign-in.
  EXPECT_EQ(count("SELECT COUNT(id) FROM sessions"), 1);
  EXPECT_EQ(session(earlier)["user"]["username"], "asha");
  EXPECT_EQ(count("SELECT COUNT(id) FROM activity_logs"), 1);
}

TEST_F(AuthTest, ASignOutThatCannotBeStoredIsReported) {
  add_user("asha", "pw");
  // The trigger below fires for each updated row, so without a signed-in user there would be
  // nothing to refuse.
  const std::string token = login("asha", "pw")["token"];
  raw().exec(
      "CREATE TRIGGER refuse_logout BEFORE UPDATE OF is_active ON sessions "
      "BEGIN SELECT RAISE(ABORT, 'sessions are locked'); END;");
  // Unlike a failed sign-in, this is reported as an error of the command.
  EXPECT_EQ(refused("auth_logout"), "sessions are locked");
  EXPECT_FALSE(session(token).is_null());
}

TEST_F(AuthTest, ArgumentsMustBeTexts) {
  // A wrong type is refused before any sign-in is tried, so the answer is a command error and not
  // a reply with success false.
  EXPECT_EQ(refused("auth_login", R"({"username":"asha","password":1234})"),
            "invalid args `password` for command `auth_login`: invalid type: integer `1234`, expected a string");
  EXPECT_EQ(refused("auth_get_session", R"({"token":null})"),
            "invalid args `token` for command `auth_get_session`: invalid type: null, expected a string");
}

}  // namespace
}  // namespace ostrivel::testing
