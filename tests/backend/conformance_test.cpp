// The command table against the contract with the page: every command answers to its
// name, reads exactly its keys in order with their kinds, and refuses each missing
// required key by name before its body runs.
#include <regex>

#include "support.hpp"

namespace ostrivel::testing {
namespace {

struct Row {
  const char* name;
  std::vector<const char*> args;  // "key:kind" or "key:kind?" for optional
};

// Grows with every command group that lands.
const std::vector<Row> kContract = {
    {"settings_get", {"key:text"}},
    {"settings_set", {"key:text", "value:text"}},
    {"settings_get_all", {}},
    {"settings_set_multiple", {"settings:text map"}},
    {"auth_login", {"username:text", "password:text"}},
    {"auth_logout", {}},
    {"auth_get_session", {"token:text"}},
    {"users_get_all", {}},
    {"users_create", {"data:CreateUser"}},
    {"users_update", {"id:integer", "fullName:text?", "role:text?", "password:text?", "isActive:flag?", "currentPassword:text?"}},
    {"users_delete", {"id:integer"}},
    {"setup_provision", {"business:BusinessDetails", "admin:AdminAccount?"}},
    {"setup_has_users", {}},
    {"setup_load_sample_data", {}},
    {"numbering_get_all", {}},
    {"numbering_update", {"update:SeriesUpdate"}},
    {"sales_create", {"data:CreateSale"}},
    {"sales_record_payment",
     {"saleId:integer", "amount:number", "method:text", "reference:text?", "notes:text?", "userId:integer?"}},
    {"sales_payment_summary", {"saleId:integer"}},
    {"sales_get_all", {"from:text?", "to:text?", "status:text?", "limit:integer?"}},
    {"sales_get_by_id", {"id:integer"}},
    {"sales_get_next_invoice", {}},
    {"sales_export_data", {"from:text", "to:text"}},
    {"sales_returns_create", {"saleId:integer", "userId:integer", "reason:text?", "items:list of objects"}},
    {"sales_returns_get_all", {}},
    {"held_bills_get_all", {}},
    {"held_bills_create", {"data:CreateHeldBill"}},
    {"held_bills_delete", {"id:integer"}},
    {"customers_get_all", {"search:text?"}},
    {"customers_create", {"data:CreateCustomer"}},
    {"customers_update", {"id:integer", "data:CreateCustomer"}},
    {"customers_delete", {"id:integer"}},
    {"reports_sales", {"from:text", "to:text", "groupBy:text?"}},
    {"reports_top_products", {"from:text", "to:text", "limit:integer?"}},
    {"reports_daily_summary", {"date:text"}},
};

std::string spec_of(const ArgSpec& a) { return a.key + ":" + a.kind + (a.optional ? "?" : ""); }

using ConformanceTest = AppTest;

TEST_F(ConformanceTest, TheTableHoldsExactlyTheContractedCommands) {
  std::map<std::string, std::vector<std::string>> registered;
  for (const auto& e : command_table().entries()) {
    EXPECT_TRUE(std::regex_match(e.name, std::regex("[a-z]+(_[a-z]+)+"))) << e.name;
    std::vector<std::string> args;
    for (const auto& a : e.args) args.push_back(spec_of(a));
    EXPECT_TRUE(registered.emplace(e.name, args).second) << "registered twice: " << e.name;
  }
  std::map<std::string, std::vector<std::string>> contracted;
  for (const auto& row : kContract) contracted[row.name] = std::vector<std::string>(row.args.begin(), row.args.end());
  EXPECT_EQ(registered, contracted);
}

TEST_F(ConformanceTest, EachMissingRequiredKeyIsRefusedByName) {
  // A well-formed sample of each plain kind; records are checked by their own tests.
  auto sample = [](const std::string& kind) -> std::optional<json> {
    if (kind == "text") return json("x");
    if (kind == "integer") return json(1);
    if (kind == "number") return json(1.5);
    if (kind == "flag") return json(true);
    if (kind == "text map") return json::object();
    return std::nullopt;
  };
  for (const auto& e : command_table().entries()) {
    // Every argument before the missing one is present and well-formed, so the
    // refusal must name exactly that key.
    json before = json::object();
    for (const auto& a : e.args) {
      if (!a.optional) {
        EXPECT_EQ(refused(e.name, before.dump()), "invalid args `" + a.key + "` for command `" + e.name +
                                                      "`: command " + e.name + " missing required key " + a.key);
      }
      auto value = sample(a.kind);
      if (!value) break;
      before[a.key] = *value;
    }
  }
}

TEST_F(ConformanceTest, CommandsWithoutArgumentsIgnoreExtraMembers) {
  for (const auto& e : command_table().entries()) {
    if (e.args.empty()) {
      EXPECT_TRUE(call(e.name, R"({"unused":1,"db":null})").ok) << e.name;
    }
  }
}

}  // namespace
}  // namespace ostrivel::testing
