// Recording purchases (numbers, suppliers, stock and cost, movements, all or nothing), the
// purchase list with its local-day filter, and the supplier commands.
#include "commands/purchase_orders.hpp"
#include "commands/purchase_returns.hpp"
#include "purchasing_fixture.hpp"

namespace ostrivel::testing {
namespace {

using PurchasesTest = PurchasingTest;

// The three lines the purchasing screens send share their first five fields; each keeps
// the names and the order the page sends (an array is read in this order too).
TEST(PurchasingLineRecords, KeepTheirFieldsAndTheirOrder) {
  using Names = std::vector<std::string>;
  // PurchaseItem calls its tax `tax_amount` where the two order and return records say
  // `gst_amount`, and a return line carries no `line_total`. Renaming or moving a field breaks the
  // object form by name and the array form by position.
  const Names first = {"product_id", "product_name", "hsn_code", "quantity", "unit_price"};
  // `all` is a fresh copy of `first`, so the names appended for one record do not leak into the
  // next expectation.
  auto with = [&](Names more) {
    Names all = first;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  EXPECT_EQ(field_names<commands::PurchaseItem>(), with({"gst_rate", "tax_amount", "line_total"}));
  EXPECT_EQ(field_names<commands::PurchaseOrderItemIn>(), with({"gst_rate", "gst_amount", "line_total"}));
  EXPECT_EQ(field_names<commands::PurchaseReturnItemIn>(), with({"gst_rate", "gst_amount"}));
}

// The sums agree: 5 x 22 = 110 plus 18% (19.8) makes 129.8, and 3 x 50 = 150 without tax. Together
// they give the subtotal 260, tax 19.8 and total 279.8 that `bill` sends.
const char* kTwoLines = R"([
  {"product_id":1,"product_name":"Soap","hsn_code":"3401","quantity":5,"unit_price":22,"gst_rate":18,"tax_amount":19.8,"line_total":129.8},
  {"product_id":2,"product_name":"Rice","hsn_code":null,"quantity":3,"unit_price":50,"gst_rate":0,"tax_amount":0,"line_total":150}])";

// The totals are fixed at those of `kTwoLines` whatever `items` holds, so bills with no lines
// still claim 279.8 and are accepted: the command stores the sums it is sent. `supplier` is pasted
// as raw JSON, which lets a caller pass "null", and `extra` has to begin with its own comma.
std::string bill(const std::string& supplier, const std::string& items, const std::string& extra = "") {
  return R"({"data":{"supplier_id":)" + supplier + R"(,"user_id":1,"subtotal":260,"tax_amount":19.8,"total":279.8)" +
         extra + R"(,"items":)" + items + "}}";
}

// Quantity and price go through `json(...).dump()` so that fractions and negatives are written as
// valid JSON numbers. The name is pasted without escaping, so it must hold no quotes or
// backslashes. `hsn_code` is left out, which the command accepts as it does null.
std::string line(int product_id, const char* name, double quantity, double price) {
  return R"({"product_id":)" + std::to_string(product_id) + R"(,"product_name":")" + name + R"(","quantity":)" +
         json(quantity).dump() + R"(,"unit_price":)" + json(price).dump() +
         R"(,"gst_rate":0,"tax_amount":0,"line_total":)" + json(quantity * price).dump() + "}";
}

// ---- recording a bill --------------------------------------------------------------------

TEST_F(PurchasesTest, ABillIsNumberedFromTheSeriesAndReceivesItsGoods) {
  const json id = ok("purchases_create", bill("7", kTwoLines, R"(,"notes":"first order")"));
  // An ASSERT, because the id is converted with `get<int>()` below and a reply of another type
  // would throw there.
  ASSERT_TRUE(id.is_number_integer());
  // Number, status and date were not sent: they are filled in on recording, the date from the
  // pinned clock. The whole numbers sent come back as 260.0 and 1 because the money columns hold
  // reals and the ids integers.
  EXPECT_EQ(rows("SELECT id, purchase_number, user_id, subtotal, tax_amount, total, status, notes, purchase_date "
                 "FROM purchases"),
            std::vector<std::string>{std::to_string(id.get<int>()) +
                                     "|PO/25-26/0001|1|260.0|19.8|279.8|completed|first order|2025-07-14 10:30:00"});
  EXPECT_EQ(rows("SELECT product_id, product_name, hsn_code, quantity, unit_price, gst_rate, tax_amount, line_total "
                 "FROM purchase_items ORDER BY id"),
            (std::vector<std::string>{"1|Soap|3401|5.0|22.0|18.0|19.8|129.8", "2|Rice|NULL|3.0|50.0|0.0|0.0|150.0"}));
  // Rice counts no stock and still gains the quantity.
  EXPECT_EQ(stock_of(1), 15);
  // The cost becomes the price of the bill and is not averaged with the old stock: (10 x 20 + 5 x
  // 22) / 15 would give about 20.67, not 22.
  EXPECT_EQ(cost_of(1), 22);
  EXPECT_EQ(stock_of(2), 3);
  EXPECT_EQ(cost_of(2), 50);
  // One movement for each line, tied to the purchase through `reference_id`. Rice gets one too,
  // although its stock is not counted.
  EXPECT_EQ(
      rows("SELECT product_id, type, quantity_change, reference_id, reason, user_id FROM inventory_movements "
           "ORDER BY id"),
      (std::vector<std::string>{"1|purchase|5.0|" + id.dump() + "|NULL|1", "2|purchase|3.0|" + id.dump() + "|NULL|1"}));

  // A bill without lines is still a purchase and still takes the next number of the series.
  ok("purchases_create", bill("7", "[]"));
  EXPECT_EQ(scalar_text("SELECT purchase_number FROM purchases ORDER BY id DESC LIMIT 1"), "PO/25-26/0002");
}

// The `supplier_id` of a bill is the id of a party, while `purchases.supplier_id` points into
// `suppliers`. The command carries one over to the other by name, making a supplier row from the
// party where none matches.
TEST_F(PurchasesTest, TheVendorPartyBecomesTheSupplierOfItsExactName) {
  struct Case {
    const char* name;
    const char* before;  // supplier rows already there
    const char* supplier;  // the party sent
    std::vector<std::string> suppliers_after;
    const char* points_to;  // the supplier of the purchase
  };
  // A party id that names nothing gives a purchase without a supplier, not a refusal. An inactive
  // supplier of the right name is used as it stands: it keeps its phone 111 and is not made active
  // again, whereas a difference in letter case alone produces a second row.
  const Case cases[] = {
      {"walk-in", "", "null", {}, "NULL"},
      {"a party no supplier carries",
       "",
       "7",
       {"1|Acme Traders|9876543210|acme@example.in|27ABCDE1234F1Z5|NULL|12 Market Road, Pune|1"},
       "1"},
      {"a party that does not exist", "", "99", {}, "NULL"},
      {"letter case differs",
       "INSERT INTO suppliers (id, name) VALUES (1, 'acme traders')",
       "7",
       {"1|acme traders|NULL|NULL|NULL|NULL|NULL|1",
        "2|Acme Traders|9876543210|acme@example.in|27ABCDE1234F1Z5|NULL|12 Market Road, Pune|1"},
       "2"},
      {"an inactive supplier of that name",
       "INSERT INTO suppliers (id, name, phone, is_active) VALUES (4, 'Acme Traders', '111', 0)",
       "7",
       {"4|Acme Traders|111|NULL|NULL|NULL|NULL|0"},
       "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows that refer to others go first, so that the foreign keys hold at every delete. Clearing
    // the `sqlite_sequence` entry restarts the supplier ids at 1; without it the ids expected in
    // later cases would depend on the cases before them.
    exec(
        "DELETE FROM inventory_movements; DELETE FROM purchase_items; DELETE FROM purchases; DELETE FROM suppliers;"
        "DELETE FROM sqlite_sequence WHERE name = 'suppliers';");
    if (*c.before) exec(c.before);
    ok("purchases_create", bill(c.supplier, "[]"));
    EXPECT_EQ(rows("SELECT id, name, phone, email, gstin, state_code, address, is_active FROM suppliers ORDER BY id"),
              c.suppliers_after);
    // The id stored is the one of the supplier row (1, 2 or 4 here), not the 7 that was sent.
    EXPECT_EQ(rows("SELECT supplier_id FROM purchases"), std::vector<std::string>{c.points_to});
  }
}

TEST_F(PurchasesTest, ASecondBillOfTheSamePartyReusesItsSupplier) {
  ok("purchases_create", bill("7", "[]"));
  exec("UPDATE parties SET mobile = '000' WHERE id = 7");  // the supplier row is not refreshed
  ok("purchases_create", bill("7", "[]"));
  // A single row with the old phone shows both halves: the second bill found the supplier by name,
  // and it copied nothing from the changed party.
  EXPECT_EQ(rows("SELECT id, phone FROM suppliers"), std::vector<std::string>{"1|9876543210"});
  EXPECT_EQ(rows("SELECT supplier_id FROM purchases ORDER BY id"), (std::vector<std::string>{"1", "1"}));
}

TEST_F(PurchasesTest, LinesAreReceivedOneByOne) {
  // Two lines of one product: both raise the stock, the last sets the cost.
  ok("purchases_create", bill("null", "[" + line(1, "Soap", 2, 10) + "," + line(1, "Soap", 3, 12) + "]"));
  // Soap goes 10 + 2 + 3 = 15, and its cost goes 20, 10, 12. Merging the two lines before
  // receiving them would leave one movement of 5 instead of the two expected below.
  EXPECT_EQ(stock_of(1), 15);
  EXPECT_EQ(cost_of(1), 12);
  EXPECT_EQ(rows("SELECT quantity_change FROM inventory_movements ORDER BY id"),
            (std::vector<std::string>{"2.0", "3.0"}));

  // Quantities are taken as sent: 0 still sets the cost and logs a movement, below 0 lowers the stock.
  ok("purchases_create", bill("null", "[" + line(1, "Soap", 0, 9) + "," + line(2, "Rice", -1, 44) + "]"));
  // Nothing is added to Soap, yet its cost drops from 12 to 9. Rice goes from 0 to -1, so stock
  // may fall below zero. The count of 4 includes the two movements of the first bill.
  EXPECT_EQ(stock_of(1), 15);
  EXPECT_EQ(cost_of(1), 9);
  EXPECT_EQ(stock_of(2), -1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements"), 4);
}

TEST_F(PurchasesTest, TheDateIsTheLocalTimeUnlessOneIsGiven) {
  struct Case {
    const char* extra;
    const char* stored;
  };
  for (const Case& c :
       {Case{"", "2025-07-14 10:30:00"}, Case{R"(,"purchase_date":null)", "2025-07-14 10:30:00"},
        Case{R"(,"purchase_date":"2025-04-01 09:15:00")", "2025-04-01 09:15:00"}, Case{R"(,"purchase_date":"")", ""}}) {
    // The purchases pile up over the loop, so each one is looked up by the id just returned. A key
    // left out and a null both fall back to the clock; a date that is given is stored exactly as
    // written.
    const json id = ok("purchases_create", bill("null", "[]", c.extra));
    EXPECT_EQ(scalar_text("SELECT purchase_date FROM purchases WHERE id = " + id.dump()), c.stored) << c.extra;
  }
}

// Each case fails at a different depth of the recording, and all of them must leave the tables,
// stock, cost and series as they were. The database is shared by the loop, so something left by
// one case would also show up in the next.
TEST_F(PurchasesTest, AFailingStepLeavesNothingOfTheBillAndSpendsNoNumber) {
  struct Case {
    const char* name;
    const char* setup;
    std::string args;
    const char* answer;
  };
  // Soap comes twice with Rice between, so the failure can be placed after some goods were
  // received: `frozen` stops the second line and `closed` the third, the only one with quantity 1.
  // By then Soap has already gained stock and a new cost, which have to be taken back.
  const std::string three =
      "[" + line(1, "Soap", 5, 22) + "," + line(2, "Rice", 3, 50) + "," + line(1, "Soap", 1, 23) + "]";
  const std::string unknown_product =
      "[" + line(1, "Soap", 5, 22) + "," + line(99, "Ghost", 1, 1) + "," + line(2, "Rice", 3, 50) + "]";
  // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction open.
  // The lines received before it therefore disappear only if the command rolls the whole bill
  // back.
  const Case cases[] = {
      {"an unknown user", "",
       R"({"data":{"supplier_id":null,"user_id":99,"subtotal":0,"tax_amount":0,"total":0,"items":[]}})",
       "FOREIGN KEY constraint failed"},
      {"a line of an unknown product", "", bill("null", unknown_product), "FOREIGN KEY constraint failed"},
      {"a stock update that fails",
       "CREATE TRIGGER frozen BEFORE UPDATE OF stock_quantity ON products WHEN NEW.id = 2 "
       "BEGIN SELECT RAISE(ABORT, 'stock is frozen'); END",
       bill("null", three), "stock is frozen"},
      {"a movement that fails",
       "CREATE TRIGGER closed BEFORE INSERT ON inventory_movements WHEN NEW.quantity_change = 1 "
       "BEGIN SELECT RAISE(ABORT, 'ledger closed'); END",
       bill("null", three), "ledger closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.setup) exec(c.setup);
    EXPECT_EQ(refused("purchases_create", c.args), c.answer);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchases"), 0);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_items"), 0);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements"), 0);
    EXPECT_EQ(stock_of(1), 10);
    EXPECT_EQ(cost_of(1), 20);
    EXPECT_EQ(stock_of(2), 0);
    // The series moves on in the same transaction as the bill, so a refused bill gives its number
    // back and leaves no gap.
    EXPECT_EQ(scalar_int("SELECT next_number FROM document_series WHERE doc_type = 'purchase'"), 1);
    // Without this the trigger of one case would still be there to refuse the next. IF EXISTS is
    // needed because the first two cases create none.
    exec("DROP TRIGGER IF EXISTS frozen; DROP TRIGGER IF EXISTS closed");
  }
  ok("purchases_create", bill("null", "[]"));
  EXPECT_EQ(scalar_text("SELECT purchase_number FROM purchases"), "PO/25-26/0001");
}

// The supplier is stored apart from the transaction of the bill, so it outlives the rollback. The
// next bill finds it by name, which keeps the count at one.
TEST_F(PurchasesTest, ASupplierMadeForAFailedBillStays) {
  EXPECT_EQ(refused("purchases_create", bill("7", "[" + line(99, "Ghost", 1, 1) + "]")),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(rows("SELECT name FROM suppliers"), std::vector<std::string>{"Acme Traders"});
  ok("purchases_create", bill("7", "[]"));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM suppliers"), 1);
}

TEST_F(PurchasesTest, WithoutItsSeriesNothingIsRecorded) {
  // With no series row there is no number to give, and the command refuses instead of inventing
  // one. The message names the `doc_type` that was looked for.
  exec("DELETE FROM document_series WHERE doc_type = 'purchase'");
  EXPECT_EQ(refused("purchases_create", bill("null", kTwoLines)), "No numbering series is configured for purchase.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchases"), 0);
  EXPECT_EQ(stock_of(1), 10);
}

TEST_F(PurchasesTest, TheBillIsReadAsTheRecordsSayOrRefusedByField) {
  struct Case {
    std::string args;
    const char* refusal;  // none: accepted
  };
  const std::string prefix = "invalid args `data` for command `purchases_create`: ";
  // Only the first problem is reported: the second case lacks both `subtotal` and `total`, but
  // only `subtotal` is named. A fault inside a line is told with the outer field `items` added. In
  // the array form the values stand by position, for the bill and its lines alike, and an unknown
  // key is ignored.
  const Case cases[] = {
      {R"({"data":{"subtotal":0,"tax_amount":0,"total":0,"items":[]}})", "missing field `user_id`"},
      {R"({"data":{"user_id":1,"tax_amount":0,"items":[]}})", "missing field `subtotal`"},
      {R"({"data":{"user_id":1,"subtotal":0,"tax_amount":0,"total":0}})", "missing field `items`"},
      {R"({"data":{"user_id":1,"subtotal":0,"tax_amount":0,"total":0,"items":[{"product_id":1,"quantity":1}]}})",
       "missing field `product_name` for field `items`"},
      {R"({"data":{"user_id":1.5,"subtotal":0,"tax_amount":0,"total":0,"items":[]}})",
       "invalid type: floating point `1.5`, expected i64 for field `user_id`"},
      {R"({"data":{"user_id":1,"subtotal":"0","tax_amount":0,"total":0,"items":[]}})",
       "invalid type: string \"0\", expected f64 for field `subtotal`"},
      {R"({"data":[null,1,10,0,10,null,null,[[1,"Soap",null,2,5,0,0,10]]]})", nullptr},
      {R"({"data":{"user_id":1,"subtotal":0,"tax_amount":0,"total":0,"items":[],"unknown":true}})", nullptr},
  };
  for (const Case& c : cases) {
    if (c.refusal) {
      EXPECT_EQ(refused("purchases_create", c.args), prefix + c.refusal) << c.args;
    } else {
      ok("purchases_create", c.args);
    }
  }
  // Only the last two cases are accepted. The stock of 12 comes from the array form, whose one
  // line adds 2 Soap to the 10.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchases"), 2);
  EXPECT_EQ(stock_of(1), 12);
}

// ---- the purchase list ------------------------------------------------------------------

class PurchaseListTest : public PurchasingTest {
 protected:
  // The base has to run first: it creates user 1, to whom these rows refer. What sets E and F
  // apart from the other purchases is the `purchase_orders` row whose `converted_purchase_id`
  // points at them; without it their dates would be taken as local.
  void SetUp() override {
    PurchasingTest::SetUp();
    // Bills recorded here carry the shop's local time; purchases made from an order (E and
    // F) are dated in UTC: E is 1 May 01:30 in the shop, F is 1 April 00:30.
    exec(R"SQL(
      INSERT INTO suppliers (id, name) VALUES (3, 'Acme Traders');
      INSERT INTO purchases (id, purchase_number, supplier_id, user_id, subtotal, tax_amount, total, notes, purchase_date) VALUES
        (1, 'A', 3, 1, 100, 18, 118, 'late', '2025-04-30 23:59:59'),
        (2, 'B', NULL, 1, 50, 0, 50, NULL, '2025-05-01 00:00:00'),
        (3, 'C', 3, 1, 10, 0, 10, NULL, '2025-04-01 00:00:00'),
        (4, 'E', 3, 1, 20, 0, 20, NULL, '2025-04-30 20:00:00'),
        (5, 'F', NULL, 1, 30, 0, 30, NULL, '2025-03-31 19:00:00');
      INSERT INTO purchase_orders (po_number, user_id, status, converted_purchase_id) VALUES
        ('PO-20250430-0001', 1, 'received', 4), ('PO-20250331-0001', 1, 'received', 5);
    )SQL");
  }
  // Keeps the order of the reply, so the expectations check the sorting along with the filter.
  std::vector<std::string> numbers(const std::string& args) {
    std::vector<std::string> out;
    for (const auto& row : ok("purchases_get_all", args)) out.push_back(row["purchase_number"]);
    return out;
  }
};

TEST_F(PurchaseListTest, DatesFilterByLocalCalendarDayNewestFirst) {
  struct Case {
    const char* args;
    std::vector<std::string> numbers;
  };
  // Both ends of the range are inclusive. E is stored as 30 April 20:00, but 5:30 hours later it
  // is 1 May in the shop, so a filter on 30 April leaves it out. The sorting goes by the stored
  // date: E stands after A, though in local time it would be the newest of all.
  const Case cases[] = {
      {"{}", {"B", "A", "E", "C", "F"}},
      {R"({"from":null,"to":null})", {"B", "A", "E", "C", "F"}},
      {R"({"to":"2025-04-30"})", {"A", "C", "F"}},
      {R"({"from":"2025-05-01"})", {"B", "E"}},
      {R"({"from":"2025-04-01","to":"2025-04-30"})", {"A", "C", "F"}},
      {R"({"from":"2025-04-30","to":"2025-04-30"})", {"A"}},
      {R"({"from":"2025-05-01","to":"2025-05-01"})", {"B", "E"}},
      {R"({"from":""})", {"B", "A", "E", "C", "F"}},
      {R"({"to":""})", {}},
      {R"({"from":"2025-06-01"})", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(numbers(c.args), c.numbers) << c.args;
}

TEST_F(PurchaseListTest, RowsCarryTheSupplierNameAndTheirKeysInOrder) {
  const reply_json list = ok_ordered("purchases_get_all", R"({"from":"2025-04-30","to":"2025-05-01"})");
  // The range lets in B, A and E, in that order, so index 1 below is A. The ASSERT stops the test
  // before it reads rows that are not there.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].dump(),
            R"({"id":1,"purchase_number":"A","supplier_id":3,"supplier_name":"Acme Traders","user_id":1,)"
            R"("subtotal":100.0,"tax_amount":18.0,"total":118.0,"status":"completed","notes":"late",)"
            R"("purchase_date":"2025-04-30 23:59:59"})");
  // A purchase without a supplier still appears in the list, with null for both the id and the
  // name.
  EXPECT_EQ(list[0]["purchase_number"], "B");  // walk-in
  EXPECT_TRUE(list[0]["supplier_id"].is_null());
  EXPECT_TRUE(list[0]["supplier_name"].is_null());
  EXPECT_TRUE(list[0]["notes"].is_null());
}

TEST_F(PurchaseListTest, AnUnreadableRowFailsTheList) {
  // SQLite keeps text that is not a number as text even in a REAL column, so the bad value is
  // really stored and turns up only on reading. One such row refuses the entire list, not just
  // itself.
  exec("UPDATE purchases SET total = 'much' WHERE id = 5");
  EXPECT_EQ(refused("purchases_get_all"),
            "A stored row cannot be read: column total holds text where a number belongs");
  // The cast keeps the byte as it is, and 0xff cannot occur in UTF-8. Purchase F is still broken
  // from the step before, but C is newer and therefore read first, so its column is the one
  // reported.
  exec("UPDATE purchases SET purchase_number = CAST(x'ff' AS TEXT) WHERE id = 3");  // not UTF-8: the first told
  EXPECT_EQ(refused("purchases_get_all"),
            "A stored row cannot be read: column purchase_number holds text that is not UTF-8");
}

// ---- suppliers -----------------------------------------------------------------------------

using SuppliersTest = PurchasingTest;

TEST_F(SuppliersTest, KeptByHandListedByNameActiveOnly) {
  const json beta = ok("suppliers_create", R"({"data":{"name":"beta","phone":"22"}})");
  // The array form goes by position: name, phone, email, gstin, address.
  const json alpha = ok("suppliers_create", R"({"data":["Alpha",null,"a@example.in","29AAAAA0000A1Z5","Hubli"]})");
  ok("suppliers_create", R"({"data":{"name":""}})");  // nothing is checked beyond the types
  exec("INSERT INTO suppliers (name, is_active) VALUES ('Asleep', 0)");
  const reply_json list = ok_ordered("suppliers_get_all");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["name"], "");
  // The table also has a `state_code`, which is not part of the reply, and `is_active` is sent as
  // a boolean although the table holds 1.
  EXPECT_EQ(list[1].dump(), R"({"id":)" + alpha.dump() +
                                R"(,"name":"Alpha","phone":null,"email":"a@example.in","gstin":"29AAAAA0000A1Z5",)"
                                R"("address":"Hubli","is_active":true})");
  EXPECT_EQ(list[2]["id"], beta.get<int>());

  // An update writes all the fields it is given: the null clears the phone 22 instead of leaving
  // it alone. It answers null, so the new values are read from the table.
  EXPECT_TRUE(ok("suppliers_update", R"({"id":)" + beta.dump() + R"(,"data":{"name":"Beta","phone":null}})").is_null());
  EXPECT_EQ(rows("SELECT name, phone FROM suppliers WHERE id = " + beta.dump()), std::vector<std::string>{"Beta|NULL"});
  // An id that names no supplier is no error, and it does not create one either.
  EXPECT_TRUE(ok("suppliers_update", R"({"id":999,"data":{"name":"Nobody"}})").is_null());
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM suppliers WHERE name = 'Nobody'"), 0);

  EXPECT_EQ(refused("suppliers_create", R"({"data":{"phone":"1"}})"),
            "invalid args `data` for command `suppliers_create`: missing field `name`");
}

}  // namespace
}  // namespace ostrivel::testing
