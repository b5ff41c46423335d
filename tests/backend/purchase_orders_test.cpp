// Purchase orders: dated numbers, what each status allows, the lists, status changes, and
// converting an order into a purchase that receives its goods.
#include "purchasing_fixture.hpp"

namespace ostrivel::testing {
namespace {

// The amounts agree with the header totals in order_data: Soap is 4 × 21 = 84 plus 18% tax of
// 15.12, and Rice is 2 × 50 = 100 without tax, so the order comes to 184 + 15.12 = 199.12. Rice
// leaves out hsn_code on purpose of coverage: later tests check how a missing code is stored and
// read.
const char* kOrderLines = R"([
  {"product_id":1,"product_name":"Soap","hsn_code":"3401","quantity":4,"unit_price":21,"gst_rate":18,"gst_amount":15.12,"line_total":99.12},
  {"product_id":2,"product_name":"Rice","quantity":2,"unit_price":50,"gst_rate":0,"gst_amount":0,"line_total":100}])";

// Every argument is spliced in as raw JSON, so party may be "7", "0" or "null", and extra has to
// begin with its own comma. The three totals are fixed and do not follow the items, so an order
// sent with "[]" still claims a total of 199.12.
std::string order_data(const std::string& party, const std::string& items, const std::string& extra = "") {
  return R"({"party_id":)" + party + R"(,"user_id":1,"subtotal":184,"tax_amount":15.12,"total":199.12)" + extra +
         R"(,"items":)" + items + "}";
}

// Adds shorthand for orders on top of the shared purchasing fixture. Orders are made through the
// real command, while statuses are read straight from the table, so a check does not depend on the
// commands' own reading code.
class PurchaseOrdersTest : public PurchasingTest {
 protected:
  // A new order of party 7 with the two lines, in the given status.
  int order(const std::string& status = "draft", const std::string& items = kOrderLines) {
    // The status goes in with the creation itself, which accepts all five values. That lets a test
    // start from "received" or "cancelled" directly; an order made as "received" this way has no
    // purchase behind it.
    return ok("purchase_orders_create",
              R"({"data":)" + order_data("7", items, R"(,"status":")" + status + R"(")") + "}")
        .get<int>();
  }
  std::string status_of(int id) {
    return scalar_text("SELECT status FROM purchase_orders WHERE id = " + std::to_string(id));
  }
  // Closes the object itself, so more must start with a comma and hold complete members, for
  // example ,"userId":1 after the id.
  std::string id_args(int id, const std::string& more = "") { return R"({"id":)" + std::to_string(id) + more + "}"; }
};

// ---- numbers and creation ---------------------------------------------------------------------

TEST_F(PurchaseOrdersTest, NumbersRunByTheShopsDayAndStartAgainTheNextDay) {
  // The first two orders are made at the fixture's starting time, which falls on 14 July, and so
  // share one daily sequence: 0001, then 0002.
  order();
  order();
  // Half past midnight in the shop is the moment when the two calendars disagree. Numbering by the
  // UTC date would give PO-20250714-0003 instead of starting 15 July at 0001.
  clock_.at(2025, 7, 15, 0, 30);  // still 14 July in UTC
  order();
  EXPECT_EQ(rows("SELECT po_number FROM purchase_orders ORDER BY id"),
            (std::vector<std::string>{"PO-20250714-0001", "PO-20250714-0002", "PO-20250715-0001"}));
}

