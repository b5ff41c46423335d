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
    return action == r->action_ && matches(r->first_, first) && matches(r->second_, second) ? SQLITE_DENY
                                                                                              : SQLITE_OK;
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
  json send(std::int64_t order_id) { return ok("table_orders_send_kot", R"({"orderId":)" + std::to_string(order_id) + "}"); }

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

  PinnedClock clock_;
};

}  // namespace ostrivel::testing
