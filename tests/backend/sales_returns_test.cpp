// Sales returns: what a credit note may take back, how each returned line is valued
// from its sale line, the stock it puts back, and the list of credit notes.
#include <fstream>

#include "commands/sales_returns.hpp"
#include "sales_fixture.hpp"

namespace ostrivel::testing {
namespace {

class SalesReturnTest : public SalesTest {
 protected:
  // A sale line with its figures as the billing screen works them out.
  static json taxed(int product_id, const std::string& name, double quantity, double unit_price, double discount,
                    double taxable, double gst_rate) {
    const double half = std::round(taxable * gst_rate / 2) / 100;  // each of CGST and SGST
    return json{{"product_id", product_id},  {"product_name", name},
                {"quantity", quantity},      {"unit_price", unit_price},
                {"discount", discount},      {"gst_rate", gst_rate},
                {"cgst_amount", half},       {"sgst_amount", half},
                {"taxable_amount", taxable}, {"line_total", taxable + 2 * half}};
  }
  std::string return_args(std::int64_t sale, const json& items, const std::string& extra = "") {
    return R"({"saleId":)" + std::to_string(sale) + R"(,"userId":1)" + extra + R"(,"items":)" + items.dump() + "}";
  }
  // One element as the return dialog sends it.
  static json take(std::int64_t sale_item_id, int product_id, double quantity) {
    return json{{"sale_item_id", sale_item_id}, {"product_id", product_id}, {"product_name", "as sent"},
                {"quantity", quantity},         {"unit_price", 999},        {"tax_amount", 999}};
  }
  std::int64_t first_line_of(std::int64_t sale) {
    return scalar_int("SELECT MIN(id) FROM sale_items WHERE sale_id = " + std::to_string(sale));
  }
};

TEST_F(SalesReturnTest, EachLineIsValuedFromItsSaleLine) {
  struct Case {
    const char* what;
    json lines;
    double bill_discount;
    int line_index;  // which line is returned
    double quantity;
    double unit_price, line_total, tax;  // the stored return line
  };
  const Case cases[] = {
      {"price including GST", json::array({taxed(kTea, "Tea", 1, 118, 0, 100, 18)}), 0, 0, 1, 100, 100, 18},
      {"one of four", json::array({taxed(kTea, "Tea", 4, 118, 0, 400, 18)}), 0, 0, 1, 100, 100, 18},
      {"a line discount", json::array({taxed(kTea, "Tea", 2, 100, 20, 180, 5)}), 0, 0, 1, 90, 90, 4.5},
      {"a bill discount, first line",
       json::array({taxed(kTea, "Tea", 1, 118, 0, 100, 18), taxed(kBag, "Bag", 1, 59, 0, 50, 18)}), 15, 0, 1, 90, 90,
       18},
      {"a bill discount, second line",
       json::array({taxed(kTea, "Tea", 1, 118, 0, 100, 18), taxed(kBag, "Bag", 1, 59, 0, 50, 18)}), 15, 1, 1, 45, 45,
       9},
      {"half of a discounted line",
       json::array({taxed(kTea, "Tea", 2, 118, 0, 200, 18), taxed(kBag, "Bag", 1, 59, 0, 50, 18)}), 29.5, 0, 1, 88.2,
       88.2, 18},
      // Each tax to the paisa: a third of 2.50 CGST and of 2.50 SGST.
      {"to the paisa", json::array({taxed(kTea, "Tea", 3, 33.34, 0, 100, 5)}), 0, 0, 1, 33.33, 33.33, 1.66},
  };
  for (const auto& c : cases) {
    json data = bill(c.lines, 0);
    data["discount_amount"] = c.bill_discount;
    const auto sale = sell(data);
    const auto line_id = first_line_of(sale) + c.line_index;
    const int product = c.lines[c.line_index]["product_id"];
    auto reply =
        ok_ordered("sales_returns_create", return_args(sale, json::array({take(line_id, product, c.quantity)})));
    EXPECT_EQ(keys_of(reply),
              (std::vector<std::string>{"id", "invoice_number", "return_number", "subtotal", "tax_amount", "total"}))
        << c.what;
    EXPECT_DOUBLE_EQ(reply["subtotal"].get<double>(), c.line_total) << c.what;
    EXPECT_DOUBLE_EQ(reply["tax_amount"].get<double>(), c.tax) << c.what;
    EXPECT_DOUBLE_EQ(reply["total"].get<double>(), std::round((c.line_total + c.tax) * 100) / 100) << c.what;
    const std::string id = std::to_string(reply["id"].get<std::int64_t>());
    EXPECT_DOUBLE_EQ(scalar_real("SELECT unit_price FROM return_items WHERE return_id = " + id), c.unit_price)
        << c.what;
    EXPECT_DOUBLE_EQ(scalar_real("SELECT line_total FROM return_items WHERE return_id = " + id), c.line_total);
    EXPECT_DOUBLE_EQ(scalar_real("SELECT tax_amount FROM return_items WHERE return_id = " + id), c.tax);
    EXPECT_EQ(
        scalar_text("SELECT subtotal || '|' || tax_amount || '|' || total FROM sales_returns WHERE id = " + id),
        scalar_text("SELECT SUM(line_total) || '|' || SUM(tax_amount) || '|' || (SUM(line_total) + SUM(tax_amount)) "
                    "FROM return_items WHERE return_id = " +
                    id));
    // The name is the bill's, not the one sent.
    EXPECT_EQ(scalar_text("SELECT product_name FROM return_items WHERE return_id = " + id),
              c.lines[c.line_index]["product_name"].get<std::string>());
  }
}

// A sale returned in parts: each return is worth what all returned of its lines so far is
// worth less what was refunded before, so the parts of a line add up to the line and a
// whole bill, in any split, to what was paid. The page's review reads the same table.
TEST_F(SalesReturnTest, PartsOfALineAddUpToTheLine) {
  std::ifstream file(std::string(OSTRIVEL_TEST_CASES) + "/partial_returns.json");
  ASSERT_TRUE(file) << "the shared table of partial returns";
  const json table = json::parse(file);
  const int products[] = {kTea, kBag, kTikka};
  for (const auto& c : table["cases"]) {
    const std::string what = c["what"];
    json items = json::array();
    for (std::size_t i = 0; i < c["lines"].size(); ++i) {
      json item = c["lines"][i];
      item["product_id"] = products[i];
      item["product_name"] = "Line " + std::to_string(i);
      items.push_back(item);
    }
    json data = bill(items, c["paid"].get<double>());
    data["discount_amount"] = c["discount"];
    const auto sale = sell(data);
    const auto first = first_line_of(sale);
    std::vector<double> sold(items.size(), 0), returned(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) sold[i] = items[i]["quantity"].get<double>();
    double refunded = 0;
    for (std::size_t r = 0; r < c["returns"].size(); ++r) {
      json elements = json::array();
      for (const auto& pair : c["returns"][r]) {
        const std::size_t i = pair[0];
        elements.push_back(take(first + static_cast<std::int64_t>(i), products[i], pair[1].get<double>()));
        returned[i] += pair[1].get<double>();
      }
      const auto reply = ok("sales_returns_create", return_args(sale, elements));
      const auto& refund = c["refunds"][r];
      EXPECT_DOUBLE_EQ(reply["subtotal"].get<double>(), refund["subtotal"].get<double>())
          << what << ", return " << r + 1;
      EXPECT_DOUBLE_EQ(reply["tax_amount"].get<double>(), refund["tax"].get<double>()) << what << ", return " << r + 1;
      EXPECT_DOUBLE_EQ(reply["total"].get<double>(), refund["total"].get<double>()) << what << ", return " << r + 1;
      refunded += reply["total"].get<double>();
    }
    if (returned == sold) {
      EXPECT_NEAR(refunded, c["paid"].get<double>(), 0.001) << what << ": the whole bill refunds what was paid";
      EXPECT_NEAR(scalar_real("SELECT SUM(ri.line_total + ri.tax_amount) FROM return_items ri JOIN sale_items si "
                              "ON si.id = ri.sale_item_id WHERE si.sale_id = " +
                              std::to_string(sale)),
                  c["paid"].get<double>(), 0.001)
          << what;
    }
  }
}

// A return booked before the parts were valued together (each rounded on its own) is
// taken as it was refunded: the last part closes the line to the paisa all the same.
TEST_F(SalesReturnTest, TheLastPartClosesALineWhateverEarlierPartsRefunded) {
  json item = taxed(kTea, "Tea", 3, 39.33, 0, 100, 18);
  const auto sale = sell(bill(json::array({item}), 118));
  const auto tea = first_line_of(sale);
  exec_raw(
      "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total) "
      "VALUES (7, 'CN-OLD', " +
      std::to_string(sale) +
      ", 'INV/25-26/0001', 1, 66.66, 12, 78.66); "
      "INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, unit_price, tax_amount, "
      "line_total) VALUES (7, " +
      std::to_string(tea) + ", 1, 'Tea', 1, 33.33, 6, 33.33), (7, " + std::to_string(tea) +
      ", 1, 'Tea', 1, 33.33, 6, 33.33)");
  auto reply = ok("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 1)})));
  EXPECT_DOUBLE_EQ(reply["subtotal"].get<double>(), 33.34);
  EXPECT_DOUBLE_EQ(reply["tax_amount"].get<double>(), 6);
  EXPECT_NEAR(scalar_real("SELECT SUM(total) FROM sales_returns"), 118, 0.001);
}

TEST_F(SalesReturnTest, StockComesBackWithAReturnMovement) {
  const auto sale = sell(bill(json::array({line(kTea, 3, 20), line(kBag, 2, 5, "Bag")}), 70));
  const auto first = first_line_of(sale);
  auto reply =
      ok("sales_returns_create",
         return_args(sale, json::array({take(first, kTea, 2), take(first + 1, kBag, 1)}), R"(,"reason":"Damaged")"));
  EXPECT_EQ(reply["return_number"], "CN/25-26/0001");
  EXPECT_EQ(reply["invoice_number"], "INV/25-26/0001");
  EXPECT_EQ(scalar_real("SELECT stock_quantity FROM products WHERE id = 1"), 49);  // 50 − 3 + 2
  EXPECT_EQ(scalar_real("SELECT stock_quantity FROM products WHERE id = 2"), 5);  // untracked
  const std::string ret = std::to_string(reply["id"].get<std::int64_t>());
  EXPECT_EQ(scalar_text("SELECT group_concat(product_id || ':' || quantity_change || ':' || reference_id || ':' || "
                        "quote(reason) || ':' || user_id, ' ') FROM inventory_movements WHERE type = 'return'"),
            "1:2.0:" + ret + ":NULL:1 2:1.0:" + ret + ":NULL:1");
  EXPECT_EQ(scalar_text("SELECT reason || status FROM sales_returns"), "Damagedcompleted");
}

TEST_F(SalesReturnTest, WhatCannotBeReturnedIsRefusedAndChangesNothing) {
  const auto sale = sell(bill(json::array({line(kTea, 3, 20), line(kBag, 1.5, 5, "Bag")}), 27.5));
  const auto other = sell(bill(json::array({line(kTea, 1, 20)}), 20));
  json cancelled_bill = bill(json::array({line(kTea, 1, 20)}), 20);
  cancelled_bill["status"] = "cancelled";
  const auto cancelled = sell(cancelled_bill);
  const auto tea = first_line_of(sale);
  const auto bag = tea + 1;
  ok("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 1)})));  // 2 Tea left

  struct Case {
    std::int64_t sale;
    json items;
    std::string error;
  };
  const Case cases[] = {
      {999, json::array({take(tea, kTea, 1)}), "Query returned no rows"},
      {cancelled, json::array({take(first_line_of(cancelled), kTea, 1)}),
       "This bill was cancelled; nothing can be returned against it."},
      {sale, json::array(), "Choose at least one line to return."},
      {sale, json::array({take(first_line_of(other), kTea, 1)}),
       ("Line #" + std::to_string(first_line_of(other)) + " is not a line of this bill.")},
      {sale, json::array({json{{"product_id", kTea}, {"quantity", 1}}}), "Line #0 is not a line of this bill."},
      {sale, json::array({5}), "Line #0 is not a line of this bill."},
      {sale, json::array({json{{"sale_item_id", static_cast<double>(tea)}, {"product_id", kTea}, {"quantity", 1}}}),
       "Line #0 is not a line of this bill."},  // a fractional id reads as 0
      {sale, json::array({take(tea, kBag, 1)}),
       ("Line #" + std::to_string(tea) + " of this bill is Tea, not product #2.")},
      {sale, json::array({take(tea, kTea, 0)}), "The quantity of Tea to return has to be more than nothing."},
      {sale, json::array({take(tea, kTea, -1)}), "The quantity of Tea to return has to be more than nothing."},
      {sale, json::array({json{{"sale_item_id", tea}, {"product_id", kTea}, {"quantity", "1"}}}),
       "The quantity of Tea to return has to be more than nothing."},
      {sale, json::array({take(tea, kTea, 2.5)}), "Only 2 of Tea can still be returned on this bill."},
      {sale, json::array({take(tea, kTea, 1.5), take(tea, kTea, 1)}),
       "Only 0.5 of Tea can still be returned on this bill."},
      {sale, json::array({take(bag, kBag, 1.6)}), "Only 1.5 of Bag can still be returned on this bill."},
      {sale, json::array({take(bag, kBag, 1), take(tea, kTea, 3)}),
       "Only 2 of Tea can still be returned on this bill."},
  };
  const std::string before = ledger();
  for (const auto& c : cases) {
    EXPECT_EQ(refused("sales_returns_create", return_args(c.sale, c.items)), c.error) << c.items.dump();
    EXPECT_EQ(ledger(), before) << c.items.dump();
  }
  // An unknown user and a missing series refuse the whole note and spend no number.
  EXPECT_EQ(refused("sales_returns_create", R"({"saleId":)" + std::to_string(sale) + R"(,"userId":9,"items":[)" +
                                                take(tea, kTea, 1).dump() + "]}"),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(ledger(), before);
  exec_raw("CREATE TRIGGER refuse BEFORE INSERT ON inventory_movements BEGIN SELECT RAISE(ABORT, 'no movement'); END");
  EXPECT_EQ(refused("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 1)}))), "no movement");
  EXPECT_EQ(ledger(), before);
  exec_raw("DROP TRIGGER refuse; DELETE FROM document_series WHERE doc_type = 'credit_note'");
  EXPECT_EQ(refused("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 1)}))),
            "No numbering series is configured for credit_note.");
}

TEST_F(SalesReturnTest, WhatIsLeftIsComparedWithinATolerance) {
  const auto sale = sell(bill(json::array({line(kTea, 0.3, 20)}), 6));
  const auto tea = first_line_of(sale);
  ok("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 0.1)})));
  ok("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 0.1)})));
  // 0.3 − 0.1 − 0.1 is a hair below 0.1 in binary.
  ok("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 0.1)})));
  EXPECT_EQ(refused("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 0.1)}))),
            "Only 0 of Tea can still be returned on this bill.");
}

TEST_F(SalesReturnTest, WhatIsLeftOfALooseLineIsWrittenAsOnScreen) {
  const auto sale = sell(bill(json::array({line(kTea, 2.0004, 20)}), 40.01));
  const auto tea = first_line_of(sale);
  ok("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 1.15)})));
  // 0.8504 is left (a scale that weighs to a tenth of a gram): at most three decimals, as on screen.
  EXPECT_EQ(refused("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 1)}))),
            "Only 0.85 of Tea can still be returned on this bill.");
}

TEST_F(SalesReturnTest, TheListCarriesTheCustomerAndTheLines) {
  json item = taxed(kTea, "Tea", 2, 118, 0, 200, 18);
  item["hsn_code"] = "0902";
  json data = bill(json::array({item}), 236);
  data["customer_id"] = kCustomer;
  const auto with_customer = sell(data);
  const auto walk_in = sell(bill(json::array({line(kBag, 1, 5, "Bag")}), 5));
  ok("sales_returns_create", return_args(with_customer, json::array({take(first_line_of(with_customer), kTea, 1)}),
                                         R"(,"reason":"Defective")"));
  ok("sales_returns_create", return_args(walk_in, json::array({take(first_line_of(walk_in), kBag, 1)})));
  exec_raw("UPDATE sales_returns SET created_at = '2025-06-15 0' || id || ':00:00'");

  auto rows = ok_ordered("sales_returns_get_all");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(keys_of(rows[0]), (std::vector<std::string>{"created_at", "customer_gstin", "customer_name", "id",
                                                        "invoice_number", "items", "reason", "return_number", "sale_id",
                                                        "status", "subtotal", "tax_amount", "total", "user_name"}));
  EXPECT_EQ(rows[0]["return_number"], "CN/25-26/0002");  // newest first
  EXPECT_TRUE(rows[0]["customer_name"].is_null());
  EXPECT_TRUE(rows[0]["reason"].is_null());
  EXPECT_EQ(plain(rows[1]),
            json::parse(R"({"id":1,"return_number":"CN/25-26/0001","sale_id":1,"invoice_number":"INV/25-26/0001",)"
                        R"("subtotal":100.0,"tax_amount":18.0,"total":118.0,"reason":"Defective","status":"completed",)"
                        R"("created_at":"2025-06-15 01:00:00","user_name":"Asha Rao","customer_name":"Island Stores",)"
                        R"("customer_gstin":"29ABCDE1234F1Z5","items":[{"id":1,"sale_item_id":1,"product_id":1,)"
                        R"("product_name":"Tea","hsn_code":"0902","quantity":1.0,"unit_price":100.0,)"
                        R"("tax_amount":18.0,"line_total":100.0}]})"));
  EXPECT_EQ(keys_of(rows[1]["items"][0]),
            (std::vector<std::string>{"hsn_code", "id", "line_total", "product_id", "product_name", "quantity",
                                      "sale_item_id", "tax_amount", "unit_price"}));
  EXPECT_TRUE(rows[0]["items"][0]["hsn_code"].is_null());
}

}  // namespace
}  // namespace ostrivel::testing
