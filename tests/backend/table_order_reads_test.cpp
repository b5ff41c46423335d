// Reading table orders: one order, a table's open order, every open order, the orders
// list with its figures and its sale's state, and the kitchen-ticket reconciliation over
// local calendar days.
#include "restaurant_fixture.hpp"

namespace ostrivel::testing {
namespace {

class TableOrderReadsTest : public RestaurantTest {
 protected:
  std::string order_args(std::int64_t order_id) { return R"({"orderId":)" + std::to_string(order_id) + "}"; }
  json list(const std::string& from, const std::string& to) {
    return ok("table_orders_list", R"({"from":")" + from + R"(","to":")" + to + R"("})");
  }
  static std::vector<std::int64_t> ids_of(const json& orders, const char* key = "id") {
    std::vector<std::int64_t> ids;
    for (const auto& o : orders) ids.push_back(o[key].get<std::int64_t>());
    return ids;
  }
  // Orders 1 (T1: line 1 Dal on ticket 1, then voided; line 2 Naan pending) and 2 (T2: line 3
  // Tea on ticket 2).
  void two_running_orders() {
    const std::int64_t t1 = save(1, "[" + dish(1, "Dal", 100, 1, {{"code", "D1"}}) + "]");
    send(t1);
    save(1, "[" + dish(2, "Naan", 30, 4) + "]");
    ok("table_order_items_void", R"({"itemId":1,"reason":"Cold","userId":1})");
    send(save(2, "[" + dish(3, "Tea", 20, 2, {{"tax_regime", "vat"}, {"gst_rate", 5}}) + "]"));
  }
};

const std::vector<std::string> kOrderKeys = {"id", "order_no", "table_id", "status", "opened_at", "items"};

// ---- one order, the table's order, the open orders ------------------------------------------

TEST_F(TableOrderReadsTest, AnOrderIsReadWithEveryLineInIdOrder) {
  two_running_orders();
  const reply_json order = ok_ordered("table_orders_get", order_args(1));
  EXPECT_EQ(keys_of(order), kOrderKeys);
  json got = plain(order);
  EXPECT_TRUE(got["opened_at"].is_string());
  EXPECT_TRUE(got["items"][0]["sent_at"].is_string());
  EXPECT_TRUE(got["items"][0]["voided_at"].is_string());
  got.erase("opened_at");
  got["items"][0].erase("sent_at");
  got["items"][0].erase("voided_at");
  EXPECT_EQ(got, json::parse(R"({"id":1,"order_no":1,"table_id":1,"status":"open","items":[
      {"id":1,"product_id":1,"name":"Dal","code":"D1","price":100.0,"quantity":1.0,"gst_rate":0.0,"is_bar":false,
       "tax_regime":"gst","kot_number":1,"void_reason":"Cold"},
      {"id":2,"product_id":2,"name":"Naan","code":null,"price":30.0,"quantity":4.0,"gst_rate":0.0,"is_bar":false,
       "tax_regime":"gst","kot_number":null,"sent_at":null,"voided_at":null,"void_reason":null}]})"));

