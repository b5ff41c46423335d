// The restaurant report over local calendar days and local hours: takings from the
// completed sales, food and bar, recipe food cost, sent-back food from the table orders,
// what is owed, and the hours, dishes, tables and payment methods.
#include "restaurant_fixture.hpp"

namespace ostrivel::testing {
namespace {

class RestaurantReportTest : public RestaurantTest {
 protected:
  json report(const std::string& from, const std::string& to) {
    return ok("restaurant_report", R"({"from":")" + from + R"(","to":")" + to + R"("})");
  }
};

TEST_F(RestaurantReportTest, TheReportSumsUpTheLocalDay) {
  serve_the_evening();
  const reply_json reply = ok_ordered("restaurant_report", R"({"from":"2025-07-14","to":"2025-07-14"})");
  EXPECT_EQ(keys_of(reply),
            (std::vector<std::string>{"bills", "revenue", "plates", "average_bill", "table_turns", "food_revenue",
                                      "bar_revenue", "voided_value", "voided_plates", "credit_outstanding", "food_cost",
                                      "shape", "dishes", "tables", "payments"}));
  EXPECT_EQ(keys_of(reply["shape"][0]), (std::vector<std::string>{"hour", "bills", "covers", "revenue"}));
  EXPECT_EQ(keys_of(reply["dishes"][0]),
            (std::vector<std::string>{"product_id", "name", "is_bar", "plates", "revenue", "cost", "orders"}));
  EXPECT_EQ(keys_of(reply["tables"][0]),
            (std::vector<std::string>{"table_name", "covers", "turns", "revenue", "average_bill", "average_minutes"}));
  EXPECT_EQ(keys_of(reply["payments"][0]), (std::vector<std::string>{"method", "bills", "amount"}));

  json got = plain(reply);
  // Minutes come from Julian days: compare them within a hair.
  const std::vector<double> minutes = {45, 60, 30};
  ASSERT_EQ(got["tables"].size(), minutes.size());
  for (std::size_t i = 0; i < minutes.size(); ++i) {
    EXPECT_NEAR(got["tables"][i]["average_minutes"].get<double>(), minutes[i], 1e-6) << i;
    got["tables"][i].erase("average_minutes");
  }
  EXPECT_NEAR(got["table_turns"].get<double>(), 5.0 / 3.0, 1e-12);
  got.erase("table_turns");
  // Sales 1, 2, 3, 5 and 7 are completed on 14 July in the shop (sale 2 was made at 01:30);
  // sale 4 was cancelled and sale 6 falls on the 15th. Sale 2 still owes 200, sale 3 all
  // its 200. Voids count on orders 1, 2, 3, 4 and 6, sent to the kitchen or not.
  EXPECT_EQ(got, json::parse(R"J({
    "bills":5,"revenue":1260.0,"plates":7.0,"average_bill":252.0,"food_revenue":725.0,"bar_revenue":465.0,
    "voided_value":350.0,"voided_plates":3.0,"credit_outstanding":400.0,"food_cost":240.0,
    "shape":[
      {"hour":1,"bills":1,"covers":2.0,"revenue":300.0},
      {"hour":13,"bills":2,"covers":3.0,"revenue":585.0},
      {"hour":15,"bills":1,"covers":1.0,"revenue":200.0},
      {"hour":18,"bills":1,"covers":1.0,"revenue":105.0}],
    "dishes":[
      {"product_id":1,"name":"Paneer Tikka (half)","is_bar":false,"plates":3.0,"revenue":620.0,"cost":240.0,"orders":2},
      {"product_id":2,"name":"Beer","is_bar":true,"plates":3.0,"revenue":465.0,"cost":0.0,"orders":2},
      {"product_id":3,"name":"Dal","is_bar":false,"plates":1.0,"revenue":105.0,"cost":0.0,"orders":1}],
    "tables":[
      {"table_name":"T1","covers":4,"turns":1,"revenue":590.0,"average_bill":590.0},
      {"table_name":"T2","covers":2,"turns":1,"revenue":300.0,"average_bill":300.0},
      {"table_name":"Patio","covers":6,"turns":1,"revenue":0.0,"average_bill":0.0}],
    "payments":[
      {"method":"cash","bills":2,"amount":710.0},
      {"method":"upi","bills":1,"amount":300.0},
      {"method":"card","bills":1,"amount":200.0},
      {"method":"other","bills":1,"amount":50.0}]})J"));
}

TEST_F(RestaurantReportTest, TablesAndTurnsComeFromTheClosedOrders) {
  serve_the_evening();
  // Two closed orders at T1 (one of them without a sale), a table id no table has.
  exec(R"SQL(
    INSERT INTO table_orders (id, table_id, status, opened_at, closed_at, sale_id) VALUES
      (7, 1, 'closed', '2025-07-14 09:00:00', '2025-07-14 09:15:00', NULL),
      (8, 8, 'closed', '2025-07-14 09:00:00', '2025-07-14 09:10:00', 7);
  )SQL");
  const json tables = report("2025-07-14", "2025-07-14")["tables"];
  ASSERT_EQ(tables.size(), 4u);
  EXPECT_EQ(tables[0]["table_name"], "T1");
  EXPECT_EQ(tables[0]["covers"], 8);
  EXPECT_EQ(tables[0]["turns"], 2);
  EXPECT_EQ(tables[0]["average_bill"], 295.0);
  EXPECT_NEAR(tables[0]["average_minutes"].get<double>(), 30.0, 1e-6);
  EXPECT_EQ(tables[2]["table_name"], "8");
  EXPECT_EQ(tables[2]["covers"], 0);
  EXPECT_EQ(tables[2]["revenue"], 50.0);

  // A closed order without a closing time is timed up to now (the clock: 06:30 UTC).
  exec("UPDATE table_orders SET closed_at = NULL, opened_at = '2025-07-14 06:00:00' WHERE id = 8");
  EXPECT_NEAR(report("2025-07-14", "2025-07-14")["tables"][2]["average_minutes"].get<double>(), 30.0, 1e-9);

  // No table closed an order opened in the range: no turns, however many bills.
  exec("UPDATE table_orders SET status = 'cancelled'");
  const json without = report("2025-07-14", "2025-07-14");
  EXPECT_EQ(without["bills"], 5);
  EXPECT_EQ(without["tables"], json::array());
  EXPECT_EQ(without["table_turns"], 0.0);
}

TEST_F(RestaurantReportTest, ARangeOfNoDaysGivesZerosAndEmptyLists) {
  serve_the_evening();
  const json zeros = json::parse(R"({"bills":0,"revenue":0.0,"plates":0.0,"average_bill":0.0,"table_turns":0.0,
      "food_revenue":0.0,"bar_revenue":0.0,"voided_value":0.0,"voided_plates":0.0,"credit_outstanding":0.0,
      "food_cost":0.0,"shape":[],"dishes":[],"tables":[],"payments":[]})");
  for (const char* args : {R"({"from":"2025-07-15","to":"2025-07-14"})", R"({"from":"July","to":"2025-07-14"})",
                           R"({"from":"2025-08-01","to":"2025-08-31"})"}) {
    EXPECT_EQ(ok("restaurant_report", args), zeros) << args;
  }
  // A day with table orders and no completed sale.
  exec("UPDATE sales SET status = 'cancelled'");
  const json quiet = report("2025-07-14", "2025-07-14");
  EXPECT_EQ(quiet["bills"], 0);
  EXPECT_EQ(quiet["average_bill"], 0.0);
  EXPECT_EQ(quiet["table_turns"], 0.0);
  EXPECT_EQ(quiet["shape"], json::array());
  EXPECT_EQ(quiet["voided_value"], 350.0);
  EXPECT_EQ(quiet["tables"].size(), 3u);
  EXPECT_EQ(quiet["tables"][0]["revenue"], 0.0);
}

TEST_F(RestaurantReportTest, AFailedSummaryFailsTheReport) {
  serve_the_evening();
  struct Case {
    const char* table;
    const char* column;
  };
  // What is owed, the voids, the takings, the recipe costs.
  for (const Case& c : {Case{"sale_payments", "amount"}, Case{"table_order_items", "voided_at"},
                        Case{"sales", "payment_method"}, Case{"recipe_items", "quantity"}}) {
    RefusedStatements refusal(db(), SQLITE_READ, c.table, c.column);
    EXPECT_EQ(refused("restaurant_report", R"({"from":"2025-07-14","to":"2025-07-14"})"),
              std::string("access to ") + c.table + "." + c.column + " is prohibited");
  }
  poison_lock();
  EXPECT_EQ(refused("restaurant_report", R"({"from":"2025-07-14","to":"2025-07-14"})"), "Database is busy");
}

}  // namespace
}  // namespace ostrivel::testing
