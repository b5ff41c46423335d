// Recording a 20-line purchase bill through the dispatcher (the page's JSON text in, the
// reply out) against the same writes run as raw SQL in one transaction on the same
// connection: the number drawn from its series, the header, and per line the line, the
// product's stock and cost, and its movement. Reported as a ratio measured in one run,
// once as the database is opened (every commit synced to disk) and once with syncing off,
// where only the work in the process counts.
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "lib.hpp"

using namespace ostrivel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLines = 20;

std::string bill_text() {
  std::string items;
  for (int i = 1; i <= kLines; ++i) {
    if (i > 1) items += ",";
    items += R"({"product_id":)" + std::to_string(i) + R"(,"product_name":"Item )" + std::to_string(i) +
             R"(","hsn_code":"3401","quantity":2,"unit_price":)" + std::to_string(10 + i) +
             R"(,"gst_rate":18,"tax_amount":3.6,"line_total":23.6})";
  }
  return R"({"data":{"supplier_id":null,"user_id":1,"subtotal":620,"tax_amount":72,"total":692,"notes":null,"items":[)" +
         items + "]}}";
}

// The same writes as plain statements, prepared once per bill.
void raw_bill(SQLite::Database& conn, long long serial) {
  SQLite::Transaction transaction(conn);
  SQLite::Statement series(conn, "SELECT next_number FROM document_series WHERE doc_type = ?1");
  series.bind(1, "purchase");
  series.executeStep();
  const std::int64_t number = series.getColumn(0).getInt64();
  SQLite::Statement advance(conn, "UPDATE document_series SET next_number = ?1 WHERE doc_type = ?2");
  advance.bind(1, number + 1);
  advance.bind(2, "purchase");
  advance.exec();

  SQLite::Statement header(conn,
                           "INSERT INTO purchases (purchase_number, supplier_id, user_id, subtotal, tax_amount, total, "
                           "notes, purchase_date) VALUES (?1, NULL, 1, 620, 72, 692, NULL, ?2)");
  header.bind(1, "RAW-" + std::to_string(serial));
  header.bind(2, "2025-07-14 10:30:00");
  header.exec();
  const std::int64_t id = conn.getLastInsertRowid();

  SQLite::Statement line(
      conn,
      "INSERT INTO purchase_items (purchase_id, product_id, product_name, hsn_code, quantity, "
      "unit_price, gst_rate, tax_amount, line_total) VALUES (?1, ?2, ?3, '3401', 2, ?4, 18, 3.6, 23.6)");
  SQLite::Statement stock(conn,
                          "UPDATE products SET stock_quantity = stock_quantity + 2, cost_price = ?1, "
                          "updated_at = datetime('now') WHERE id = ?2");
  SQLite::Statement movement(
      conn,
      "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, user_id) "
      "VALUES (?1, 'purchase', 2, ?2, 1)");
  for (int i = 1; i <= kLines; ++i) {
    line.reset();
    line.bind(1, id);
    line.bind(2, i);
    line.bind(3, "Item " + std::to_string(i));
    line.bind(4, 10.0 + i);
    line.exec();
    stock.reset();
    stock.bind(1, 10.0 + i);
    stock.bind(2, i);
    stock.exec();
    movement.reset();
    movement.bind(1, i);
    movement.bind(2, id);
    movement.exec();
  }
  transaction.commit();
}

struct Figures {
  double command_us;
  double raw_us;
};

// Alternates blocks of each so that drift of the machine falls on both alike.
Figures measure(DbState& db, const CommandTable& table, const std::string& bill, int bills, long long& serial,
                std::size_t& sink) {
  double command_total = 0, raw_total = 0;
  const int block = 10;
  for (int done = 0; done < bills; done += block) {
    auto start = Clock::now();
    for (int i = 0; i < block; ++i) {
      auto reply = invoke_command_text(table, db, "purchases_create", bill);
      if (!reply.ok) {
        std::fprintf(stderr, "purchases_create refused: %s\n", reply.value.dump().c_str());
        std::exit(1);
      }
      sink += reply_text(reply.value).size();
    }
    command_total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();

    start = Clock::now();
    for (int i = 0; i < block; ++i) {
      auto guard = db.lock();
      raw_bill(guard->connection(), ++serial);
    }
    raw_total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  return {command_total / bills, raw_total / bills};
}

}  // namespace

int main(int argc, char** argv) {
  const int bills = argc > 1 ? std::stoi(argv[1]) : 500;
  auto dir = std::filesystem::temp_directory_path() / ("ostrivel-bench-" + std::to_string(::getpid()));
  auto state = app_setup(dir);
  if (!state) {
    std::fprintf(stderr, "%s\n", state.error().c_str());
    return 1;
  }
  DbState& db = **state;
  {
    auto guard = db.lock();
    auto& conn = guard->connection();
    conn.exec(
        "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'bench', 'x', 'Bench', 'admin')");
    SQLite::Statement product(conn, "INSERT INTO products (id, name, price) VALUES (?1, ?2, 30)");
    for (int i = 1; i <= kLines; ++i) {
      product.reset();
      product.bind(1, i);
      product.bind(2, "Item " + std::to_string(i));
      product.exec();
    }
  }
  const CommandTable& table = command_table();
  const std::string bill = bill_text();
  long long serial = 0;
  std::size_t sink = 0;

  measure(db, table, bill, 20, serial, sink);  // warm up
  const Figures synced = measure(db, table, bill, bills, serial, sink);
  db.lock()->connection().exec("PRAGMA synchronous=OFF");
  measure(db, table, bill, 20, serial, sink);
  const Figures unsynced = measure(db, table, bill, bills, serial, sink);

  std::printf("20-line purchase bill, %d bills each (checksum %zu)\n", bills, sink);
  std::printf("  synced:    purchases_create %.0f us/bill, raw SQL %.0f us/bill, ratio %.2f\n", synced.command_us,
              synced.raw_us, synced.command_us / synced.raw_us);
  std::printf("  unsynced:  purchases_create %.0f us/bill, raw SQL %.0f us/bill, ratio %.2f\n", unsynced.command_us,
              unsynced.raw_us, unsynced.command_us / unsynced.raw_us);
  state->reset();
  std::filesystem::remove_all(dir);
  return 0;
}
