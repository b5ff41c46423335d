// First-run provisioning: the business details, the first administrator, and whether
// anyone can sign in yet.
#include <stdexcept>

#include "clock_and_log.hpp"
#include "commands/setup.hpp"
#include "core/passwords.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

// The settings rows that the before-and-after comparisons cover. A key left out here could be
// changed by a refused call without any test in this fixture noticing.
const char* const kBusinessKeys[] = {"business_name",  "business_email",      "business_phone", "business_address",
                                     "business_gstin", "business_state_code", "business_mode",  "gst_enabled"};

// The helpers read and write the tables directly instead of going through the commands, so the
// tests check what was really stored and not just what a command answered.
class SetupTest : public AppTest {
 protected:
  // Runs one query per key and gathers the texts in a map. Two snapshots can then be compared
  // whole with ==, and the order of kBusinessKeys has no effect on the result.
  std::map<std::string, std::string> business_settings() {
    std::map<std::string, std::string> out;
    for (const char* key : kBusinessKeys)
      out[key] = scalar_text(std::string("SELECT value FROM settings WHERE key = '") + key + "'");
    return out;
  }
  // id|username|full_name|role|is_active per user, and the stored hash apart.
  std::vector<std::string> users() {
    auto conn = raw();
    // Ordering by id keeps the rows in a fixed sequence, which the exact vector comparisons rely
    // on.
    SQLite::Statement q(conn, "SELECT id, username, full_name, role, is_active FROM users ORDER BY id");
    std::vector<std::string> rows;
    while (q.executeStep())
      rows.push_back(q.getColumn(0).getString() + "|" + q.getColumn(1).getString() + "|" + q.getColumn(2).getString() +
                     "|" + q.getColumn(3).getString() + "|" + q.getColumn(4).getString());
    return rows;
  }
  // Kept out of users() because each hash has its own salt, so it could never match a fixed
  // expected row. Tests pass it to passwords::verify or compare it with an earlier copy.
  std::string hash_of(const std::string& username) {
    return scalar_text("SELECT password_hash FROM users WHERE username = '" + username + "'");
  }
  // Inserts the row with plain SQL because setup_provision only yields active administrators in
  // these tests; a cashier or a deactivated account has to be put in place this way.
  void add_user(const std::string& username, const std::string& role, int active) {
    auto conn = raw();
    SQLite::Statement insert(conn,
                             "INSERT INTO users (username, password_hash, full_name, role, is_active) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, username);
    // A real hash of a known old password: a later check that "new-password" verifies can only
    // pass if the stored hash was replaced.
    insert.bind(2, passwords::hash("old-password").value());
    insert.bind(3, "Old " + username);
    insert.bind(4, role);
    insert.bind(5, active);
    insert.exec();
  }
};

TEST_F(SetupTest, TheBusinessAloneIsStoredWithItsDefaults) {
  // The capture must exist before the command runs, or its log line would be missed.
  CapturedLog setup(log::kSetup);
  EXPECT_TRUE(ok("setup_provision", R"({"business":{"business_name":"  Ravi Stores \n"},"admin":null})").is_null());
  // The name is trimmed at both ends, the absent mode falls back to "retail", and gst_enabled is
  // the text "false" because no GSTIN was given.
  EXPECT_EQ(business_settings(), (std::map<std::string, std::string>{{"business_name", "Ravi Stores"},
                                                                     {"business_email", ""},
                                                                     {"business_phone", ""},
                                                                     {"business_address", ""},
                                                                     {"business_gstin", ""},
                                                                     {"business_state_code", ""},
                                                                     {"business_mode", "retail"},
                                                                     {"gst_enabled", "false"}}));
  EXPECT_TRUE(users().empty());
  // The whole list is compared, so a second info line would fail too. The check comes before the
  // next provision, which keeps that call's logging out of it.
  EXPECT_EQ(setup.infos(), (std::vector<std::string>{"Business provisioned locally"}));
  // An absent admin is the same as null.
  EXPECT_TRUE(ok("setup_provision", R"({"business":{"business_name":"Ravi Stores"}})").is_null());
  EXPECT_TRUE(users().empty());
}

TEST_F(SetupTest, EveryDetailIsStoredAsGivenAndTheGstinDecidesGst) {
  struct Case {
    const char* business;
    const char* gstin;
    const char* mode;
    const char* gst_enabled;
  };
  // The cases share one database and each overwrites the last. The first leaves "restaurant" and
  // "true", so the second passes only if blank input really replaces stored values. It also shows
  // that an empty mode is kept as empty, while a null or absent one becomes "retail".
  for (const Case& c : {
           Case{R"({"business_name":"A","business_gstin":"27AABCU9603R1ZM","business_mode":"restaurant"})",
                "27AABCU9603R1ZM", "restaurant", "true"},
           // The GSTIN is kept trimmed and in capitals.
           Case{R"({"business_name":"A","business_gstin":"   ","business_mode":""})", "", "", "false"},
           Case{R"({"business_name":"A","business_gstin":null,"business_mode":null})", "", "retail", "false"},
           Case{R"({"business_name":"A","business_gstin":" 07aadcs0472n1z1 "})", "07AADCS0472N1Z1", "retail", "true"},
       }) {
    ok("setup_provision", std::string(R"({"business":)") + c.business + "}");
    auto stored = business_settings();
    EXPECT_EQ(stored["business_gstin"], c.gstin) << c.business;
    EXPECT_EQ(stored["business_mode"], c.mode) << c.business;
    EXPECT_EQ(stored["gst_enabled"], c.gst_enabled) << c.business;
  }
  // Only the name and the GSTIN are trimmed: the email keeps its outer spaces. The \n is a JSON
  // escape inside a raw string, so the parser turns it into the line break, and the unknown
  // "extra" key is ignored.
  ok("setup_provision", R"({"business":{"business_name":"B","business_email":" a@b.in ","business_phone":"98",)"
                        R"("business_address":"1, Main Road\nPune","business_state_code":"27","extra":5}})");
  auto stored = business_settings();
  EXPECT_EQ(stored["business_email"], " a@b.in ");
  EXPECT_EQ(stored["business_address"], "1, Main Road\nPune");
  EXPECT_EQ(stored["business_state_code"], "27");
}

TEST_F(SetupTest, TheFirstAdministratorIsCreatedWithABcryptHash) {
  EXPECT_TRUE(ok("setup_provision", R"({"business":{"business_name":"Ravi Stores"},)"
                                    R"("admin":{"username":"  ravi \t","full_name":"","password":" secret pass "}})")
                  .is_null());
  // The username is trimmed before use, and an empty full_name falls back to that trimmed
  // username, which is why "ravi" appears twice.
  EXPECT_EQ(users(), (std::vector<std::string>{"1|ravi|ravi|admin|1"}));
  const std::string hash = hash_of("ravi");
  // The prefix gives the bcrypt variant and cost 10. The 60 characters are 7 of prefix, 22 of salt
  // and 31 of digest.
  EXPECT_TRUE(hash.starts_with("$2b$10$")) << hash;
  EXPECT_EQ(hash.size(), 60u);
  EXPECT_TRUE(passwords::verify(" secret pass ", hash));  // the password is not trimmed
  EXPECT_FALSE(passwords::verify("secret pass", hash));
  EXPECT_EQ(business_settings()["business_name"], "Ravi Stores");
  EXPECT_EQ(ok("setup_has_users"), true);
  // The new administrator can sign in.
  EXPECT_EQ(ok("auth_login", R"({"username":"ravi","password":" secret pass "})")["user"]["role"], "admin");
}

// In a bcrypt string the salt is the 22 characters after the 7-character prefix, so substr(7, 22)
// compares the salts alone.
TEST_F(SetupTest, AFullNameIsTrimmedAndEachHashHasItsOwnSalt) {
  ok("setup_provision",
     R"({"business":{"business_name":"A"},"admin":{"username":"a","full_name":"  Asha Rao  ","password":"12345678"}})");
  EXPECT_EQ(users(), (std::vector<std::string>{"1|a|Asha Rao|admin|1"}));
  // The same password hashes differently every time.
  EXPECT_NE(passwords::hash("12345678").value().substr(7, 22), hash_of("a").substr(7, 22));
}

TEST_F(SetupTest, BadInputIsRefusedWithItsTextAndChangesNothing) {
  struct Case {
    std::string args;
    std::string text;
  };
  // Two kinds of refusal: a broken rule answers with its bare text, while arguments of the wrong
  // shape name the argument and the command first. Unlike admin, business may be neither absent
  // nor null. Blank names include Unicode spaces, and password length is counted in bytes.
  const Case cases[] = {
      {R"({"business":{"business_name":"   "}})", "Business name is required"},
      {R"({"business":{"business_name":"\n\t\u3000\u00a0"}})", "Business name is required"},
      {R"({"business":{"business_name":"A"},"admin":{"username":"  ","full_name":"x","password":"12345678"}})",
       "A sign-in name is required"},
      {R"({"business":{"business_name":"A"},"admin":{"username":"ravi","full_name":"x","password":"1234567"}})",
       "Password must be at least 8 characters"},
      {R"({"business":{"business_name":"A"},"admin":{"username":"ravi","full_name":"x","password":"12345"}})",
       "Password must be at least 8 characters"},
      {R"({"business":{"business_name":"A"},"admin":{"username":"ravi","full_name":"x","password":"\u00e9\u00e9\u00e9"}})",
       "Password must be at least 8 characters"},  // 3 characters, 6 bytes
      {R"({})",
       "invalid args `business` for command `setup_provision`: command setup_provision missing required key business"},
      {R"({"business":null})",
       "invalid args `business` for command `setup_provision`: invalid type: null, expected struct BusinessDetails"},
      {R"({"business":{"business_email":"a@b.in"}})",
       "invalid args `business` for command `setup_provision`: missing field `business_name`"},
      {R"({"business":{"business_name":5}})",
       "invalid args `business` for command `setup_provision`: invalid type: integer `5`, expected a string for field "
       "`business_name`"},
      {R"({"business":{"business_name":"A"},"admin":{"username":"ravi","full_name":"x"}})",
       "invalid args `admin` for command `setup_provision`: missing field `password`"},
      {R"({"business":{"business_name":"A"},"admin":"ravi"})",
       "invalid args `admin` for command `setup_provision`: invalid type: string \"ravi\", expected struct "
       "AdminAccount"},
  };
  // Taken once before the loop, so a write leaked by any case also shows in those after it. The
  // admin cases carry the valid name "A", which would appear here if the business were stored
  // before the admin was checked.
  const auto before = business_settings();
  for (const auto& c : cases) {
    EXPECT_EQ(refused("setup_provision", c.args), c.text) << c.args;
    EXPECT_EQ(business_settings(), before) << c.args;
    EXPECT_TRUE(users().empty()) << c.args;
  }
}

TEST_F(SetupTest, EightBytesAreEnoughWhateverTheCharacters) {
  // Three characters of three bytes each: nine bytes.
  EXPECT_TRUE(
      ok("setup_provision",
         R"({"business":{"business_name":"A"},"admin":{"username":"a","full_name":"","password":"\u20b9\u20b9\u20b9"}})")
          .is_null());
  // These are the UTF-8 bytes of U+20B9 three times over, so the JSON escapes must be decoded
  // before the password is hashed.
  EXPECT_TRUE(passwords::verify("\xE2\x82\xB9\xE2\x82\xB9\xE2\x82\xB9", hash_of("a")));
}

TEST_F(SetupTest, OnAFirstRunADeactivatedAccountOfThatNameBecomesTheAdministrator) {
  add_user("ravi", "cashier", 0);
  ok("setup_provision",
     R"({"business":{"business_name":"A"},"admin":{"username":"ravi","full_name":"Ravi K","password":"new-password"}})");
  // The id is still 1 and there is one row: the existing account is updated in place, with its
  // role, active flag and full name all replaced.
  EXPECT_EQ(users(), (std::vector<std::string>{"1|ravi|Ravi K|admin|1"}));
  EXPECT_TRUE(passwords::verify("new-password", hash_of("ravi")));
  EXPECT_NE(scalar_text("SELECT updated_at FROM users WHERE id = 1"), "");
}

TEST_F(SetupTest, OnceSomeoneCanSignInNoAdministratorIsHandedOut) {
  add_user("owner", "admin", 1);
  add_user("ravi", "cashier", 1);
  // Stores a name different from the "Other Shop" sent below, so a refused call that still wrote
  // the business would show.
  ok("setup_provision", R"({"business":{"business_name":"Ravi Stores"}})");
  const auto settings_before = business_settings();
  const auto users_before = users();
  const std::string ravi_hash = hash_of("ravi");
  // An active cashier, the existing administrator and an unused name all get the same refusal:
  // what counts is that someone can sign in, not whose name is asked for.
  for (const char* admin : {R"({"username":"ravi","full_name":"","password":"taken-over"})",
                            R"({"username":"owner","full_name":"","password":"taken-over"})",
                            R"({"username":"newcomer","full_name":"","password":"taken-over"})"}) {
    EXPECT_EQ(
        refused("setup_provision", std::string(R"({"business":{"business_name":"Other Shop"},"admin":)") + admin + "}"),
        commands::kAdministratorAlreadySetUp)
        << admin;
    EXPECT_EQ(business_settings(), settings_before) << admin;
    EXPECT_EQ(users(), users_before) << admin;
    // Compared separately because users() leaves the hash out, so a changed password would not
    // show there.
    EXPECT_EQ(hash_of("ravi"), ravi_hash) << admin;
  }
  // The business details alone may still be written.
  EXPECT_TRUE(ok("setup_provision", R"({"business":{"business_name":"Other Shop"},"admin":null})").is_null());
  EXPECT_EQ(business_settings()["business_name"], "Other Shop");
}

TEST_F(SetupTest, AFailedUserWriteLeavesTheSettingsAsTheyWere) {
  {
    // The block closes this connection before the command runs; the trigger stays because it is
    // part of the database schema.
    auto conn = raw();
    conn.exec("CREATE TRIGGER no_users BEFORE INSERT ON users BEGIN SELECT RAISE(ABORT, 'users are read-only'); END");
  }
  const auto before = business_settings();
  EXPECT_EQ(
      refused("setup_provision",
              R"({"business":{"business_name":"A"},"admin":{"username":"a","full_name":"","password":"12345678"}})"),
      "users are read-only");
  // RAISE(ABORT) undoes only the failing statement, not earlier ones in the transaction. The
  // settings stay unchanged only if the command itself rolls back, or writes the user first.
  EXPECT_EQ(business_settings(), before);
  // The connection is not left inside a transaction.
  EXPECT_TRUE(ok("setup_provision", R"({"business":{"business_name":"A"}})").is_null());
}

// The role plays no part: a deactivated administrator does not count, an active cashier does.
TEST_F(SetupTest, HasUsersCountsOnlyActiveUsers) {
  EXPECT_EQ(ok("setup_has_users"), false);
  add_user("gone", "admin", 0);
  EXPECT_EQ(ok("setup_has_users"), false);
  add_user("till", "cashier", 1);
  EXPECT_EQ(ok("setup_has_users"), true);
}

TEST_F(SetupTest, APoisonedLockAnswersBusyOrNoUsers) {
  // With an active user present, the false below can only come from the lock and not from an empty
  // table.
  add_user("till", "cashier", 1);
  auto poison = [&] {
    // The guard needs a name so that it is still held at the throw. It is then released during
    // unwinding, which is what marks the lock as poisoned.
    auto guard = db().lock();
    throw std::runtime_error("a command ended abnormally");
  };
  EXPECT_THROW(poison(), std::runtime_error);
  EXPECT_EQ(ok("setup_has_users"), false);
  EXPECT_EQ(refused("setup_provision", R"({"business":{"business_name":"A"}})"), "Database is busy");
  // A blank name would normally be refused with its own text, so this answer shows that the lock
  // is tried before the name is checked.
  EXPECT_EQ(refused("setup_provision", R"({"business":{"business_name":" "}})"), "Database is busy");
  EXPECT_EQ(refused("setup_load_sample_data"), "Database is busy");
}

}  // namespace
}  // namespace ostrivel::testing