TEST_F(PurchaseOrdersTest, CreateStoresTheOrderAsSent) {
  struct Case {
    const char* name;
    std::string data;
    const char* stored;  // party, status, notes, expected date, line count; or the refusal
    bool accepted;
  };
  // All cases share one database, so the four accepted orders pile up and the counts after the
  // loop cover the whole table. Vendor 0 is not taken to mean "no vendor": only null is, and 0
  // fails as a reference to a party that does not exist.
  const Case cases[] = {
      {"no status", order_data("7", kOrderLines), "7|draft|NULL|NULL|2", true},
      {"sent, with notes and a date",
       order_data("7", kOrderLines, R"(,"status":"sent","notes":"rush","expected_date":"2025-07-20")"),
       "7|sent|rush|2025-07-20|2", true},
      {"received", order_data("7", "[]", R"(,"status":"received")"), "7|received|NULL|NULL|0", true},
      {"no vendor, no lines", order_data("null", "[]"), "NULL|draft|NULL|NULL|0", true},
      {"vendor 0", order_data("0", kOrderLines), "FOREIGN KEY constraint failed", false},
      {"an unknown user", R"({"party_id":7,"user_id":5,"subtotal":0,"tax_amount":0,"total":0,"items":[]})",
       "FOREIGN KEY constraint failed", false},
      {"a status outside the five", order_data("7", "[]", R"(,"status":"open")"),
       "CHECK constraint failed: status IN ('draft','sent','confirmed','received','cancelled')", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = call("purchase_orders_create", R"({"data":)" + c.data + "}");
    // The check has to stop the test on a mismatch, because the lines below read the reply as
    // error text or as an id depending on the expected outcome.
    ASSERT_EQ(reply.ok, c.accepted) << reply.value.dump();
    if (!c.accepted) {
      EXPECT_EQ(reply.value.get<std::string>(), c.stored);
      continue;
    }
    const std::string id = reply.value.dump();
    // In SQL, joining NULL with || makes the whole result NULL, so each nullable column is first
    // turned into the word NULL. The subquery adds the number of stored lines, which gives
    // "7|draft|NULL|NULL|2" for the plain order.
    EXPECT_EQ(scalar_text("SELECT COALESCE(party_id, 'NULL') || '|' || status || '|' || COALESCE(notes, 'NULL') || '|' "
                          "|| COALESCE(expected_date, 'NULL') || '|' || (SELECT COUNT(*) FROM purchase_order_items "
                          "WHERE po_id = purchase_orders.id) FROM purchase_orders WHERE id = " +
                          id),
              c.stored);
  }
  // Refused orders left nothing and took no number.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_orders"), 4);
  // MAX compares text here. That works because the date and the counter are zero-padded to a fixed
  // width.
  EXPECT_EQ(scalar_text("SELECT MAX(po_number) FROM purchase_orders"), "PO-20250714-0004");
}

TEST_F(PurchaseOrdersTest, AFailingLineLeavesNoOrderAndTheNumberComesAgain) {
  // The trigger strikes on Rice, the second line, so the failure comes in the middle of the order
  // and not at its first line. Header and lines have to vanish together.
  exec(
      "CREATE TRIGGER no_rice BEFORE INSERT ON purchase_order_items WHEN NEW.product_id = 2 "
      "BEGIN SELECT RAISE(ABORT, 'no rice on order'); END");
  EXPECT_EQ(refused("purchase_orders_create", R"({"data":)" + order_data("7", kOrderLines) + "}"), "no rice on order");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_orders"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_order_items"), 0);
  exec("DROP TRIGGER no_rice");
  // With the trigger gone, the same order goes through and gets 0001, the number the failed
  // attempt would have had. A counter kept outside the transaction would give 0002 here.
  order();
  EXPECT_EQ(scalar_text("SELECT po_number FROM purchase_orders"), "PO-20250714-0001");
}

// ---- reading ----------------------------------------------------------------------------------

TEST_F(PurchaseOrdersTest, AnOrderReadsWithItsVendorAndLinesInOrder) {
  // The timestamps are overwritten with known values below, since the whole reply is compared as
  // text. updated_at is set one second apart so that a mix-up with created_at would show.
  const int id = order("sent");
  exec(
      "UPDATE purchase_orders SET purchase_date = '2025-07-14 05:00:00', created_at = '2025-07-14 05:00:00', "
      "updated_at = '2025-07-14 05:00:01'");
  // The ordered form keeps the keys as sent, so the comparison also fixes the field order and the
  // way numbers are written, such as 4.0 for a quantity of 4. A missing hsn_code and missing notes
  // read as "", but a missing expected_date stays null.
  const reply_json one = ok_ordered("purchase_orders_get_by_id", id_args(id));
  EXPECT_EQ(
      one.dump(),
      R"({"id":)" + std::to_string(id) +
          R"(,"po_number":"PO-20250714-0001","party_id":7,"party_name":"Acme Traders","user_id":1,"items":[)"
          R"({"product_id":1,"product_name":"Soap","hsn_code":"3401","quantity":4.0,"unit_price":21.0,"gst_rate":18.0,"gst_amount":15.12,"line_total":99.12},)"
          R"({"product_id":2,"product_name":"Rice","hsn_code":"","quantity":2.0,"unit_price":50.0,"gst_rate":0.0,"gst_amount":0.0,"line_total":100.0}],)"
          R"("subtotal":184.0,"tax_amount":15.12,"total":199.12,"status":"sent","notes":"","expected_date":null,)"
          R"("purchase_date":"2025-07-14 05:00:00","created_at":"2025-07-14 05:00:00","updated_at":"2025-07-14 05:00:01"})");

  // An order without a vendor reads as party 0 with an empty name, although the table holds NULL.
  // An id that names no order gives null rather than an error.
  const json none = ok("purchase_orders_create", R"({"data":)" + order_data("null", "[]") + "}");
  const json without_vendor = ok("purchase_orders_get_by_id", R"({"id":)" + none.dump() + "}");
  EXPECT_EQ(without_vendor["party_id"], 0);
  EXPECT_EQ(without_vendor["party_name"], "");
  EXPECT_EQ(without_vendor["items"], json::array());
  EXPECT_TRUE(ok("purchase_orders_get_by_id", id_args(999)).is_null());
}

