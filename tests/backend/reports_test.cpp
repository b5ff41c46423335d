// Sales reports: grouping by local day, week and month, the best sellers of a range and
// one day's totals; cancelled sales count nowhere.
#include <algorithm>
#include <tuple>

#include "commands/reports.hpp"
#include "sales_fixture.hpp"

namespace ostrivel::testing {
namespace {

class ReportsTest : public SalesTest {
 protected:
  struct Sale {
    const char* utc;
    double total;
    const char* status = "completed";
    const char* method = "cash";
    json items = json::array();
  };
  void record(const std::vector<Sale>& sales) {
    for (const auto& s : sales) {
      json data = bill(s.items, s.total);
      data["status"] = s.status;
      data["payment_method"] = s.method;
      data["tax_amount"] = s.total / 10;
      data["discount_amount"] = 1;
      data["amount_received"] = 0;
      stamp(sell(data), s.utc);
    }
  }
  // Each period row as "label count total average".
  std::vector<std::string> periods(const std::string& args_json) {
    std::vector<std::string> out;
    for (const auto& r : ok("reports_sales", args_json))
      out.push_back(r["period"].get<std::string>() + " " + r["order_count"].dump() + " " + r["total_sales"].dump() +
                    " " + r["average_order"].dump());
    return out;
  }
};

TEST_F(ReportsTest, SalesAreGroupedByLocalPeriods) {
  record({{"2025-01-05 18:29:59", 10},  // Sunday 5 January, 23:59:59 in the shop
          {"2025-01-05 18:30:00", 20},  // Monday 6 January, 00:00
          {"2025-01-05 23:59:00", 30},  // 6 January, 05:29 (still the 5th in UTC)
          {"2025-01-06 10:00:00", 40, "held"},  // counts: only cancelled sales do not
          {"2025-01-06 11:00:00", 999, "cancelled"},
          {"2025-01-31 18:30:00", 50, "pending"},  // 1 February in the shop
          {"2024-12-31 18:29:59", 60}});  // 31 December 2024, 23:59:59
  using V = std::vector<std::string>;
  struct Case {
    const char* group_by;  // as JSON
    V rows;
  };
  const Case cases[] = {
      {"null",
       {"2024-12-31 1 60.0 60.0", "2025-01-05 1 10.0 10.0", "2025-01-06 3 90.0 30.0", "2025-02-01 1 50.0 50.0"}},
      {"\"day\"",
       {"2024-12-31 1 60.0 60.0", "2025-01-05 1 10.0 10.0", "2025-01-06 3 90.0 30.0", "2025-02-01 1 50.0 50.0"}},
      {"\"Week\"",
       {"2024-12-31 1 60.0 60.0", "2025-01-05 1 10.0 10.0", "2025-01-06 3 90.0 30.0", "2025-02-01 1 50.0 50.0"}},
      // Tuesday 31 December 2024 and Sunday 5 January 2025 share a Monday-to-Sunday week,
      // but not a label.
      {"\"week\"", {"2024-W53 1 60.0 60.0", "2025-W00 1 10.0 10.0", "2025-W01 3 90.0 30.0", "2025-W04 1 50.0 50.0"}},
      {"\"month\"", {"2024-12 1 60.0 60.0", "2025-01 4 100.0 25.0", "2025-02 1 50.0 50.0"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(periods(std::string(R"({"from":"2024-12-01","to":"2025-02-28","groupBy":)") + c.group_by + "}"), c.rows)
        << c.group_by;

  // The bounds are local days too.
  EXPECT_EQ(periods(R"({"from":"2025-01-06","to":"2025-01-31"})"), (V{"2025-01-06 3 90.0 30.0"}));
  EXPECT_EQ(periods(R"({"from":"2025-01-01","to":"2025-01-05"})"), (V{"2025-01-05 1 10.0 10.0"}));
  EXPECT_EQ(periods(R"({"from":"2025-03-01","to":"2025-01-01"})"), V{});
  EXPECT_EQ(periods(R"({"from":"2025-01-01","to":""})"), V{});
  EXPECT_EQ(periods(R"({"from":"","to":"2024-12-31"})"), (V{"2024-12-31 1 60.0 60.0"}));
  auto rows = ok_ordered("reports_sales", R"({"from":"2025-01-01","to":"2025-01-05"})");
  EXPECT_EQ(keys_of(rows[0]), field_names<commands::SalesPeriodRow>());
}

TEST_F(ReportsTest, TimesWrittenInAnotherFormDoNotStopTheWalk) {
  record({{"2025-01-06 04:00:00", 10},
          {"2025-01-06 05:00:00", 20},
          {"2025-01-06 06:00:00", 40},
          {"2025-01-07 04:00:00", 80}});
  exec_raw("UPDATE sales SET created_at = '2025-01-06T05:00:00' WHERE id = 2");  // read as a date all the same
  exec_raw("UPDATE sales SET created_at = '2025-01-06 garbage' WHERE id = 3");  // not a date: no period
  EXPECT_EQ(refused("reports_sales", R"({"from":"2025-01-01","to":"2025-01-31"})"),
            "A stored row cannot be read: column created_at holds 2025-01-06 garbage where a date belongs");
  exec_raw("DELETE FROM sales WHERE id = 3");
  EXPECT_EQ(periods(R"({"from":"2025-01-01","to":"2025-01-31"})"),
            (std::vector<std::string>{"2025-01-06 2 30.0 15.0", "2025-01-07 1 80.0 80.0"}));
}

TEST_F(ReportsTest, TopProductsByRevenueOverTheirLines) {
  exec_raw(
      "WITH RECURSIVE n(v) AS (SELECT 6 UNION ALL SELECT v + 1 FROM n WHERE v < 17) "
      "INSERT INTO products (id, name, price) SELECT v, 'P' || v, 1 FROM n");
  json many = json::array();
  for (int id = 6; id <= 17; ++id) many.push_back(line(id, 1, id, "P" + std::to_string(id)));
  record({{"2025-03-10 06:00:00", 100, "completed", "cash", json::array({line(kTea, 2, 20), line(kBag, 1, 5, "Bag")})},
          {"2025-03-11 06:00:00", 100, "completed", "cash", json::array({line(kTea, 3, 20), line(kTea, 1, 20)})},
          {"2025-03-12 06:00:00", 100, "cancelled", "cash", json::array({line(kBag, 100, 5, "Bag")})},
          {"2025-03-12 07:00:00", 100, "completed", "cash", many}});
  auto top = [&](const std::string& limit) {
    std::vector<std::string> out;
    for (const auto& r : ok("reports_top_products", R"({"from":"2025-03-01","to":"2025-03-31")" + limit + "}"))
      out.push_back(r["name"].get<std::string>() + " " + r["quantity"].dump() + " " + r["revenue"].dump());
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(top(R"(,"limit":3)"), (V{"Tea 6.0 120.0", "P17 1.0 17.0", "P16 1.0 16.0"}));
  EXPECT_EQ(top("").size(), 10u);
  EXPECT_EQ(top(R"(,"limit":null)").size(), 10u);
  EXPECT_EQ(top(R"(,"limit":0)"), V{});
  EXPECT_EQ(top(R"(,"limit":-1)").size(), 14u);  // Tea, Bag and the twelve
  EXPECT_EQ(top(R"(,"limit":-1)").back(), "Bag 1.0 5.0");  // the cancelled hundred do not count
  auto rows = ok_ordered("reports_top_products", R"({"from":"2025-03-01","to":"2025-03-31","limit":1})");
  EXPECT_EQ(keys_of(rows[0]), field_names<commands::TopProductRow>());
  EXPECT_EQ(ok("reports_top_products", R"({"from":"2026-01-01","to":"2026-01-31"})"), json::array());
}

// The best sellers of any range agree with the plain statement over every line of the
// range, whatever was written since: the whole days of a long range come from the lines
// filed by day, its two ends from the sales themselves.
class FiledDaysTest : public ReportsTest {
 protected:
  struct Range {
    const char* from;
    const char* to;
  };
  using Rows = std::vector<std::tuple<double, std::string, double>>;  // revenue, name, quantity

  // Around the shop's midnight (18:30 UTC), 05:29 and 05:30 in the shop (23:59 and 00:00
  // UTC), two sales at one time, a held and a cancelled sale: sales 1 to 15.
  void sell_the_month() {
    const char* stamps[] = {"2025-03-01 00:00:00", "2025-03-01 18:29:59", "2025-03-01 18:30:00", "2025-03-01 23:59:00",
                            "2025-03-01 23:59:59", "2025-03-02 00:00:00", "2025-03-02 12:00:00", "2025-03-03 18:29:59",
                            "2025-03-03 18:30:00", "2025-03-05 06:00:00", "2025-03-05 06:00:00", "2025-03-06 23:59:00",
                            "2025-03-07 00:00:00", "2025-03-09 10:00:00", "2025-03-12 18:29:59"};
    for (int i = 0; i < static_cast<int>(std::size(stamps)); ++i)
      sell_at(stamps[i], i, i == 6 ? "cancelled" : i == 9 ? "held" : "completed");
  }
  void sell_at(const std::string& utc, int seed, const char* status = "completed") {
    static const char* names[] = {"", "Tea", "Bag", "Paneer Tikka", "Paneer", "Gas"};
    json items = json::array();
    for (int k = 0; k <= seed % 3; ++k) {
      const int product = 1 + (seed * 3 + k * 2) % 5;
      items.push_back(line(product, 1 + (seed + k) % 4 * 0.5, 1 << product, names[product]));  // sums stay exact
    }
    json data = bill(items, 100);
    data["status"] = status;
    const auto id = sell(data);
    stamp(id, utc);
    sales_.push_back(id);
  }

  // Rows as "name quantity revenue", highest revenue first and ties by name.
  static std::vector<std::string> canonical(Rows rows) {
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) > std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
    });
    std::vector<std::string> out;
    for (const auto& [revenue, name, quantity] : rows)
      out.push_back(name + " " + json(quantity).dump() + " " + json(revenue).dump());
    return out;
  }
  // None when a group's name cannot be read as text: the list then answers an error.
  std::optional<Rows> plain_statement(const Range& r) {
    auto conn = raw();
    SQLite::Statement q(conn,
                        "SELECT MIN(si.product_name), SUM(si.quantity), SUM(si.line_total) FROM sale_items si "
                        "JOIN sales s ON si.sale_id = s.id WHERE s.created_at >= COALESCE(datetime(?1, 'utc'), ?1) "
                        "AND s.created_at <= COALESCE(datetime(?2, 'utc'), ?2) AND s.status != 'cancelled' "
                        "GROUP BY si.product_id");
    q.bind(1, r.from);
    q.bind(2, std::string(r.to) + " 23:59:59");
    Rows rows;
    while (q.executeStep()) {
      if (!q.getColumn(0).isText()) return std::nullopt;
      rows.emplace_back(q.getColumn(2).getDouble(), q.getColumn(0).getString(), q.getColumn(1).getDouble());
    }
    return rows;
  }
  Rows reply(const Range& r, int limit) {
    Rows rows;
    const json args = {{"from", r.from}, {"to", r.to}, {"limit", limit}};
    for (const auto& row : ok("reports_top_products", args.dump()))
      rows.emplace_back(row["revenue"].get<double>(), row["name"].get<std::string>(), row["quantity"].get<double>());
    return rows;
  }
  void agree(const std::string& after) {
    static const Range ranges[] = {{"2025-03-01", "2025-03-01"},
                                   {"2025-03-02", "2025-03-02"},
                                   {"2025-03-01", "2025-03-07"},
                                   {"2025-03-02", "2025-03-06"},
                                   {"2025-03-04", "2025-03-13"},
                                   {"2025-02-01", "2025-03-31"},
                                   {"2025-03-05", "2025-03-04"},
                                   {"", "2025-03-05"},
                                   {"2025-03-03", ""},
                                   {"not a date", "2025-03-31"},
                                   {"2025-03-03", "2025-03-03 12:00"}};
    for (const auto& r : ranges) {
      const auto read = plain_statement(r);
      if (!read) {
        const json args = {{"from", r.from}, {"to", r.to}, {"limit", -1}};
        EXPECT_EQ(refused("reports_top_products", args.dump()),
                  "A stored row cannot be read: column product_name holds a blob where text belongs")
            << after << ": " << r.from << " to " << r.to;
        continue;
      }
      const Rows& expected = *read;
      EXPECT_EQ(canonical(reply(r, -1)), canonical(expected)) << after << ": " << r.from << " to " << r.to;
      // The limit keeps the highest revenues.
      std::vector<double> top, wanted;
      for (const auto& row : reply(r, 2)) top.push_back(std::get<0>(row));
      for (const auto& row : expected) wanted.push_back(std::get<0>(row));
      std::sort(wanted.rbegin(), wanted.rend());
      wanted.resize(std::min<std::size_t>(wanted.size(), 2));
      EXPECT_EQ(top, wanted) << after << ": " << r.from << " to " << r.to << ", limit 2";
    }
  }

  std::vector<std::int64_t> sales_;
};

TEST_F(FiledDaysTest, TopProductsAgreeWithThePlainStatementAfterEveryKindOfWrite) {
  sell_the_month();
  const auto& sales = sales_;
  agree("the sales");
  ASSERT_GT(scalar_int("SELECT COUNT(*) FROM sale_day_lines"), 0);  // the long ranges read filed days

  exec_raw("UPDATE sales SET status = 'cancelled' WHERE id = " + std::to_string(sales[10]));
  exec_raw("UPDATE sales SET status = 'completed' WHERE id = " + std::to_string(sales[6]));
  stamp(sales[11], "2025-03-04 08:00:00");
  exec_raw("UPDATE sale_items SET quantity = quantity + 4, line_total = line_total * 2 WHERE sale_id = " +
           std::to_string(sales[12]));
  exec_raw("DELETE FROM sale_items WHERE id = (SELECT MIN(id) FROM sale_items WHERE sale_id = " +
           std::to_string(sales[7]) + ")");
  exec_raw("DELETE FROM sales WHERE id = " + std::to_string(sales[13]));
  sell_at("2025-03-08 06:00:00", 20);
  sell_at("2025-03-02 09:00:00", 21, "pending");
  const std::int64_t first_line =
      scalar_int("SELECT MIN(id) FROM sale_items WHERE sale_id = " + std::to_string(sales[8]));
  ok("sales_returns_create",
     R"({"saleId":)" + std::to_string(sales[8]) + R"(,"userId":1,"items":[{"sale_item_id":)" +
         std::to_string(first_line) + R"(,"product_id":)" +
         std::to_string(scalar_int("SELECT product_id FROM sale_items WHERE id = " + std::to_string(first_line))) +
         R"(,"product_name":"x","quantity":0.5,"unit_price":1,"tax_amount":0}]})");
  agree("cancels, moves, edits, deletions, later sales and a return");

  exec_raw("UPDATE sale_day_lines SET lines = x'00'");
  agree("damaged filed days");

  // A database from before the filing: every stored day is filed at the next start.
  exec_raw("DROP TABLE sale_day_lines; DROP TABLE sale_days_stale");
  {
    auto conn = raw();
    SQLite::Statement q(conn, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'sale_days_%'");
    std::vector<std::string> names;
    while (q.executeStep()) names.push_back(q.getColumn(0).getString());
    for (const auto& name : names) conn.exec("DROP TRIGGER " + name);
  }
  start();
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_days_stale"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_day_lines"),
            scalar_int("SELECT COUNT(DISTINCT substr(created_at, 1, 10)) FROM sales WHERE status != 'cancelled'"));
  agree("a restart over an older database");
}

// Restore scripts, `sqlite3` by hand and later versions write the sales with any conflict
// clause: every such write succeeds as it would without the filing, and the best sellers
// still agree with the plain statement after it. Sales 1 to 15 as sold above, with the
// invoice numbers INV/25-26/0001 to 0015; each write runs on its own connection.
TEST_F(FiledDaysTest, OutsideWritesOfEveryKindKeepTheFiledDaysRight) {
  sell_the_month();
  const std::string sale =
      "INSERT INTO sales (id, invoice_number, user_id, subtotal, total, payment_method, status, "
      "created_at) VALUES ";
  const std::string item =
      "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, unit_price, "
      "line_total) VALUES ";
  auto first_line = [](int sale_id) {
    return "(SELECT MIN(id) FROM sale_items WHERE sale_id = " + std::to_string(sale_id) + ")";
  };
  struct Write {
    const char* what;
    std::string sql;
  };
  const Write writes[] = {
      // Sale 1 is the first of the month: its line is where the best sellers look for Tea's name.
      {"a line whose name is not text", "UPDATE sale_items SET product_name = x'546561' WHERE id = " + first_line(1)},
      {"two INSERT OR ABORT of sales on one day",
       "INSERT OR ABORT" + sale.substr(6) +
           "(NULL, 'X-1', 1, 8, 8, 'cash', 'completed', '2025-03-05 07:00:00');"
           "INSERT OR ABORT" +
           sale.substr(6) +
           "(NULL, 'X-2', 1, 8, 8, 'cash', 'completed', '2025-03-05 08:00:00');"
           "INSERT OR ABORT" +
           item.substr(6) + "(NULL, (SELECT id FROM sales WHERE invoice_number = 'X-1'), 1, 'Tea', 2, 4, 8);"},
      {"INSERT OR FAIL and OR ROLLBACK of sale lines", "INSERT OR FAIL" + item.substr(6) +
                                                           "(NULL, 4, 2, 'Bag', 1, 4, 4);"
                                                           "INSERT OR FAIL" +
                                                           item.substr(6) +
                                                           "(NULL, 4, 2, 'Bag', 1, 4, 4);"
                                                           "INSERT OR ROLLBACK" +
                                                           item.substr(6) + "(NULL, 10, 3, 'Paneer Tikka', 1, 8, 8);"},
      {"INSERT OR IGNORE of a line", "INSERT OR IGNORE" + item.substr(6) + "(NULL, 11, 1, 'Tea', 3, 2, 6);"},
      {"UPDATE OR ABORT cancels a sale", "UPDATE OR ABORT sales SET status = 'cancelled' WHERE id = 4"},
      {"UPDATE OR FAIL moves a sale", "UPDATE OR FAIL sales SET created_at = '2025-03-06 05:00:00' WHERE id = 9"},
      {"UPDATE OR ROLLBACK edits a line",
       "UPDATE OR ROLLBACK sale_items SET quantity = 7, line_total = 70 WHERE id = " + first_line(12)},
      {"INSERT OR REPLACE of a sale under its id, on another day",
       "INSERT OR REPLACE" + sale.substr(6) +
           "(12, 'INV/25-26/0012', 1, 5, 5, 'cash', 'completed', '2025-03-10 09:00:00')"},
      {"REPLACE of a sale under another's number",
       "REPLACE" + sale.substr(6) + "(NULL, 'INV/25-26/0013', 1, 5, 5, 'cash', 'completed', '2025-03-11 09:00:00')"},
      {"INSERT OR REPLACE of a line under its id, in another sale and product",
       "INSERT OR REPLACE" + item.substr(6) + "(" + first_line(3) + ", 14, 5, 'Gas', 1, 10, 10)"},
      {"UPDATE OR REPLACE renumbers a line onto another",
       "UPDATE OR REPLACE sale_items SET id = " + first_line(8) + " WHERE id = " + first_line(15)},
      {"UPDATE OR REPLACE renumbers a sale onto another", "UPDATE OR REPLACE sales SET id = 2 WHERE id = 6"},
      {"UPDATE OR REPLACE gives a sale another's invoice number",
       "UPDATE OR REPLACE sales SET invoice_number = 'INV/25-26/0003' WHERE id = 5"},
      {"an upsert that updates a sale",
       sale + "(1, 'INV/25-26/0001', 1, 5, 5, 'cash', 'completed', '2025-03-08 10:00:00') "
              "ON CONFLICT(id) DO UPDATE SET created_at = excluded.created_at"},
      {"an upsert that does nothing",
       sale + "(7, 'INV/25-26/0007', 1, 5, 5, 'cash', 'completed', '2025-03-09 10:00:00') ON CONFLICT DO NOTHING"},
      {"an upsert that moves a line to another sale",
       item + "(" + first_line(11) +
           ", 10, 1, 'Tea', 1, 1, 1) ON CONFLICT(id) DO UPDATE SET sale_id = excluded.sale_id"},
      {"raw deletes with the foreign keys off",
       "DELETE FROM sales WHERE id = 10; DELETE FROM sale_items WHERE id = " + first_line(14)},
      {"a raw delete with the foreign keys on", "PRAGMA foreign_keys = ON; DELETE FROM sales WHERE id = 11"},
  };
  agree("the sales");
  for (const auto& write : writes) {
    try {
      exec_raw(write.sql);
    } catch (const SQLite::Exception& e) {
      ADD_FAILURE() << write.what << ": " << e.what();
    }
    agree(write.what);
  }
  // A restart finds nothing left to file or mend.
  start();
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_days_stale"), 0);
  agree("a restart");
}

// A file whose triggers are those of an older version gets today's at the next start, and
// every day filed afresh, so what the older triggers let through is mended.
TEST_F(FiledDaysTest, AnOlderVersionsTriggersAreReplacedAndEveryDayFiledAfresh) {
  sell_the_month();
  agree("the sales");
  // The older body, and a filed day that went wrong under it.
  exec_raw(
      "DROP TRIGGER sale_days_sale_added; CREATE TRIGGER sale_days_sale_added AFTER INSERT ON sales BEGIN "
      "INSERT OR IGNORE INTO sale_days_stale (day) VALUES (CAST(substr(CAST(NEW.created_at AS BLOB), 1, 10) AS TEXT)); "
      "END;"
      "DROP TRIGGER sale_days_line_replacing");
  exec_raw(
      "DELETE FROM sale_days_stale; UPDATE sale_day_lines SET lines = substr(lines, 1, 32) WHERE day = '2025-03-05'");
  start();
  auto conn = raw();
  SQLite::Statement q(conn,
                      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'sale_days_%' "
                      "AND sql NOT LIKE '%INSERT OR IGNORE%'");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_days_stale"), 0);
  agree("a restart with older triggers");
  // With today's triggers in place a start files nothing afresh: a filed row no sale
  // explains stays until a write or a report touches its day.
  exec_raw("INSERT INTO sale_day_lines (day, lines) VALUES ('2024-01-01', zeroblob(32))");
  start();
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_day_lines WHERE day = '2024-01-01'"), 1);
  exec_raw("INSERT OR ABORT" + std::string(" INTO sales (invoice_number, user_id, subtotal, total, payment_method, "
                                           "created_at) VALUES ('X-1', 1, 1, 1, 'cash', '2025-03-05 09:00:00'), "
                                           "('X-2', 1, 1, 1, 'cash', '2025-03-05 10:00:00')"));
  agree("an outside write after the restart");
}

TEST_F(ReportsTest, TheDailySummaryOfOneLocalDay) {
  auto zero = ok_ordered("reports_daily_summary", R"({"date":"2025-03-10"})");
  EXPECT_EQ(keys_of(zero), field_names<commands::DailySummary>());
  EXPECT_EQ(plain(zero), json::parse(R"({"total_orders":0,"total_sales":0.0,"average_order":0.0,"total_tax":0.0,)"
                                     R"("total_discount":0.0,"cash_sales":0.0,"card_sales":0.0,"upi_sales":0.0})"));
  record({{"2025-03-09 18:30:00", 100, "completed", "cash"},  // 00:00 on the 10th in the shop
          {"2025-03-10 18:29:59", 1000, "completed", "card"},  // 23:59:59 on the 10th
          {"2025-03-09 23:59:00", 50, "held", "upi"},  // 05:29 on the 10th
          {"2025-03-10 06:00:00", 30, "completed", "other"},
          {"2025-03-10 07:00:00", 999, "cancelled", "cash"},
          {"2025-03-09 18:29:59", 7, "completed", "cash"},  // the 9th, just before midnight
          {"2025-03-10 18:30:00", 7, "completed", "cash"}});  // the 11th
  // The card bill counts whole, although nothing of it was paid.
  EXPECT_EQ(ok("reports_daily_summary", R"({"date":"2025-03-10"})"),
            json::parse(R"({"total_orders":4,"total_sales":1180.0,"average_order":295.0,"total_tax":118.0,)"
                        R"("total_discount":4.0,"cash_sales":100.0,"card_sales":1000.0,"upi_sales":50.0})"));
  EXPECT_EQ(ok("reports_daily_summary", R"({"date":"not a date"})")["total_orders"], 0);
}

}  // namespace
}  // namespace ostrivel::testing
