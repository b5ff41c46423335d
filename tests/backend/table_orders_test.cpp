// Writing table orders: the pending lines the page sends, saving with the day's order
// number, kitchen tickets from the day's shared series, voids with reasons, the invoice
// number reserved for the bill, and closing.
#include <algorithm>
#include <functional>

#include "restaurant_fixture.hpp"

namespace ostrivel::testing {
namespace {

const char* const kNothingToSendText = "Everything on this table has already gone to the kitchen.";
const char* const kVoidNeedsReasonText = "Say why this item is being taken off the bill.";

class TableOrdersTest : public RestaurantTest {
 protected:
  // "next_number|period_key" of a series.
  std::string series(const std::string& doc_type) {
    return scalar_text("SELECT next_number || '|' || period_key FROM document_series WHERE doc_type = '" + doc_type +
                       "'");
  }
  // The order's lines as "name|kot_number|voided_at is set|void_reason", in id order.
  std::vector<std::string> lines_of(std::int64_t order_id) {
    return rows("SELECT name, kot_number, voided_at IS NOT NULL, void_reason FROM table_order_items WHERE order_id = " +
                std::to_string(order_id) + " ORDER BY id");
  }
  std::string order_row(std::int64_t order_id) {
    return rows(
               "SELECT status, opened_by, order_no, sale_id, notes, closed_at IS NOT NULL FROM table_orders "
               "WHERE id = " +
               std::to_string(order_id))
        .at(0);
  }
  std::string save_args(int table_id, const std::string& items) {
    return R"({"tableId":)" + std::to_string(table_id) + R"(,"userId":1,"items":)" + items + "}";
  }
  std::string void_args(std::int64_t item_id, const std::string& reason) {
    return R"({"itemId":)" + std::to_string(item_id) + R"(,"reason":)" + json(reason).dump() + R"(,"userId":1})";
  }
  std::int64_t first_line(std::int64_t order_id) {
    return scalar_int("SELECT MIN(id) FROM table_order_items WHERE order_id = " + std::to_string(order_id));
  }
  std::string order_args(std::int64_t order_id, const std::string& rest = "") {
    return R"({"orderId":)" + std::to_string(order_id) + rest + "}";
  }
};

// ---- the lines the page sends ----------------------------------------------------------------

TEST_F(TableOrdersTest, EachFormOfAnIncomingLineIsStoredWithItsDefaults) {
  struct Case {
    const char* element;
    const char* stored;  // product_id|name|code|price|quantity|gst_rate|is_bar|tax_regime|kot_number|voided_at
  };
  for (const Case& c : {
           Case{R"({"product_id":5,"name":"Lime soda","price":60,"quantity":2})",
                "5|Lime soda|NULL|60.0|2.0|0.0|0|gst|NULL|NULL"},
           Case{R"({"product_id":5,"name":"Lime soda","code":null,"price":60,"quantity":2,"gst_rate":null,)"
                R"("is_bar":null,"tax_regime":null})",
                "5|Lime soda|NULL|60.0|2.0|0.0|0|gst|NULL|NULL"},
           Case{R"({"product_id":7,"name":"Lager","code":"B7","price":180.5,"quantity":1.5,"gst_rate":18,)"
                R"("is_bar":true,"tax_regime":"vat"})",
                "7|Lager|B7|180.5|1.5|18.0|1|vat|NULL|NULL"},
           // A whole line record sent back: only the eight keys are read.
           Case{R"({"id":44,"product_id":5,"name":"Lime soda","price":60,"quantity":2,"kot_number":7,)"
                R"("sent_at":"2025-07-14 06:00:00","voided_at":"2025-07-14 06:05:00","void_reason":"x"})",
                "5|Lime soda|NULL|60.0|2.0|0.0|0|gst|NULL|NULL"},
           // The array form: all eight values in order.
           Case{R"([5,"Lime soda",null,60,2,null,null,null])", "5|Lime soda|NULL|60.0|2.0|0.0|0|gst|NULL|NULL"},
           Case{R"([7,"Lager","B7",180.5,1.5,18,true,"vat"])", "7|Lager|B7|180.5|1.5|18.0|1|vat|NULL|NULL"},
           // Values are stored as given: no range check, no list of regimes.
           Case{R"({"product_id":0,"name":"","price":-10,"quantity":0,"tax_regime":"exempt"})",
                "0||NULL|-10.0|0.0|0.0|0|exempt|NULL|NULL"},
       }) {
    const std::int64_t order = save(1, std::string("[") + c.element + "]");
    EXPECT_EQ(rows("SELECT product_id, name, code, price, quantity, gst_rate, is_bar, tax_regime, kot_number, "
                   "voided_at FROM table_order_items WHERE order_id = " +
                   std::to_string(order)),
              std::vector<std::string>{c.stored})
        << c.element;
  }
}

TEST_F(TableOrdersTest, OneBadLineRefusesTheWholeSaveBeforeAnythingIsWritten) {
  const std::string good = dish(1, "Dal", 100, 1);
  struct Case {
    std::string bad;
    const char* reason;
  };
  for (const Case& c : {
           Case{R"({"product_id":1,"name":"Dal","price":100})", "missing field `quantity`"},
           Case{R"({"product_id":1,"price":100,"quantity":1})", "missing field `name`"},
           Case{R"({"product_id":1,"name":"Dal","price":100,"quantity":"2"})",
                "invalid type: string \"2\", expected f64 for field `quantity`"},
           Case{R"({"product_id":1.5,"name":"Dal","price":100,"quantity":1})",
                "invalid type: floating point `1.5`, expected i64 for field `product_id`"},
           Case{R"({"product_id":1,"name":"Dal","price":100,"quantity":1,"is_bar":1})",
                "invalid type: integer `1`, expected a boolean for field `is_bar`"},
           Case{R"({"product_id":1,"name":"Dal","price":null,"quantity":1})",
                "invalid type: null, expected f64 for field `price`"},
           Case{R"([1,"Dal",null])", "invalid length 3, expected struct IncomingItem with 8 elements"},
           Case{R"([1,"Dal",null,100,1,null,null,null,"extra"])", "invalid length 9, expected fewer elements in array"},
           Case{R"("Dal")", "invalid type: string \"Dal\", expected struct IncomingItem"},
       }) {
    EXPECT_EQ(refused("table_orders_save", save_args(1, "[" + good + "," + c.bad + "," + good + "]")),
              std::string("invalid args `items` for command `table_orders_save`: ") + c.reason)
        << c.bad;
  }
  EXPECT_EQ(refused("table_orders_save", R"({"tableId":1,"items":{"product_id":1}})"),
            "invalid args `items` for command `table_orders_save`: invalid type: map, expected a sequence");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_orders"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_order_items"), 0);
  EXPECT_EQ(series("table_order"), "1|");
}