TEST_F(PurchaseOrdersTest, TheListFiltersByStatusNewestFirst) {
  const int a = order("draft");
  const int b = order("sent");
  const int c = order("draft", "[]");
  // Gives each order its own hour, taken from its id: order 1 gets 01:00, order 2 gets 02:00.
  // Otherwise orders made in quick succession could share a created_at, and newest first would not
  // be decided. The pattern holds for one-digit ids.
  exec("UPDATE purchase_orders SET created_at = '2025-07-14 0' || id || ':00:00'");
  struct Case {
    const char* args;
    std::vector<int> ids;
  };
  // A missing, null or empty status means no filter. Any other text is matched exactly, so "Draft"
  // finds nothing and is not refused, unlike in a status change.
  for (const Case& k :
       {Case{"{}", {c, b, a}}, Case{R"({"status":null})", {c, b, a}}, Case{R"({"status":""})", {c, b, a}},
        Case{R"({"status":"draft"})", {c, a}}, Case{R"({"status":"sent"})", {b}}, Case{R"({"status":"Draft"})", {}}}) {
    std::vector<int> ids;
    for (const auto& o : ok("purchase_orders_get_all", k.args)) ids.push_back(o["id"]);
    EXPECT_EQ(ids, k.ids) << k.args;
  }
  const json all = ok("purchase_orders_get_all");
  // The oldest order comes last and is the one at index 2. It still carries both lines, so the
  // list returns full orders and not just headers.
  EXPECT_EQ(all[2]["items"].size(), 2u);
  EXPECT_EQ(all[2]["items"][1]["product_name"], "Rice");
}

// ---- editing and deleting ------------------------------------------------------------------------

TEST_F(PurchaseOrdersTest, AnEditReplacesHeaderAndLinesButKeepsTheStatus) {
  // Starting from "sent" and sending "cancelled" in the edit makes the two statuses differ, so the
  // check can tell that the edit's status was ignored. The null party, on the other hand, is a
  // real change and clears the vendor.
  const int id = order("sent");
  const std::string one_line =
      R"([{"product_id":2,"product_name":"Rice","quantity":9,"unit_price":48,"gst_rate":5,"gst_amount":21.6,"line_total":453.6}])";
  EXPECT_TRUE(ok("purchase_orders_update",
                 id_args(id, R"(,"data":)" + order_data("null", one_line, R"(,"status":"cancelled","notes":"less")")))
                  .is_null());
  EXPECT_EQ(rows("SELECT party_id, status, notes, po_number FROM purchase_orders"),
            std::vector<std::string>{"NULL|sent|less|PO-20250714-0001"});
  // Exactly one row proves that the old lines were replaced: had the new line been added to them,
  // Soap and the first Rice would be listed too.
  EXPECT_EQ(rows("SELECT product_name, quantity FROM purchase_order_items"), std::vector<std::string>{"Rice|9.0"});

  // A failing edit keeps the old header and lines.
  EXPECT_EQ(refused("purchase_orders_update", id_args(id, R"(,"data":)" + order_data("0", "[]") + "")),
            "FOREIGN KEY constraint failed");
  // The failing edit asked for no lines at all. If removing the old ones had not been undone along
  // with the header, this list would be empty.
  EXPECT_EQ(rows("SELECT product_name FROM purchase_order_items"), std::vector<std::string>{"Rice"});
}

