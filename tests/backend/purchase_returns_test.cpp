// Purchase returns: debit-note numbers, how much may go back, totals, stock and movements,
// all or nothing; reading returns; and the purchase detail the return dialog starts from.
#include "commands/purchase_returns.hpp"
#include "purchasing_fixture.hpp"

namespace ostrivel::testing {
namespace {

// Every test starts from one stored purchase, made through the real command, and sends parts of it
// back. GoogleTest builds a new fixture object for each test, so purchase_ and the quantities
// still returnable do not carry over.
class PurchaseReturnsTest : public PurchasingTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the purchase below needs its database and
    // commands. The purchase is sent with supplier_id 7, a party's id, but is stored under
    // supplier 1; that is why later checks expect 1.
    PurchasingTest::SetUp();
    // 10 Soap at 20 and 0.3 of Rice at 50, from Acme Traders: Soap stands at 20 afterwards.
    purchase_ = ok("purchases_create",
                   R"({"data":{"supplier_id":7,"user_id":1,"subtotal":215,"tax_amount":36,"total":251,"items":[
        {"product_id":1,"product_name":"Soap","hsn_code":"3401","quantity":10,"unit_price":20,"gst_rate":18,"tax_amount":36,"line_total":236},
        {"product_id":2,"product_name":"Rice","quantity":0.3,"unit_price":50,"gst_rate":0,"tax_amount":0,"line_total":15}]}})")
                    .get<int>();
  }
  // Both arguments are raw JSON. A reason given as text must bring its own quotation marks, and
  // the default is a real null, not the word.
  std::string give_back(const std::string& items, const std::string& reason = "null") {
    return R"({"purchaseId":)" + std::to_string(purchase_) + R"(,"userId":1,"reason":)" + reason + R"(,"items":)" +
           items + "}";
  }
  // The JSON library writes the quantity with as many digits as it takes to read the same double
  // back. Tests on rounding rely on that, since 0.7 + 0.2 must arrive as computed and not already
  // rounded to 0.9.
  static std::string soap(double quantity, const std::string& more = R"(,"gst_rate":18)") {
    return R"({"product_id":1,"product_name":"Soap","quantity":)" + json(quantity).dump() + R"(,"unit_price":20)" +
           more + "}";
  }
  // Sends no tax fields at all, so a Rice line is taxed at nothing.
  static std::string rice(double quantity) {
    return R"({"product_id":2,"product_name":"Rice","quantity":)" + json(quantity).dump() + R"(,"unit_price":50})";
  }
  long long returns() { return scalar_int("SELECT COUNT(*) FROM purchase_returns"); }

  int purchase_ = 0;
};

// ---- making a return -----------------------------------------------------------------------------

