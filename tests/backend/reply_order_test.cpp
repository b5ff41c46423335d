// Reply key order: a declared record comes out with its keys in field order, an object
// built key by key with its keys sorted. The page reads by key, but stored files, logs
// and the other callers see the order, so it is fixed.
#include "commands/auth.hpp"
#include "commands/numbering.hpp"
#include "commands/users.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

template <class T>
void expect_written_in_field_order() {
  const reply_json written = to_json_value(T{});
  EXPECT_EQ(keys_of(written), field_names<T>()) << T::record_name;
}

TEST(ReplyOrder, EveryReplyRecordIsWrittenInFieldOrder) {
  expect_written_in_field_order<commands::User>();
  expect_written_in_field_order<commands::SessionUser>();
  expect_written_in_field_order<commands::LoginResponse>();
  expect_written_in_field_order<commands::DocumentSeries>();
}

TEST(ReplyOrder, AnObjectBuiltKeyByKeyIsSortedAndNestedRecordsKeepTheirOrder) {
  json built;
  built["zeta"] = 1;
  built["alpha"] = 2;
  built["Mid"] = 3;
  EXPECT_EQ(keys_of(to_json_value(built)), (std::vector<std::string>{"Mid", "alpha", "zeta"}));

  commands::LoginResponse login;
  login.user = commands::SessionUser{};
  const reply_json written = to_json_value(std::vector<commands::LoginResponse>{login});
  EXPECT_EQ(keys_of(written[0]["user"]), field_names<commands::SessionUser>());
}

using ReplyOrderTest = AppTest;

TEST_F(ReplyOrderTest, CommandsAnswerTheirRecordsInFieldOrderThroughEveryLayer) {
  ok("users_create", R"({"data":{"username":"asha","password":"pw","full_name":"Asha","role":"admin"}})");
  const auto login = ok_ordered("auth_login", R"({"username":"asha","password":"pw"})");
  EXPECT_EQ(keys_of(login), (std::vector<std::string>{"success", "user", "token", "error"}));
  EXPECT_EQ(keys_of(login["user"]), (std::vector<std::string>{"id", "username", "full_name", "role", "is_active"}));
  // The text the bridges send keeps the order too.
  EXPECT_TRUE(reply_text(login).starts_with(R"({"success":true,"user":{"id":1,"username":"asha")"));

  const auto series = ok_ordered("numbering_get_all");
  ASSERT_FALSE(series.empty());
  EXPECT_EQ(keys_of(series[0]),
            (std::vector<std::string>{"doc_type", "label", "prefix", "include_fy", "separator", "padding", "next_number",
                                      "reset_period", "period_key", "preview", "too_long"}));
  EXPECT_EQ(keys_of(ok_ordered("users_get_all")[0]), field_names<commands::User>());
}

}  // namespace
}  // namespace ostrivel::testing
