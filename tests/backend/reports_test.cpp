// Sales reports: grouping by local day, week and month, the best sellers of a range and
// one day's totals; cancelled sales count nowhere.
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
      out.push_back(r["period"].get<std::string>() + " " + r["order_count"].dump() + " " +
                    r["total_sales"].dump() + " " + r["average_order"].dump());
    return out;
  }
};

TEST_F(ReportsTest, SalesAreGroupedByLocalPeriods) {
  record({{"2025-01-05 18:29:59", 10},                // Sunday 5 January, 23:59:59 in the shop
          {"2025-01-05 18:30:00", 20},                // Monday 6 January, 00:00
          {"2025-01-05 23:59:00", 30},                // 6 January, 05:29 (still the 5th in UTC)
          {"2025-01-06 10:00:00", 40, "held"},        // counts: only cancelled sales do not
          {"2025-01-06 11:00:00", 999, "cancelled"},
          {"2025-01-31 18:30:00", 50, "pending"},     // 1 February in the shop
          {"2024-12-31 18:29:59", 60}});              // 31 December 2024, 23:59:59
  using V = std::vector<std::string>;
  struct Case {
    const char* group_by;  // as JSON
    V rows;
  };
  const Case cases[] = {
      {"null", {"2024-12-31 1 60.0 60.0", "2025-01-05 1 10.0 10.0", "2025-01-06 3 90.0 30.0", "2025-02-01 1 50.0 50.0"}},
      {"\"day\"", {"2024-12-31 1 60.0 60.0", "2025-01-05 1 10.0 10.0", "2025-01-06 3 90.0 30.0", "2025-02-01 1 50.0 50.0"}},
      {"\"Week\"", {"2024-12-31 1 60.0 60.0", "2025-01-05 1 10.0 10.0", "2025-01-06 3 90.0 30.0", "2025-02-01 1 50.0 50.0"}},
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
  record({{"2025-01-06 04:00:00", 10}, {"2025-01-06 05:00:00", 20}, {"2025-01-06 06:00:00", 40},
          {"2025-01-07 04:00:00", 80}});
  exec_raw("UPDATE sales SET created_at = '2025-01-06T05:00:00' WHERE id = 2");  // read as a date all the same
  exec_raw("UPDATE sales SET created_at = '2025-01-06 garbage' WHERE id = 3");   // not a date: left out
  EXPECT_EQ(periods(R"({"from":"2025-01-01","to":"2025-01-31"})"),
            (std::vector<std::string>{"2025-01-06 2 30.0 15.0", "2025-01-07 1 80.0 80.0"}));
}

TEST_F(ReportsTest, TopProductsByRevenueOverTheirLines) {
  exec_raw("WITH RECURSIVE n(v) AS (SELECT 6 UNION ALL SELECT v + 1 FROM n WHERE v < 17) "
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

TEST_F(ReportsTest, TheDailySummaryOfOneLocalDay) {
  auto zero = ok_ordered("reports_daily_summary", R"({"date":"2025-03-10"})");
  EXPECT_EQ(keys_of(zero), field_names<commands::DailySummary>());
  EXPECT_EQ(plain(zero), json::parse(R"({"total_orders":0,"total_sales":0.0,"average_order":0.0,"total_tax":0.0,)"
                                     R"("total_discount":0.0,"cash_sales":0.0,"card_sales":0.0,"upi_sales":0.0})"));
  record({{"2025-03-09 18:30:00", 100, "completed", "cash"},   // 00:00 on the 10th in the shop
          {"2025-03-10 18:29:59", 1000, "completed", "card"},  // 23:59:59 on the 10th
          {"2025-03-09 23:59:00", 50, "held", "upi"},          // 05:29 on the 10th
          {"2025-03-10 06:00:00", 30, "completed", "other"},
          {"2025-03-10 07:00:00", 999, "cancelled", "cash"},
          {"2025-03-09 18:29:59", 7, "completed", "cash"},     // the 9th, just before midnight
          {"2025-03-10 18:30:00", 7, "completed", "cash"}});   // the 11th
  // The card bill counts whole, although nothing of it was paid.
  EXPECT_EQ(ok("reports_daily_summary", R"({"date":"2025-03-10"})"),
            json::parse(R"({"total_orders":4,"total_sales":1180.0,"average_order":295.0,"total_tax":118.0,)"
                        R"("total_discount":4.0,"cash_sales":100.0,"card_sales":1000.0,"upi_sales":50.0})"));
  EXPECT_EQ(ok("reports_daily_summary", R"({"date":"not a date"})")["total_orders"], 0);
}

}  // namespace
}  // namespace ostrivel::testing