TEST_F(PurchaseReturnsTest, ADebitNoteSendsGoodsBackAndWorksOutItsTotals) {
  // The request holds no totals, so the command has to work them out: 4 × 20 + 0.1 × 50 = 85, tax
  // of 18% on Soap's 80 is 14.4, and together that is 99.4.
  const json created = ok("purchase_returns_create", give_back("[" + soap(4) + "," + rice(0.1) + "]", R"("damaged")"));
  const std::string id = created["id"].dump();
  // Comparing parsed values ignores the order of the keys; only names and values count here.
  EXPECT_EQ(created, json::parse(R"({"id":)" + id +
                                 R"(,"return_number":"DN-20250714-0001","purchase_number":"PO/25-26/0001",)"
                                 R"("subtotal":85.0,"tax_amount":14.4,"total":99.4})"));
  EXPECT_EQ(rows("SELECT return_number, purchase_id, purchase_number, party_id, user_id, reason, subtotal, tax_amount, "
                 "total, status FROM purchase_returns"),
            std::vector<std::string>{"DN-20250714-0001|" + std::to_string(purchase_) +
                                     "|PO/25-26/0001|1|1|damaged|85.0|14.4|99.4|completed"});
  // A return's line_total leaves the tax out: 80 for Soap, with 14.4 beside it. The purchase lines
  // in the set-up include it, as in 236 for 200 plus 36. The code is NULL because the request did
  // not send one.
  EXPECT_EQ(rows("SELECT product_id, product_name, hsn_code, quantity, unit_price, gst_rate, gst_amount, line_total "
                 "FROM purchase_return_items ORDER BY id"),
            (std::vector<std::string>{"1|Soap|NULL|4.0|20.0|18.0|14.4|80.0", "2|Rice|NULL|0.1|50.0|0.0|0.0|5.0"}));
  EXPECT_EQ(stock_of(1), 16);
  EXPECT_DOUBLE_EQ(stock_of(2), 0.3);  // Rice counts no stock: it keeps what it has
  // The filter on type is needed because the purchase in the set-up wrote movements too. Returned
  // quantities are stored as negatives, and Rice gets its movement although its stock does not
  // change.
  EXPECT_EQ(rows("SELECT product_id, type, quantity_change, reference_id, reason, user_id FROM inventory_movements "
                 "WHERE type = 'purchase_return' ORDER BY id"),
            (std::vector<std::string>{"1|purchase_return|-4.0|" + id + "|NULL|1",
                                      "2|purchase_return|-0.1|" + id + "|NULL|1"}));

  // An empty reason is accepted and kept as empty text, not turned into NULL. The second return of
  // the day moves on to 0002.
  ok("purchase_returns_create", give_back("[" + soap(1) + "]", R"("")"));
  EXPECT_EQ(rows("SELECT return_number, reason FROM purchase_returns ORDER BY id"),
            (std::vector<std::string>{"DN-20250714-0001|damaged", "DN-20250714-0002|"}));
}

TEST_F(PurchaseReturnsTest, TheTaxOfALineIsTakenWhenGivenElseWorkedOutFromTheRate) {
  struct Case {
    std::string more;  // the line's tax fields
    const char* stored;  // gst_rate|gst_amount|line_total
  };
  // Each line is worth 2 × 20 = 40. At 18% the tax comes to 7.2; a given amount of 18 wins over
  // the 2 that a rate of 5% would yield; null counts the same as a missing field. Four returns of
  // 2 use up 8 of the 10 bought, so no case runs into the limit.
  const Case cases[] = {
      {R"(,"gst_rate":18)", "18.0|7.2|40.0"},
      {R"(,"gst_rate":5,"gst_amount":18)", "5.0|18.0|40.0"},
      {R"(,"gst_rate":null,"gst_amount":null)", "0.0|0.0|40.0"},
      {"", "0.0|0.0|40.0"},
  };
  for (const Case& c : cases) {
    const json created = ok("purchase_returns_create", give_back("[" + soap(2, c.more) + "]"));
    EXPECT_EQ(scalar_text("SELECT gst_rate || '|' || gst_amount || '|' || line_total FROM purchase_return_items "
                          "WHERE return_id = " +
                          created["id"].dump()),
              c.stored)
        << c.more;
  }
}

