// Two figures of the restaurant's back end.
//  1. A 10-line round at a table: `table_orders_save` then `table_orders_send_kot` through
//     the dispatcher (the page's JSON text in, the reply out), against the same statements
//     run as raw SQL on the same connection, in alternating blocks of one run. Each block
//     starts a fresh order at its table (the first round opens it), as a sitting does.
//     Measured as the database is opened (every commit synced) and with syncing off.
//  2. `restaurant_report` over a year of 50,000 table orders with their sales.
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "lib.hpp"

using namespace ostrivel;
using Clock = std::chrono::steady_clock;

namespace {

// Product ids run from 1 to this number on both sides of the comparison, and the raw SQL's line
// loop uses it too, so changing it changes both alike.
constexpr int kLines = 10;
// The first round of a block opens the order and the other three find it open, so one order ends
// its block with 4 x 10 = 40 lines.
constexpr int kRoundsPerSitting = 4;

// Names, codes, prices, quantity and GST rate must match what raw_save binds (dish 3 is "Dish 3",
// "D3", 103, quantity 2, 5 per cent). If one side changes alone, the ratio compares different
// work.
std::string round_text(int table_id) {
  std::string items;
  for (int i = 1; i <= kLines; ++i) {
    if (i > 1) items += ",";
    items += R"({"product_id":)" + std::to_string(i) + R"(,"name":"Dish )" + std::to_string(i) + R"(","code":"D)" +
             std::to_string(i) + R"(","price":)" + std::to_string(100 + i) +
             R"(,"quantity":2,"gst_rate":5,"is_bar":false,"tax_regime":"gst"})";
  }
  return R"({"tableId":)" + std::to_string(table_id) + R"(,"userId":1,"items":[)" + items + "]}";
}

// The series counter as the numbering step does it: read, then write back.
std::int64_t raw_counter(SQLite::Database& conn, const char* doc_type) {
  // All nine columns are fetched though only next_number (index 6) and period_key (index 8) are
  // used, so the read costs what a full row costs.
  SQLite::Statement series(conn,
                           "SELECT doc_type, label, prefix, include_fy, separator, padding, next_number, "
                           "reset_period, period_key FROM document_series WHERE doc_type = ?1");
  series.bind(1, doc_type);
  // The result is not tested: a document_series row for doc_type must already exist. Both callers
  // are inside their own transaction, so the advanced counter commits together with the rows that
  // use the number.
  series.executeStep();
  const std::int64_t number = series.getColumn(6).getInt64();
  SQLite::Statement advance(conn, "UPDATE document_series SET next_number = ?1, period_key = ?2 WHERE doc_type = ?3");
  advance.bind(1, number + 1);
  // The value comes from the row series still stands on, so series must not be reset before this
  // bind.
  advance.bind(2, series.getColumn(8).getString());
  advance.bind(3, doc_type);
  advance.exec();
  return number;
}

// Finds or opens the table's order, replaces its unsent lines with ten new ones and returns the
// order's id, which raw_send needs. It commits by itself, so save and send are two transactions.
std::int64_t raw_save(SQLite::Database& conn, int table_id) {
  // A deferred transaction takes no lock until its first statement reads or writes.
  SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::DEFERRED);
  std::int64_t order_id = 0;
  SQLite::Statement find(conn, "SELECT id FROM table_orders WHERE table_id = ?1 AND status = 'open'");
  find.bind(1, table_id);
  if (find.executeStep()) {
    order_id = find.getColumn(0).getInt64();
  } else {
    // Only the first round of a sitting comes here; later rounds find the open order and draw no
    // new order number.
    const std::int64_t number = raw_counter(conn, "table_order");
    SQLite::Statement header(
        conn, "INSERT INTO table_orders (table_id, status, opened_by, order_no) VALUES (?1, 'open', 1, ?2)");
    header.bind(1, table_id);
    header.bind(2, number);
    header.exec();
    order_id = conn.getLastInsertRowid();
  }
  // Lines already on a kitchen ticket or voided are kept. Here raw_send has numbered every earlier
  // line, so the delete finds nothing, but its cost still belongs to the round.
  SQLite::Statement remove(
      conn, "DELETE FROM table_order_items WHERE order_id = ?1 AND kot_number IS NULL AND voided_at IS NULL");
  remove.bind(1, order_id);
  remove.exec();
  SQLite::Statement line(conn,
                         "INSERT INTO table_order_items (order_id, product_id, name, code, price, quantity, gst_rate, "
                         "is_bar, tax_regime) VALUES (?1, ?2, ?3, ?4, ?5, 2, 5, 0, 'gst')");
  for (int i = 1; i <= kLines; ++i) {
    // A statement that has run must be reset before it can be bound again. Preparing it once
    // outside the loop keeps SQL parsing out of the cost per line.
    line.reset();
    line.bind(1, order_id);
    line.bind(2, i);
    line.bind(3, "Dish " + std::to_string(i));
    line.bind(4, "D" + std::to_string(i));
    line.bind(5, 100.0 + i);
    line.exec();
  }
  // The count is stepped for its cost alone; nothing uses the value.
  SQLite::Statement live(conn, "SELECT COUNT(*) FROM table_order_items WHERE order_id = ?1 AND voided_at IS NULL");
  live.bind(1, order_id);
  live.executeStep();
  // Without this call the transaction's destructor would roll the whole save back.
  transaction.commit();
  return order_id;
}