// ---- saving -------------------------------------------------------------------------------

TEST_F(TableOrdersTest, TheFirstSaveOpensAnOrderWithTheDaysNextNumber) {
  const std::int64_t t1 = save(1, "[" + dish(1, "Dal", 100, 1) + "," + dish(2, "Naan", 30, 4) + "]");
  EXPECT_EQ(order_row(t1), "open|1|1|NULL|NULL|0");
  EXPECT_EQ(lines_of(t1), (std::vector<std::string>{"Dal|NULL|0|NULL", "Naan|NULL|0|NULL"}));
  // The series is shared by all tables; a cancelled order still took its number.
  const std::int64_t t2 = save(2, "[]");
  EXPECT_EQ(order_row(t2), "cancelled|1|2|NULL|NULL|1");
  const std::int64_t t2_again = save(2, "[" + dish(3, "Tea", 20, 1) + "]", "null");
  EXPECT_NE(t2_again, t2);
  EXPECT_EQ(order_row(t2_again), "open|NULL|3|NULL|NULL|0");
  EXPECT_EQ(series("table_order"), "4|20250714");
}

TEST_F(TableOrdersTest, ASaveReplacesOnlyThePendingLines) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "," + dish(2, "Naan", 30, 4) + "]");
  const auto old_ids = rows("SELECT id FROM table_order_items ORDER BY id");
  // Saving into the open order keeps its id and who opened it.
  EXPECT_EQ(
      save(1, "[" + dish(1, "Dal", 100, 1) + "," + dish(2, "Naan", 30, 4) + "," + dish(3, "Tea", 20, 2) + "]", "null"),
      order);
  EXPECT_EQ(lines_of(order), (std::vector<std::string>{"Dal|NULL|0|NULL", "Naan|NULL|0|NULL", "Tea|NULL|0|NULL"}));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_order_items WHERE id IN (" + old_ids[0] + "," + old_ids[1] + ")"),
            0);
  EXPECT_EQ(order_row(order), "open|1|1|NULL|NULL|0");

  // Sent lines and voided lines stay whatever the list holds; the same dish twice is two lines.
  send(order);
  save(1, "[" + dish(4, "Kulfi", 80, 1) + "," + dish(4, "Kulfi", 80, 1) + "]");
  ok("table_order_items_void", void_args(first_line(order), "Cold"));
  save(1, "[" + dish(5, "Soda", 40, 1) + "]");
  EXPECT_EQ(lines_of(order),
            (std::vector<std::string>{"Dal|1|1|Cold", "Naan|1|0|NULL", "Tea|1|0|NULL", "Soda|NULL|0|NULL"}));
  // An empty list drops the pending line; the sent ones keep the order open.
  save(1, "[]");
  EXPECT_EQ(lines_of(order), (std::vector<std::string>{"Dal|1|1|Cold", "Naan|1|0|NULL", "Tea|1|0|NULL"}));
  EXPECT_EQ(order_row(order), "open|1|1|NULL|NULL|0");
}

TEST_F(TableOrdersTest, AnOrderWithNothingLiveLeftIsCancelledBySave) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  send(order);
  ok("table_order_items_void", void_args(first_line(order), "Spilt"));
  EXPECT_EQ(save(1, "[]"), order);
  EXPECT_EQ(order_row(order), "cancelled|1|1|NULL|NULL|1");
  // Never reopened: the next save opens a new order.
  const std::int64_t next = save(1, "[" + dish(2, "Naan", 30, 1) + "]");
  EXPECT_NE(next, order);
  EXPECT_EQ(order_row(next), "open|1|2|NULL|NULL|0");
}