  // The table's open order is the same record; an ended order is still read by id.
  EXPECT_EQ(plain(ok_ordered("table_orders_for_table", R"({"tableId":1})")), plain(order));
  ok("table_orders_close", R"({"orderId":2,"status":"cancelled","reason":"Guest left"})");
  EXPECT_EQ(ok("table_orders_get", order_args(2))["status"], "cancelled");
  EXPECT_TRUE(ok("table_orders_for_table", R"({"tableId":2})").is_null());
  EXPECT_TRUE(ok("table_orders_for_table", R"({"tableId":7})").is_null());
  EXPECT_TRUE(ok("table_orders_get", order_args(99)).is_null());
}

TEST_F(TableOrderReadsTest, AnUnreadableLineOrOrderFailsTheRead) {
  two_running_orders();
  // A value of the wrong type where the record needs a number: never an order of fewer lines.
  exec("UPDATE table_order_items SET price = 'lots' WHERE id = 2");
  const char* const unreadable_price = "A stored row cannot be read: column price holds text where a number belongs";
  EXPECT_EQ(refused("table_orders_get", order_args(1)), unreadable_price);
  EXPECT_EQ(refused("table_orders_for_table", R"({"tableId":1})"), unreadable_price);
  EXPECT_EQ(refused("table_orders_get_open"), unreadable_price);
  exec("UPDATE table_order_items SET price = 1 WHERE id = 2");
  exec("UPDATE table_orders SET opened_at = X'FF' WHERE id = 1");
  const char* const unreadable_time = "A stored row cannot be read: column opened_at holds a blob where text belongs";
  EXPECT_EQ(refused("table_orders_get", order_args(1)), unreadable_time);
  EXPECT_EQ(refused("table_orders_for_table", R"({"tableId":1})"), unreadable_time);
  EXPECT_EQ(refused("table_orders_get_open"), unreadable_time);
}

TEST_F(TableOrderReadsTest, TheOpenOrdersAreReadWithTheirLines) {
  EXPECT_EQ(ok("table_orders_get_open"), json::array());
  two_running_orders();
  save(1, "[]");  // T1's last live line goes (its Dal is voided): the order ends
  const json open = ok("table_orders_get_open");
  ASSERT_EQ(ids_of(open), std::vector<std::int64_t>{2});
  EXPECT_EQ(ids_of(open[0]["items"]), std::vector<std::int64_t>{3});
  EXPECT_EQ(open[0]["items"][0]["tax_regime"], "vat");
  EXPECT_EQ(open[0]["items"][0]["gst_rate"], 5.0);
}

TEST_F(TableOrderReadsTest, AFailedReadOfOneOrderAnswersTheError) {
  two_running_orders();
  {
    RefusedStatements refusal(db(), SQLITE_READ, "table_orders", "order_no");
    EXPECT_EQ(refused("table_orders_get", order_args(1)), "access to table_orders.order_no is prohibited");
    // The order-taking dialog's read and the tables page's read keep answering none.
    EXPECT_TRUE(ok("table_orders_for_table", R"({"tableId":1})").is_null());
    EXPECT_EQ(ok("table_orders_get_open"), json::array());
  }
  {
    // The lines cannot be read: the settle dialog must not see an order without them.
    RefusedStatements refusal(db(), SQLITE_READ, "table_order_items", "void_reason");
    EXPECT_EQ(refused("table_orders_get", order_args(1)), "access to table_order_items.void_reason is prohibited");
    EXPECT_EQ(ok("table_orders_for_table", R"({"tableId":1})")["items"], json::array());
  }
  poison_lock();
  EXPECT_EQ(refused("table_orders_get", order_args(1)), "Database is busy");
  EXPECT_EQ(refused("table_orders_for_table", R"({"tableId":1})"), "Database is busy");
  EXPECT_EQ(refused("table_orders_get_open"), "Database is busy");
  EXPECT_EQ(refused("table_orders_list", R"({"from":"2025-07-14","to":"2025-07-14"})"), "Database is busy");
  EXPECT_EQ(refused("table_orders_kot_reconciliation", R"({"from":"2025-07-14","to":"2025-07-14"})"),
            "Database is busy");
}

// ---- the orders list ----------------------------------------------------------------------

TEST_F(TableOrderReadsTest, TheListGivesEachOrdersFiguresAndItsSale) {
  two_running_orders();
  exec(
      "UPDATE table_orders SET invoice_number = 'T1-RES', opened_at = '2025-07-14 06:00:00' WHERE id = 1;"
      "UPDATE table_orders SET opened_at = '2025-07-14 06:10:00' WHERE id = 2");
  // Order 2 became sale 1 of 500 with 200 paid.
  const std::int64_t sale_id = sale("INV/25-26/0001", 500, "partial", "2025-07-14 06:30:00", "upi");
  exec("INSERT INTO sale_payments (sale_id, amount) VALUES (" + std::to_string(sale_id) + ", 200)");
  ok("table_orders_close", R"({"orderId":2,"status":"closed","saleId":)" + std::to_string(sale_id) + "}");

  const reply_json listed = ok_ordered("table_orders_list", R"({"from":"2025-07-14","to":"2025-07-14"})");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(keys_of(listed[0]), (std::vector<std::string>{
                                    "id",         "order_no",       "kot_numbers",    "table_id",     "table_name",
                                    "status",     "opened_at",      "closed_at",      "notes",        "items",
                                    "plates",     "value",          "pending",        "voided_value", "invoice_number",
                                    "sale_total", "payment_status", "payment_method", "sale_id",      "due"}));
  json open = plain(listed[0]);
  json closed = plain(listed[1]);
  EXPECT_TRUE(closed["closed_at"].is_string());
  closed.erase("closed_at");
  EXPECT_EQ(open, json::parse(R"({"id":1,"order_no":1,"kot_numbers":[1],"table_id":1,"table_name":"T1",
      "status":"open","opened_at":"2025-07-14 06:00:00","closed_at":null,"notes":null,"items":1,"plates":4.0,
      "value":120.0,"pending":1,
      "voided_value":100.0,"invoice_number":"T1-RES","sale_total":null,"payment_status":null,"payment_method":null,
      "sale_id":null,"due":null})"));
  EXPECT_EQ(closed, json::parse(R"({"id":2,"order_no":2,"kot_numbers":[2],"table_id":2,"table_name":"T2",
      "status":"closed","opened_at":"2025-07-14 06:10:00","notes":null,"items":1,"plates":2.0,"value":40.0,
      "pending":0,"voided_value":0,
      "invoice_number":"INV/25-26/0001","sale_total":500.0,"payment_status":"partial","payment_method":"upi",
      "sale_id":)" + std::to_string(sale_id) +
                                R"(,"due":300.0})"));