// Gives the order's unsent lines the next ticket number, then reads the order back. It returns the
// total name length of the lines just sent: nine names of 6 characters and one of 7 make 61.
std::size_t raw_send(SQLite::Database& conn, std::int64_t order_id) {
  SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::DEFERRED);
  SQLite::Statement pending(conn,
                            "SELECT COUNT(*) FROM table_order_items WHERE order_id = ?1 AND kot_number IS NULL "
                            "AND voided_at IS NULL");
  pending.bind(1, order_id);
  pending.executeStep();
  const std::int64_t number = raw_counter(conn, "kot");
  // The same condition as the count above picks the lines, so tickets from earlier rounds keep
  // their numbers.
  SQLite::Statement mark(conn,
                         "UPDATE table_order_items SET kot_number = ?1, sent_at = datetime('now') WHERE order_id = ?2 "
                         "AND kot_number IS NULL AND voided_at IS NULL");
  mark.bind(1, number);
  mark.bind(2, order_id);
  mark.exec();
  SQLite::Statement table(conn, "SELECT table_id FROM table_orders WHERE id = ?1");
  table.bind(1, order_id);
  table.executeStep();
  // Every line of the order is read, not just the new ones, so the work grows within a sitting:
  // the fourth round reads 40 lines and counts 10.
  SQLite::Statement lines(conn,
                          "SELECT id, product_id, name, code, price, quantity, gst_rate, is_bar, tax_regime, "
                          "kot_number, sent_at, voided_at, void_reason FROM table_order_items WHERE order_id = ?1 "
                          "ORDER BY id");
  lines.bind(1, order_id);
  std::size_t read = 0;
  while (lines.executeStep())
    if (lines.getColumn(9).getInt64() == number) read += lines.getColumn(2).getString().size();
  transaction.commit();
  return read;
}

// Ends every open order, outside the timing, so the next block starts new sittings.
void end_sittings(DbState& db) {
  // raw_save looks for status 'open', so a cancelled order is no longer found and the next round
  // has to open a new one. The lock is a temporary, released at the end of the statement.
  db.lock()->connection().exec("UPDATE table_orders SET status = 'cancelled' WHERE status = 'open'");
}

// Microseconds for one round, meaning a save and a send together, not for a whole sitting.
struct Figures {
  double command_us;
  double raw_us;
};