TEST_F(TableOrdersTest, OneOpenOrderPerTableIsKeptByTheDatabase) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  EXPECT_EQ(save(1, "[" + dish(1, "Dal", 100, 2) + "]"), order);
  auto conn = raw();
  EXPECT_THROW(conn.exec("INSERT INTO table_orders (table_id, status) VALUES (1, 'open')"), SQLite::Exception);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_orders"), 1);
}

TEST_F(TableOrdersTest, OrderNumbersAndTicketsStartAgainAtLocalMidnight) {
  clock_.at(2025, 7, 14, 23, 50);
  const std::int64_t late = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  EXPECT_EQ(send(late)["kot_number"], 1);
  const std::int64_t later = save(2, "[" + dish(1, "Dal", 100, 1) + "]");
  EXPECT_EQ(send(later)["kot_number"], 2);
  EXPECT_EQ(scalar_int("SELECT order_no FROM table_orders WHERE id = " + std::to_string(later)), 2);

  // 00:10 in the shop is still 14 July in UTC: the local date decides.
  clock_.at(2025, 7, 15, 0, 10);
  save(1, "[" + dish(2, "Naan", 30, 1) + "]");
  EXPECT_EQ(send(late)["kot_number"], 1);
  ok("table_orders_close", order_args(late, R"(,"status":"cancelled","reason":"Guest left")"));
  const std::int64_t next_day = save(1, "[" + dish(3, "Tea", 20, 1) + "]");
  EXPECT_EQ(scalar_int("SELECT order_no FROM table_orders WHERE id = " + std::to_string(next_day)), 1);
  EXPECT_EQ(series("table_order"), "2|20250715");
  EXPECT_EQ(series("kot"), "2|20250715");
}

TEST_F(TableOrdersTest, AFailingSaveLeavesNothingAndSpendsNoNumber) {
  save(2, "[" + dish(1, "Dal", 100, 1) + "]");  // order number 1
  exec(
      "CREATE TRIGGER refuse_poison BEFORE INSERT ON table_order_items WHEN NEW.name = 'Poison' "
      "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
  struct Case {
    std::string args;
    const char* error;
  };
  for (const Case& c : {
           Case{save_args(1, "[" + dish(1, "Dal", 100, 1) + "," + dish(9, "Poison", 1, 1) + "]"), "line refused"},
           Case{save_args(77, "[" + dish(1, "Dal", 100, 1) + "]"), "FOREIGN KEY constraint failed"},
           Case{R"({"tableId":1,"userId":42,"items":[]})", "FOREIGN KEY constraint failed"},
       }) {
    EXPECT_EQ(refused("table_orders_save", c.args), c.error) << c.args;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_orders"), 1) << c.args;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_order_items"), 1) << c.args;
    EXPECT_EQ(series("table_order"), "2|20250714") << c.args;
  }
  // Into an open order: the pending lines it replaced come back.
  const std::string before = rows("SELECT id FROM table_order_items").at(0);
  EXPECT_EQ(refused("table_orders_save", save_args(2, "[" + dish(9, "Poison", 1, 1) + "]")), "line refused");
  EXPECT_EQ(rows("SELECT id FROM table_order_items"), std::vector<std::string>{before});

  exec("DELETE FROM document_series WHERE doc_type = 'table_order'");
  EXPECT_EQ(refused("table_orders_save", save_args(1, "[" + dish(1, "Dal", 100, 1) + "]")),
            "No numbering series is configured for table_order.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_orders"), 1);
}

TEST_F(TableOrdersTest, ASaveWhoseLiveCountFailsRollsBackInsteadOfCancelling) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  send(order);
  save(1, "[" + dish(2, "Naan", 30, 1) + "]");
  const auto before = rows("SELECT id, name FROM table_order_items ORDER BY id");
  {
    auto refusal = RefusedStatements::function(db(), "count");
    EXPECT_EQ(refused("table_orders_save", save_args(1, "[]")), "not authorized to use function: COUNT");
  }
  EXPECT_EQ(order_row(order), "open|1|1|NULL|NULL|0");
  EXPECT_EQ(rows("SELECT id, name FROM table_order_items ORDER BY id"), before);
}

TEST_F(TableOrdersTest, APoisonedLockAnswersBusyForEveryWrite) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  poison_lock();
  for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
           {"table_orders_save", save_args(1, "[]")},
           {"table_orders_send_kot", order_args(order)},
           {"table_order_items_void", void_args(first_line(order), "Cold")},
           {"table_orders_assign_invoice", order_args(order)},
           {"table_orders_set_invoice", order_args(order, R"(,"invoiceNumber":"A1")")},
           {"table_orders_close", order_args(order, R"(,"status":"cancelled")")}}) {
    EXPECT_EQ(refused(name, args), "Database is busy") << name;
  }
  EXPECT_EQ(lines_of(order), std::vector<std::string>{"Dal|NULL|0|NULL"});
  EXPECT_EQ(rows("SELECT status, invoice_number FROM table_orders"), std::vector<std::string>{"open|NULL"});
}

// ---- kitchen tickets ------------------------------------------------------------------------

