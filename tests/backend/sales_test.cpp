// Recording a sale: defaults and the array form, invoice numbers, stock and movements
// for tracked, untracked and recipe lines, the first payment, the customer's purchases,
// the table, and a bill that stands or falls whole.
#include "commands/sales.hpp"
#include "sales_fixture.hpp"

namespace ostrivel::testing {
namespace {

using SalesCreateTest = SalesTest;

// Pins what sales_create fills in when only the required fields are sent. The reply carries just
// the new id and the invoice number, so everything else is read back from the tables.
TEST_F(SalesCreateTest, AMinimalBillTakesEveryDefault) {
  auto reply = ok_ordered("sales_create", args(bill(json::array({line(kTea, 2, 20)}), 40)));
  EXPECT_EQ(keys_of(reply), (std::vector<std::string>{"id", "invoice_number"}));
  EXPECT_EQ(reply["invoice_number"], "INV/25-26/0001");
  const auto id = reply["id"].get<std::int64_t>();

  // In SQLite a NULL operand turns a whole || chain into NULL, so each column expected to be empty
  // goes through quote(), which writes the word NULL instead. The columns left bare have to hold a
  // value: if one of them became NULL, the whole comparison would fail, not just its own part.
  EXPECT_EQ(scalar_text("SELECT order_type || '|' || quote(table_id) || '|' || quote(customer_id) || '|' || "
                        "quote(customer_gstin) || '|' || quote(customer_state_code) || '|' || is_interstate || '|' || "
                        "quote(shift_id) || '|' || cgst_amount || '|' || sgst_amount || '|' || igst_amount || '|' || "
                        "cess_amount || '|' || vat_amount || '|' || service_charge || '|' || discount_amount || '|' || "
                        "quote(discount_type) || '|' || payment_status || '|' || status || '|' || quote(notes) || "
                        "'|' || quote(round_off_amount) FROM sales WHERE id = " +
                        std::to_string(id)),
            "standard|NULL|NULL|NULL|NULL|0|NULL|0.0|0.0|0.0|0.0|0.0|0.0|0.0|NULL|completed|completed|NULL|NULL");
  // The query has no WHERE because the fixture's bill is the only one with lines here. Both
  // taxable_amount and line_total come back as 40.0, which is 2 x 20 with no tax split out of it.
  EXPECT_EQ(
      scalar_text("SELECT quote(item_code) || '|' || quote(hsn_code) || '|' || gst_rate || '|' || cess_rate || "
                  "'|' || cgst_amount || '|' || vat_amount || '|' || tax_regime || '|' || taxable_amount || '|' || "
                  "line_total || '|' || quote(notes) FROM sale_items"),
      "NULL|NULL|0.0|0.0|0.0|0.0|gst|40.0|40.0|NULL");
}

// Sends values that differ from most of the defaults, so a field dropped on its way to the table
// shows up as a default in the text read back. A new optional field of a bill or a line needs an
// entry here and a column in the query below.
TEST_F(SalesCreateTest, EveryFieldSentIsStoredAsSent) {
  json item = {{"product_id", kTea}, {"item_code", "T01"},   {"product_name", "Tea"}, {"hsn_code", "0902"},
               {"quantity", 2},      {"unit_price", 59},     {"gst_rate", 18},        {"cess_rate", 1},
               {"cgst_amount", 9},   {"sgst_amount", 9},     {"igst_amount", 0},      {"cess_amount", 1},
               {"vat_amount", 0.5},  {"tax_regime", "vat"},  {"discount", 18},        {"taxable_amount", 100},
               {"line_total", 118},  {"notes", "less sugar"}};
  // The parts deliberately need not add up: 100 + 18 of tax + 3 of service - 2 of discount is 119,
  // while the total sent is 118. The row must hold 118.0, so the command may not recompute a total
  // that it was given.
  json data = {{"order_type", "takeaway"},
               {"table_id", kTable},
               {"customer_id", kCustomer},
               {"customer_gstin", "29X"},
               {"customer_state_code", "29"},
               {"is_interstate", true},
               {"user_id", kCashier},
               {"subtotal", 100},
               {"tax_amount", 18},
               {"cgst_amount", 9},
               {"sgst_amount", 9},
               {"igst_amount", 0},
               {"cess_amount", 1},
               {"vat_amount", 0.5},
               {"service_charge", 3},
               {"discount_amount", 2},
               {"discount_type", "flat"},
               {"total", 118},
               {"invoice_number", "A-1"},
               {"payment_method", "upi"},
               {"payment_status", "partial"},
               {"status", "ready"},
               {"notes", "by the window"},
               {"items", json::array({item})},
               {"round_off_amount", -0.4}};
  sell(data);
  // No quote() is needed because every column named here was sent with a value. A single one
  // stored as NULL would turn the whole string into NULL and fail the comparison.
  EXPECT_EQ(
      scalar_text("SELECT invoice_number || '|' || order_type || '|' || table_id || '|' || customer_id || '|' || "
                  "customer_gstin || '|' || customer_state_code || '|' || is_interstate || '|' || subtotal || '|' || "
                  "tax_amount || '|' || cess_amount || '|' || vat_amount || '|' || service_charge || '|' || "
                  "discount_amount || '|' || discount_type || '|' || total || '|' || payment_method || '|' || "
                  "payment_status || '|' || status || '|' || notes || '|' || round_off_amount FROM sales"),
      "A-1|takeaway|1|1|29X|29|1|100.0|18.0|1.0|0.5|3.0|2.0|flat|118.0|upi|partial|ready|by the window|-0.4");
  // The regime is sent as vat beside GST amounts, and the line must keep both as they are: neither
  // the regime nor the taxable amount of 100 is worked out again from the price of 59.
  EXPECT_EQ(
      scalar_text("SELECT item_code || '|' || hsn_code || '|' || gst_rate || '|' || cess_rate || '|' || "
                  "cgst_amount || '|' || cess_amount || '|' || vat_amount || '|' || tax_regime || '|' || discount || "
                  "'|' || taxable_amount || '|' || line_total || '|' || notes FROM sale_items"),
      "T01|0902|18.0|1.0|9.0|1.0|0.5|vat|18.0|100.0|118.0|less sugar");
  // A status other than completed keeps the table as it was.
  EXPECT_EQ(scalar_text("SELECT status FROM tables_restaurant WHERE id = 1"), "occupied");
}

TEST_F(SalesCreateTest, TheArrayFormsReadAsTheObjects) {
  // A line as an array has 18 slots, read by position in the same order as the object in the test
  // above: product at index 0, quantity and price at 4 and 5, discount at 14 and line total at 16.
  // A null stands for a field that is left out.
  const json item = json::array({kTea, nullptr, "Tea", nullptr, 2, 20, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, 0, nullptr, 40, nullptr});
  // The bill has 27 slots, with the cashier at index 6, subtotal and tax at 8 and 9, the total at
  // 19, the method at 21 and the lines at 25. Adding or moving a field in CreateSale shifts the
  // slots after it, so this list and the length in the error text below have to change together.
  const json data = json::array({nullptr,  nullptr,
                                 nullptr,  nullptr,
                                 nullptr,  nullptr,
                                 kCashier, nullptr,
                                 40,       0,
                                 nullptr,  nullptr,
                                 nullptr,  nullptr,
                                 nullptr,  nullptr,
                                 nullptr,  nullptr,
                                 nullptr,  40,
                                 nullptr,  "cash",
                                 nullptr,  nullptr,
                                 nullptr,  json::array({item}),
                                 nullptr});
  auto reply = ok("sales_create", args(data));
  EXPECT_EQ(reply["invoice_number"], "INV/25-26/0001");
  // Nulls in the array must end in the same defaults as missing keys in the object form, not as
  // stored NULLs.
  EXPECT_EQ(scalar_text("SELECT order_type || status || payment_status FROM sales"), "standardcompletedcompleted");
  EXPECT_EQ(scalar_text("SELECT product_name || taxable_amount || tax_regime FROM sale_items"), "Tea40.0gst");
  // The array form has to run the same effects as the object form: 50 in stock less the 2 sold
  // leaves 48.
  EXPECT_EQ(scalar_real("SELECT stock_quantity FROM products WHERE id = 1"), 48);
  // An array of the wrong length is refused before anything runs.
  EXPECT_EQ(refused("sales_create", args(json::array({1, 2}))),
            "invalid args `data` for command `sales_create`: invalid length 2, expected struct CreateSale with 27 "
            "elements");
}

// Checks both levels of the arguments. A field missing from the bill is named alone, while one
// missing from a line is also placed within `items`, so the caller can tell which level was wrong.
TEST_F(SalesCreateTest, AMissingRequiredFieldIsRefusedByName) {
  json data = bill(json::array({line(kTea, 1, 20)}), 20);
  data.erase("payment_method");
  EXPECT_EQ(refused("sales_create", args(data)),
            "invalid args `data` for command `sales_create`: missing field `payment_method`");
  // The bill is built afresh, because the one above has already lost its payment method and would
  // be refused for that first.
  data = bill(json::array({line(kTea, 1, 20)}), 20);
  data["items"][0].erase("line_total");
  EXPECT_EQ(refused("sales_create", args(data)),
            "invalid args `data` for command `sales_create`: missing field `line_total` for field `items`");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
}

// The steps run in order against one database, and each expectation depends on the numbers spent
// by the steps before it. Inserting or reordering a step changes the numbers expected after it.
TEST_F(SalesCreateTest, InvoiceNumbersTypedBlankOrFromTheSeries) {
  struct Step {
    std::optional<std::string> typed;  // none: the key is left out
    const char* stored;  // or the error
    bool refused;
  };
  const Step steps[] = {
      {std::nullopt, "INV/25-26/0001", false},
      {"   ", "INV/25-26/0002", false},
      {"\t A-7 \n", "A-7", false},  // trimmed, and the series stays where it was
      {std::nullopt, "INV/25-26/0003", false},
      {"A-7", "UNIQUE constraint failed: sales.invoice_number", true},
      {std::nullopt, "INV/25-26/0004", false},  // the refused bill spent no number
      {"INV/25-26/0005", "INV/25-26/0005", false},
      {std::nullopt, "INV/25-26/0006", false},  // the typed one holds 0005, so the series moves past it
  };
  // The series stands at 1 and moves to 2 and 3 with the first two bills, stays at 3 for the typed
  // A-7, then gives 0003 and stands at 4. The refused repeat leaves it at 4, the next bill takes
  // 0004, and with 0005 typed by hand the last bill skips to 0006.
  for (const auto& step : steps) {
    json data = bill(json::array({line(kTea, 1, 20)}), 20);
    if (step.typed) data["invoice_number"] = *step.typed;
    if (step.refused) {
      EXPECT_EQ(refused("sales_create", args(data)), step.stored);
    } else {
      EXPECT_EQ(ok("sales_create", args(data))["invoice_number"], step.stored);
      // Reads the newest row as well as the reply, so the number reported to the caller and the
      // one stored cannot drift apart.
      EXPECT_EQ(scalar_text("SELECT invoice_number FROM sales ORDER BY id DESC LIMIT 1"), step.stored);
    }
  }
  // Eight steps ran and one was refused, which leaves seven bills. The series also ends at 7, but
  // for another reason: the last number it gave out was 0006.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 7);
  EXPECT_EQ(scalar_int("SELECT next_number FROM document_series WHERE doc_type = 'sales'"), 7);
}

TEST_F(SalesCreateTest, WithoutASeriesTheBillIsRefusedWhole) {
  // With the row gone there is no counter to draw from. The command must refuse rather than make
  // up a number or start a new series by itself.
  exec_raw("DELETE FROM document_series WHERE doc_type = 'sales'");
  EXPECT_EQ(refused("sales_create", args(bill(json::array({line(kTea, 1, 20)}), 20))),
            "No numbering series is configured for sales.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  // A typed number needs no series.
  json data = bill(json::array({line(kTea, 1, 20)}), 20);
  data["invoice_number"] = "M-1";
  EXPECT_EQ(ok("sales_create", args(data))["invoice_number"], "M-1");
}

TEST_F(SalesCreateTest, EachLineLeavesStockWithItsMovements) {
  // One bill with each kind of line: tracked, untracked, a dish with a recipe, and a negative
  // quantity that acts as a return. Tea appears twice, so its two lines must each act on the stock
  // left by the one before.
  const auto id = sell(bill(json::array({line(kTea, 3, 20), line(kBag, 2, 5, "Bag"),
                                         line(kTikka, 3, 180, "Paneer Tikka"), line(kTea, -1, 20)}),
                            575));
  // Tea: 50 − 3 + 1; Bag untracked; the dish keeps its stock, its tracked ingredient loses
  // 0.75, the untracked one keeps its stock.
  EXPECT_EQ(
      scalar_text("SELECT group_concat(stock_quantity, ',') FROM (SELECT stock_quantity FROM products ORDER BY id)"),
      "48.0,5.0,10.0,9.25,0.0");
  const std::string sale = std::to_string(id);
  // Movements are written even where stock is not counted: products 2 and 5 get rows although
  // their stock stays put. The dish, product 3, gets no row of its own; its ingredients do, at
  // 0.25 and 2 per plate, so 3 plates give -0.75 and -6. Only those rows carry a reason. The
  // returned tea is still of type sale, with a positive change.
  EXPECT_EQ(scalar_text("SELECT group_concat(product_id || ':' || type || ':' || quantity_change || ':' || "
                        "reference_id || ':' || quote(reason) || ':' || user_id, ' ; ') FROM "
                        "(SELECT * FROM inventory_movements ORDER BY id)"),
            "1:sale:-3.0:" + sale + ":NULL:1 ; 2:sale:-2.0:" + sale + ":NULL:1 ; 4:sale:-0.75:" + sale +
                ":'Used making 3 x product #3':1 ; 5:sale:-6.0:" + sale +
                ":'Used making 3 x product #3':1 ; 1:sale:1.0:" + sale + ":NULL:1");
  // Half a plate is written in its shortest form.
  sell(bill(json::array({line(kTikka, 0.5, 180, "Paneer Tikka")}), 90));
  // Two rows are expected, one for each ingredient of the dish. The quantity has to read 0.5, with
  // no padding zeros, since the reason is matched as exact text.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements WHERE reason = 'Used making 0.5 x product #3'"), 2);
}

// Separates three meanings of amount_received: left out means the total was paid, a positive
// amount is stored as it is, and zero or less means that no payment row is written. The payment
// status follows what was sent, or completed, and not the amount.
TEST_F(SalesCreateTest, TheFirstPaymentFollowsWhatWasReceived) {
  struct Case {
    std::optional<double> received;
    double total;
    std::string status;  // payment_status sent; empty: left out
    const char* payments;  // amount|method|notes|user of each payment row
    const char* stored_status;
  };
  // An absent amount is not the same as 0: for a total of 100 the first stores a payment of 100
  // and the second stores none. When the amount is absent and the total is 0 there is nothing to
  // record either, so no row of 0.0 may appear.
  const Case cases[] = {
      {std::nullopt, 100, "", "100.0|cash|NULL|1", "completed"},
      {0, 100, "", "", "completed"},  // a credit bill: no payment, status as sent
      {40, 100, "partial", "40.0|cash|NULL|1", "partial"},
      {150, 100, "", "150.0|cash|NULL|1", "completed"},  // more than the total is stored as given
      {std::nullopt, 0, "", "", "completed"},
      {-5, 100, "pending", "", "pending"},
      {std::nullopt, 100, "pending", "100.0|cash|NULL|1", "pending"},  // stored as sent, not derived
  };
  for (const auto& c : cases) {
    exec_raw("DELETE FROM sale_payments");
    json data = bill(json::array({line(kTea, 1, 20)}), c.total);
    if (c.received) data["amount_received"] = *c.received;
    if (!c.status.empty()) data["payment_status"] = c.status;
    const auto id = sell(data);
    // group_concat over no rows gives NULL, so COALESCE turns that into text that can be compared
    // for the bills without a payment.
    EXPECT_EQ(scalar_text(
                  "SELECT COALESCE(group_concat(amount || '|' || method || '|' || quote(notes) || '|' || user_id), '') "
                  "FROM sale_payments WHERE sale_id = " +
                  std::to_string(id)),
              c.payments)
        << c.total;
    EXPECT_EQ(scalar_text("SELECT payment_status FROM sales WHERE id = " + std::to_string(id)), c.stored_status);
  }
  // The payment carries the bill's note and method.
  json data = bill(json::array({line(kTea, 1, 20)}), 20);
  data["notes"] = "paid at the door";
  data["payment_method"] = "card";
  const auto id = sell(data);
  EXPECT_EQ(scalar_text("SELECT method || '|' || notes || '|' || quote(reference) FROM sale_payments WHERE sale_id = " +
                        std::to_string(id)),
            "card|paid at the door|NULL");
}

// The two effects have different conditions. The table is freed only when the bill's status is
// completed, whether sent or by default, while the customer's purchases grow by the total however
// little was paid.
TEST_F(SalesCreateTest, TheCustomerGainsTheTotalAndACompletedBillFreesItsTable) {
  struct Case {
    std::string status;  // empty: left out
    const char* table_after;
  };
  for (const Case& c : {Case{"", "vacant"}, Case{"completed", "vacant"}, Case{"pending", "occupied"},
                        Case{"held", "occupied"}, Case{"cancelled", "occupied"}}) {
    // An earlier round may have freed the table, so it is occupied again before each bill. Without
    // this a pending bill would find it vacant and the check would fail for the wrong reason.
    exec_raw("UPDATE tables_restaurant SET status = 'occupied'");
    json data = bill(json::array({line(kTea, 1, 20)}), 100);
    data["table_id"] = kTable;
    if (!c.status.empty()) data["status"] = c.status;
    sell(data);
    EXPECT_EQ(scalar_text("SELECT status FROM tables_restaurant WHERE id = 1"), c.table_after) << c.status;
  }
  json data = bill(json::array({line(kTea, 1, 20)}), 100);
  data["customer_id"] = kCustomer;
  data["amount_received"] = 30;
  sell(data);
  sell(data);
  EXPECT_EQ(scalar_real("SELECT total_purchases FROM customers WHERE id = 1"), 200);  // the totals, not the 60 paid
  // No customer 99 exists. The bill must fail on the foreign key instead of being stored with a
  // purchase total that was added to nobody.
  data["customer_id"] = 99;
  EXPECT_EQ(refused("sales_create", args(data)), "FOREIGN KEY constraint failed");
}

TEST_F(SalesCreateTest, ValuesOutsideACheckListRefuseTheWholeBill) {
  // One snapshot is enough for the whole loop because every case has to be refused. If one bill
  // slipped through, the cases after it would differ from the snapshot too.
  const std::string before = ledger();
  struct Case {
    const char* field;
    json value;
  };
  // Some of these values break a list of allowed words and others, such as user 42 or table 9,
  // point at rows that do not exist. The database does the refusing here, so its own message
  // reaches the caller.
  for (const Case& c : {Case{"order_type", "pickup"}, Case{"payment_method", "wallet"}, Case{"payment_status", "paid"},
                        Case{"status", "done"}, Case{"discount_type", ""}, Case{"user_id", 42}, Case{"shift_id", 3},
                        Case{"table_id", 9}}) {
    json data = bill(json::array({line(kTea, 1, 20)}), 20);
    data[c.field] = c.value;
    const std::string error = refused("sales_create", args(data));
    // SQLite adds the failing constraint after the CHECK message, so only the beginning is
    // compared, whereas the foreign key message names nothing and is matched whole.
    EXPECT_TRUE(error.rfind("CHECK constraint failed", 0) == 0 || error == "FOREIGN KEY constraint failed")
        << c.field << ": " << error;
    EXPECT_EQ(ledger(), before) << c.field;
  }
}

// A bill without lines is accepted and still has its other effects. No amount received is sent, so
// the first payment is the full total of 50, and the customer and the table change as for any
// completed bill.
TEST_F(SalesCreateTest, AnEmptyBillIsStoredWithItsPaymentAndEffects) {
  json data = bill(json::array(), 50);
  data["customer_id"] = kCustomer;
  data["table_id"] = kTable;
  const auto id = sell(data);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + std::to_string(id)), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payments WHERE sale_id = " + std::to_string(id)), 1);
  EXPECT_EQ(scalar_real("SELECT total_purchases FROM customers WHERE id = 1"), 50);
  EXPECT_EQ(scalar_text("SELECT status FROM tables_restaurant WHERE id = 1"), "vacant");
}

// Money is whole paise at every door: a bill whose discount is more than the bill, whose
// total is below 0, or whose total or first payment is not whole paise is refused in
// words, writes nothing and draws no number; a sound bill at the edge is taken.
TEST_F(SalesCreateTest, ABillWhoseMoneyIsNotSoundIsRefusedWhole) {
  struct Case {
    const char* what;
    double subtotal;
    double tax;
    double service_charge;
    double discount;
    double total;
    std::optional<double> received;
    const char* error;  // empty: taken
  };
  // The limit on a discount is the goods, their tax and the service charge together. With 20 +
  // 3.60 a discount of 23.60 passes and 23.61 does not; with 20 + 2 of service, 21.50 passes
  // although it is more than the goods alone. The case with a total of -1 sends 0 as received, so
  // the refusal can only come from the total.
  const Case cases[] = {
      {"a discount above the goods", 20, 0, 0, 25, 0, std::nullopt, "A discount cannot be more than the bill."},
      {"a discount above the goods and their tax", 20, 3.6, 0, 23.61, 0, std::nullopt,
       "A discount cannot be more than the bill."},
      {"a discount below 0", 20, 0, 0, -5, 25, std::nullopt, "A discount cannot be less than 0."},
      {"a total below 0", 20, 0, 0, 0, -1, 0.0, "A bill's total cannot be less than 0."},
      // A table of 1 x 10.70 under VAT 5 %, its total not rounded to the paisa.
      {"a total of half a paisa", 10.7, 0.535, 0, 0, 11.235, std::nullopt,
       "A bill's total is a whole number of paise: at most two decimals, as 11.25."},
      {"a first payment of half a paisa", 10.7, 0.54, 0, 0, 11.24, 11.235,
       "A payment is a whole number of paise: at most two decimals, as 11.25."},
      {"a discount of the whole bill with its tax", 20, 3.6, 0, 23.6, 0, std::nullopt, ""},
      {"a discount above the goods, within their tax", 20, 3.6, 0, 22, 1.6, std::nullopt, ""},
      {"a discount within the service charge", 20, 0, 2, 21.5, 0.5, std::nullopt, ""},
      {"a credit bill below the paisa taken as nothing", 20, 0, 0, 0, 20, -0.005, ""},
      {"change given on a whole payment", 20, 0, 0, 0, 20, 50.0, ""},
  };
  for (const auto& c : cases) {
    json data = bill(json::array({line(kTea, 1, 20)}), c.total);
    data["subtotal"] = c.subtotal;
    data["tax_amount"] = c.tax;
    data["service_charge"] = c.service_charge;
    data["discount_amount"] = c.discount;
    data["customer_id"] = kCustomer;
    data["table_id"] = kTable;
    if (c.received) data["amount_received"] = *c.received;
    // Taken anew for each case, since the sound bills in the table change the ledger for the cases
    // that follow.
    const std::string before = ledger();
    // Tests the first character of the text, so an empty error marks a bill that has to be taken.
    if (*c.error) {
      EXPECT_EQ(refused("sales_create", args(data)), c.error) << c.what;
      EXPECT_EQ(ledger(), before) << c.what;
    } else {
      sell(data);
      EXPECT_NE(ledger(), before) << c.what;
    }
    // A bill that was taken has freed the table, so it is put back for the next case.
    exec_raw("UPDATE tables_restaurant SET status = 'occupied'");
  }
}

// Goods priced with GST inside: ₹10 at 18 % is 8.47 taxable and 1.52 tax, a paisa short
// of the ₹10 on the shelf, which a discount may still take whole.
TEST_F(SalesCreateTest, ADiscountMayTakeGoodsPricedWithTheirTaxWhole) {
  // The taxable part and the tax make only 9.99, yet a discount of 10 passes. This is not a paisa
  // of leeway for every bill, as 23.61 against 23.60 is refused in the test above. What differs is
  // that the line itself is priced at 10, and 10.01 goes beyond that as well.
  json data = bill(json::array({line(kTea, 1, 10)}), 0);
  data["subtotal"] = 8.47;
  data["tax_amount"] = 1.52;
  data["discount_amount"] = 10;
  sell(data);
  data["discount_amount"] = 10.01;
  EXPECT_EQ(refused("sales_create", args(data)), "A discount cannot be more than the bill.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 1);
}

// Any step that fails leaves nothing of the bill behind and spends no number: here each
// step in turn is made to fail by a trigger that refuses its statement.
TEST_F(SalesCreateTest, AFailingStepLeavesNothingBehind) {
  struct Case {
    const char* step;
    const char* trigger;
  };
  // The conditions on product ids choose where in the bill the failure falls: 1 is the tracked
  // tea, 2 the untracked bag, 4 and 5 the dish's tracked and untracked ingredients. Most cases
  // therefore fail after earlier statements have already written rows, up to the table, which
  // changes when the lines and the payment are in place.
  const Case cases[] = {
      {"a line", "BEFORE INSERT ON sale_items WHEN NEW.product_id = 2"},
      {"a stock update", "BEFORE UPDATE OF stock_quantity ON products WHEN OLD.id = 1"},
      {"a movement", "BEFORE INSERT ON inventory_movements WHEN NEW.product_id = 2"},
      {"a recipe deduction", "BEFORE UPDATE OF stock_quantity ON products WHEN OLD.id = 4"},
      {"an ingredient movement", "BEFORE INSERT ON inventory_movements WHEN NEW.product_id = 5"},
      {"the first payment", "BEFORE INSERT ON sale_payments"},
      {"the customer total", "BEFORE UPDATE ON customers"},
      {"the table", "BEFORE UPDATE ON tables_restaurant"},
  };
  // The three lines take the command through the tracked, untracked and recipe paths, and the
  // customer and table set below add the last two steps. Without any one of them its trigger would
  // never fire and the bill would go through.
  json data =
      bill(json::array({line(kTea, 3, 20), line(kBag, 2, 5, "Bag"), line(kTikka, 1, 180, "Paneer Tikka")}), 250);
  data["customer_id"] = kCustomer;
  data["table_id"] = kTable;
  const std::string before = ledger();
  for (const auto& c : cases) {
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction's
    // earlier writes in place. The ledger can match the snapshot only if the command rolls back
    // the whole bill itself. The step's name is put in the message, which proves that the intended
    // trigger fired.
    exec_raw(std::string("CREATE TRIGGER refuse ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'refused: " + c.step +
             "'); END");
    EXPECT_EQ(refused("sales_create", args(data)), std::string("refused: ") + c.step);
    EXPECT_EQ(ledger(), before) << c.step;
    // Each case reuses the same trigger name, and a trigger left behind would also refuse the
    // cases after it.
    exec_raw("DROP TRIGGER refuse");
  }
  // Once nothing refuses, the bill takes the first number.
  EXPECT_EQ(ok("sales_create", args(data))["invoice_number"], "INV/25-26/0001");
}

// The tea line is sound and is handled first, so its row, stock change and movement have to be
// taken back when the second line names product 999, which does not exist.
TEST_F(SalesCreateTest, AFailedLineUndoesTheLinesBeforeIt) {
  const std::string before = ledger();
  EXPECT_EQ(refused("sales_create", args(bill(json::array({line(kTea, 3, 20), line(999, 1, 1, "Ghost")}), 61))),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(ledger(), before);
}

// ---- payments ---------------------------------------------------------------------------

class SalesPaymentTest : public SalesTest {
 protected:
  // A bill of `total` with `paid` taken at the till (or, in figures no door takes now, as
  // an older file holds it).
  std::int64_t bill_of(double total, double paid, const std::string& status = "") {
    // The single line is priced at the total, so the line and the bill agree whatever figure a
    // test asks for.
    json data = bill(json::array({line(kTea, 1, total)}), total);
    // The amount is always sent, even when it is 0. Left out, it would be read as the full total,
    // and a bill meant to be on credit would start out paid.
    data["amount_received"] = paid;
    if (!status.empty()) data["payment_status"] = status;
    // Figures such as a total of 11.235 or a first payment of 99.875 are refused by sales_create,
    // as the tests above show, so these bills cannot rely on that command alone.
    return sell_or_store(data);
  }
  std::string pay(std::int64_t sale, double amount, const std::string& extra = "") {
    // The amount goes through json so that its text reads back as the same double. Anything passed
    // in extra is placed just before the closing brace and so has to begin with a comma.
    return R"({"saleId":)" + std::to_string(sale) + R"(,"amount":)" + json(amount).dump() + R"(,"method":"upi")" +
           extra + "}";
  }
};

// What is owed is the total as printed, in paise, less what was paid: a bill paid as it
// prints is settled, and a payment is whole paise.
TEST_F(SalesPaymentTest, PaymentsAreWholePaiseAgainstThePrintedTotal) {
  struct Case {
    double total;
    double paid_before;
    double amount;
    const char* error;  // empty: taken
    const char* status_after;
    double due_after;
  };
  // Both sides are compared in whole paise. 11.235 has no exact double and the nearest one lies
  // just below it, so it prints 11.23, while 99.875 is exact, a true tie, and goes up to 99.88.
  // For refused payments status_after is what the summary works out: with nothing paid it is
  // pending, although the bill was stored as partial.
  const Case cases[] = {
      {100, 60, 40, "", "completed", 0},
      {100, 60, 40.01, "Only 40.00 is owed on this bill and 60.00 has already been paid.", "partial", 40},
      {100, 60, 30, "", "partial", 10},
      {100, 0, 25, "", "partial", 75},
      {100, 150, 1, "Nothing is owed on this bill.", "completed", 0},
      // Written as on screen: 99.875 paid prints 99.88 (a tie goes up), so 0.12 is owed.
      {100, 99.875, 1, "Only 0.12 is owed on this bill and 99.88 has already been paid.", "partial", 0.12},
      // A table of 1 x 10.70 with VAT 5 % stores 11.235 and prints 11.23: paid as printed, settled.
      {11.235, 0, 11.23, "", "completed", 0},
      {11.235, 0, 11.24, "Only 11.23 is owed on this bill and 0.00 has already been paid.", "pending", 11.23},
      {11.235, 11.23, 0.01, "Nothing is owed on this bill.", "completed", 0},
      // Whole paise only: 100 typed after a prefilled 277.20 read 277.201.
      {300, 0, 277.201, "A payment is a whole number of paise: at most two decimals, as 11.25.", "pending", 300},
      {100, 60, 40.004, "A payment is a whole number of paise: at most two decimals, as 11.25.", "partial", 40},
      {100, 60, 0, "A payment has to be more than nothing.", "partial", 40},
      {100, 60, -5, "A payment has to be more than nothing.", "partial", 40},
  };
  for (const auto& c : cases) {
    // A bill of 11.235 with 11.23 paid is stored as partial, because 11.23 is less than the raw
    // total. The summary must still call it completed, which shows that it compares paise and does
    // not read the stored word.
    const auto sale = bill_of(c.total, c.paid_before, c.paid_before >= c.total ? "completed" : "partial");
    const auto payments_before = scalar_int("SELECT COUNT(*) FROM sale_payments");
    if (*c.error) {
      EXPECT_EQ(refused("sales_record_payment", pay(sale, c.amount)), c.error);
      // Payments of earlier cases stay in the table, so the count is compared with the one taken
      // just before the attempt and not with a fixed number.
      EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payments"), payments_before);
      auto summary = ok("sales_payment_summary", R"({"saleId":)" + std::to_string(sale) + "}");
      EXPECT_EQ(summary["payment_status"], c.status_after) << c.amount;
      EXPECT_NEAR(summary["due"].get<double>(), c.due_after, 1e-9);
    } else {
      auto summary = ok("sales_record_payment", pay(sale, c.amount));
      EXPECT_EQ(summary["payment_status"], c.status_after) << c.amount;
      EXPECT_NEAR(summary["due"].get<double>(), c.due_after, 1e-9);
      EXPECT_NEAR(summary["paid"].get<double>(), c.paid_before + c.amount, 1e-9);
      // Recording a payment must also write the new status to the bill, so the column is checked
      // along with the reply.
      EXPECT_EQ(scalar_text("SELECT payment_status FROM sales WHERE id = " + std::to_string(sale)), c.status_after);
    }
  }
}

// A table of 1 x 10.70 under VAT 5 % stores 11.235 and prints 11.23: on credit, every
// reading of what is owed says 11.23; paid 11.23, every one says nothing is owed.
TEST_F(SalesPaymentTest, EveryReadingOfWhatIsOwedAgreesOnTheHalfPaisaTable) {
  const auto sale = bill_of(11.235, 0, "pending");
  // The bill gets a fixed time, so that it falls within the one day asked of the report below.
  stamp(sale, "2025-06-15 05:00:00");
  // The order book lists table orders, not bills, so a closed order linked to this bill is needed
  // before its due amount can appear there.
  exec_raw(
      "INSERT INTO table_orders (table_id, status, opened_at, closed_at, sale_id) VALUES (1, 'closed', "
      "'2025-06-15 04:00:00', '2025-06-15 05:00:00', " +
      std::to_string(sale) + ")");
  const std::string day = R"({"from":"2025-06-15","to":"2025-06-15"})";
  // Asks all five places again on each call, so the same check serves before and after the
  // payment. Taking the first row of each list works because this is the only bill and the only
  // table order.
  auto owed = [&] {
    const auto summary = ok("sales_payment_summary", R"({"saleId":)" + std::to_string(sale) + "}");
    const auto detail = ok("sales_get_by_id", R"({"id":)" + std::to_string(sale) + "}");
    const auto listed = ok("sales_get_all", "{}");
    const auto book = ok("table_orders_list", day);
    return std::vector<json>{summary["due"], detail["due"], listed[0]["due"], book[0]["due"],
                             ok("restaurant_report", day)["credit_outstanding"]};
  };
  // The comparison is exact, with no tolerance, so a place that subtracts raw amounts would answer
  // 11.235 and fail.
  EXPECT_EQ(owed(), std::vector<json>(5, 11.23));
  ok("sales_record_payment", pay(sale, 11.23));
  EXPECT_EQ(scalar_text("SELECT payment_status FROM sales WHERE id = " + std::to_string(sale)), "completed");
  // After 11.23 is paid, a raw subtraction would still leave half a paisa, 0.005. Every place has
  // to say exactly 0.
  EXPECT_EQ(owed(), std::vector<json>(5, 0.0));
}

// A stored payment that cannot be read is never counted as nothing: a payment is refused
// with the reader's text and nothing is written, however often it is tried.
TEST_F(SalesPaymentTest, AnUnreadableStoredPaymentWritesNothing) {
  const auto sale = bill_of(100, 60, "partial");
  ok("sales_record_payment", pay(sale, 40));
  // SQLite keeps a blob as a blob even in a numeric column, so the row stays but its amount is no
  // longer a number. Only the second payment matches; the 60 taken at the till is still readable.
  exec_raw("UPDATE sale_payments SET amount = X'00' WHERE amount = 40");
  const std::string unreadable = "A stored row cannot be read: column amount holds a blob where a number belongs";
  // If the blob counted as 0, only 60 would seem paid, the 40 would look owed again and each
  // attempt would add another payment. The count has to stay at the two rows written before.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(refused("sales_record_payment", pay(sale, 40)), unreadable);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payments"), 2);
  }
  // This is the status set when the 40 was first paid. The refused attempts must not move it back
  // to partial.
  EXPECT_EQ(scalar_text("SELECT payment_status FROM sales WHERE id = " + std::to_string(sale)), "completed");
}

// The status in the summary is worked out from the total and the payments, so it can differ from
// the column in sales. Asking for it must not write the column either.
TEST_F(SalesPaymentTest, TheSummaryReportsTheLedgerNotTheStoredStatus) {
  const auto credit = bill_of(100, 0, "pending");
  auto summary = ok_ordered("sales_payment_summary", R"({"saleId":)" + std::to_string(credit) + "}");
  // The names and order of the keys are checked against the struct itself, and the values are
  // compared separately below, so a field added to PaymentSummary has to reach the reply as well.
  EXPECT_EQ(keys_of(summary), field_names<commands::PaymentSummary>());
  EXPECT_EQ(plain(summary),
            json::parse(R"({"sale_id":)" + std::to_string(credit) +
                        R"(,"invoice_number":"INV/25-26/0001","total":100.0,"paid":0.0,"credited":0.0,"due":100.0,)"
                        R"("payment_status":"pending","payments":[]})"));
  // A tiny bill with nothing paid is settled.
  EXPECT_EQ(ok("sales_payment_summary", R"({"saleId":)" + std::to_string(bill_of(0.004, 0)) + "}")["payment_status"],
            "completed");
  // Stored as pending, paid in full: the summary says completed, the column keeps pending.
  const auto paid = bill_of(100, 100, "pending");
  EXPECT_EQ(ok("sales_payment_summary", R"({"saleId":)" + std::to_string(paid) + "}")["payment_status"], "completed");
  EXPECT_EQ(scalar_text("SELECT payment_status FROM sales WHERE id = " + std::to_string(paid)), "pending");
}

TEST_F(SalesPaymentTest, PaymentsAreListedInTheOrderTheyWereTaken) {
  // The 10 taken at the till is payment 1, so the two recorded next are 2 and 3, and the bill
  // still owes 65 at the end.
  const auto sale = bill_of(100, 10);
  ok("sales_record_payment", pay(sale, 20, R"(,"reference":"UTR1","notes":"","userId":1)"));
  ok("sales_record_payment",
     R"({"saleId":)" + std::to_string(sale) + R"(,"amount":5,"method":"cheque","reference":null})");
  // With equal times, sorting by created_at alone would leave the order open, so the listing needs
  // something more to settle ties.
  exec_raw("UPDATE sale_payments SET created_at = '2025-06-15 05:00:00'");  // all in the same second
  auto summary = ok_ordered("sales_payment_summary", R"({"saleId":)" + std::to_string(sale) + "}");
  const auto& payments = summary["payments"];
  // An ASSERT and not an EXPECT, because the lines below index into the list and must not run if
  // it is shorter.
  ASSERT_EQ(payments.size(), 3u);
  EXPECT_EQ(keys_of(payments[0]),
            (std::vector<std::string>{"amount", "created_at", "id", "method", "notes", "reference"}));
  EXPECT_EQ(plain(payments[1]), json::parse(R"({"id":2,"amount":20.0,"method":"upi","reference":"UTR1","notes":"",)"
                                            R"("created_at":"2025-06-15 05:00:00"})"));
  EXPECT_EQ(payments[2]["method"], "cheque");  // outside the usual four, stored as sent
  // The reference was sent as null and the other two keys were left out. Both ways have to end as
  // NULL in the row.
  EXPECT_EQ(scalar_text("SELECT quote(user_id) || quote(reference) || quote(notes) FROM sale_payments WHERE id = 3"),
            "NULLNULLNULL");
}

// Neither command may treat a missing bill as one with nothing paid. No payment row may be left
// pointing at bill 77.
TEST_F(SalesPaymentTest, AnUnknownBillIsNotInTheLedger) {
  EXPECT_EQ(refused("sales_record_payment", pay(77, 10)), "That bill is not in the ledger.");
  EXPECT_EQ(refused("sales_payment_summary", R"({"saleId":77})"), "That bill is not in the ledger.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payments"), 0);
}

// A bill whose paid sum cannot be read is not taken as unpaid: the payment is refused
// with the engine's message. Here the ledger is a view whose amounts of one bill fail.
TEST_F(SalesPaymentTest, AnUnreadablePaidSumRefusesThePayment) {
  const auto sale = bill_of(100, 100);
  // The table is renamed and a view takes its name, so the command's own SQL runs unchanged.
  // Reading an amount of this bill calls json('x'), which raises an error in the middle of the
  // sum. The INSTEAD OF trigger keeps inserts working, so a payment that got past the failed read
  // would really be stored and the count below would show it.
  exec_raw(R"SQL(
    ALTER TABLE sale_payments RENAME TO sale_payments_kept;
    CREATE VIEW sale_payments AS SELECT id, sale_id, CASE WHEN sale_id = )SQL" +
           std::to_string(sale) +
           R"SQL( THEN json('x') ELSE amount END AS amount, method, reference, notes, user_id, created_at
      FROM sale_payments_kept;
    CREATE TRIGGER keep INSTEAD OF INSERT ON sale_payments BEGIN
      INSERT INTO sale_payments_kept (sale_id, amount, method, reference, notes, user_id)
      VALUES (NEW.sale_id, NEW.amount, NEW.method, NEW.reference, NEW.notes, NEW.user_id);
    END;
  )SQL");
  // Had the failed sum been taken as 0, the whole 100 would seem owed and a payment of 50 would be
  // accepted on a bill that is already paid.
  EXPECT_EQ(refused("sales_record_payment", pay(sale, 50)), "malformed JSON");
  // Counted in the renamed table, where the rows really are. The one row is the payment taken with
  // the bill.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payments_kept"), 1);
  EXPECT_EQ(scalar_text("SELECT payment_status FROM sales WHERE id = " + std::to_string(sale)), "completed");
}

TEST_F(SalesPaymentTest, AFailedStatusUpdateTakesThePaymentBack) {
  const auto sale = bill_of(100, 10);
  // The trigger blocks only the change of status and lets the payment's own insert through, so the
  // two writes are split exactly between them.
  exec_raw("CREATE TRIGGER refuse BEFORE UPDATE OF payment_status ON sales BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_EQ(refused("sales_record_payment", pay(sale, 20)), "no");
  // Only the 10 from the till may remain. ABORT takes back just the failed update, so the 20
  // disappears only if the payment and the status are written in one transaction that is rolled
  // back.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payments"), 1);
}

}  // namespace
}  // namespace ostrivel::testing