TEST_F(PurchaseReturnsTest, NeverMoreThanRemainsOnThePurchase) {
  // Six of the ten Soap go back first, so the cases below start with 4 remaining.
  ok("purchase_returns_create", give_back("[" + soap(6) + "]"));
  struct Case {
    std::string items;
    const char* refusal;  // "" when accepted
  };
  // The order matters: the accepted return of 4 empties the line, and the last case depends on
  // that. In the second case the first line takes 2 of the 4, which leaves 2 for a line asking
  // 2.5. A product that was not on the purchase has 0 remaining, so it needs no message of its
  // own.
  const Case cases[] = {
      {"[" + soap(5) + "]", "Cannot return 5 of Soap \u2014 only 4 remain on this purchase"},
      {"[" + soap(2) + "," + soap(2.5) + "]", "Cannot return 2.5 of Soap \u2014 only 2 remain on this purchase"},
      {"[" + soap(0) + "]", "Quantity for Soap must be positive"},
      {"[" + rice(0.1) + "," + soap(-1) + "]", "Quantity for Soap must be positive"},
      {R"([{"product_id":3,"product_name":"Oil","quantity":1,"unit_price":5}])",
       "Cannot return 1 of Oil \u2014 only 0 remain on this purchase"},
      {"[" + soap(4) + "]", ""},
      // Written with three decimals at most, as the screens write quantities.
      {"[" + soap(0.0001) + "]", "Cannot return 0 of Soap \u2014 only 0 remain on this purchase"},
  };
  for (const Case& c : cases) {
    // Read anew for each case, since the accepted return changes both the count and the stock for
    // the cases after it.
    const long long before = returns();
    const double soap_before = stock_of(1);
    if (*c.refusal) {
      EXPECT_EQ(refused("purchase_returns_create", give_back(c.items)), c.refusal) << c.items;
      // A refusal caused by the second line must undo or hold back the first as well, so neither a
      // return nor a change in Soap's stock may be left.
      EXPECT_EQ(returns(), before);
      EXPECT_EQ(stock_of(1), soap_before);
    } else {
      ok("purchase_returns_create", give_back(c.items));
      EXPECT_EQ(returns(), before + 1);
    }
  }
}

TEST_F(PurchaseReturnsTest, LinesOfOneRequestAreCountedTogether) {
  exec("UPDATE purchase_items SET quantity = 10 WHERE product_id = 1");
  // Either line alone would fit into the 10 bought. The second is refused because the first
  // already claims 6, leaving 4, even though nothing from this request is stored yet.
  EXPECT_EQ(refused("purchase_returns_create", give_back("[" + soap(6) + "," + soap(6) + "]")),
            "Cannot return 6 of Soap \u2014 only 4 remain on this purchase");
  EXPECT_EQ(returns(), 0);
  EXPECT_EQ(stock_of(1), 20);
}

TEST_F(PurchaseReturnsTest, DecimalQuantitiesThatAddUpExactlyMayAllGoBack) {
  // 0.1 + 0.2 is a hair above 0.3 in binary: still all of the line.
  ok("purchase_returns_create", give_back("[" + rice(0.1) + "]"));
  ok("purchase_returns_create", give_back("[" + rice(0.2) + "]"));
  // The allowance for binary rounding is smaller than a thousandth, so it does not let a further
  // 0.001 through. What remains is written as a plain 0, without a sign or a tiny fraction.
  EXPECT_EQ(refused("purchase_returns_create", give_back("[" + rice(0.001) + "]")),
            "Cannot return 0.001 of Rice \u2014 only 0 remain on this purchase");
}

TEST_F(PurchaseReturnsTest, WhatRemainsOfALooseLineIsWrittenAsOnScreen) {
  exec("UPDATE purchase_items SET quantity = 2 WHERE product_id = 2");
  ok("purchase_returns_create", give_back("[" + rice(1.15) + "]"));  // 2 − 1.15 is 0.8500000000000001
  struct Case {
    double asked;
    const char* refusal;
  };
  // Both figures in the message are rounded to three decimals at most, without trailing zeros:
  // 0.8512 shows as 0.851, and 0.7 + 0.2, which is 0.8999999999999999 in binary, shows as 0.9.
  // Even 0.8512, only 0.0012 too much, is refused.
  for (const Case& c : {Case{1, "Cannot return 1 of Rice \u2014 only 0.85 remain on this purchase"},
                        Case{0.8512, "Cannot return 0.851 of Rice \u2014 only 0.85 remain on this purchase"},
                        Case{0.7 + 0.2, "Cannot return 0.9 of Rice \u2014 only 0.85 remain on this purchase"}})
    EXPECT_EQ(refused("purchase_returns_create", give_back("[" + rice(c.asked) + "]")), c.refusal) << c.asked;
  EXPECT_EQ(returns(), 1);
}

