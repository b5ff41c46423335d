// The command table against the contract with the page: every command answers to its
// name, reads exactly its keys in order with their kinds, and refuses each missing
// required key by name before its body runs.
#include <regex>

#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Each contract row is compared as text with what the running command table reports about itself.
// One test turns both sides into maps from name to argument specs and compares them whole. Another
// walks each command's arguments in order, leaves out one required key at a time and compares the
// exact refusal. The last calls the commands that take no arguments with members they do not know.
// The last two walk the table itself and not the rows, so a new command is covered there once it
// is registered, while the first also needs its row.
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
    {"users_update",
     {"id:integer", "fullName:text?", "role:text?", "password:text?", "isActive:flag?", "currentPassword:text?"}},
    {"users_delete", {"id:integer"}},
    {"setup_provision", {"business:BusinessDetails", "admin:AdminAccount?"}},
    {"setup_has_users", {}},
    {"setup_load_sample_data", {}},
    {"numbering_get_all", {}},
    {"numbering_update", {"update:SeriesUpdate"}},
    {"parties_create", {"data:CreateParty"}},
    {"parties_update", {"id:integer", "data:CreateParty"}},
    {"parties_delete", {"id:integer"}},
    {"parties_get_all", {"search:text?", "partyType:text?", "limit:integer?", "offset:integer?"}},
    {"parties_get_balances", {}},
    {"parties_get_by_id", {"id:integer"}},
    {"parties_count", {"search:text?", "partyType:text?"}},
    {"parties_get_ledger", {"partyId:integer", "from:text?", "to:text?", "limit:integer?", "offset:integer?"}},
    {"parties_get_ledger_summary", {"partyId:integer", "from:text?", "to:text?"}},
    {"services_create", {"data:CreateService"}},
    {"services_update", {"id:integer", "data:CreateService"}},
    {"services_delete", {"id:integer"}},
    {"services_get_all", {"filters:ServiceFilters?"}},
    {"service_categories_create", {"data:CreateServiceCategory"}},
    {"service_categories_update", {"id:integer", "data:CreateServiceCategory"}},
    {"service_categories_delete", {"id:integer"}},
    {"service_categories_get_all", {}},
    {"tables_get_all", {}},
    {"tables_create", {"data:CreateTable"}},
    {"tables_update_status", {"id:integer", "status:text"}},
    {"tables_delete", {"id:integer"}},
    {"table_orders_save", {"tableId:integer", "userId:integer?", "items:list of IncomingItem"}},
    {"table_orders_send_kot", {"orderId:integer"}},
    {"table_order_items_void", {"itemId:integer", "reason:text", "userId:integer?"}},
    {"table_orders_assign_invoice", {"orderId:integer"}},
    {"table_orders_set_invoice", {"orderId:integer", "invoiceNumber:text"}},
    {"table_orders_close", {"orderId:integer", "status:text", "saleId:integer?", "reason:text?"}},
    {"table_orders_get", {"orderId:integer"}},
    {"table_orders_for_table", {"tableId:integer"}},
    {"table_orders_get_open", {}},
    {"table_orders_list", {"from:text", "to:text"}},
    {"table_orders_kot_reconciliation", {"from:text", "to:text"}},
    {"restaurant_report", {"from:text", "to:text"}},
    {"purchases_create", {"data:CreatePurchase"}},
    {"purchases_get_all", {"from:text?", "to:text?"}},
    {"suppliers_create", {"data:CreateSupplier"}},
    {"suppliers_update", {"id:integer", "data:CreateSupplier"}},
    {"suppliers_get_all", {}},
    {"purchase_orders_create", {"data:CreatePurchaseOrder"}},
    {"purchase_orders_update", {"id:integer", "data:CreatePurchaseOrder"}},
    {"purchase_orders_delete", {"id:integer"}},
    {"purchase_orders_get_all", {"status:text?"}},
    {"purchase_orders_get_by_id", {"id:integer"}},
    {"purchase_orders_update_status", {"id:integer", "status:text"}},
    {"purchase_orders_convert_to_purchase", {"id:integer", "userId:integer"}},
    {"purchases_get_by_id", {"id:integer"}},
    {"purchase_returns_create",
     {"purchaseId:integer", "userId:integer", "reason:text?", "items:list of PurchaseReturnItemIn"}},
    {"purchase_returns_get_all", {}},
    {"purchase_returns_count", {}},
    {"purchase_returns_get_by_id", {"id:integer"}},
    {"tasks_get_all", {"filters:TaskFilters?"}},
    {"tasks_create", {"data:CreateTask"}},
    {"tasks_update", {"id:integer", "data:CreateTask"}},
    {"tasks_delete", {"id:integer"}},
    {"chats_get_users", {"currentUserId:integer?"}},
    {"chats_get_messages", {"userId:integer", "currentUserId:integer?"}},
    {"chats_send_message", {"data:SendMessage"}},
    {"chats_mark_read", {"userId:integer", "currentUserId:integer?"}},
    {"amc_create", {"data:CreateAmc"}},
    {"amc_update", {"id:integer", "data:CreateAmc"}},
    {"amc_delete", {"id:integer"}},
    {"amc_get_all", {"filters:AmcFilters?"}},
    {"amc_count", {"filters:AmcFilters?"}},
    {"amc_get_expiring", {"days:integer?"}},
    {"apps_get_all", {}},
    {"apps_connect", {"id:text"}},
    {"apps_disconnect", {"id:text"}},
    {"products_get_all", {"filters:ProductFilters?"}},
    {"products_count", {"filters:ProductFilters?"}},
    {"products_get_by_id", {"id:integer"}},
    {"products_get_by_barcode", {"barcode:text"}},
    {"products_search_by_code", {"code:text"}},
    {"products_create", {"data:CreateProduct"}},
    {"products_update", {"id:integer", "data:CreateProduct"}},
    {"products_delete", {"id:integer"}},
    {"categories_get_all", {}},
    {"categories_count_products", {}},
    {"categories_create", {"data:CreateCategory"}},
    {"categories_update", {"id:integer", "data:CreateCategory"}},
    {"categories_delete", {"id:integer"}},
    {"inventory_get_levels",
     {"lowStockOnly:flag?", "limit:integer?", "offset:integer?", "search:text?", "outOnly:flag?"}},
    {"inventory_get_low_stock", {"limit:integer?", "offset:integer?", "emptiestFirst:flag?"}},
    {"inventory_count_levels", {"lowStockOnly:flag?", "search:text?", "outOnly:flag?"}},
    {"inventory_get_summary", {"lowStockOnly:flag?"}},
    {"inventory_adjust", {"data:StockAdjustment"}},
    {"inventory_get_movements",
     {"productId:integer?", "from:text?", "to:text?", "movementType:text?", "limit:integer?"}},
    {"recipe_get", {"productId:integer"}},
    {"recipe_save", {"productId:integer", "lines:list of IncomingLine"}},
    {"recipe_short_dishes", {"threshold:number?"}},
    {"sales_create", {"data:CreateSale"}},
    {"sales_record_payment",
     {"saleId:integer", "amount:number", "method:text", "reference:text?", "notes:text?", "userId:integer?"}},
    {"sales_payment_summary", {"saleId:integer"}},
    {"sales_get_all", {"from:text?", "to:text?", "status:text?", "limit:integer?", "invoiceNumber:text?"}},
    {"sales_get_by_id", {"id:integer"}},
    {"sales_get_next_invoice", {}},
    {"sales_export_data", {"from:text", "to:text"}},
    {"sales_returns_create", {"saleId:integer", "userId:integer", "reason:text?", "items:list of objects"}},
    {"sales_returns_preview", {"saleId:integer", "items:list of objects"}},
    {"sales_returns_get_all", {"from:text?", "to:text?", "limit:integer?"}},
    {"sales_returns_count", {}},
    {"sales_returns_get_totals", {"from:text?", "to:text?"}},
    {"held_bills_get_all", {}},
    {"held_bills_create", {"data:CreateHeldBill"}},
    {"held_bills_delete", {"id:integer"}},
    {"customers_get_all", {"search:text?"}},
    {"customers_count", {}},
    {"customers_create", {"data:CreateCustomer"}},
    {"customers_update", {"id:integer", "data:CreateCustomer"}},
    {"customers_delete", {"id:integer"}},
    {"reports_sales", {"from:text", "to:text", "groupBy:text?"}},
    {"reports_top_products", {"from:text", "to:text", "limit:integer?"}},
    {"reports_daily_summary", {"date:text"}},
};