TEST_F(TableOrdersTest, ATicketCarriesThePendingLinesUnderTheDaysNextNumber) {
  const std::int64_t t1 = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  send(t1);  // ticket 1
  send(save(2, "[" + dish(2, "Naan", 30, 2) + "]"));  // ticket 2, another table
  save(1, "[" + dish(3, "Tea", 20, 2) + "," + dish(4, "Lager", 180, 1, {{"is_bar", true}, {"code", "B4"}}) + "]");
  const reply_json ticket = ok_ordered("table_orders_send_kot", order_args(t1));
  EXPECT_EQ(keys_of(ticket), (std::vector<std::string>{"kot_number", "table_id", "items"}));
  EXPECT_EQ(ticket["kot_number"], 3);
  EXPECT_EQ(ticket["table_id"], 1);
  ASSERT_EQ(ticket["items"].size(), 2u);
  EXPECT_EQ(keys_of(ticket["items"][0]),
            (std::vector<std::string>{"id", "product_id", "name", "code", "price", "quantity", "gst_rate", "is_bar",
                                      "tax_regime", "kot_number", "sent_at", "voided_at", "void_reason"}));
  json lager = plain(ticket["items"][1]);
  EXPECT_TRUE(lager["sent_at"].is_string());
  lager.erase("sent_at");
  lager.erase("id");
  EXPECT_EQ(lager, json::parse(R"({"product_id":4,"name":"Lager","code":"B4","price":180.0,"quantity":1.0,)"
                               R"("gst_rate":0.0,"is_bar":true,"tax_regime":"gst","kot_number":3,"voided_at":null,)"
                               R"("void_reason":null})"));
  EXPECT_EQ(ticket["items"][0]["name"], "Tea");
  EXPECT_EQ(lines_of(t1), (std::vector<std::string>{"Dal|1|0|NULL", "Tea|3|0|NULL", "Lager|3|0|NULL"}));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_order_items WHERE kot_number IS NOT NULL AND sent_at IS NULL"), 0);
}

TEST_F(TableOrdersTest, NothingToSendSpendsNoTicketNumber) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "," + dish(2, "Naan", 30, 1) + "]");
  send(order);
  EXPECT_EQ(series("kot"), "2|20250714");
  // Sent already; an order with no lines; an id no order has.
  EXPECT_EQ(refused("table_orders_send_kot", order_args(order)), kNothingToSendText);
  EXPECT_EQ(refused("table_orders_send_kot", order_args(save(2, "[]"))), kNothingToSendText);
  EXPECT_EQ(refused("table_orders_send_kot", order_args(999)), kNothingToSendText);
  // A line voided while pending never goes to the kitchen.
  save(1, "[" + dish(3, "Tea", 20, 1) + "]");
  const std::int64_t tea = scalar_int("SELECT id FROM table_order_items WHERE name = 'Tea'");
  ok("table_order_items_void", void_args(tea, "Not wanted"));
  EXPECT_EQ(refused("table_orders_send_kot", order_args(order)), kNothingToSendText);
  save(1, "[" + dish(4, "Kulfi", 80, 1) + "]");
  EXPECT_EQ(send(order)["items"].size(), 1u);
  EXPECT_EQ(lines_of(order),
            (std::vector<std::string>{"Dal|1|0|NULL", "Naan|1|0|NULL", "Tea|NULL|1|Not wanted", "Kulfi|2|0|NULL"}));
  EXPECT_EQ(series("kot"), "3|20250714");
}

TEST_F(TableOrdersTest, AFailedTicketLeavesItsLinesPendingAndItsNumberUnspent) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  struct Case {
    const char* name;
    int action;
    const char* first;
    const char* second;
    const char* error;
  };
  for (const Case& c : {
           // The count of pending lines cannot be run: its own error, not "nothing to send".
           Case{"count", SQLITE_FUNCTION, "", "count", "not authorized to use function: COUNT"},
           // The ticket's lines cannot be read back: nothing is marked.
           Case{"read back", SQLITE_READ, "table_order_items", "tax_regime",
                "access to table_order_items.tax_regime is prohibited"},
       }) {
    {
      RefusedStatements refusal(db(), c.action, c.first, c.second);
      EXPECT_EQ(refused("table_orders_send_kot", order_args(order)), c.error) << c.name;
    }
    EXPECT_EQ(lines_of(order), std::vector<std::string>{"Dal|NULL|0|NULL"}) << c.name;
    EXPECT_EQ(series("kot"), "1|") << c.name;
  }
  exec("DELETE FROM document_series WHERE doc_type = 'kot'");
  EXPECT_EQ(refused("table_orders_send_kot", order_args(order)), "No numbering series is configured for kot.");
  EXPECT_EQ(lines_of(order), std::vector<std::string>{"Dal|NULL|0|NULL"});
}

TEST_F(TableOrdersTest, LinesOfAnEndedOrderAreSentLikeAnyOther) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  exec("UPDATE table_orders SET status = 'cancelled'");
  EXPECT_EQ(send(order)["items"].size(), 1u);
}

// ---- voids --------------------------------------------------------------------------------