TEST_F(PurchaseReturnsTest, RefusedBeforeAnythingIsRead) {
  // The empty list is reported although purchase 999 does not exist either, so the items are
  // checked before the purchase is looked up. With one line in the list, the same id gives
  // "Purchase not found".
  EXPECT_EQ(refused("purchase_returns_create", R"({"purchaseId":999,"userId":1,"items":[]})"),
            "Select at least one item to return");
  EXPECT_EQ(refused("purchase_returns_create", R"({"purchaseId":999,"userId":1,"items":[)" + soap(1) + "]}"),
            "Purchase not found");
  // This line lacks its product name and fails while the arguments are being decoded. The message
  // names the argument, the command and the missing field.
  EXPECT_EQ(refused("purchase_returns_create", give_back(R"([{"product_id":1,"quantity":1,"unit_price":2}])")),
            "invalid args `items` for command `purchase_returns_create`: missing field `product_name`");
  EXPECT_EQ(returns(), 0);
}

TEST_F(PurchaseReturnsTest, AFailedReadOfWhatWentBackAlreadyRefusesTheReturn) {
  // Nine of the ten go back while the tables are still whole, so only 1 truly remains. Afterwards
  // a view takes the table's name and computes quantity by parsing the product name as JSON, which
  // fails for "Soap". Its insert trigger keeps writing possible, so an ignored read error would
  // let the next return succeed.
  ok("purchase_returns_create", give_back("[" + soap(9) + "]"));
  // Lines still go in, but the quantities already returned can no longer be read.
  exec(R"SQL(
    ALTER TABLE purchase_return_items RENAME TO purchase_return_lines;
    CREATE VIEW purchase_return_items AS SELECT id, return_id, product_id, product_name, hsn_code,
      json_extract(product_name, '$') AS quantity, unit_price, gst_rate, gst_amount, line_total FROM purchase_return_lines;
    CREATE TRIGGER purchase_return_items_in INSTEAD OF INSERT ON purchase_return_items BEGIN
      INSERT INTO purchase_return_lines (return_id, product_id, product_name, hsn_code, quantity, unit_price, gst_rate,
        gst_amount, line_total) VALUES (NEW.return_id, NEW.product_id, NEW.product_name, NEW.hsn_code, NEW.quantity,
        NEW.unit_price, NEW.gst_rate, NEW.gst_amount, NEW.line_total);
    END;
  )SQL");
  // Counting the 9 already returned as nothing would let 5 more go back.
  EXPECT_EQ(refused("purchase_returns_create", give_back("[" + soap(5) + "]")), "malformed JSON");
  EXPECT_EQ(returns(), 1);
  // Soap stays at 20 − 9 = 11, where the first return left it.
  EXPECT_EQ(stock_of(1), 11);
}

