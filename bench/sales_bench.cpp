// Sales at shop scale: a database of 100,000 products and 200,000 sales over the last
// year, then
//   - a 20-line bill through dispatch (JSON text in, JSON text out) against the same
//     writes as raw SQL in one transaction, alternated in one run, as a ratio;
//   - the reports, the day summary and the sales list, each as the median of its runs.
//   - the database pages a bill writes (to the write-ahead log, at its commit), each way.
// Run by hand: build/bench_sales_bench [bills=200] [reads=30] [keep: leave the database]
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lib.hpp"

using namespace ostrivel;
using Clock = std::chrono::steady_clock;

namespace {

// Bills take plain products with ids up to 90,999 (see bill_text), so a catalogue smaller than
// that would make them name products that seed never inserted.
constexpr int kProducts = 100'000;
constexpr int kSales = 200'000;
constexpr int kDishes = 100;  // products 1..100 have recipes of three ingredients
constexpr int kCustomers = 1'000;
constexpr int kLinesPerBill = 20;

// Gives UTC in the same text form as SQLite's datetime('now'), so seeded times sort and compare
// correctly as text beside times the database writes itself.
std::string utc_text(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

// The calendar day in the machine's own time zone, unlike utc_text. Near midnight the two can name
// different days for the same moment.
std::string local_day(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
  return buffer;
}

double millis_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Pages the connection has written since the last call (and restarts the count).
int pages_written(DbState& db) {
  // Takes the database lock itself, so main calls it only after its own guard has gone out of
  // scope.
  auto guard = db.lock();
  int current = 0, highest = 0;
  // The last argument, 1, resets the counter after reading it, which is what makes each result a
  // difference since the previous call.
  sqlite3_db_status(guard->connection().getHandle(), SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 1);
  return current;
}

// Sorts its own copy, so the caller's order is kept. With an even count it takes the upper of the
// two middle values: of 1, 2, 3, 4 it returns 3. The vector must hold at least one value.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void seed(SQLite::Database& conn) {
  // A fixed seed draws the same products and line counts in every run, so results from the same
  // machine can be compared.
  std::mt19937 rng(7);
  // One transaction around all the inserts spares a commit per row. If an insert throws, the
  // destructor rolls everything back.
  SQLite::Transaction transaction(conn);
  // The sales, movements, payments and bills below all name user 1, so this row comes first.
  conn.exec(
      "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'bench', 'x', 'Bench', 'admin')");
  {
    SQLite::Statement p(
        conn,
        "INSERT INTO products (id, item_code, name, sku, barcode, hsn_code, price, cost_price, gst_rate, "
        "stock_quantity, track_inventory) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    for (int id = 1; id <= kProducts; ++id) {
      // SQLite refuses new bindings on a statement that has been stepped and not reset, so every
      // reused statement here is reset before it is bound.
      p.reset();
      p.bind(1, id);
      p.bind(2, "C" + std::to_string(id));
      p.bind(3, "Product " + std::to_string(id));
      p.bind(4, "SKU" + std::to_string(id));
      p.bind(5, std::to_string(8'900'000'000'000LL + id));
      p.bind(6, std::to_string(1000 + id % 500));
      // Prices run from 10 to 499; product 1,000 costs 10 + 20 = 30. The sales below and bill_text
      // repeat this formula instead of reading the row, so the three must change together.
      p.bind(7, 10.0 + id % 490);
      p.bind(8, 5.0 + id % 300);
      // Cycles through the rates 0, 6, 12 and 18.
      p.bind(9, (id % 4) * 6.0);
      p.bind(10, 1000.0);
      // One product in five does not track stock, so that the stock update in raw_sale also meets
      // rows it must leave alone.
      p.bind(11, id % 5 == 0 ? 0 : 1);
      p.exec();
    }
  }
  {
    SQLite::Statement r(conn, "INSERT INTO recipe_items (product_id, ingredient_id, quantity) VALUES (?1, ?2, ?3)");
    for (int dish = 1; dish <= kDishes; ++dish)
      for (int k = 0; k < 3; ++k) {
        r.reset();
        r.bind(1, dish);
        // Dish 1 uses products 103 to 105 and dish 100 uses 400 to 402. The ids start above the
        // dishes, so no dish is an ingredient and no two dishes share one.
        r.bind(2, 100 + dish * 3 + k);
        r.bind(3, 0.25 * (k + 1));
        r.exec();
      }
  }
  {
    SQLite::Statement c(conn, "INSERT INTO customers (id, name, phone) VALUES (?1, ?2, ?3)");
    for (int id = 1; id <= kCustomers; ++id) {
      c.reset();
      c.bind(1, id);
      c.bind(2, "Customer " + std::to_string(id));
      c.bind(3, std::to_string(9'800'000'000LL + id));
      c.exec();
    }
  }
  // ?9 appears twice, so one bound time fills both created_at and updated_at.
  SQLite::Statement sale(
      conn,
      "INSERT INTO sales (id, invoice_number, customer_id, user_id, subtotal, tax_amount, total, "
      "payment_method, status, created_at, updated_at) VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, ?9, ?9)");
  SQLite::Statement item(
      conn,
      "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, taxable_amount, "
      "line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  SQLite::Statement move(conn,
                         "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, user_id, "
                         "created_at) VALUES (?1, 'sale', ?2, ?3, 1, ?4)");
  SQLite::Statement pay(
      conn, "INSERT INTO sale_payments (sale_id, amount, method, user_id, created_at) VALUES (?1, ?2, ?3, 1, ?4)");
  const char* methods[] = {"cash", "card", "upi", "other"};
  const std::time_t now = std::time(nullptr);
  std::uniform_int_distribution<int> product(1, kProducts);
  // One to five lines, three on average, which makes about 600,000 sale items and as many
  // movements.
  std::uniform_int_distribution<int> lines(1, 5);
  // Ids and times rise together, one sale about every 158 seconds. Sale 100,000 lies 182.5 days
  // back and the last one 60 seconds back, so none is dated in the future.
  for (int id = 1; id <= kSales; ++id) {
    // Evenly over the last 365 days, oldest first.
    const std::string at = utc_text(now - static_cast<std::time_t>(365.0 * 86400 * (kSales - id) / kSales) - 60);
    const int n = lines(rng);
    // The lines are drawn before anything is written, because the sale row goes in first and
    // already needs their total.
    std::vector<std::pair<int, double>> sold;  // product, quantity
    double total = 0;
    for (int k = 0; k < n; ++k) {
      const int pid = product(rng);
      // The quantity follows the position in the sale: 1, 2, 3, 1, 2. The total in the next step
      // uses the same pattern.
      sold.emplace_back(pid, 1.0 + k % 3);
      total += (10.0 + pid % 490) * (1 + k % 3);
    }
    sale.reset();
    sale.bind(1, id);
    sale.bind(2, "OLD/" + std::to_string(id));
    // Every third sale has a customer, with an id from 1 to 1,000; the others get NULL.
    if (id % 3 == 0)
      sale.bind(3, 1 + id % kCustomers);
    else
      sale.bind(3);
    sale.bind(4, total);
    sale.bind(5, total * 0.05);
    sale.bind(6, total * 1.05);
    sale.bind(7, methods[id % 4]);
    // One sale in fifty is cancelled, so reports that filter on status have rows to leave out.
    // Cancelled sales still get their lines, movements and payment.
    sale.bind(8, id % 50 == 0 ? "cancelled" : "completed");
    sale.bind(9, at);
    sale.exec();
    for (const auto& [pid, quantity] : sold) {
      const double price = 10.0 + pid % 490;
      item.reset();
      item.bind(1, id);
      item.bind(2, pid);
      item.bind(3, "Product " + std::to_string(pid));
      item.bind(4, quantity);
      item.bind(5, price);
      item.bind(6, price * quantity);
      item.bind(7, price * quantity);
      item.exec();
      move.reset();
      move.bind(1, pid);
      // Goods sold are recorded as a negative change. The seed writes only the movement and does
      // not lower stock_quantity, which it set to 1,000 for every product.
      move.bind(2, -quantity);
      move.bind(3, id);
      move.bind(4, at);
      move.exec();
    }
    pay.reset();
    pay.bind(1, id);
    pay.bind(2, total * 1.05);
    pay.bind(3, methods[id % 4]);
    pay.bind(4, at);
    pay.exec();
  }
  // Without this commit the transaction's destructor would undo the whole seed.
  transaction.commit();
}

// A 20-line bill as the billing screen sends it: two dishes, the rest plain products.
std::string bill_text(int round) {
  // The text depends only on the round, so a given round bills the same products in every run.
  json items = json::array();
  for (int k = 0; k < kLinesPerBill; ++k) {
    // Round 0 takes dishes 1 and 2; round 99 takes 100 and then wraps to 1. Plain ids lie between
    // 1,000 and 90,999, clear of the dishes and their ingredients: round 0, k = 2 gives 1000 +
    // 8198 = 9198. Steps of 4,099 over 18 lines span less than 90,000, so no product repeats
    // within a bill.
    const int pid = k < 2 ? 1 + (round + k) % kDishes : 1000 + (round * 37 + k * 4099) % 90'000;
    const double price = 10.0 + pid % 490;
    items.push_back({{"product_id", pid},
                     {"item_code", "C" + std::to_string(pid)},
                     {"product_name", "Product " + std::to_string(pid)},
                     {"hsn_code", "1001"},
                     {"quantity", 1 + k % 3},
                     {"unit_price", price},
                     {"gst_rate", 5},
                     {"cess_rate", 0},
                     {"cgst_amount", 0.25 * price},
                     {"sgst_amount", 0.25 * price},
                     {"igst_amount", 0},
                     {"cess_amount", 0},
                     {"discount", 0},
                     {"taxable_amount", price * (1 + k % 3)},
                     {"line_total", price * (1 + k % 3) * 1.05}});
  }
  // The header amounts are the same in every round and are not summed from the lines. raw_sale
  // binds the same figures itself, so a change here must be made there too.
  json data = {{"order_type", "standard"},
               {"customer_id", 1 + round % kCustomers},
               {"is_interstate", false},
               {"user_id", 1},
               {"subtotal", 1000},
               {"tax_amount", 50},
               {"cgst_amount", 25},
               {"sgst_amount", 25},
               {"igst_amount", 0},
               {"cess_amount", 0},
               {"discount_amount", 0},
               {"discount_type", "flat"},
               {"total", 1050},
               {"payment_method", "cash"},
               {"payment_status", "completed"},
               {"status", "completed"},
               {"notes", ""},
               {"items", items}};
  // The outer key is the command's argument name. main takes it off again before handing the bill
  // to raw_sale.
  return json{{"data", data}}.dump();
}

// The same writes as sales_create, written by hand in one transaction.
void raw_sale(SQLite::Database& conn, const json& data, int round) {
  // IMMEDIATE takes the write lock at the start, so no other writer can come between reading the
  // next number and storing it. An exception before the commit rolls the whole bill back.
  SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
  {
    SQLite::Statement q(conn, "SELECT next_number, period_key FROM document_series WHERE doc_type = ?1");
    q.bind(1, "sales");
    q.executeStep();
    // Needs an existing 'sales' row in document_series. The number is read and counted up so that
    // the work is done, but the invoice number below is built from the round instead.
    const std::int64_t next = q.getColumn(0).getInt64();
    const std::string period = q.getColumn(1).getString();
    SQLite::Statement u(conn, "UPDATE document_series SET next_number = ?1, period_key = ?2 WHERE doc_type = ?3");
    u.bind(1, next + 1);
    u.bind(2, period);
    u.bind(3, "sales");
    u.exec();
  }
  SQLite::Statement h(conn,
                      "INSERT INTO sales (invoice_number, order_type, customer_id, is_interstate, user_id, subtotal, "
                      "cgst_amount, sgst_amount, igst_amount, cess_amount, vat_amount, service_charge, tax_amount, "
                      "discount_amount, discount_type, total, payment_method, payment_status, status, notes) VALUES "
                      "(?1, ?2, ?3, 0, 1, ?4, ?5, ?6, 0, 0, 0, 0, ?7, 0, ?8, ?9, ?10, ?11, ?12, ?13)");
  h.bind(1, "RAW/" + std::to_string(round));
  h.bind(2, "standard");
  h.bind(3, data["customer_id"].get<std::int64_t>());
  h.bind(4, 1000.0);
  h.bind(5, 25.0);
  h.bind(6, 25.0);
  h.bind(7, 50.0);
  h.bind(8, "flat");
  h.bind(9, 1050.0);
  h.bind(10, "cash");
  h.bind(11, "completed");
  h.bind(12, "completed");
  h.bind(13, "");
  h.exec();
  // Read directly after the header insert: the inserts into sale_items and the later tables would
  // replace this value with their own row ids.
  const std::int64_t sale_id = conn.getLastInsertRowid();
  SQLite::Statement line(
      conn,
      "INSERT INTO sale_items (sale_id, product_id, item_code, product_name, hsn_code, quantity, "
      "unit_price, gst_rate, cess_rate, cgst_amount, sgst_amount, igst_amount, cess_amount, vat_amount, "
      "tax_regime, discount, taxable_amount, line_total, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "0, ?9, ?10, 0, 0, 0, 'gst', 0, ?11, ?12, NULL)");
  SQLite::Statement recipe(conn, "SELECT ingredient_id, quantity FROM recipe_items WHERE product_id = ?1");
  // For an untracked product the condition matches no row, so its stock stays as it is.
  SQLite::Statement stock(conn,
                          "UPDATE products SET stock_quantity = stock_quantity - ?1, updated_at = datetime('now') "
                          "WHERE id = ?2 AND track_inventory = 1");
  SQLite::Statement move(conn,
                         "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, reason, "
                         "user_id) VALUES (?1, 'sale', ?2, ?3, ?4, 1)");
  for (const auto& it : data["items"]) {
    const auto pid = it["product_id"].get<std::int64_t>();
    const double q = it["quantity"].get<double>();
    line.reset();
    line.bind(1, sale_id);
    line.bind(2, pid);
    line.bind(3, it["item_code"].get<std::string>());
    line.bind(4, it["product_name"].get<std::string>());
    line.bind(5, it["hsn_code"].get<std::string>());
    line.bind(6, q);
    line.bind(7, it["unit_price"].get<double>());
    line.bind(8, it["gst_rate"].get<double>());
    line.bind(9, it["cgst_amount"].get<double>());
    line.bind(10, it["sgst_amount"].get<double>());
    line.bind(11, it["taxable_amount"].get<double>());
    line.bind(12, it["line_total"].get<double>());
    line.exec();
    recipe.reset();
    recipe.bind(1, pid);
    // The recipe is read to its end before anything is deducted, since whether it has rows decides
    // what leaves the stock: the ingredients or the product itself.
    std::vector<std::pair<std::int64_t, double>> ingredients;
    while (recipe.executeStep())
      ingredients.emplace_back(recipe.getColumn(0).getInt64(), recipe.getColumn(1).getDouble());
    // Lowers the stock and records the matching negative movement. A null reason is bound as SQL
    // NULL.
    auto deduct = [&](std::int64_t product, double amount, const char* reason) {
      stock.reset();
      stock.bind(1, amount);
      stock.bind(2, product);
      stock.exec();
      move.reset();
      move.bind(1, product);
      move.bind(2, -amount);
      move.bind(3, sale_id);
      if (reason)
        move.bind(4, reason);
      else
        move.bind(4);
      move.exec();
    };
    // A product without a recipe is deducted itself, a dish only through its ingredients. In round
    // 0 the second line is two of dish 2, which takes 0.5, 1.0 and 1.5 of products 106, 107 and
    // 108. A bill therefore makes 2 x 3 + 18 = 24 deductions.
    if (ingredients.empty()) deduct(pid, q, nullptr);
    for (const auto& [ingredient, per_plate] : ingredients)
      deduct(ingredient, per_plate * q, "Used making 1 x product #1");
  }
  SQLite::Statement p(conn,
                      "INSERT INTO sale_payments (sale_id, amount, method, notes, user_id) VALUES (?1, ?2, ?3, ?4, 1)");
  p.bind(1, sale_id);
  p.bind(2, 1050.0);
  p.bind(3, "cash");
  p.bind(4, "");
  p.exec();
  SQLite::Statement c(
      conn, "UPDATE customers SET total_purchases = total_purchases + ?1, updated_at = datetime('now') WHERE id = ?2");
  c.bind(1, 1050.0);
  c.bind(2, data["customer_id"].get<std::int64_t>());
  c.exec();
  // The commit is part of the time main measures for the raw way.
  transaction.commit();
}

}  // namespace

int main(int argc, char** argv) {
  // std::stoi throws on text that is not a number. The arguments go by position, so "keep" counts
  // only after both numbers.
  const int bills = argc > 1 ? std::stoi(argv[1]) : 200;
  const int reads = argc > 2 ? std::stoi(argv[2]) : 30;
  const bool keep = argc > 3 && std::string(argv[3]) == "keep";
  // The process id in the name keeps two runs at the same time from sharing a database.
  auto dir = std::filesystem::temp_directory_path() / ("ostrivel-sales-bench-" + std::to_string(::getpid()));
  auto state = app_setup(dir);
  if (!state) {
    std::fprintf(stderr, "%s\n", state.error().c_str());
    return 1;
  }
  DbState& db = **state;
  const CommandTable& table = command_table();

  auto start = Clock::now();
  {
    // The guard lives only in this block, so the lock is free again before the first bill is sent.
    auto guard = db.lock();
    seed(guard->connection());
  }
  std::printf("seeded %d products and %d sales in %.1f s\n", kProducts, kSales, millis_since(start) / 1000);

  // ---- writing a bill ---------------------------------------------------------------------
  std::vector<double> through, raw;
  std::size_t failures = 0;
  long through_pages = 0, raw_pages = 0;
  for (int round = 0; round < bills; ++round) {
    const std::string text = bill_text(round);
    // Throws away the pages counted so far, which in the first round are those of the seed.
    pages_written(db);
    // Both ways write the same bill directly after each other, so the growing database and changes
    // in the machine's load affect the two medians alike.
    auto t = Clock::now();
    auto reply = invoke_command_text(table, db, "sales_create", text);
    through.push_back(millis_since(t));
    through_pages += pages_written(db);
    // A refused bill is only counted; its time stays in the median, so the ratio means little
    // unless the count is 0.
    if (!reply.ok) ++failures;

    // Parsed before the clock restarts, so the raw way is not charged for reading the JSON text.
    // Looking up the fields inside raw_sale still counts.
    const json data = json::parse(text)["data"];
    t = Clock::now();
    {
      // Taking the lock is timed too, but the guard must end before pages_written takes it again.
      auto guard = db.lock();
      raw_sale(guard->connection(), data, round);
    }
    raw.push_back(millis_since(t));
    raw_pages += pages_written(db);
  }
  const double through_ms = median(through), raw_ms = median(raw);
  std::printf("sales_create, %d lines, through dispatch: %.3f ms (median of %d)\n", kLinesPerBill, through_ms, bills);
  std::printf("the same writes as raw SQL:              %.3f ms\n", raw_ms);
  // The budget is only printed: a higher ratio or a refused bill does not change the exit code.
  std::printf("ratio: %.2f (budget 2.00), %zu refused\n", through_ms / raw_ms, failures);
  std::printf("pages written per bill: %.1f through sales_create, %.1f raw\n",
              static_cast<double>(through_pages) / bills, static_cast<double>(raw_pages) / bills);

  // ---- reading ----------------------------------------------------------------------------
  const std::time_t now = std::time(nullptr);
  const std::string today = local_day(now), month_ago = local_day(now - 30 * 86400),
                    year_ago = local_day(now - 365 * 86400);
  // One timed call: the label to print, the command, its arguments as JSON text, and the budget in
  // milliseconds that the median is held against.
  struct Read {
    const char* what;
    const char* command;
    std::string args;
    double budget;
  };
  const Read reads_list[] = {
      {"reports_sales by day over a year", "reports_sales",
       R"({"from":")" + year_ago + R"(","to":")" + today + R"(","groupBy":"day"})", 50},
      {"reports_sales by month over a year", "reports_sales",
       R"({"from":")" + year_ago + R"(","to":")" + today + R"(","groupBy":"month"})", 50},
      {"reports_top_products, 30 days, 5 (dashboard)", "reports_top_products",
       R"({"from":")" + month_ago + R"(","to":")" + today + R"(","limit":5})", 50},
      {"reports_top_products, a whole year, 20", "reports_top_products",
       R"({"from":")" + year_ago + R"(","to":")" + today + R"(","limit":20})", 50},
      {"reports_daily_summary, today", "reports_daily_summary", R"({"date":")" + today + R"("})", 50},
      {"sales_get_all, 30 days, 500 rows (history)", "sales_get_all",
       R"({"from":")" + month_ago + R"(","to":")" + today + R"(","status":null,"limit":500})", 10},
      {"sales_get_all, no filter, 500 rows", "sales_get_all", R"({"limit":500})", 10},
      {"sales_get_all, completed, 100 rows (return dialog)", "sales_get_all", R"({"status":"completed","limit":100})",
       10},
  };
  for (const auto& r : reads_list) {
    std::vector<double> times;
    std::size_t size = 0;
    for (int i = 0; i < reads; ++i) {
      auto t = Clock::now();
      auto reply = invoke_command_text(table, db, r.command, r.args);
      times.push_back(millis_since(t));
      // The same call is repeated, so keeping the size of the last reply is enough for the printed
      // row.
      size = reply.value.size();
    }
    const double ms = median(times);
    std::printf("%-52s %8.2f ms  (budget %.0f ms, %zu elements)%s\n", r.what, ms, r.budget, size,
                ms <= r.budget ? "" : "  OVER");
  }
  // Lets go of the state before its directory is deleted. The reference db must not be used from
  // here on.
  state->reset();
  if (keep)
    std::printf("database left in %s\n", dir.c_str());
  else
    std::filesystem::remove_all(dir);
  return 0;
}
