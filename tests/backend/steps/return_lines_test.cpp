// The recorded step that indexes the lines of each return, and the read it serves.
#include "migration_support.hpp"

namespace ostrivel::testing {
namespace {

// Sales & Returns reads the lines of the returns it lists through their return's index, so
// a short range costs its own returns, however many lines the shop has returned before.
TEST_F(MigrationTest, TheListedReturnsHaveTheirLinesFoundByTheirReturn) {
  start();
  exec(
      "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha', 'cashier');"
      "INSERT INTO sales (id, invoice_number, user_id, subtotal, total, payment_method, created_at) "
      "VALUES (1, 'INV-1', 1, 40, 40, 'cash', '2025-07-10 10:00:00');"
      "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, unit_price, line_total) "
      "VALUES (1, 1, 1, 'Tea', 2, 20, 40);"
      "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, total, created_at) "
      "VALUES (1, 'CN-1', 1, 'INV-1', 1, 20, 20, '2025-07-11 10:00:00');"
      "INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, unit_price, discount, "
      "line_total) VALUES (1, 1, 1, 'Tea', 1, 20, 0, 20);");
  json listed;
  const auto statements =
      statements_during([&] { listed = ok("sales_returns_get_all", R"({"from":"2025-07-01","to":"2025-07-31"})"); });
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["items"].size(), 1u);
  const auto read = std::find_if(statements.begin(), statements.end(), [](const std::string& sql) {
    return sql.find("FROM return_items ri") != std::string::npos;
  });
  ASSERT_NE(read, statements.end());
  std::string plan;
  for (const auto& step : plan_of(*read)) plan += step + "\n";
  EXPECT_NE(plan.find("SEARCH ri USING INDEX idx_return_items_return (return_id=?)"), std::string::npos) << plan;
}

}  // namespace
}  // namespace ostrivel::testing