TEST_F(PurchaseReturnsTest, AFailingWriteLeavesNothingAndTheNumberComesAgain) {
  // The trigger rejects Rice's movement, and Rice is the second line, so work on Soap may already
  // be done. Its stock of 20 and the absence of return movements show that this was undone.
  exec(
      "CREATE TRIGGER closed BEFORE INSERT ON inventory_movements WHEN NEW.product_id = 2 "
      "BEGIN SELECT RAISE(ABORT, 'ledger closed'); END");
  EXPECT_EQ(refused("purchase_returns_create", give_back("[" + soap(1) + "," + rice(0.1) + "]")), "ledger closed");
  EXPECT_EQ(returns(), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_return_items"), 0);
  EXPECT_EQ(stock_of(1), 20);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements WHERE type = 'purchase_return'"), 0);
  // The trigger concerns only product 2, so this return of Soap alone gets past it and fails on
  // the unknown user instead.
  EXPECT_EQ(refused("purchase_returns_create",
                    R"({"purchaseId":)" + std::to_string(purchase_) + R"(,"userId":42,"items":[)" + soap(1) + "]}"),
            "FOREIGN KEY constraint failed");
  exec("DROP TRIGGER closed");
  // Neither failed attempt used up a number, so the first return that succeeds is 0001.
  EXPECT_EQ(ok("purchase_returns_create", give_back("[" + soap(1) + "]"))["return_number"], "DN-20250714-0001");
}

// ---- reading returns -------------------------------------------------------------------------------

TEST_F(PurchaseReturnsTest, ReturnsReadBackNewestFirstWithTheirLines) {
  // Without returns the list is an empty array, not null.
  EXPECT_EQ(ok("purchase_returns_get_all"), json::array());
  const json first = ok("purchase_returns_create", give_back("[" + soap(1) + "]", R"("damaged")"));
  // A walk-in purchase: no supplier, so party 0 and no name.
  const json walk_in =
      ok("purchases_create", R"({"data":{"user_id":1,"subtotal":40,"tax_amount":0,"total":40,"items":[)" +
                                 soap(2, R"(,"gst_rate":0,"tax_amount":0,"line_total":40)") + "]}}");
  // A tax amount without a rate is stored as given: the line reads a rate of 0 with 1.5 tax, and
  // the total becomes 40 + 1.5 = 41.5. This line also sends a code, so the two returns cover both
  // a stored and a missing one.
  const json second = ok("purchase_returns_create", R"({"purchaseId":)" + walk_in.dump() + R"(,"userId":1,"items":[)" +
                                                        soap(2, R"(,"hsn_code":"3401","gst_amount":1.5)") + "]}");
  // Spreads the returns an hour apart by id, 01:00 and 02:00, so that newest first has one
  // possible answer and the date in the full reply is known.
  exec("UPDATE purchase_returns SET created_at = '2025-07-14 0' || id || ':00:00'");

  const reply_json list = ok_ordered("purchase_returns_get_all");
  // Must stop the test on a wrong size, because the checks below index into the list.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].dump(),
            R"({"id":)" + second["id"].dump() + R"(,"return_number":"DN-20250714-0002","purchase_id":)" +
                walk_in.dump() +
                R"(,"purchase_number":"PO/25-26/0002","party_id":0,"party_name":"","user_id":1,"user_name":"Asha Rao",)"
                R"("reason":"","items":[{"product_id":1,"product_name":"Soap","hsn_code":"3401","quantity":2.0,)"
                R"("unit_price":20.0,"gst_rate":0.0,"gst_amount":1.5,"line_total":40.0}],"subtotal":40.0,)"
                R"("tax_amount":1.5,"total":41.5,"status":"completed","created_at":"2025-07-14 02:00:00"})");
  EXPECT_EQ(list[1]["id"], first["id"].get<int>());
  EXPECT_EQ(list[1]["party_id"], 1);
  EXPECT_EQ(list[1]["party_name"], "Acme Traders");
  EXPECT_EQ(list[1]["reason"], "damaged");
  EXPECT_EQ(list[1]["items"][0]["hsn_code"], "");

  // A single return has the same content as its entry in the list. plain drops the key order so
  // that the two kinds of JSON value can be compared.
  EXPECT_EQ(ok("purchase_returns_get_by_id", R"({"id":)" + first["id"].dump() + "}"), plain(list[1]));
  EXPECT_TRUE(ok("purchase_returns_get_by_id", R"({"id":999})").is_null());
}

// ---- the purchase detail ------------------------------------------------------------------------------