TEST_F(TableOrdersTest, AVoidNeedsAReasonOfThreeBytes) {
  struct Case {
    const char* reason;
    const char* stored;  // null: refused
  };
  for (const Case& c : {
           Case{" ab ", nullptr},
           Case{"ab", nullptr},
           Case{"   ", nullptr},
           Case{"\u00e9", nullptr},  // one letter, two bytes
           Case{"\u00e9a", "\u00e9a"},  // three bytes
           Case{"Cold", "Cold"},
           Case{"  Cold  ", "Cold"},
           Case{"\tBurnt edge\n", "Burnt edge"},
       }) {
    const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
    const std::int64_t line = first_line(order);
    if (c.stored) {
      EXPECT_TRUE(ok("table_order_items_void", void_args(line, c.reason)).is_null()) << c.reason;
      EXPECT_EQ(rows("SELECT void_reason, voided_by, voided_at IS NOT NULL FROM table_order_items WHERE id = " +
                     std::to_string(line)),
                std::vector<std::string>{std::string(c.stored) + "|1|1"});
    } else {
      EXPECT_EQ(refused("table_order_items_void", void_args(line, c.reason)), kVoidNeedsReasonText) << c.reason;
      EXPECT_EQ(lines_of(order), std::vector<std::string>{"Dal|NULL|0|NULL"}) << c.reason;
    }
    exec("DELETE FROM table_order_items; UPDATE table_orders SET status = 'cancelled'");
  }
}

TEST_F(TableOrdersTest, AVoidedLineStaysAsARecordAndIsVoidedOnce) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "," + dish(2, "Naan", 30, 1) + "]");
  send(order);
  const std::int64_t dal = first_line(order);
  EXPECT_TRUE(ok("table_order_items_void", R"({"itemId":)" + std::to_string(dal) + R"(,"reason":"Cold"})").is_null());
  exec("UPDATE table_order_items SET voided_at = '2025-07-14 06:00:00' WHERE id = " + std::to_string(dal));
  EXPECT_EQ(refused("table_order_items_void", void_args(dal, "Again")), "That item is already off the bill.");
  EXPECT_EQ(refused("table_order_items_void", void_args(9999, "Cold")), "That item is already off the bill.");
  // The sent line keeps its ticket; the first void's time, reason and user stay.
  EXPECT_EQ(rows("SELECT kot_number, sent_at IS NOT NULL, voided_at, void_reason, voided_by FROM table_order_items "
                 "WHERE id = " +
                 std::to_string(dal)),
            std::vector<std::string>{"1|1|2025-07-14 06:00:00|Cold|NULL"});
  // A line of a closed order can be voided too; the order is not touched.
  const std::int64_t sale_id = sale("INV/25-26/0100", 30);
  ok("table_orders_close", order_args(order, R"(,"status":"closed","saleId":)" + std::to_string(sale_id)));
  ok("table_order_items_void", void_args(dal + 1, "Returned"));
  EXPECT_EQ(order_row(order), "closed|1|1|" + std::to_string(sale_id) + "|NULL|1");
}

// ---- invoice numbers ----------------------------------------------------------------------

TEST_F(TableOrdersTest, AssigningReservesTheNextSalesNumberOnce) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  EXPECT_EQ(ok("table_orders_assign_invoice", order_args(order)), "INV/25-26/0001");
  EXPECT_EQ(ok("table_orders_assign_invoice", order_args(order)), "INV/25-26/0001");
  EXPECT_EQ(series("sales"), "2|25-26");
  // A number held exactly as stored is answered as stored; a blank one is replaced.
  exec("UPDATE table_orders SET invoice_number = ' A-7 ' WHERE id = " + std::to_string(order));
  EXPECT_EQ(ok("table_orders_assign_invoice", order_args(order)), " A-7 ");
  exec("UPDATE table_orders SET invoice_number = '   ' WHERE id = " + std::to_string(order));
  EXPECT_EQ(ok("table_orders_assign_invoice", order_args(order)), "INV/25-26/0002");
  // An ended order without a number gets one too.
  const std::int64_t cancelled = save(2, "[]");
  EXPECT_EQ(ok("table_orders_assign_invoice", order_args(cancelled)), "INV/25-26/0003");
  EXPECT_EQ(rows("SELECT invoice_number FROM table_orders ORDER BY id"),
            (std::vector<std::string>{"INV/25-26/0002", "INV/25-26/0003"}));

  EXPECT_EQ(refused("table_orders_assign_invoice", order_args(999)), "Query returned no rows");
  exec("DELETE FROM document_series WHERE doc_type = 'sales'");
  const std::int64_t third = save(2, "[]");
  EXPECT_EQ(refused("table_orders_assign_invoice", order_args(third)), "No numbering series is configured for sales.");
  EXPECT_EQ(
      scalar_text("SELECT COALESCE(invoice_number, 'none') FROM table_orders WHERE id = " + std::to_string(third)),
      "none");
}

