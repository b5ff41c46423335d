#pragma once
// A small shop for the sales tests: one cashier, a few products written straight into
// the tables, a customer and a restaurant table, the clock pinned to a June day in the
// shop's time zone, and helpers that build bills as the billing screen sends them.
#include <SQLiteCpp/Statement.h>

#include <string>

#include "clock_and_log.hpp"
#include "core/money.hpp"
#include "support.hpp"

namespace ostrivel::testing {

// Product ids of the fixture.
inline constexpr int kTea = 1;  // tracked, stock 50
inline constexpr int kBag = 2;  // untracked, stock 5
inline constexpr int kTikka = 3;  // a dish: 0.25 Paneer and 2 Gas a plate, stock 10
inline constexpr int kPaneer = 4;  // tracked ingredient, stock 10
inline constexpr int kGas = 5;  // untracked ingredient, stock 0
inline constexpr int kCustomer = 1;  // Island Stores, GSTIN 29ABCDE1234F1Z5
inline constexpr int kTable = 1;  // T1, occupied
inline constexpr int kCashier = 1;  // Asha Rao

class SalesTest : public AppTest {
 protected:
  void SetUp() override {
    clock_.at(2025, 6, 15, 11, 0);
    AppTest::SetUp();
    exec_raw(R"SQL(
      INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha Rao', 'cashier');
      INSERT INTO products (id, name, price, stock_quantity, track_inventory, hsn_code, item_code) VALUES
        (1, 'Tea', 20, 50, 1, '0902', 'T01'),
        (2, 'Bag', 5, 5, 0, NULL, NULL),
        (3, 'Paneer Tikka', 180, 10, 1, NULL, NULL),
        (4, 'Paneer', 300, 10, 1, NULL, NULL),
        (5, 'Gas', 1, 0, 0, NULL, NULL);
      INSERT INTO recipe_items (product_id, ingredient_id, quantity) VALUES (3, 4, 0.25), (3, 5, 2);
      INSERT INTO customers (id, name, phone, gstin) VALUES (1, 'Island Stores', '9845012345', '29ABCDE1234F1Z5');
      INSERT INTO tables_restaurant (id, name, status) VALUES (1, 'T1', 'occupied');
    )SQL");
  }

  void exec_raw(const std::string& sql) {
    auto conn = raw();
    conn.exec(sql);
  }
  double scalar_real(const std::string& sql) {
    auto conn = raw();
    SQLite::Statement q(conn, sql);
    return q.executeStep() ? q.getColumn(0).getDouble() : -1;
  }

  // One line as the billing screen sends it.
  static json line(int product_id, double quantity, double unit_price, const std::string& name = "Tea") {
    const double amount = quantity * unit_price;
    return json{{"product_id", product_id}, {"product_name", name}, {"quantity", quantity},
                {"unit_price", unit_price}, {"discount", 0},        {"line_total", amount}};
  }
  // A bill of the given lines: the required fields, a total of `total`, paid in cash.
  static json bill(json items, double total) {
    return json{{"user_id", kCashier}, {"subtotal", total},        {"tax_amount", 0},
                {"total", total},      {"payment_method", "cash"}, {"items", std::move(items)}};
  }
  static std::string args(const json& data) { return json{{"data", data}}.dump(); }

  // Records the bill; the new sale's id.
  std::int64_t sell(const json& data) { return ok("sales_create", args(data))["id"].get<std::int64_t>(); }

  // Records the bill through the command when its money is whole paise; otherwise as an
  // older file holds it, with a total or first payment that no door takes now: recorded
  // at nothing, then given its own figures behind the commands' back, as they were stored.
  std::int64_t sell_or_store(const json& data) {
    const double total = data["total"].get<double>();
    const json& sent = data.contains("amount_received") ? data["amount_received"] : json();
    const double received = sent.is_number() ? sent.get<double>() : total;
    if (money::is_whole_paise(total) && (received <= 0 || money::is_whole_paise(received))) return sell(data);
    json at_nothing = data;
    at_nothing["total"] = 0;
    at_nothing["amount_received"] = 0;
    const auto id = sell(at_nothing);
    auto conn = raw();
    SQLite::Statement sale(conn, "UPDATE sales SET total = ?1 WHERE id = ?2");
    sale.bind(1, total);
    sale.bind(2, id);
    sale.exec();
    if (received > 0) {
      SQLite::Statement payment(conn,
                                "INSERT INTO sale_payments (sale_id, amount, method, notes, user_id) "
                                "SELECT id, ?1, payment_method, notes, user_id FROM sales WHERE id = ?2");
      payment.bind(1, received);
      payment.bind(2, id);
      payment.exec();
    }
    if (data.contains("customer_id") && data["customer_id"].is_number()) {
      SQLite::Statement customer(conn, "UPDATE customers SET total_purchases = total_purchases + ?1 WHERE id = ?2");
      customer.bind(1, total);
      customer.bind(2, data["customer_id"].get<std::int64_t>());
      customer.exec();
    }
    return id;
  }

  // Moves a sale's stored time (UTC), as if it had been recorded then.
  void stamp(std::int64_t sale_id, const std::string& utc) {
    exec_raw("UPDATE sales SET created_at = '" + utc + "' WHERE id = " + std::to_string(sale_id));
  }

  // Row counts of everything a sale or a return writes, and the two series counters.
  std::string ledger() {
    return scalar_text(
        "SELECT (SELECT COUNT(*) FROM sales) || '/' || (SELECT COUNT(*) FROM sale_items) || '/' || "
        "(SELECT COUNT(*) FROM inventory_movements) || '/' || (SELECT COUNT(*) FROM sale_payments) || '/' || "
        "(SELECT COUNT(*) FROM sales_returns) || '/' || (SELECT COUNT(*) FROM return_items) || '/' || "
        "(SELECT group_concat(stock_quantity) FROM products) || '/' || "
        "(SELECT total_purchases FROM customers WHERE id = 1) || '/' || "
        "(SELECT status FROM tables_restaurant WHERE id = 1) || '/' || "
        "(SELECT group_concat(next_number) FROM document_series WHERE doc_type IN ('sales', 'credit_note'))");
  }

  PinnedClock clock_;
};

}  // namespace ostrivel::testing
