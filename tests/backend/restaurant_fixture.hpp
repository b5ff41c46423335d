#pragma once
// The restaurant that restaurant tests serve in: user 1, tables T1 (id 1, 4 seats) and T2
// (id 2, 2 seats) on the floor Main; the clock stands at 14 July 2025, 12:00 in the shop
// (UTC+5:30). Orders are taken through the commands; sales, which belong to billing, are
// written as rows.
#include <sqlite3.h>

#include <string>

#include "clock_and_log.hpp"
#include "support.hpp"

namespace ostrivel::testing {

// While alive, the commands' own connection refuses to prepare a statement that calls
// the named function (SQLITE_FUNCTION, "", name) or reads the named column
// (SQLITE_READ, table, column): a statement that cannot be run, while the others can.
class RefusedStatements {
 public:
  RefusedStatements(DbState& db, int action, std::string first, std::string second)
      : db_(db), action_(action), first_(std::move(first)), second_(std::move(second)) {
    auto guard = db_.lock();
    sqlite3_set_authorizer(guard->connection().getHandle(), &RefusedStatements::decide, this);
  }
  ~RefusedStatements() {
    auto guard = db_.lock();
    if (guard) sqlite3_set_authorizer(guard->connection().getHandle(), nullptr, nullptr);
  }
  RefusedStatements(const RefusedStatements&) = delete;
  RefusedStatements& operator=(const RefusedStatements&) = delete;

  static RefusedStatements function(DbState& db, const std::string& name) { return {db, SQLITE_FUNCTION, "", name}; }

 private:
  static int decide(void* self, int action, const char* first, const char* second, const char*, const char*) {
    auto* r = static_cast<RefusedStatements*>(self);
    auto matches = [](const std::string& wanted, const char* given) {
      return wanted.empty() || (given && sqlite3_stricmp(wanted.c_str(), given) == 0);
    };
    return action == r->action_ && matches(r->first_, first) && matches(r->second_, second) ? SQLITE_DENY : SQLITE_OK;
  }
  DbState& db_;
  int action_;
  std::string first_;
  std::string second_;
};

class RestaurantTest : public AppTest {
 protected:
  void SetUp() override {
    clock_.at(2025, 7, 14, 12, 0);
    AppTest::SetUp();
    exec(R"SQL(
      INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha Rao', 'cashier');
      INSERT INTO tables_restaurant (id, name, capacity) VALUES (1, 'T1', 4), (2, 'T2', 2);
    )SQL");
  }

  // A pending line as the order-taking dialog sends it.
  static std::string dish(int product_id, const std::string& name, double price, double quantity,
                          const json& extra = json::object()) {
    json line = {{"product_id", product_id}, {"name", name}, {"price", price}, {"quantity", quantity}};
    line.update(extra);
    return line.dump();
  }
  // Saves the table's pending lines (a JSON array) for user 1; the order's id.
  std::int64_t save(int table_id, const std::string& items, const std::string& user = "1") {
    return ok("table_orders_save",
              R"({"tableId":)" + std::to_string(table_id) + R"(,"userId":)" + user + R"(,"items":)" + items + "}")
        .get<std::int64_t>();
  }
  json send(std::int64_t order_id) {
    return ok("table_orders_send_kot", R"({"orderId":)" + std::to_string(order_id) + "}");
  }