// Whichever draws from the sales series, a reservation or a counter bill, moves past every
// number a sale or a table order already holds, so no number is reserved or billed twice.
TEST_F(TableOrdersTest, ANumberHeldByAnOrderOrASaleIsNeverDrawnAgain) {
  const std::int64_t a = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  const std::int64_t b = save(2, "[" + dish(1, "Dal", 100, 1) + "]");
  exec("INSERT INTO tables_restaurant (id, name) VALUES (3, 'T3'), (4, 'T4')");
  const std::int64_t c = save(3, "[" + dish(1, "Dal", 100, 1) + "]");
  const std::int64_t d = save(4, "[" + dish(1, "Dal", 100, 1) + "]");
  auto counter_bill = [&](const std::string& typed = "") {
    json data = {{"user_id", 1}, {"subtotal", 100},          {"tax_amount", 0},
                 {"total", 100}, {"payment_method", "cash"}, {"items", json::array()}};
    if (!typed.empty()) data["invoice_number"] = typed;
    return ok("sales_create", json{{"data", data}}.dump())["invoice_number"].get<std::string>();
  };
  struct Step {
    const char* what;
    std::function<std::string()> act;
    const char* number;
  };
  const Step steps[] = {
      {"A is given the series' next number by hand",
       [&] {
         return ok("table_orders_set_invoice", order_args(a, R"(,"invoiceNumber":"INV/25-26/0001")"))
             .get<std::string>();
       },
       "INV/25-26/0001"},
      {"B's reservation moves past it",
       [&] { return ok("table_orders_assign_invoice", order_args(b)).get<std::string>(); }, "INV/25-26/0002"},
      {"a counter bill moves past both", [&] { return counter_bill(); }, "INV/25-26/0003"},
      {"C holds the next two numbers' first by hand",
       [&] {
         return ok("table_orders_set_invoice", order_args(c, R"(,"invoiceNumber":"INV/25-26/0004")"))
             .get<std::string>();
       },
       "INV/25-26/0004"},
      {"a bill typed with the one after", [&] { return counter_bill("INV/25-26/0005"); }, "INV/25-26/0005"},
      {"the preview shows what the next draw gives",
       [&] { return ok("sales_get_next_invoice", "{}").get<std::string>(); }, "INV/25-26/0006"},
      {"D's reservation moves past both",
       [&] { return ok("table_orders_assign_invoice", order_args(d)).get<std::string>(); }, "INV/25-26/0006"},
      {"A settles under its own number", [&] { return counter_bill("INV/25-26/0001"); }, "INV/25-26/0001"},
      {"B settles under its own number", [&] { return counter_bill("INV/25-26/0002"); }, "INV/25-26/0002"},
      {"the next counter bill", [&] { return counter_bill(); }, "INV/25-26/0007"},
  };
  for (const auto& step : steps) EXPECT_EQ(step.act(), step.number) << step.what;
  EXPECT_EQ(scalar_int("SELECT next_number FROM document_series WHERE doc_type = 'sales'"), 8);
  EXPECT_EQ(rows("SELECT invoice_number FROM table_orders ORDER BY id"),
            (std::vector<std::string>{"INV/25-26/0001", "INV/25-26/0002", "INV/25-26/0004", "INV/25-26/0006"}));
  // Every draw looks past the orders' numbers, so that look-up reads an index.
  const auto plan = rows("EXPLAIN QUERY PLAN SELECT 1 FROM table_orders WHERE invoice_number = 'INV/25-26/0001'");
  EXPECT_TRUE(std::any_of(plan.begin(), plan.end(), [](const std::string& step) {
    return step.find("USING COVERING INDEX idx_table_orders_invoice") != std::string::npos;
  })) << plan.at(0);
}

TEST_F(TableOrdersTest, ATypedInvoiceNumberFollowsTheGstRules) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  const std::int64_t other = save(2, "[" + dish(1, "Dal", 100, 1) + "]");
  exec("UPDATE table_orders SET invoice_number = 'T2/7' WHERE id = " + std::to_string(other));
  sale("INV/25-26/0009", 100);
  struct Case {
    const char* typed;
    const char* answer;
    bool accepted;
  };
  for (const Case& c : {
           Case{"", "An invoice number cannot be blank.", false},
           Case{" \t ", "An invoice number cannot be blank.", false},
           Case{"ABCDEFGHIJ/12-45", "ABCDEFGHIJ/12-45", true},
           Case{"ABCDEFGHIJ/12-456", "GST allows at most 16 characters in an invoice number.", false},
           Case{"ABCDEFGHIJ/12-45\u00e9", "GST allows at most 16 characters in an invoice number.", false},
           Case{"ABCDEFGHIJ/12-4\u00e9", "An invoice number may use letters, digits, / and - only.", false},
           Case{"INV 7", "An invoice number may use letters, digits, / and - only.", false},
           Case{"INV_7", "An invoice number may use letters, digits, / and - only.", false},
           Case{"INV/25-26/0009", "INV/25-26/0009 is already in use.", false},
           Case{"T2/7", "T2/7 is already in use.", false}, Case{"inv/25-26/0009", "inv/25-26/0009", true},
           Case{"  A-1  ", "A-1", true}, Case{"A-1", "A-1", true},  // the order's own number again
       }) {
    const CommandReply reply =
        call("table_orders_set_invoice", order_args(order, R"(,"invoiceNumber":)" + json(c.typed).dump()));
    EXPECT_EQ(reply.ok, c.accepted) << c.typed;
    EXPECT_EQ(reply.value, c.answer) << c.typed;
  }
  EXPECT_EQ(scalar_text("SELECT invoice_number FROM table_orders WHERE id = " + std::to_string(order)), "A-1");
  // A closed order's own number is in use for the others as well.
  exec("UPDATE table_orders SET status = 'closed' WHERE id = " + std::to_string(other));
  EXPECT_EQ(refused("table_orders_set_invoice", order_args(order, R"(,"invoiceNumber":"T2/7")")),
            "T2/7 is already in use.");
}