TEST_F(PurchaseReturnsTest, APurchaseReadsWithItsLinesAndItsSupplierTwice) {
  // Gives Rice a tax of 18 that does not fit its rate of 0. The detail must then show 18 under
  // gst_amount, which proves that it is read from the tax_amount column and not worked out from
  // the rate.
  exec("UPDATE purchase_items SET tax_amount = 18 WHERE product_id = 2");
  const reply_json detail = ok_ordered("purchases_get_by_id", R"({"id":)" + std::to_string(purchase_) + "}");
  EXPECT_EQ(
      detail.dump(),
      R"({"id":)" + std::to_string(purchase_) +
          R"(,"purchase_number":"PO/25-26/0001","supplier_id":1,"party_id":1,"supplier_name":"Acme Traders",)"
          R"("party_name":"Acme Traders","user_id":1,"subtotal":215.0,"tax_amount":36.0,"total":251.0,)"
          R"("status":"completed","notes":"","purchase_date":"2025-07-14 10:30:00","items":[)"
          R"({"product_id":1,"product_name":"Soap","hsn_code":"3401","quantity":10.0,"unit_price":20.0,"gst_rate":18.0,"gst_amount":36.0,"line_total":236.0},)"
          R"({"product_id":2,"product_name":"Rice","hsn_code":"","quantity":0.3,"unit_price":50.0,"gst_rate":0.0,"gst_amount":18.0,"line_total":15.0}]})");
}

TEST_F(PurchaseReturnsTest, ThePurchaseDetailOfOddPurchases) {
  exec(R"SQL(
    INSERT INTO purchases (id, purchase_number, supplier_id, user_id, notes) VALUES
      (20, 'WALK-IN', NULL, 1, 'cash'), (21, 'GONE', 77, 1, NULL);
    INSERT INTO purchase_items (purchase_id, product_id, product_name, quantity, unit_price, line_total) VALUES
      (21, 1, 'Soap', 1, 2, 2), (21, 1, 'Soap', 3, 2, 6), (21, 2, 'Rice', 1, 1, 1);
  )SQL");
  // A purchase without a supplier keeps null in both id fields here, while returns and orders read
  // the same situation as party 0. Only the names become empty text.
  const json walk_in = ok("purchases_get_by_id", R"({"id":20})");
  EXPECT_TRUE(walk_in["supplier_id"].is_null());
  EXPECT_TRUE(walk_in["party_id"].is_null());
  EXPECT_EQ(walk_in["supplier_name"], "");
  EXPECT_EQ(walk_in["party_name"], "");
  EXPECT_EQ(walk_in["notes"], "cash");
  EXPECT_EQ(walk_in["items"], json::array());

  // A supplier id that names no row; the lines keep their order.
  const json gone = ok("purchases_get_by_id", R"({"id":21})");
  // The id is passed on even though its supplier is gone; just the name is empty.
  EXPECT_EQ(gone["supplier_id"], 77);
  EXPECT_EQ(gone["party_id"], 77);
  EXPECT_EQ(gone["supplier_name"], "");
  EXPECT_EQ(gone["notes"], "");
  std::vector<double> quantities;
  for (const auto& item : gone["items"]) quantities.push_back(item["quantity"]);
  // The two Soap lines stay separate, and the sequence 1, 3, 1 is the order of insertion. Merging
  // by product would give two lines, and sorting by quantity would give 1, 1, 3.
  EXPECT_EQ(quantities, (std::vector<double>{1, 3, 1}));
  EXPECT_EQ(gone["items"][2]["product_name"], "Rice");
  // A line that cannot be read fails the detail: never a purchase of fewer lines.
  exec("UPDATE purchase_items SET product_name = CAST(x'ff' AS TEXT) WHERE purchase_id = 21 AND quantity = 3");
  // The byte ff cannot occur in UTF-8, so only the middle of the three lines is unreadable. The
  // error names the column, and the two good lines are not returned without it.
  EXPECT_EQ(refused("purchases_get_by_id", R"({"id":21})"),
            "A stored row cannot be read: column product_name holds text that is not UTF-8");

  EXPECT_TRUE(ok("purchases_get_by_id", R"({"id":999})").is_null());
}

}  // namespace
}  // namespace ostrivel::testing
