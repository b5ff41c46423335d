// User accounts: listing, creating with bcrypt hashes, editing in one piece behind the
// current-password check, deactivating, and never losing the last active administrator.
#include <regex>

#include "commands/users.hpp"
#include "core/passwords.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Far enough back that no write made while a test runs can produce it, so a row still holding it
// was not stamped. Written to the second like created_at, where two writes close together could
// otherwise carry the same text.
constexpr const char* kOld = "2000-01-01 00:00:00";

class UsersTest : public AppTest {
 protected:
  // Gives the new id, or the error text when the command refuses. Going through text turns the
  // reply into plain json, which the tests can compare with a number, a string or null.
  json create(const std::string& username, const std::string& password, const std::string& role,
              const std::string& full_name = "Some One") {
    json data = {{"username", username}, {"password", password}, {"full_name", full_name}, {"role", role}};
    return json::parse(call("users_create", json{{"data", data}}.dump()).value.dump());
  }
  std::int64_t add_user(const std::string& username, const std::string& password, const std::string& role,
                        const std::string& full_name = "Some One") {
    auto id = create(username, password, role, full_name);
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. A refused account
    // therefore comes back as -1 with its error text printed, and the test runs on.
    EXPECT_TRUE(id.is_number_integer()) << id.dump();
    return id.is_number_integer() ? id.get<std::int64_t>() : -1;
  }
  // Arguments lie at the top level here, not under `data` as in users_create. Null means the
  // update was accepted; a refusal comes back as its text.
  json update(std::int64_t id, json fields = json::object()) {
    fields["id"] = id;
    return json::parse(call("users_update", fields.dump()).value.dump());
  }
  bool signs_in(const std::string& username, const std::string& password) {
    // A wrong password is expected as an ordinary reply without a true `success`, not as a refused
    // command.
    return ok("auth_login", json{{"username", username}, {"password", password}}.dump())["success"] == true;
  }
  // One account's columns as one text, to see that nothing at all moved.
  std::string row_of(std::int64_t id) {
    // The hash is included because bcrypt salts each one, so even storing the same password again
    // would show. In SQLite one NULL column would make the whole text NULL.
    return scalar_text(
        "SELECT username || '|' || password_hash || '|' || full_name || '|' || role || '|' || "
        "is_active || '|' || updated_at FROM users WHERE id = " +
        std::to_string(id));
  }
  // Writes past the commands, straight into the row. Call it before taking a row_of() snapshot,
  // which contains updated_at and would no longer match.
  void age(std::int64_t id) {
    raw().exec("UPDATE users SET updated_at = '" + std::string(kOld) + "' WHERE id = " + std::to_string(id));
  }
};