TEST_F(TableOrdersTest, AnEndedOrdersNumberIsFixed) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  for (const char* status : {"closed", "cancelled"}) {
    exec(std::string("UPDATE table_orders SET status = '") + status + "', invoice_number = 'A-1'");
    EXPECT_EQ(refused("table_orders_set_invoice", order_args(order, R"(,"invoiceNumber":"FREE-1")")),
              "This bill has been closed — its number is fixed once a decision is recorded against it.");
  }
  EXPECT_EQ(refused("table_orders_set_invoice", order_args(999, R"(,"invoiceNumber":"FREE-1")")),
            "Query returned no rows");
  EXPECT_EQ(scalar_text("SELECT invoice_number FROM table_orders"), "A-1");
}

TEST_F(TableOrdersTest, AUseCountThatCannotRunKeepsTheNumberOff) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  {
    auto refusal = RefusedStatements::function(db(), "count");
    EXPECT_EQ(refused("table_orders_set_invoice", order_args(order, R"(,"invoiceNumber":"A-1")")),
              "not authorized to use function: COUNT");
  }
  EXPECT_EQ(scalar_text("SELECT COALESCE(invoice_number, 'none') FROM table_orders"), "none");
}

// ---- closing ------------------------------------------------------------------------------

TEST_F(TableOrdersTest, ClosingRecordsTheSaleAndKeepsTheNotes) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  exec("UPDATE table_orders SET notes = 'Window seat'");
  const std::int64_t sale_id = sale("INV/25-26/0001", 105);
  for (const auto& [args, error] : std::vector<std::pair<std::string, std::string>>{
           {R"(,"status":"open","saleId":1)", "An order is closed or cancelled."},
           {R"(,"status":"paid","saleId":1)", "An order is closed or cancelled."},
           {R"(,"status":"Closed","saleId":1)", "An order is closed or cancelled."},
           {R"(,"status":"closed")", "Closing an order needs the sale it became."},
           {R"(,"status":"closed","saleId":null,"reason":"done")", "Closing an order needs the sale it became."},
           {R"(,"status":"closed","saleId":4242)", "FOREIGN KEY constraint failed"},
       }) {
    EXPECT_EQ(refused("table_orders_close", order_args(order, args)), error) << args;
    EXPECT_EQ(order_row(order), "open|1|1|NULL|Window seat|0") << args;
  }
  EXPECT_TRUE(ok("table_orders_close", order_args(order, R"(,"status":"closed","saleId":)" + std::to_string(sale_id)))
                  .is_null());
  EXPECT_EQ(order_row(order), "closed|1|1|" + std::to_string(sale_id) + "|Window seat|1");
}

// A table is settled through the sale its bill becomes: a bill whose money is not sound
// is refused whole, so the table stays running under the number it holds.
TEST_F(TableOrdersTest, ASettledBillWhoseMoneyIsNotSoundLeavesTheTableRunning) {
  exec("INSERT INTO products (id, name, price) VALUES (1, 'Lager', 10.70)");
  exec("UPDATE tables_restaurant SET status = 'occupied' WHERE id = 1");
  const std::int64_t order = save(1, "[" + dish(1, "Lager", 10.70, 1, {{"tax_regime", "vat"}, {"gst_rate", 5}}) + "]");
  EXPECT_EQ(ok("table_orders_assign_invoice", order_args(order)), "INV/25-26/0001");
  // 1 x 10.70 under VAT 5 % as the settle dialog sends it.
  const auto settled = [&](double vat, double discount, double total) {
    const json item = {{"product_id", 1},
                       {"product_name", "Lager"},
                       {"quantity", 1},
                       {"unit_price", 10.70},
                       {"gst_rate", 5},
                       {"vat_amount", vat},
                       {"tax_regime", "vat"},
                       {"discount", discount},
                       {"taxable_amount", 10.70 - discount},
                       {"line_total", 10.70 - discount + vat}};
    const json data = {{"order_type", "dine_in"},     {"table_id", 1},         {"user_id", 1},
                       {"subtotal", 10.70},           {"tax_amount", vat},     {"vat_amount", vat},
                       {"discount_amount", discount}, {"total", total},        {"invoice_number", "INV/25-26/0001"},
                       {"payment_method", "cash"},    {"status", "completed"}, {"items", json::array({item})}};
    return json{{"data", data}}.dump();
  };
  struct Case {
    const char* what;
    std::string args;
    const char* error;
  };
  const Case cases[] = {
      {"a total of half a paisa", settled(0.535, 0, 11.235),
       "A bill's total is a whole number of paise: at most two decimals, as 11.25."},
      {"a discount above the bill", settled(0, 20, 0), "A discount cannot be more than the bill."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refused("sales_create", c.args), c.error) << c.what;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0) << c.what;
    EXPECT_EQ(scalar_text("SELECT status FROM tables_restaurant WHERE id = 1"), "occupied") << c.what;
    EXPECT_EQ(order_row(order), "open|1|1|NULL|NULL|0") << c.what;
    EXPECT_EQ(series("sales"), "2|25-26") << c.what;
  }
  // In whole paise the bill is taken, frees the table and closes the order.
  const auto sale_id = ok("sales_create", settled(0.54, 0, 11.24))["id"].get<std::int64_t>();
  EXPECT_EQ(scalar_text("SELECT status FROM tables_restaurant WHERE id = 1"), "vacant");
  ok("table_orders_close", order_args(order, R"(,"status":"closed","saleId":)" + std::to_string(sale_id)));
  EXPECT_EQ(order_row(order), "closed|1|1|" + std::to_string(sale_id) + "|NULL|1");
}

