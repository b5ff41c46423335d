// Reply key order: a declared record comes out with its keys in field order, an object
// built key by key with its keys sorted. The page reads by key, but stored files, logs
// and the other callers see the order, so it is fixed.
#include <algorithm>

#include "commands/auth.hpp"
#include "commands/numbering.hpp"
#include "commands/sales.hpp"
#include "commands/sales_returns.hpp"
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
  expect_written_in_field_order<commands::SaleCreated>();
  expect_written_in_field_order<commands::PaymentSummary>();
  expect_written_in_field_order<commands::SalePayment>();
  expect_written_in_field_order<commands::SaleListRow>();
  expect_written_in_field_order<commands::SaleDetail>();
  expect_written_in_field_order<commands::SaleDetailItem>();
  expect_written_in_field_order<commands::SalesExportRow>();
  expect_written_in_field_order<commands::SalesReturnCreated>();
  expect_written_in_field_order<commands::SalesReturn>();
  expect_written_in_field_order<commands::SalesReturnItem>();
  expect_written_in_field_order<commands::SalesReturnPreview>();
}

// These replies were objects built key by key, so the page, stored files and logs have
// always seen their keys sorted; their records keep that order.
template <class T>
void expect_sorted_fields() {
  const auto names = field_names<T>();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << T::record_name;
}

TEST(ReplyOrder, TheSaleDetailExportAndReturnRecordsKeepTheirKeysSorted) {
  expect_sorted_fields<commands::SalePayment>();
  expect_sorted_fields<commands::SaleDetail>();
  expect_sorted_fields<commands::SaleDetailItem>();
  expect_sorted_fields<commands::SalesExportRow>();
  expect_sorted_fields<commands::SalesReturnCreated>();
  expect_sorted_fields<commands::SalesReturn>();
  expect_sorted_fields<commands::SalesReturnItem>();
  expect_sorted_fields<commands::SalesReturnPreview>();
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
            (std::vector<std::string>{"doc_type", "label", "prefix", "include_fy", "separator", "padding",
                                      "next_number", "reset_period", "period_key", "preview", "too_long"}));
  EXPECT_EQ(keys_of(ok_ordered("users_get_all")[0]), field_names<commands::User>());
}

}  // namespace
}  // namespace ostrivel::testing