TEST_F(UsersTest, AccountsAreListedInIdOrderWithInactiveOnesIncluded) {
  EXPECT_EQ(ok("users_get_all"), json::array());
  const auto a = add_user("anil", "pw", "admin", "Anil Kumar");
  const auto b = add_user("bina", "pw", "cashier", "Bina Das");
  const auto c = add_user("chetan", "pw", "manager", "Chetan Rao");
  // The middle account is the one deactivated, so the list must both keep it and leave it in its
  // place.
  ok("users_delete", json{{"id", b}}.dump());
  const auto all = ok("users_get_all");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["id"], a);
  // Comparing the whole object also rules out extra members. The creation time cannot be known
  // beforehand, so it is taken from the reply itself; its form is checked on the third account.
  EXPECT_EQ(all[1], (json{{"id", b},
                          {"username", "bina"},
                          {"full_name", "Bina Das"},
                          {"role", "cashier"},
                          {"is_active", false},
                          {"created_at", all[1]["created_at"]}}));
  EXPECT_EQ(all[2]["id"], c);
  EXPECT_EQ(all[2]["is_active"], true);
  EXPECT_TRUE(
      std::regex_match(all[2]["created_at"].get<std::string>(), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
  EXPECT_FALSE(all[0].contains("updated_at"));
  EXPECT_FALSE(all[0].contains("password_hash"));
}

TEST_F(UsersTest, CreateStoresABcryptHashAndTheFieldsAsGiven) {
  const auto id = add_user(" Meera ", "tea4two", "cashier", "  Meera S ");
  const std::string hash = scalar_text("SELECT password_hash FROM users WHERE id = " + std::to_string(id));
  // The prefix names bcrypt variant 2b at cost 10. Those 7 characters, 22 of salt and 31 of digest
  // make the 60 checked next.
  EXPECT_TRUE(hash.starts_with("$2b$10$")) << hash;
  EXPECT_EQ(hash.size(), 60u);
  EXPECT_TRUE(passwords::verify("tea4two", hash));
  // The outer spaces must survive in both names. The query has no WHERE, so it must run before a
  // second account is added.
  EXPECT_EQ(scalar_text("SELECT username || '|' || full_name || '|' || is_active FROM users"), " Meera |  Meera S |1");
  EXPECT_TRUE(signs_in(" Meera ", "tea4two"));
  // An empty password is hashed like any other.
  add_user("till2", "", "cashier");
  EXPECT_TRUE(signs_in("till2", ""));
}

TEST_F(UsersTest, CreateRefusalsLeaveTheTableUnchanged) {
  add_user("anil", "pw", "admin");
  struct Case {
    json data;
    const char* error;
  };
  const json good = {{"username", "new"}, {"password", "pw"}, {"full_name", "N"}, {"role", "cashier"}};
  // Copies the valid account with one member replaced, so each case has a single cause. A
  // discarded value stands for removing the member, because null would itself be a value to send.
  auto with = [&](const char* key, json value) {
    json d = good;
    if (value.is_discarded())
      d.erase(key);
    else
      d[key] = value;
    return d;
  };
  for (const Case& c : {
           // The first three cases get as far as the table's own constraints and answer SQLite's
           // text; `Admin` fails because the role check is case-sensitive. The last two are
           // refused while the arguments are read.
           Case{with("username", "anil"), "UNIQUE constraint failed: users.username"},
           Case{with("role", "owner"), "CHECK constraint failed: role IN ('admin','manager','cashier')"},
           Case{with("role", "Admin"), "CHECK constraint failed: role IN ('admin','manager','cashier')"},
           Case{with("full_name", json(json::value_t::discarded)),
                "invalid args `data` for command `users_create`: missing field `full_name`"},
           Case{with("password", 1234),
                "invalid args `data` for command `users_create`: invalid type: integer `1234`, expected a string "
                "for field `password`"},
       }) {
    EXPECT_EQ(refused("users_create", json{{"data", c.data}}.dump()), c.error) << c.data.dump();
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM users"), 1);
}

TEST_F(UsersTest, UpdateChangesTheGivenFieldsAndStampsThem) {
  add_user("anil", "pw", "admin");
  const auto id = add_user("bina", "old-pass", "cashier", "Bina");
  age(id);
  const std::string before = row_of(id);
  // Nothing asked, nothing changed; a snake_case member is not an argument.
  EXPECT_TRUE(update(id).is_null());
  // A null argument counts as not given. The row, its old stamp included, must stay the same, so
  // an update without effective fields may not touch updated_at.
  EXPECT_TRUE(update(id, {{"full_name", "Ignored"}, {"fullName", nullptr}}).is_null());
  EXPECT_EQ(row_of(id), before);

  EXPECT_TRUE(update(id, {{"fullName", "Bina Das"}, {"role", "manager"}, {"password", "new-pass"}}).is_null());
  EXPECT_EQ(scalar_text("SELECT full_name || '|' || role FROM users WHERE id = " + std::to_string(id)),
            "Bina Das|manager");
  EXPECT_NE(scalar_text("SELECT updated_at FROM users WHERE id = " + std::to_string(id)), kOld);
  EXPECT_TRUE(signs_in("bina", "new-pass"));
  EXPECT_FALSE(signs_in("bina", "old-pass"));

  EXPECT_TRUE(update(id, {{"isActive", false}}).is_null());
  EXPECT_FALSE(signs_in("bina", "new-pass"));
  // Reactivating brings the account back with the password it had.
  EXPECT_TRUE(update(id, {{"isActive", true}}).is_null());
  EXPECT_TRUE(signs_in("bina", "new-pass"));

  // An id with no account changes nothing and is not an error without a password check.
  EXPECT_TRUE(update(9999, {{"fullName", "Ghost"}}).is_null());
  EXPECT_EQ(scalar_int("SELECT COUNT(id) FROM users WHERE full_name = 'Ghost'"), 0);
}

TEST_F(UsersTest, TheCurrentPasswordIsCheckedBeforeAnythingIsWritten) {
  add_user("anil", "pw", "admin");
  const auto id = add_user("bina", "right", "cashier", "Bina");
  age(id);
  const std::string before = row_of(id);
  struct Case {
    std::int64_t id;
    const char* current;
    const char* error;
  };
  // An empty current password is still checked, not treated as absent. With a current password
  // given, an unknown id becomes an error, unlike in the update without one.
  for (const Case& c : {Case{id, "wrong", "Current password is incorrect"},
                        Case{id, "", "Current password is incorrect"}, Case{9999, "right", "User not found"}}) {
    EXPECT_EQ(update(c.id, {{"fullName", "Changed"}, {"password", "next"}, {"currentPassword", c.current}}), c.error)
        << c.current;
    // Bina's row is compared in the unknown-id case too, so a write landing on the wrong account
    // would show.
    EXPECT_EQ(row_of(id), before);
  }
  EXPECT_TRUE(update(id, {{"fullName", "Bina Das"}, {"password", "next"}, {"currentPassword", "right"}}).is_null());
  EXPECT_TRUE(signs_in("bina", "next"));
  EXPECT_EQ(scalar_text("SELECT full_name FROM users WHERE id = " + std::to_string(id)), "Bina Das");
}

TEST_F(UsersTest, AFailingStatementAnswersTheEngineAndChangesNothing) {
  add_user("anil", "pw", "admin");
  const auto id = add_user("bina", "pw", "cashier", "Bina");
  age(id);
  const std::string before = row_of(id);
  // The role comes after the full name: the name written first must be undone.
  EXPECT_EQ(update(id, {{"fullName", "Bina Das"}, {"role", "owner"}}),
            "CHECK constraint failed: role IN ('admin','manager','cashier')");
  EXPECT_EQ(row_of(id), before);

  // Fires just for statements that set is_active. RAISE(ABORT) undoes its own statement but keeps
  // earlier ones of the transaction, so name and password return to their old values only if the
  // command rolls back as a whole.
  raw().exec(
      "CREATE TRIGGER refuse_flag BEFORE UPDATE OF is_active ON users "
      "BEGIN SELECT RAISE(ABORT, 'flag is frozen'); END;");
  EXPECT_EQ(update(id, {{"fullName", "Bina Das"}, {"password", "other"}, {"isActive", false}}), "flag is frozen");
  EXPECT_EQ(row_of(id), before);
  EXPECT_TRUE(signs_in("bina", "pw"));
}

TEST_F(UsersTest, TheLastActiveAdministratorCannotBeDeactivatedOrDemoted) {
  const auto admin = add_user("anil", "pw", "admin", "Anil");
  const auto other = add_user("asha", "pw", "admin", "Asha");
  const auto cashier = add_user("bina", "pw", "cashier");
  // Asha keeps the admin role but is inactive, so a guard counting roles alone would find two
  // administrators and let Anil go.
  ok("users_delete", json{{"id", other}}.dump());  // one admin left active
  age(admin);
  const std::string before = row_of(admin);

  struct Case {
    const char* command;
    json args;
    const char* error;
  };
  // Where a call both demotes and deactivates, the deactivation text is the one answered. The
  // cases with a new full name also show that nothing of a refused call is kept.
  for (const Case& c : {
           Case{"users_delete", {{"id", admin}}, "Cannot deactivate the last active administrator"},
           Case{
               "users_update", {{"id", admin}, {"isActive", false}}, "Cannot deactivate the last active administrator"},
           Case{"users_update",
                {{"id", admin}, {"fullName", "X"}, {"role", "manager"}, {"isActive", false}},
                "Cannot deactivate the last active administrator"},
           Case{"users_update",
                {{"id", admin}, {"fullName", "X"}, {"role", "cashier"}},
                "Cannot change the role of the last active administrator"},
       }) {
    EXPECT_EQ(refused(c.command, c.args.dump()), c.error) << c.args.dump();
    EXPECT_EQ(row_of(admin), before);
  }
  // Other changes to the last admin, and changes to other accounts, go through.
  EXPECT_TRUE(update(admin, {{"fullName", "Anil Kumar"}, {"role", "admin"}, {"isActive", true}}).is_null());
  EXPECT_TRUE(ok("users_delete", json{{"id", cashier}}.dump()).is_null());
  // The target has the admin role while one active administrator is left, yet this passes:
  // deactivating an inactive account does not lower that number.
  EXPECT_TRUE(ok("users_delete", json{{"id", other}}.dump()).is_null());  // already inactive

  // With a second active administrator, either one may go.
  EXPECT_TRUE(update(other, {{"isActive", true}}).is_null());
  EXPECT_TRUE(update(admin, {{"role", "manager"}}).is_null());
  EXPECT_EQ(refused("users_delete", json{{"id", other}}.dump()), "Cannot deactivate the last active administrator");
}

// The guard protects an active administrator from being the last to go; having none at all must
// not block changes to other accounts.
TEST_F(UsersTest, AccountsWithoutAnyAdministratorCanStillBeManaged) {
  const auto cashier = add_user("bina", "pw", "cashier");
  EXPECT_TRUE(update(cashier, {{"role", "manager"}}).is_null());
  EXPECT_TRUE(ok("users_delete", json{{"id", cashier}}.dump()).is_null());
}

TEST_F(UsersTest, DeleteDeactivatesWithoutStamping) {
  add_user("anil", "pw", "admin");
  const auto id = add_user("bina", "pw", "cashier");
  age(id);
  EXPECT_TRUE(ok("users_delete", json{{"id", id}}.dump()).is_null());
  // Repeating the call succeeds and, as the next check shows, still leaves updated_at alone,
  // whereas users_update stamps the row.
  EXPECT_TRUE(ok("users_delete", json{{"id", id}}.dump()).is_null());
  EXPECT_EQ(scalar_text("SELECT is_active || '|' || updated_at FROM users WHERE id = " + std::to_string(id)),
            std::string("0|") + kOld);
  EXPECT_TRUE(ok("users_delete", R"({"id":9999})").is_null());
  // An id sent as text is refused and not converted, even when it spells a number.
  EXPECT_EQ(refused("users_delete", R"({"id":"2"})"),
            "invalid args `id` for command `users_delete`: invalid type: string \"2\", expected i64");
}

}  // namespace
}  // namespace ostrivel::testing