  // A sale row as billing leaves it; its id.
  std::int64_t sale(const std::string& invoice, double total, const std::string& payment_status = "completed",
                    const std::string& created_at = "2025-07-14 06:30:00", const std::string& method = "cash",
                    const std::string& status = "completed") {
    auto conn = raw();
    SQLite::Statement insert(conn,
                             "INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method, "
                             "payment_status, status, created_at) VALUES (?1, 1, ?2, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, invoice);
    insert.bind(2, total);
    insert.bind(3, method);
    insert.bind(4, payment_status);
    insert.bind(5, status);
    insert.bind(6, created_at);
    insert.exec();
    return conn.getLastInsertRowid();
  }

  // One evening's trade for the reconciliation and the report, as rows (times in UTC; the
  // shop's 14 July runs from 13 July 18:30 to 14 July 18:30 UTC):
  //  order 1  T1     closed     07:00–07:45  sale 1 (590, paid, cash)     Paneer Tikka 2×200 and Beer 1×150 on
  //                                           ticket 1; Dal 1×100 on ticket 2, voided "Cold"; Dal 1×100
  //                                           voided while pending "Changed mind"
  //  order 2  T2     closed     13 Jul 19:00–20:00  sale 2 (300, partial: 100 paid, upi)  Beer 2×150 ticket 3
  //  order 3  T1     cancelled  10:00–10:20  sale 3 (200, pending, card)  Paneer Tikka 1×200 ticket 4; Beer
  //                                           1×150 voided while pending, no reason
  //  order 4  table 9 (no such table) open 12:00   Dal 3×100 ticket 5; Beer 1×150 pending
  //  order 5  Patio  closed     18:40–19:00 (15 July in the shop)  sale 6   Paneer Tikka ticket 6, voided
  //  order 6  Patio  closed     08:00–08:30  sale 4 (999, a cancelled sale)  no lines
  // Sales also hold 5 (takeaway, 120, cash, 13:15: 18:45 in the shop, Dal 1×105) and 7 (50, other,
  // no lines); sale 6 (150) falls on 15 July in the shop. Patio (6 seats) is deleted. Paneer
  // Tikka costs 80 a plate by its recipe (0.25 of Paneer at 300, 0.5 of Spice at 10); Dal's
  // recipe uses Lentils without a cost price; Beer has no recipe.
  void serve_the_evening() {
    exec(R"SQL(
      INSERT INTO tables_restaurant (id, name, capacity, floor, is_active) VALUES (3, 'Patio', 6, 'Garden', 0);
      INSERT INTO products (id, name, price, cost_price, is_bar) VALUES
        (1, 'Paneer Tikka', 200, 0, 0), (2, 'Beer', 150, 90, 1), (3, 'Dal', 100, 0, 0),
        (10, 'Paneer', 300, 300, 0), (11, 'Spice', 10, 10, 0), (12, 'Lentils', 0, 0, 0);
      INSERT INTO recipe_items (product_id, ingredient_id, quantity) VALUES (1, 10, 0.25), (1, 11, 0.5), (3, 12, 0.2);
      INSERT INTO sales (id, invoice_number, user_id, subtotal, total, payment_method, payment_status, status, created_at)
      VALUES
        (1, 'INV/25-26/0001', 1, 550, 590, 'cash', 'completed', 'completed', '2025-07-14 07:45:00'),
        (2, 'INV/25-26/0002', 1, 300, 300, 'upi', 'partial', 'completed', '2025-07-13 20:00:00'),
        (3, 'INV/25-26/0003', 1, 200, 200, 'card', 'pending', 'completed', '2025-07-14 10:20:00'),
        (4, 'INV/25-26/0004', 1, 999, 999, 'cash', 'completed', 'cancelled', '2025-07-14 08:30:00'),
        (5, 'INV/25-26/0005', 1, 100, 120, 'cash', 'completed', 'completed', '2025-07-14 13:15:00'),
        (6, 'INV/25-26/0006', 1, 150, 150, 'cash', 'completed', 'completed', '2025-07-14 19:00:00'),
        (7, 'INV/25-26/0007', 1, 50, 50, 'other', 'completed', 'completed', '2025-07-14 07:50:00');
      INSERT INTO sale_payments (sale_id, amount) VALUES (1, 590), (2, 100);
      INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, line_total) VALUES
        (1, 1, 'Paneer Tikka', 2, 200, 420), (1, 2, 'Beer', 1, 150, 165), (2, 2, 'Beer', 2, 150, 300),
        (3, 1, 'Paneer Tikka (half)', 1, 200, 200), (5, 3, 'Dal', 1, 100, 105), (6, 2, 'Beer', 1, 150, 150);
      INSERT INTO table_orders (id, table_id, status, opened_by, opened_at, closed_at, sale_id, order_no) VALUES
        (1, 1, 'closed', 1, '2025-07-14 07:00:00', '2025-07-14 07:45:00', 1, 1),
        (2, 2, 'closed', 1, '2025-07-13 19:00:00', '2025-07-13 20:00:00', 2, 1),
        (3, 1, 'cancelled', 1, '2025-07-14 10:00:00', '2025-07-14 10:20:00', 3, 2),
        (4, 9, 'open', 1, '2025-07-14 12:00:00', NULL, NULL, 3),
        (5, 3, 'closed', 1, '2025-07-14 18:40:00', '2025-07-14 19:00:00', 6, 1),
        (6, 3, 'closed', 1, '2025-07-14 08:00:00', '2025-07-14 08:30:00', 4, 4);
      INSERT INTO table_order_items (order_id, product_id, name, price, quantity, is_bar, kot_number, sent_at, voided_at,
                                     void_reason) VALUES
        (1, 1, 'Paneer Tikka', 200, 2, 0, 1, '2025-07-14 07:05:00', NULL, NULL),
        (1, 2, 'Beer', 150, 1, 1, 1, '2025-07-14 07:05:00', NULL, NULL),
        (1, 3, 'Dal', 100, 1, 0, 2, '2025-07-14 07:20:00', '2025-07-14 07:30:00', 'Cold'),
        (1, 3, 'Dal', 100, 1, 0, NULL, NULL, '2025-07-14 07:10:00', 'Changed mind'),
        (2, 2, 'Beer', 150, 2, 1, 3, '2025-07-13 19:10:00', NULL, NULL),
        (3, 1, 'Paneer Tikka', 200, 1, 0, 4, '2025-07-14 10:02:00', NULL, NULL),
        (3, 2, 'Beer', 150, 1, 1, NULL, NULL, '2025-07-14 10:05:00', NULL),
        (4, 3, 'Dal', 100, 3, 0, 5, '2025-07-14 12:05:00', NULL, NULL),
        (4, 2, 'Beer', 150, 1, 1, NULL, NULL, NULL, NULL),
        (5, 1, 'Paneer Tikka', 200, 1, 0, 6, '2025-07-14 18:45:00', '2025-07-14 18:50:00', 'Wrong table');
    )SQL");
  }

  PinnedClock clock_;
};

}  // namespace ostrivel::testing