  // Paid over the total: nothing is due.
  exec("INSERT INTO sale_payments (sale_id, amount) VALUES (" + std::to_string(sale_id) + ", 400)");
  EXPECT_EQ(list("2025-07-14", "2025-07-14")[1]["due"], 0.0);
}

TEST_F(TableOrderReadsTest, TicketNumbersListInNumericOrderAndEmptyOrdersGiveZeros) {
  exec(R"SQL(
    INSERT INTO table_orders (id, table_id, status, opened_at) VALUES
      (1, 1, 'cancelled', '2025-07-14 05:00:00'), (2, 2, 'open', '2025-07-14 06:00:00');
    INSERT INTO table_order_items (order_id, product_id, name, price, quantity, kot_number, voided_at) VALUES
      (2, 1, 'a', 1, 1, 10, NULL), (2, 1, 'b', 1, 1, 9, '2025-07-14 06:30:00'), (2, 1, 'c', 1, 1, 2, NULL),
      (2, 1, 'd', 1, 1, 10, NULL);
  )SQL");
  const json listed = list("2025-07-14", "2025-07-14");
  ASSERT_EQ(ids_of(listed), (std::vector<std::int64_t>{2, 1}));
  EXPECT_EQ(listed[0]["kot_numbers"], json::parse("[2,9,10]"));
  EXPECT_EQ(listed[0]["voided_value"], 1.0);
  EXPECT_EQ(listed[0]["items"], 3);
  const json empty = listed[1];
  for (const char* key : {"items", "plates", "value", "pending", "voided_value"}) EXPECT_EQ(empty[key], 0) << key;
  EXPECT_EQ(empty["kot_numbers"], json::array());
}

TEST_F(TableOrderReadsTest, TheListTakesOpenOrdersAndThoseOpenedOnTheLocalDaysOfTheRange) {
  // Opened (UTC): 1 open days before; 2 closed 13 Jul 18:00 (23:30 on the 13th in the shop);
  // 3 closed 13 Jul 19:00 (00:30 on the 14th); 4 closed 14 Jul 18:40 (00:10 on the 15th);
  // 5 cancelled 14 Jul 10:00 at a deleted table; 6 closed at a table id no table has.
  exec(R"SQL(
    INSERT INTO tables_restaurant (id, name, is_active) VALUES (3, 'Patio', 0);
    INSERT INTO table_orders (id, table_id, status, opened_at) VALUES
      (1, 1, 'open', '2025-07-10 09:00:00'), (2, 2, 'closed', '2025-07-13 18:00:00'),
      (3, 2, 'closed', '2025-07-13 19:00:00'), (4, 2, 'closed', '2025-07-14 18:40:00'),
      (5, 3, 'cancelled', '2025-07-14 10:00:00'), (6, 9, 'closed', '2025-07-14 09:00:00');
  )SQL");
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::int64_t> ids;
  };
  for (const Case& c : {
           Case{"2025-07-14", "2025-07-14", {1, 5, 6, 3}},
           Case{"2025-07-13", "2025-07-15", {1, 4, 5, 6, 3, 2}},
           Case{"2025-07-15 08:00", "2025-07-15", {1, 4}},  // a time part is ignored
           Case{"2025-07-15", "2025-07-14", {1}},
           Case{"someday", "2025-07-14", {1}},
       }) {
    EXPECT_EQ(ids_of(list(c.from, c.to)), c.ids) << c.from << " " << c.to;
  }
  const json listed = list("2025-07-14", "2025-07-14");
  EXPECT_EQ(listed[1]["table_name"], "Patio");
  EXPECT_EQ(listed[2]["table_name"], "9");
}

// ---- the kitchen-ticket reconciliation -----------------------------------------------------------