// Writes a registered argument in the notation of the contract rows: key limit, kind integer,
// optional gives "limit:integer?". The two sides are compared as plain strings, so a change of
// notation here has to be made in the rows as well.
std::string spec_of(const ArgSpec& a) { return a.key + ":" + a.kind + (a.optional ? "?" : ""); }

using ConformanceTest = AppTest;

// The maps are keyed by name, so the order in which commands are registered, or listed in the
// contract, does not matter. The order of the arguments does, because they stay in a vector.
TEST_F(ConformanceTest, TheTableHoldsExactlyTheContractedCommands) {
  std::map<std::string, std::vector<std::string>> registered;
  for (const auto& e : command_table().entries()) {
    // regex_match must cover the whole name: at least two lower-case words joined by single
    // underscores. "amc_get_all" passes; "login", "Amc_get" or a name with a digit would not.
    EXPECT_TRUE(std::regex_match(e.name, std::regex("[a-z]+(_[a-z]+)+"))) << e.name;
    std::vector<std::string> args;
    for (const auto& a : e.args) args.push_back(spec_of(a));
    // emplace keeps the first entry and returns false in second when the name is already there, so
    // a repeated name is reported here and not silently folded into the map.
    EXPECT_TRUE(registered.emplace(e.name, args).second) << "registered twice: " << e.name;
  }
  std::map<std::string, std::vector<std::string>> contracted;
  // The character pointers are turned into strings so that the comparison goes by content and not
  // by address.
  for (const auto& row : kContract) contracted[row.name] = std::vector<std::string>(row.args.begin(), row.args.end());
  // Equality works in both directions: a command without a row fails, and so does a row without a
  // command, as does a difference in a key, its kind, its position or its question mark.
  EXPECT_EQ(registered, contracted);
}

