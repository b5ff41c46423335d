// The counts and sums that screens show instead of whole lists: each equals what the
// screen used to work out from the list it fetched (the length, the parties' balances
// and best customers, the products of each category) over rows written through SQL.
#include <algorithm>
#include <map>

#include "catalogue_support.hpp"

namespace ostrivel::testing {
namespace {

class ListCountsTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    user_ = add_user("Meena Iyer");
  }
  std::int64_t user_ = 0;
};

// The page's old sums: each active party's sales less its purchases, and the five best
// customers by a stable sort of the list (by name) on their sales.
json old_party_figures(const json& parties) {
  double receivables = 0;
  double payables = 0;
  std::vector<json> top;
  for (const auto& p : parties) {
    const double balance = p["total_sales"].get<double>() - p["total_purchases"].get<double>();
    if (balance > 0)
      receivables += balance;
    else if (balance < 0)
      payables -= balance;
    const std::string type = p["type"];
    if ((type == "customer" || type == "both") && p["total_sales"].get<double>() > 0)
      top.push_back({{"name", p["name"]}, {"total", p["total_sales"]}});
  }
  std::stable_sort(top.begin(), top.end(),
                   [](const json& a, const json& b) { return a["total"].get<double>() > b["total"].get<double>(); });
  if (top.size() > 5) top.resize(5);
  return {{"receivables", receivables}, {"payables", payables}, {"top_customers", top}};
}

TEST_F(ListCountsTest, EachCountIsTheLengthOfItsList) {
  struct List {
    const char* list;
    const char* list_args;
    const char* count;
    const char* count_args;
  };
  const std::vector<List> lists = {
      {"customers_get_all", "{}", "customers_count", "{}"},
      {"sales_returns_get_all", "{}", "sales_returns_count", "{}"},
      {"purchase_returns_get_all", "{}", "purchase_returns_count", "{}"},
      {"amc_get_all", R"({"filters":{"status":"active"}})", "amc_count", R"({"filters":{"status":"active"}})"},
      {"amc_get_all", R"({"filters":{"status":"expired"}})", "amc_count", R"({"filters":{"status":"expired"}})"},
      {"amc_get_all", "{}", "amc_count", "{}"},
  };
  auto check = [&](const char* when) {
    for (const List& l : lists)
      EXPECT_EQ(ok(l.count, l.count_args), json(ok(l.list, l.list_args).size()))
          << l.count << l.count_args << " " << when;
  };
  check("with none");
  exec("INSERT INTO customers (name, phone) VALUES ('Asha', '98400'), ('Bala', NULL), ('asha', '1')");
  exec("INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method) VALUES ('INV-1', " +
       std::to_string(user_) + ", 100, 100, 'cash')");
  exec(
      "INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total) "
      "VALUES ('RET-1', 1, 'INV-1', " +
      std::to_string(user_) + ", 10, 0, 10), ('RET-2', 1, 'INV-1', " + std::to_string(user_) + ", 5, 0, 5)");
  exec(
      "INSERT INTO purchase_returns (return_number, purchase_id, user_id, subtotal, tax_amount, total) VALUES "
      "('PR-1', 7, " +
      std::to_string(user_) + ", 1, 0, 1)");
  // A contract far in the future and one long over: the refresh gives them their status.
  exec(
      "INSERT INTO amc_contracts (product_service_name, start_date, end_date, status) VALUES "
      "('Chiller', '2020-01-01', '2999-12-31', 'active'), ('Oven', '2020-01-01', '2021-01-01', 'active'), "
      "('Fryer', '2020-01-01', '2999-06-30', 'expired')");
  check("with rows");
  EXPECT_EQ(ok("customers_count"), json(3));
  EXPECT_EQ(ok("sales_returns_count"), json(2));
  EXPECT_EQ(ok("purchase_returns_count"), json(1));
  EXPECT_EQ(ok("amc_count", R"({"filters":{"status":"active"}})"), json(2));
}

TEST_F(ListCountsTest, PartyBalancesAndBestCustomersAreWhatThePageAddedUp) {
  EXPECT_EQ(ok("parties_get_balances"), old_party_figures(ok("parties_get_all")));
  // Owed both ways, settled, inactive, vendors with sales, sales below 0, ties in sales
  // and names, and more than five customers.
  exec(
      "INSERT INTO parties (name, type, total_sales, total_purchases, is_active) VALUES "
      "('Ravi', 'customer', 500, 0, 1), ('Kumar', 'vendor', 300, 1000.5, 1), ('Devi', 'both', 800, 200, 1), "
      "('Gone', 'customer', 9000, 0, 0), ('Even', 'both', 40, 40, 1), ('Anil', 'customer', 500, 0, 1), "
      "('Zoya', 'customer', 120.25, 0, 1), ('Mala', 'customer', 60, 0, 1), ('Nila', 'customer', 500, 0, 1), "
      "('Owen', 'customer', 0, 25, 1), ('Anil', 'customer', 700, 10, 1), ('Farid', 'customer', -20, 0, 1)");
  exec("UPDATE parties SET opening_balance = 1000 WHERE name = 'Ravi'");  // never part of a balance
  const json figures = ok("parties_get_balances");
  EXPECT_EQ(figures, old_party_figures(ok("parties_get_all")));
  std::vector<std::string> names;
  for (const auto& c : figures["top_customers"]) names.push_back(c["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Devi", "Anil", "Anil", "Nila", "Ravi"}));
}

TEST_F(ListCountsTest, CategoryCountsAreTheActiveProductsOfEachCategory) {
  const auto dairy = add_category({{"name", "Dairy"}});
  const auto grains = add_category({{"name", "Grains"}});
  const auto empty = add_category({{"name", "Empty"}});
  add_product({{"name", "Milk"}, {"category_id", dairy}});
  add_product({{"name", "Curd"}, {"category_id", dairy}, {"track_inventory", false}});
  add_product({{"name", "Ghee"}, {"category_id", dairy}, {"is_raw_material", true}});
  add_product({{"name", "Rice"}, {"category_id", grains}});
  add_product({{"name", "Loose"}});
  ok("products_delete", json{{"id", add_product({{"name", "Old atta"}, {"category_id", grains}})}}.dump());
  // The page counted the active products' category ids.
  std::map<std::int64_t, std::int64_t> expected;
  for (const auto& p : ok("products_get_all", R"({"filters":null})"))
    if (!p["category_id"].is_null()) ++expected[p["category_id"].get<std::int64_t>()];
  std::map<std::int64_t, std::int64_t> counted;
  for (const auto& c : ok("categories_count_products")) counted[c["category_id"]] = c["count"];
  EXPECT_EQ(counted, expected);
  EXPECT_EQ(counted, (std::map<std::int64_t, std::int64_t>{{dairy, 3}, {grains, 1}}));
  EXPECT_EQ(counted.count(empty), 0u);
}

}  // namespace
}  // namespace ostrivel::testing