TEST_F(PurchaseOrdersTest, WhatEachStatusAllows) {
  struct Case {
    const char* status;
    const char* edit;  // refusal, or "" when allowed
    const char* remove;  // refusal, or "" when allowed
  };
  const Case cases[] = {
      {"draft", "", ""},
      {"sent", "", ""},
      {"confirmed", "", ""},
      {"received", "A received purchase order cannot be edited", "A received purchase order cannot be deleted"},
      {"cancelled", "A cancelled purchase order cannot be edited", ""},
  };
  // Each pass makes its own order, tries the edit and then the delete on it. The edit comes first
  // because a successful delete leaves nothing to edit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const int id = order(c.status);
    // The edit sends an empty list, so an allowed edit strips both lines, and a refused one is
    // recognised by the two lines still being there.
    const std::string edit = id_args(id, R"(,"data":)" + order_data("7", "[]", R"(,"notes":"edited")") + "");
    if (*c.edit) {
      EXPECT_EQ(refused("purchase_orders_update", edit), c.edit);
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_order_items WHERE po_id = " + std::to_string(id)), 2);
    } else {
      ok("purchase_orders_update", edit);
    }
    if (*c.remove) {
      EXPECT_EQ(refused("purchase_orders_delete", id_args(id)), c.remove);
      EXPECT_EQ(status_of(id), c.status);
    } else {
      ok("purchase_orders_delete", id_args(id));
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_orders WHERE id = " + std::to_string(id)), 0);
    }
  }
  // The draft, sent and confirmed orders lost their lines by the edit and were then deleted. The
  // cancelled order refused the edit, so it still had two lines when deleted; a total of 2
  // therefore also shows that a delete takes an order's lines with it.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_order_items"), 2);  // the received order's
  EXPECT_EQ(refused("purchase_orders_update", id_args(999, R"(,"data":)" + order_data("7", "[]"))),
            "Purchase order not found");
  EXPECT_EQ(refused("purchase_orders_delete", id_args(999)), "Purchase order not found");
}

TEST_F(PurchaseOrdersTest, ADeleteThatFailsKeepsTheLinesToo) {
  const int id = order();
  // Only the order's own row resists the delete. The lines are not protected by the trigger, so
  // both of them surviving shows that the delete works as one unit.
  exec("CREATE TRIGGER kept BEFORE DELETE ON purchase_orders BEGIN SELECT RAISE(ABORT, 'order is kept'); END");
  EXPECT_EQ(refused("purchase_orders_delete", id_args(id)), "order is kept");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_order_items"), 2);
}

// ---- statuses ---------------------------------------------------------------------------------------

