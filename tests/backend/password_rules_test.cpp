// A password with a NUL character: the hasher would stop at it, so "secret\0tail" would
// sign in as "secret". Every way of setting a password refuses it before hashing, and a
// sign-in attempt carrying one never matches.
#include "core/passwords.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

using PasswordRulesTest = AppTest;

// JSON text of a password holding a NUL: the page sends it as the \u0000 escape.
const char* kWithNul = "secret\\u0000tail";
const char* kEightNuls = "\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000";

TEST_F(PasswordRulesTest, EveryPathThatSetsAPasswordRefusesANul) {
  const std::string admin_id =
      ok("users_create", R"({"data":{"username":"owner","password":"goodpass1","full_name":"O","role":"admin"}})")
          .dump();
  const auto users_before = scalar_int("SELECT COUNT(*) FROM users");
  const std::string hash_before = scalar_text("SELECT password_hash FROM users WHERE username = 'owner'");

  struct Case {
    const char* command;
    std::string args;
  };
  const std::vector<Case> cases = {
      {"users_create",
       std::string(R"({"data":{"username":"nul","password":")") + kWithNul + R"(","full_name":"N","role":"cashier"}})"},
      {"users_create", std::string(R"({"data":{"username":"nul8","password":")") + kEightNuls +
                           R"(","full_name":"N","role":"cashier"}})"},
      {"users_update", R"({"id":)" + admin_id + R"(,"password":")" + kWithNul + R"("})"},
      // The profile's change sends the current password with the new one.
      {"users_update", R"({"id":)" + admin_id + R"(,"password":")" + kWithNul + R"(","currentPassword":"goodpass1"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refused(c.command, c.args), passwords::kPasswordHasNul) << c.command << " " << c.args;

  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM users"), users_before);
  EXPECT_EQ(scalar_text("SELECT password_hash FROM users WHERE username = 'owner'"), hash_before);
  EXPECT_EQ(ok("auth_login", R"({"username":"owner","password":"goodpass1"})")["success"], true);
}

TEST_F(PasswordRulesTest, ProvisioningRefusesANulBeforeItsLengthRule) {
  for (const char* password : {kWithNul, kEightNuls}) {
    const std::string args =
        std::string(
            R"({"business":{"business_name":"Ravi Stores"},"admin":{"username":"ravi","full_name":"Ravi","password":")") +
        password + R"("}})";
    EXPECT_EQ(refused("setup_provision", args), passwords::kPasswordHasNul) << password;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM users"), 0);
  EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'business_name'"), "");
}

TEST_F(PasswordRulesTest, ASignInWithANulNeverMatches) {
  ok("users_create", R"({"data":{"username":"asha","password":"secret","full_name":"A","role":"cashier"}})");
  auto reply = ok("auth_login", std::string(R"({"username":"asha","password":")") + kWithNul + R"("})");
  EXPECT_EQ(reply["success"], false);
  EXPECT_EQ(reply["error"], "Invalid password");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sessions"), 0);
  EXPECT_EQ(ok("auth_login", R"({"username":"asha","password":"secret"})")["success"], true);
}

}  // namespace
}  // namespace ostrivel::testing