TEST_F(TableOrdersTest, CancellingFoodThatWentToTheKitchenNeedsAReason) {
  struct Case {
    const char* name;
    bool sent;  // the order's one line went to the kitchen (then it is voided)
    const char* args;  // after orderId
    const char* error;  // null: cancelled
    const char* notes;
  };
  for (const Case& c : {
           Case{"sent and voided, no reason", true, R"(,"status":"cancelled")",
                "This table's food has already gone to the kitchen — say why it is being cancelled.", "NULL"},
           Case{"sent, reason of two letters in blanks", true, R"(,"status":"cancelled","reason":"  ok  ")",
                "This table's food has already gone to the kitchen — say why it is being cancelled.", "NULL"},
           Case{"sent, reason with blanks", true, R"(,"status":"cancelled","reason":" Guest left ")", nullptr,
                " Guest left "},
           Case{"pending only, no reason", false, R"(,"status":"cancelled")", nullptr, "NULL"},
           Case{"pending only, a short reason", false, R"(,"status":"cancelled","reason":"x")", nullptr, "x"},
       }) {
    const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
    if (c.sent) {
      send(order);
      ok("table_order_items_void", void_args(first_line(order), "Cold"));
    }
    if (c.error) {
      EXPECT_EQ(refused("table_orders_close", order_args(order, c.args)), c.error) << c.name;
      EXPECT_EQ(scalar_text("SELECT status FROM table_orders WHERE id = " + std::to_string(order)), "open") << c.name;
      exec("UPDATE table_orders SET status = 'cancelled' WHERE id = " + std::to_string(order));
    } else {
      EXPECT_TRUE(ok("table_orders_close", order_args(order, c.args)).is_null()) << c.name;
      EXPECT_EQ(rows("SELECT status, sale_id, notes, closed_at IS NOT NULL FROM table_orders WHERE id = " +
                     std::to_string(order)),
                std::vector<std::string>{std::string("cancelled|NULL|") + c.notes + "|1"})
          << c.name;
    }
  }
}

TEST_F(TableOrdersTest, OnlyAnOpenOrderIsClosedOrCancelled) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  const std::int64_t first_sale = sale("INV/25-26/0001", 105);
  const std::int64_t second_sale = sale("INV/25-26/0002", 105);
  ok("table_orders_close", order_args(order, R"(,"status":"closed","saleId":)" + std::to_string(first_sale)));
  exec("UPDATE table_orders SET closed_at = '2025-07-14 06:00:00'");
  for (const std::string& args : {R"(,"status":"closed","saleId":)" + std::to_string(second_sale),
                                  std::string(R"(,"status":"cancelled","reason":"Mistake")")}) {
    EXPECT_EQ(refused("table_orders_close", order_args(order, args)), "This order is already closed.") << args;
  }
  EXPECT_EQ(rows("SELECT status, sale_id, notes, closed_at FROM table_orders"),
            std::vector<std::string>{"closed|" + std::to_string(first_sale) + "|NULL|2025-07-14 06:00:00"});

  const std::int64_t cancelled = save(2, "[]");
  EXPECT_EQ(refused("table_orders_close",
                    order_args(cancelled, R"(,"status":"closed","saleId":)" + std::to_string(second_sale))),
            "This order is already cancelled.");
  EXPECT_EQ(refused("table_orders_close", order_args(999, R"(,"status":"cancelled")")), "Query returned no rows");
  EXPECT_EQ(scalar_text("SELECT COALESCE(sale_id, 'none') FROM table_orders WHERE id = " + std::to_string(cancelled)),
            "none");
}

TEST_F(TableOrdersTest, ACancelWhoseKitchenCountFailsIsRefused) {
  const std::int64_t order = save(1, "[" + dish(1, "Dal", 100, 1) + "]");
  send(order);
  {
    auto refusal = RefusedStatements::function(db(), "count");
    EXPECT_EQ(refused("table_orders_close", order_args(order, R"(,"status":"cancelled")")),
              "not authorized to use function: COUNT");
  }
  EXPECT_EQ(order_row(order), "open|1|1|NULL|NULL|0");
}

}  // namespace
}  // namespace ostrivel::testing