TEST_F(PurchaseOrdersTest, StatusChanges) {
  struct Case {
    const char* from;  // the order's status; "" for an id that names no order
    const char* to;
    const char* refusal;  // "" when the change is made
  };
  // Moves between the four open statuses may go backwards, and a cancelled order can be revived.
  // "received" is closed in both directions: it is reached by conversion alone and never left.
  // Names are compared exactly, without trimming or ignoring case.
  const Case cases[] = {
      {"draft", "sent", ""},
      {"sent", "confirmed", ""},
      {"confirmed", "cancelled", ""},
      {"cancelled", "confirmed", ""},
      {"confirmed", "draft", ""},
      {"", "sent", ""},
      {"draft", "Draft", "Unknown status 'Draft'"},
      {"draft", "sent ", "Unknown status 'sent '"},
      {"", "", "Unknown status ''"},
      {"confirmed", "received", "A purchase order is marked received by converting it into a purchase"},
      {"received", "draft", "A received purchase order cannot change its status"},
      {"received", "cancelled", "A received purchase order cannot change its status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    // Id 999 stands for an order that does not exist. A valid status for it is accepted without an
    // error, unlike an edit or a delete of the same id, while an unknown status is refused even
    // then.
    const int id = *c.from ? order(c.from, "[]") : 999;
    const std::string args = id_args(id, std::string(R"(,"status":")") + c.to + R"(")");
    if (*c.refusal) {
      EXPECT_EQ(refused("purchase_orders_update_status", args), c.refusal);
      if (*c.from) {
        EXPECT_EQ(status_of(id), c.from);
      }
    } else {
      EXPECT_TRUE(ok("purchase_orders_update_status", args).is_null());
      if (*c.from) {
        EXPECT_EQ(status_of(id), c.to);
      }
    }
  }
  // Soap starts at 10 in the fixture. Changing statuses leaves that stock alone and creates no
  // purchase; goods come in by conversion.
  EXPECT_EQ(stock_of(1), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchases"), 0);
}

// ---- conversion ---------------------------------------------------------------------------------------

using ConversionTest = PurchaseOrdersTest;

// ConversionTest is another name for the same fixture, so these tests share its helpers but are
// reported as a suite of their own.
TEST_F(ConversionTest, AConfirmedOrderBecomesAPurchaseThatReceivesItsGoods) {
  const int id = order("confirmed");
  exec("UPDATE purchase_orders SET notes = 'by Friday'");
  const json purchase = ok("purchase_orders_convert_to_purchase", id_args(id, R"(,"userId":1)"));
  ASSERT_TRUE(purchase.is_number_integer());
  const std::string pid = purchase.dump();
  // The order's amounts and notes are carried over to the purchase. supplier_id is 1 and not 7,
  // because a purchase points to a row in suppliers, which the conversion creates from party 7's
  // details.
  EXPECT_EQ(
      rows("SELECT purchase_number, supplier_id, user_id, subtotal, tax_amount, total, status, notes FROM purchases"),
      std::vector<std::string>{"PUR-20250714-0001|1|1|184.0|15.12|199.12|completed|by Friday"});
  // Dated by the database's UTC clock, not the shop's local time.
  EXPECT_EQ(scalar_int("SELECT abs(strftime('%s', purchase_date) - strftime('%s', 'now')) < 300 FROM purchases"), 1);
  // The order line's gst_amount is stored as tax_amount. Rice's missing code arrives as empty
  // text: a NULL would be written out as the word NULL here.
  EXPECT_EQ(rows("SELECT product_id, product_name, hsn_code, quantity, unit_price, gst_rate, tax_amount, line_total "
                 "FROM purchase_items ORDER BY id"),
            (std::vector<std::string>{"1|Soap|3401|4.0|21.0|18.0|15.12|99.12", "2|Rice||2.0|50.0|0.0|0.0|100.0"}));
  // Soap goes from 10 to 10 + 4 = 14, and its cost changes from 20 to the order's price of 21. It
  // is not averaged with the old stock.
  EXPECT_EQ(stock_of(1), 14);
  EXPECT_EQ(cost_of(1), 21);
  EXPECT_EQ(stock_of(2), 2);  // counts no stock, still raised
  EXPECT_EQ(cost_of(2), 50);
  // Both lines get a movement that refers to the new purchase, not to the order, including Rice,
  // which counts no stock.
  EXPECT_EQ(rows("SELECT product_id, type, quantity_change, reference_id, reason, user_id FROM inventory_movements "
                 "ORDER BY id"),
            (std::vector<std::string>{"1|purchase|4.0|" + pid + "|NULL|1", "2|purchase|2.0|" + pid + "|NULL|1"}));
  EXPECT_EQ(rows("SELECT status, converted_purchase_id FROM purchase_orders"),
            std::vector<std::string>{"received|" + pid});
  EXPECT_EQ(rows("SELECT name, phone, address FROM suppliers"),
            std::vector<std::string>{"Acme Traders|9876543210|12 Market Road, Pune"});

  // The order is now received: converted once only, and its status stays.
  EXPECT_EQ(refused("purchase_orders_convert_to_purchase", id_args(id, R"(,"userId":1)")),
            "This purchase order has already been received");
  EXPECT_EQ(refused("purchase_orders_update_status", id_args(id, R"(,"status":"draft")")),
            "A received purchase order cannot change its status");
  // A second receipt of the same order would have brought Soap to 18.
  EXPECT_EQ(stock_of(1), 14);
}

TEST_F(ConversionTest, RefusalsComeInOrderAndWriteNothing) {
  struct Case {
    const char* status;
    const char* items;
    const char* refusal;
  };
  // The status is checked before the lines: a cancelled order without lines is reported as
  // cancelled, not as empty. The count of suppliers after the loop shows that a refusal also comes
  // before the supplier is created.
  const Case cases[] = {
      {"cancelled", kOrderLines, "A cancelled purchase order cannot be received"},
      {"received", kOrderLines, "This purchase order has already been received"},
      {"cancelled", "[]", "A cancelled purchase order cannot be received"},
      {"confirmed", "[]", "This purchase order has no line items"},
  };
  for (const Case& c : cases) {
    const int id = order(c.status, c.items);
    EXPECT_EQ(refused("purchase_orders_convert_to_purchase", id_args(id, R"(,"userId":1)")), c.refusal) << c.status;
    EXPECT_EQ(status_of(id), c.status);
  }
  EXPECT_EQ(refused("purchase_orders_convert_to_purchase", id_args(999, R"(,"userId":1)")), "Purchase order not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchases"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM suppliers"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements"), 0);
}

TEST_F(ConversionTest, EveryOpenStatusConvertsAndNumbersFollowEachOther) {
  // Each order brings in 4 Soap, so three conversions raise the stock from 10 to 10 + 3 × 4 = 22.
  for (const char* status : {"draft", "sent", "confirmed"})
    ok("purchase_orders_convert_to_purchase", id_args(order(status), R"(,"userId":1)"));
  EXPECT_EQ(rows("SELECT purchase_number FROM purchases ORDER BY id"),
            (std::vector<std::string>{"PUR-20250714-0001", "PUR-20250714-0002", "PUR-20250714-0003"}));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM suppliers"), 1);  // one supplier for the one party
  EXPECT_EQ(stock_of(1), 22);
}

TEST_F(ConversionTest, TheSupplierFollowsTheOrdersVendor) {
  struct Case {
    const char* name;
    const char* party;
    const char* before;
    const char* supplier_of_purchase;
    long long suppliers_after;
  };
  // A vendor that is missing or gone does not block the conversion; the purchase just has no
  // supplier. An inactive supplier with the party's name is reused as it stands, so supplier 5 is
  // taken and no second row of that name appears.
  const Case cases[] = {
      {"no vendor", "NULL", "", "NULL", 0},
      {"a party that is gone", "42", "", "NULL", 0},
      {"an inactive supplier of that name", "7",
       "INSERT INTO suppliers (id, name, is_active) VALUES (5, 'Acme Traders', 0)", "5", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty table, since the supplier is looked up by name and the rows are
    // counted afterwards.
    exec("DELETE FROM suppliers");
    if (*c.before) exec(c.before);
    // Written behind the commands' back, where the vendor's foreign key is not enforced.
    exec(std::string("INSERT INTO purchase_orders (id, po_number, party_id, user_id, status) VALUES (50, 'PO-X', ") +
         c.party +
         ", 1, 'confirmed'); INSERT INTO purchase_order_items (po_id, product_id, product_name, quantity, "
         "unit_price) VALUES (50, 1, 'Soap', 1, 20)");
    const json pid = ok("purchase_orders_convert_to_purchase", R"({"id":50,"userId":1})");
    EXPECT_EQ(scalar_text("SELECT COALESCE(supplier_id, 'NULL') FROM purchases WHERE id = " + pid.dump()),
              c.supplier_of_purchase);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM suppliers"), c.suppliers_after);
    // Frees id 50 and the number PO-X, which the next case inserts again.
    exec("DELETE FROM purchase_orders WHERE id = 50");
  }
}

TEST_F(ConversionTest, AFailingConversionLeavesNothingButTheSupplier) {
  const int id = order("confirmed");
  // The trigger fires for Rice, the second line, so Soap's receipt is already under way when the
  // conversion fails. Soap's stock and cost must both return to 10 and 20.
  exec(
      "CREATE TRIGGER closed BEFORE INSERT ON inventory_movements WHEN NEW.product_id = 2 "
      "BEGIN SELECT RAISE(ABORT, 'ledger closed'); END");
  EXPECT_EQ(refused("purchase_orders_convert_to_purchase", id_args(id, R"(,"userId":1)")), "ledger closed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchases"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_items"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements"), 0);
  EXPECT_EQ(stock_of(1), 10);
  EXPECT_EQ(cost_of(1), 20);
  EXPECT_EQ(rows("SELECT status, COALESCE(converted_purchase_id, 'NULL') FROM purchase_orders"),
            std::vector<std::string>{"confirmed|NULL"});
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM suppliers"), 1);  // made before the purchase was written

  // The trigger is still in place, yet the message is about the foreign key: the unknown user
  // stops the purchase before a movement for Rice is tried.
  EXPECT_EQ(refused("purchase_orders_convert_to_purchase", id_args(id, R"(,"userId":99)")),
            "FOREIGN KEY constraint failed");
  exec("DROP TRIGGER closed");
  ok("purchase_orders_convert_to_purchase", id_args(id, R"(,"userId":1)"));
  // After two failures the purchase still gets number 0001, and it uses supplier 1, left by the
  // first attempt, instead of creating another.
  EXPECT_EQ(rows("SELECT purchase_number, supplier_id FROM purchases"),
            std::vector<std::string>{"PUR-20250714-0001|1"});
}

}  // namespace
}  // namespace ostrivel::testing