// The commands work at table 1 and the raw SQL at table 2. The totals are divided by sittings x 4,
// so sittings must be at least 1.
Figures measure_rounds(DbState& db, const CommandTable& table, int sittings, std::size_t& sink) {
  const std::string text = round_text(1);
  double command_total = 0, raw_total = 0;
  for (int s = 0; s < sittings; ++s) {
    end_sittings(db);
    auto start = Clock::now();
    for (int r = 0; r < kRoundsPerSitting; ++r) {
      auto saved = invoke_command_text(table, db, "table_orders_save", text);
      // The save's reply is the order id, placed as JSON text into the next call. If the save is
      // refused, its reply stands in for the send's, so the one check below catches either
      // failure.
      auto sent = saved.ok ? invoke_command_text(table, db, "table_orders_send_kot",
                                                 R"({"orderId":)" + saved.value.dump() + "}")
                           : saved;
      if (!sent.ok) {
        std::fprintf(stderr, "round refused: %s\n", sent.value.dump().c_str());
        std::exit(1);
      }
      // Turning the replies into text is part of the timed work, and adding their sizes to sink
      // keeps the results in use.
      sink += reply_text(saved.value).size() + reply_text(sent.value).size();
    }
    command_total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();

    end_sittings(db);
    start = Clock::now();
    for (int r = 0; r < kRoundsPerSitting; ++r) {
      auto guard = db.lock();
      // raw_save is an argument, so it has finished and committed before raw_send starts. One lock
      // covers both.
      sink += raw_send(guard->connection(), raw_save(guard->connection(), 2));
    }
    raw_total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  const double rounds = static_cast<double>(sittings) * kRoundsPerSitting;
  return {command_total / rounds, raw_total / rounds};
}

// A year of trade: 50,000 table orders at 30 tables, from 1 April 2024, three lines each
// (one in twelve voided), each closed order (19 in 20) billed as a completed sale with its
// three lines and a payment; 300 products, one in six of them a dish with a three-ingredient
// recipe. The database is not analysed, as the shop's never is.
void fill_year(DbState& db, int orders) {
  auto guard = db.lock();
  auto& conn = guard->connection();
  // One transaction for the whole year avoids a commit per row, and an exception on the way leaves
  // none of it behind.
  SQLite::Transaction transaction(conn);
  SQLite::Statement table(conn, "INSERT INTO tables_restaurant (name, capacity) VALUES (?1, 4)");
  for (int t = 1; t <= 30; ++t) {
    table.reset();
    table.bind(1, "Y" + std::to_string(t));
    table.exec();
  }
  // The thirty inserts ran under one lock and got consecutive ids, so the first is the last minus
  // 29: if the last is 32, the first is 3.
  const std::int64_t first_table = conn.getLastInsertRowid() - 29;
  SQLite::Statement product(conn,
                            "INSERT INTO products (id, name, price, cost_price, is_bar) VALUES (?1, ?2, ?3, ?4, ?5)");
  // Ids 1000 to 1299 stay clear of the rounds' products 1 to 10. Prices run from 50 to 349:
  // product 1000 costs 50 + 100 = 150.
  for (int p = 1000; p < 1300; ++p) {
    product.reset();
    product.bind(1, p);
    product.bind(2, "Dish " + std::to_string(p));
    product.bind(3, 50.0 + p % 300);
    product.bind(4, 10.0 + p % 40);
    product.bind(5, p % 7 == 0 ? 1 : 0);
    product.exec();
  }
  SQLite::Statement recipe(conn, "INSERT INTO recipe_items (product_id, ingredient_id, quantity) VALUES (?1, ?2, 0.2)");
  for (int p = 1000; p < 1200; p += 4)
    for (int k = 0; k < 3; ++k) {
      recipe.reset();
      recipe.bind(1, p);
      // Ingredients come from 1200 to 1299, above every dish that has a recipe, so no dish
      // contains itself. Dish 1000 gets 1200, 1231 and 1262; the step of 31 keeps the three
      // distinct.
      recipe.bind(2, 1200 + (p + k * 31) % 100);
      recipe.exec();
    }

  // The base time, 18:30 on 31 March, is midnight of 1 April at UTC+5:30. ?6 is bound as text and
  // joined into a modifier such as '2700 seconds'.
  SQLite::Statement sale(
      conn,
      "INSERT INTO sales (invoice_number, order_type, table_id, user_id, subtotal, total, "
      "payment_method, payment_status, status, created_at) VALUES (?1, 'dine_in', ?2, 1, ?3, ?3, ?4, "
      "?5, 'completed', datetime('2024-03-31 18:30:00', ?6 || ' seconds'))");
  SQLite::Statement sale_item(conn,
                              "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, "
                              "line_total) VALUES (?1, ?2, ?3, 2, ?4, ?5)");
  SQLite::Statement payment(conn, "INSERT INTO sale_payments (sale_id, amount) VALUES (?1, ?2)");
  SQLite::Statement order(conn,
                          "INSERT INTO table_orders (table_id, status, opened_by, opened_at, closed_at, sale_id, "
                          "order_no) VALUES (?1, ?2, 1, datetime('2024-03-31 18:30:00', ?3 || ' seconds'), "
                          "datetime('2024-03-31 18:30:00', ?4 || ' seconds'), ?5, 1)");
  SQLite::Statement line(
      conn,
      "INSERT INTO table_order_items (order_id, product_id, name, price, quantity, kot_number, "
      "sent_at, voided_at, void_reason) VALUES (?1, ?2, ?3, ?4, 2, 1, '2024-04-01 10:00:00', ?5, ?6)");
  // Seconds between openings, rounded down: 31,536,000 / 50,000 gives 630, so the last order opens
  // and closes within the year. orders must not be zero.
  const std::int64_t step = 365LL * 24 * 3600 / orders;
  const char* methods[] = {"cash", "card", "upi", "other"};
  for (int i = 0; i < orders; ++i) {
    const std::int64_t opened = i * step;
    // The remainder is at most 297, so dish + 2 never passes 1299, the last product. For i = 43,
    // 301 % 298 = 3 gives dish 1003.
    const int dish = 1000 + (i * 7) % 298;
    const bool closed = i % 20 != 0;
    std::optional<std::int64_t> sale_id;
    if (closed) {
      // Six portions of the first dish plus 5 per cent: for i = 1, dish 1007 at 157 gives 989.10.
      // The sale lines carry their own dishes' prices, so they do not add up to this figure.
      const double total = 3 * 2 * (50.0 + dish % 300) * 1.05;
      sale.reset();
      sale.bind(1, "Y/" + std::to_string(i));
      sale.bind(2, first_table + i % 30);
      sale.bind(3, total);
      sale.bind(4, methods[i % 4]);
      // One bill in twenty is part paid, one in forty left on credit.
      const char* status = i % 20 == 3 ? "partial" : i % 40 == 7 ? "pending" : "completed";
      sale.bind(5, status);
      sale.bind(6, std::to_string(opened + 2700));
      sale.exec();
      // Read before the line inserts below, which would replace the last row id.
      sale_id = conn.getLastInsertRowid();
      for (int k = 0; k < 3; ++k) {
        sale_item.reset();
        sale_item.bind(1, *sale_id);
        sale_item.bind(2, dish + k);
        sale_item.bind(3, "Dish " + std::to_string(dish + k));
        sale_item.bind(4, 50.0 + (dish + k) % 300);
        sale_item.bind(5, 2 * (50.0 + (dish + k) % 300));
        sale_item.exec();
      }
      payment.reset();
      payment.bind(1, *sale_id);
      // A pending bill still gets a payment row, of 0, and a partial one gets half: for i = 3 the
      // total is 1077.30 and the payment 538.65.
      payment.bind(2, i % 40 == 7 ? 0.0 : total / (i % 20 == 3 ? 2 : 1));
      payment.exec();
    }
    order.reset();
    order.bind(1, first_table + i % 30);
    order.bind(2, closed ? "closed" : "cancelled");
    order.bind(3, std::to_string(opened));
    order.bind(4, std::to_string(opened + 2700));
    // Bindings survive a reset, so a cancelled order must bind NULL explicitly; otherwise it would
    // carry the sale id of the order before it.
    if (sale_id)
      order.bind(5, *sale_id);
    else
      order.bind(5);
    order.exec();
    const std::int64_t order_id = conn.getLastInsertRowid();
    for (int k = 0; k < 3; ++k) {
      line.reset();
      line.bind(1, order_id);
      line.bind(2, dish + k);
      line.bind(3, "Dish " + std::to_string(dish + k));
      line.bind(4, 50.0 + (dish + k) % 300);
      // For i = 10, 11 and 12 the voided line is the third, second and first. An order has at most
      // one, since k covers only three values in a row. The other lines bind NULL to clear what an
      // earlier void left.
      if ((i + k) % 12 == 0) {
        line.bind(5, "2024-04-01 10:05:00");
        line.bind(6, "Cold");
      } else {
        line.bind(5);
        line.bind(6);
      }
      line.exec();
    }
  }
  transaction.commit();
}

// The thread's own CPU time: what the report costs, whatever else the machine is running.
double cpu_ms() {
  timespec ts{};
  // This clock counts the calling thread only, and its value means something only as a difference
  // between two readings.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The two medians are taken separately and may come from different runs.
struct ReportTimes {
  double wall_ms;
  double cpu_ms;
};

ReportTimes report_ms(DbState& db, const CommandTable& table, int runs, std::size_t& sink) {
  std::vector<double> wall, cpu;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    // The CPU readings sit inside the wall-clock span, and both are stored before the reply is
    // checked or rendered. Rendering to text is therefore outside these times, unlike in the
    // rounds.
    const double cpu_start = cpu_ms();
    auto reply = invoke_command_text(table, db, "restaurant_report", R"({"from":"2024-04-01","to":"2025-03-31"})");
    cpu.push_back(cpu_ms() - cpu_start);
    wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!reply.ok) {
      std::fprintf(stderr, "restaurant_report refused: %s\n", reply.value.dump().c_str());
      std::exit(1);
    }
    sink += reply_text(reply.value).size();
    // Printed once, so the reader can see that the report found the year's bills.
    if (r == 0)
      std::printf("  report: %s bills, revenue %s\n", reply.value["bills"].dump().c_str(),
                  reply.value["revenue"].dump().c_str());
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  // With 15 runs this is index 7, the true middle. runs must be at least 1.
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

}  // namespace

// Arguments are sittings, orders and "keep", in that order, so keeping the database means giving
// both numbers. The rounds are measured before the year is filled in, so its orders do not weigh
// on them.
int main(int argc, char** argv) {
  const int sittings = argc > 1 ? std::stoi(argv[1]) : 200;
  const int orders = argc > 2 ? std::stoi(argv[2]) : 50'000;
  // The process id keeps runs going at the same time in separate directories.
  auto dir = std::filesystem::temp_directory_path() / ("ostrivel-bench-" + std::to_string(::getpid()));
  auto state = app_setup(dir);
  if (!state) {
    std::fprintf(stderr, "%s\n", state.error().c_str());
    return 1;
  }
  DbState& db = **state;
  // The ids are fixed because the rounds name user 1 and tables 1 and 2 directly.
  db.lock()->connection().exec(
      "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'bench', 'x', 'Bench', 'admin');"
      "INSERT INTO tables_restaurant (id, name) VALUES (1, 'B1'), (2, 'B2')");
  const CommandTable& table = command_table();
  std::size_t sink = 0;

  measure_rounds(db, table, 10, sink);  // warm up
  const Figures synced = measure_rounds(db, table, sittings, sink);
  // The setting holds for this connection until it closes, so the year's fill and the report run
  // with syncing off too.
  db.lock()->connection().exec("PRAGMA synchronous=OFF");
  // A second warm-up, its figures dropped, so the change of setting does not fall on the measured
  // rounds.
  measure_rounds(db, table, 10, sink);
  const Figures unsynced = measure_rounds(db, table, sittings, sink);
  std::printf("10-line round (save + kitchen ticket), %d rounds each\n", sittings * kRoundsPerSitting);
  std::printf("  synced:    commands %.0f us/round, raw SQL %.0f us/round, ratio %.2f\n", synced.command_us,
              synced.raw_us, synced.command_us / synced.raw_us);
  std::printf("  unsynced:  commands %.0f us/round, raw SQL %.0f us/round, ratio %.2f\n", unsynced.command_us,
              unsynced.raw_us, unsynced.command_us / unsynced.raw_us);

  fill_year(db, orders);
  std::printf("restaurant_report over a year of %d table orders\n", orders);
  const ReportTimes times = report_ms(db, table, 15, sink);
  std::printf("  median of 15: %.1f ms (thread CPU %.1f ms; checksum %zu)\n", times.wall_ms, times.cpu_ms, sink);
  // Lets go of the database before its directory is removed; db must not be used after this.
  state->reset();
  // A third argument "keep" leaves the database for a look at its query plans.
  if (argc > 3 && std::string(argv[3]) == "keep")
    std::printf("  kept %s\n", dir.c_str());
  else
    std::filesystem::remove_all(dir);
  return 0;
}