TEST_F(TableOrderReadsTest, TheReconciliationSetsWhatWentToTheKitchenAgainstTheBills) {
  serve_the_evening();
  const reply_json reply = ok_ordered("table_orders_kot_reconciliation", R"({"from":"2025-07-14","to":"2025-07-14"})");
  EXPECT_EQ(keys_of(reply), (std::vector<std::string>{"rows", "voids", "sent_value", "billed_value", "voided_value",
                                                      "unaccounted_value", "open_orders", "credit_value"}));
  EXPECT_EQ(
      keys_of(reply["rows"][0]),
      (std::vector<std::string>{"order_id", "table_name", "status", "opened_at", "rounds", "sent_value", "voided_value",
                                "invoice_number", "sale_total", "payment_status", "unaccounted_value"}));
  EXPECT_EQ(keys_of(reply["voids"][0]),
            (std::vector<std::string>{"order_id", "table_name", "name", "quantity", "value", "reason", "voided_at"}));
  // Order 5 opened on 15 July in the shop (14 July in UTC) is left out; order 2, opened on
  // 13 July in UTC, is in.
  EXPECT_EQ(plain(reply), json::parse(R"({
    "rows":[
      {"order_id":4,"table_name":"?","status":"open","opened_at":"2025-07-14 12:00:00","rounds":1,"sent_value":300.0,
       "voided_value":0,"invoice_number":null,"sale_total":null,"payment_status":null,"unaccounted_value":300.0},
      {"order_id":3,"table_name":"T1","status":"cancelled","opened_at":"2025-07-14 10:00:00","rounds":1,
       "sent_value":200.0,"voided_value":0,"invoice_number":"INV/25-26/0003","sale_total":200.0,
       "payment_status":"pending","unaccounted_value":200.0},
      {"order_id":6,"table_name":"Patio","status":"closed","opened_at":"2025-07-14 08:00:00","rounds":0,
       "sent_value":0,"voided_value":0,"invoice_number":"INV/25-26/0004","sale_total":999.0,
       "payment_status":"completed","unaccounted_value":0.0},
      {"order_id":1,"table_name":"T1","status":"closed","opened_at":"2025-07-14 07:00:00","rounds":2,
       "sent_value":650.0,"voided_value":100.0,"invoice_number":"INV/25-26/0001","sale_total":590.0,
       "payment_status":"completed","unaccounted_value":0.0},
      {"order_id":2,"table_name":"T2","status":"closed","opened_at":"2025-07-13 19:00:00","rounds":1,
       "sent_value":300.0,"voided_value":0,"invoice_number":"INV/25-26/0002","sale_total":300.0,
       "payment_status":"partial","unaccounted_value":0.0}],
    "voids":[
      {"order_id":3,"table_name":"T1","name":"Beer","quantity":1.0,"value":150.0,"reason":"",
       "voided_at":"2025-07-14 10:05:00"},
      {"order_id":1,"table_name":"T1","name":"Dal","quantity":1.0,"value":100.0,"reason":"Cold",
       "voided_at":"2025-07-14 07:30:00"},
      {"order_id":1,"table_name":"T1","name":"Dal","quantity":1.0,"value":100.0,"reason":"Changed mind",
       "voided_at":"2025-07-14 07:10:00"}],
    "sent_value":1450.0,"billed_value":2089.0,"voided_value":100.0,"unaccounted_value":500.0,"open_orders":1,
    "credit_value":500.0})"));
}

TEST_F(TableOrderReadsTest, AReconciliationOfNoDaysIsEmpty) {
  serve_the_evening();
  const json empty = json::parse(R"({"rows":[],"voids":[],"sent_value":0.0,"billed_value":0.0,"voided_value":0.0,
      "unaccounted_value":0.0,"open_orders":0,"credit_value":0.0})");
  for (const char* args : {R"({"from":"2025-07-15","to":"2025-07-14"})", R"({"from":"soon","to":"2025-07-14"})",
                           R"({"from":"2025-07-14","to":""})", R"({"from":"2025-07-16","to":"2025-07-20"})"}) {
    EXPECT_EQ(ok("table_orders_kot_reconciliation", args), empty) << args;
  }
  // Two orders of one table in the range are two rows; a round number seen twice is one round.
  exec("UPDATE table_order_items SET kot_number = 1 WHERE order_id = 1");
  const json reply = ok("table_orders_kot_reconciliation", R"({"from":"2025-07-14","to":"2025-07-14"})");
  EXPECT_EQ(reply["rows"][3]["rounds"], 1);
  EXPECT_EQ(reply["rows"][1]["table_name"], reply["rows"][3]["table_name"]);
  // A statement that cannot be run fails the whole reply.
  RefusedStatements refusal(db(), SQLITE_READ, "table_order_items", "void_reason");
  EXPECT_EQ(refused("table_orders_kot_reconciliation", R"({"from":"2025-07-14","to":"2025-07-14"})"),
            "access to table_order_items.void_reason is prohibited");
}

}  // namespace
}  // namespace ostrivel::testing
