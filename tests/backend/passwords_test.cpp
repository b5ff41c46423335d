// Password hashes and session tokens.
#include <regex>
#include <set>

#include "core/passwords.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

TEST(Passwords, HashesAreBcrypt2bCost10WithAFreshSalt) {
  auto first = passwords::hash("secret123");
  auto second = passwords::hash("secret123");
  // Stops the test here on a failed hash, since the lines below dereference both results.
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_TRUE(first->starts_with("$2b$10$")) << *first;
  // The 60 characters are the 7 of the prefix, 22 of salt and 31 of digest.
  EXPECT_EQ(first->size(), 60u);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(passwords::verify("secret123", *first));
  EXPECT_TRUE(passwords::verify("secret123", *second));
  EXPECT_FALSE(passwords::verify("secret124", *first));
  EXPECT_FALSE(passwords::verify("", *first));
}

TEST(Passwords, AnythingButABcryptTextNeverMatches) {
  // The second text equals the password itself, so a plain comparison would wrongly match; the
  // last has the right prefix but is cut short.
  for (const char* stored : {"", "secret123", "$1$abc$def", "*0", "$2b$10$short"})
    EXPECT_FALSE(passwords::verify("secret123", stored)) << stored;
  auto empty = passwords::hash("");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(passwords::verify("", *empty));
}

TEST(Passwords, OnlyTheFirst72BytesCount) {
  // Fills all 72 bytes, so both tails fall past the limit, while 71 letters still fail because the
  // 72nd byte counts.
  const std::string base(72, 'a');
  auto h = passwords::hash(base + "tail-one");
  ASSERT_TRUE(h.ok());
  EXPECT_TRUE(passwords::verify(base + "tail-two", *h));
  EXPECT_FALSE(passwords::verify(std::string(71, 'a'), *h));
}

TEST(SessionTokens, AreLowercaseUuidVersion4) {
  std::set<std::string> seen;
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (int i = 0; i < 50; ++i) {
    auto token = passwords::new_session_token();
    EXPECT_TRUE(std::regex_match(token, form)) << token;
    seen.insert(token);
  }
  // The set drops repeats, so a size of 50 means no token came twice.
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace ostrivel::testing