// For sales_record_payment the calls are {} refused for saleId, {"saleId":1} refused for amount,
// and {"saleId":1,"amount":1.5} refused for method. The optional keys after that are filled in
// without a check of their own.
TEST_F(ConformanceTest, EachMissingRequiredKeyIsRefusedByName) {
  // A well-formed sample of each plain kind; records are checked by their own tests.
  auto sample = [](const std::string& kind) -> std::optional<json> {
    // The strings are the kinds as the table spells them. A kind that is not listed, such as
    // CreateUser or "list of objects", yields nullopt and ends the walk for its command.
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
    // The object starts empty for each command and grows by one key per round, so the walk depends
    // on the arguments being listed in the order in which the command reads them.
    for (const auto& a : e.args) {
      // Leaving out an optional key is no error, so only required keys are expected to be refused.
      if (!a.optional) {
        // The check comes before the key is added below; after that, the refusal would name a
        // later key or the body would run. For auth_login the first text is "invalid args
        // `username` for command `auth_login`: command auth_login missing required key username".
        EXPECT_EQ(refused(e.name, before.dump()), "invalid args `" + a.key + "` for command `" + e.name +
                                                      "`: command " + e.name + " missing required key " + a.key);
      }
      auto value = sample(a.kind);
      // A key without a sample has already had its own absence checked above, but nothing
      // well-formed can be put in its place, so keys after it are not reached. In the contract
      // only an optional one, the admin of setup_provision, follows such a key.
      if (!value) break;
      // Optional keys are filled in too, so a required key that follows one is tested with the
      // optional one present, as with items after userId in table_orders_save.
      before[a.key] = *value;
    }
  }
}

TEST_F(ConformanceTest, CommandsWithoutArgumentsIgnoreExtraMembers) {
  for (const auto& e : command_table().entries()) {
    if (e.args.empty()) {
      // These commands really run, including ones that change state such as auth_logout and
      // setup_load_sample_data, so each has to succeed after those listed before it. The "db"
      // member checks that an argument of that name does not disturb the database handle, which
      // bodies receive separately from the JSON.
      EXPECT_TRUE(call(e.name, R"({"unused":1,"db":null})").ok) << e.name;
    }
  }
}

}  // namespace
}  // namespace ostrivel::testing
