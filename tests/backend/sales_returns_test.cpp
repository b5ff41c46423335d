// Sales returns: what a credit note may take back, how each returned line is valued
// from its sale line, the stock it puts back, and the list of credit notes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <random>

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
  // What the lines come to: their totals less the bill discount, as the till totals them.
  static double total_of(const json& lines, double bill_discount) {
    double sum = 0;
    for (const auto& l : lines) sum += l["line_total"].get<double>();
    return std::round((sum - bill_discount) * 100) / 100;
  }

  // Records the return after asking for its preview; the reply. The return is booked as it
  // was previewed, and it holds together: no piece below nothing (the discount included),
  // CGST and SGST equal, the header the sum of its lines, each line's taxes its tax, its
  // quantity at its rate less its discount its taxable value, and the pieces adding up to
  // the total.
  json return_as_previewed(std::int64_t sale, const json& elements, const std::string& what) {
    last_preview_ =
        ok("sales_returns_preview", R"({"saleId":)" + std::to_string(sale) + R"(,"items":)" + elements.dump() + "}");
    const json& preview = last_preview_;
    const json reply = ok("sales_returns_create", return_args(sale, elements));
    for (const char* key :
         {"subtotal", "tax_amount", "service_charge", "service_charge_gst", "round_off", "total", "adjusted"})
      EXPECT_EQ(reply[key], preview[key]) << what << ": " << key << " as previewed";
    EXPECT_EQ(preview["cgst_amount"], preview["sgst_amount"]) << what << ": CGST and SGST";
    auto cents = [](double amount) { return std::llround(amount * 100); };
    auto conn = raw();
    SQLite::Statement lines(conn,
                            "SELECT sale_item_id, product_id, quantity, unit_price, discount, line_total, cgst_amount, "
                            "sgst_amount, igst_amount, cess_amount, vat_amount, tax_amount, service_charge, "
                            "service_charge_gst, round_off, rounding_difference FROM return_items WHERE return_id = ?1 "
                            "ORDER BY id");
    lines.bind(1, reply["id"].get<std::int64_t>());
    const char* const columns[] = {"sale_item_id",   "product_id",         "quantity",    "unit_price",
                                   "discount",       "line_total",         "cgst_amount", "sgst_amount",
                                   "igst_amount",    "cess_amount",        "vat_amount",  "tax_amount",
                                   "service_charge", "service_charge_gst", "round_off",   "rounding_difference"};
    long long sums[6] = {};  // taxable, tax, service charge, its GST, round-off, rounding difference
    std::size_t n = 0;
    for (; lines.executeStep(); ++n) {
      if (n >= preview["items"].size()) break;
      const json& shown = preview["items"][n];
      for (int c = 0; c < 16; ++c)
        EXPECT_EQ(lines.getColumn(c).getDouble(), shown[columns[c]].get<double>())
            << what << ", line " << n + 1 << ": " << columns[c] << " as previewed";
      // Every piece but the round-off (below nothing for a bill rounded down).
      for (int c = 4; c < 14; ++c)
        EXPECT_GE(lines.getColumn(c).getDouble(), 0) << what << ", line " << n + 1 << ": " << columns[c];
      EXPECT_EQ(lines.getColumn(6).getDouble(), lines.getColumn(7).getDouble())
          << what << ", line " << n + 1 << ": CGST and SGST";
      // The rate is printed to the paisa: quantity x rate - discount misses the taxable
      // value by that rounding (and a paisa of each share's), by more only where the sale
      // line's own figures do not meet (its price times quantity is not its taxable value
      // and taxes), never by more than a hundredth.
      const double quantity = lines.getColumn(2).getDouble(), rate = lines.getColumn(3).getDouble();
      EXPECT_LE(std::llabs(cents(quantity * rate) - cents(lines.getColumn(4).getDouble()) -
                           cents(lines.getColumn(5).getDouble())),
                std::max(std::llround(std::ceil(quantity / 2)) + 2, cents(quantity * rate) / 100 + 2))
          << what << ", line " << n + 1 << ": quantity x rate - discount";
      long long taxes = 0;
      for (int c = 6; c < 11; ++c) taxes += cents(lines.getColumn(c).getDouble());
      EXPECT_EQ(taxes, cents(lines.getColumn(11).getDouble())) << what << ", line " << n + 1;
      sums[0] += cents(lines.getColumn(5).getDouble());
      sums[1] += taxes;
      sums[2] += cents(lines.getColumn(12).getDouble());
      sums[3] += cents(lines.getColumn(13).getDouble());
      sums[4] += cents(lines.getColumn(14).getDouble());
      sums[5] += cents(lines.getColumn(15).getDouble());
    }
    EXPECT_EQ(n, preview["items"].size()) << what;
    EXPECT_EQ(sums[0], cents(reply["subtotal"])) << what;
    EXPECT_EQ(sums[1], cents(reply["tax_amount"])) << what;
    EXPECT_EQ(sums[2], cents(reply["service_charge"])) << what;
    EXPECT_EQ(sums[3], cents(reply["service_charge_gst"])) << what;
    EXPECT_EQ(sums[4], cents(reply["round_off"])) << what;
    EXPECT_EQ(sums[0] + sums[1] + sums[2] + sums[3] + sums[4] + sums[5], cents(reply["total"])) << what;
    SQLite::Statement header(conn,
                             "SELECT subtotal, tax_amount, service_charge, service_charge_gst, round_off, total, "
                             "adjusted FROM sales_returns WHERE id = ?1");
    header.bind(1, reply["id"].get<std::int64_t>());
    EXPECT_TRUE(header.executeStep()) << what;
    int c = 0;
    for (const char* key :
         {"subtotal", "tax_amount", "service_charge", "service_charge_gst", "round_off", "total", "adjusted"})
      EXPECT_EQ(header.getColumn(c++).getDouble(), reply[key].get<double>()) << what << ": the stored " << key;
    return reply;
  }
  json last_preview_;  // the preview of the last return recorded
};

TEST_F(SalesReturnTest, EachLineIsValuedFromItsSaleLine) {
  struct Case {
    const char* what;
    json lines;
    double bill_discount;
    int line_index;  // which line is returned
    double quantity;
    // The stored return line: the rate sold at (before tax), the discount, the taxable
    // value and the tax.
    double unit_price, discount, line_total, tax;
  };
  const Case cases[] = {
      {"price including GST", json::array({taxed(kTea, "Tea", 1, 118, 0, 100, 18)}), 0, 0, 1, 100, 0, 100, 18},
      {"one of four", json::array({taxed(kTea, "Tea", 4, 118, 0, 400, 18)}), 0, 0, 1, 100, 0, 100, 18},
      {"a line discount", json::array({taxed(kTea, "Tea", 2, 100, 20, 180, 5)}), 0, 0, 1, 100, 10, 90, 4.5},
      {"a bill discount, first line",
       json::array({taxed(kTea, "Tea", 1, 118, 0, 100, 18), taxed(kBag, "Bag", 1, 59, 0, 50, 18)}), 15, 0, 1, 100, 10,
       90, 18},
      {"a bill discount, second line",
       json::array({taxed(kTea, "Tea", 1, 118, 0, 100, 18), taxed(kBag, "Bag", 1, 59, 0, 50, 18)}), 15, 1, 1, 50, 5, 45,
       9},
      {"half of a discounted line",
       json::array({taxed(kTea, "Tea", 2, 118, 0, 200, 18), taxed(kBag, "Bag", 1, 59, 0, 50, 18)}), 29.5, 0, 1, 100,
       11.8, 88.2, 18},
      // Each tax to the paisa: a third of 2.50 CGST and of 2.50 SGST.
      {"to the paisa", json::array({taxed(kTea, "Tea", 3, 33.34, 0, 100, 5)}), 0, 0, 1, 33.34, 0.01, 33.33, 1.66},
  };
  for (const auto& c : cases) {
    json data = bill(c.lines, total_of(c.lines, c.bill_discount));
    data["discount_amount"] = c.bill_discount;
    const auto sale = sell(data);
    const auto line_id = first_line_of(sale) + c.line_index;
    const int product = c.lines[c.line_index]["product_id"];
    auto reply =
        ok_ordered("sales_returns_create", return_args(sale, json::array({take(line_id, product, c.quantity)})));
    EXPECT_EQ(keys_of(reply),
              (std::vector<std::string>{"adjusted", "id", "invoice_number", "return_number", "round_off",
                                        "service_charge", "service_charge_gst", "subtotal", "tax_amount", "total"}))
        << c.what;
    EXPECT_DOUBLE_EQ(reply["subtotal"].get<double>(), c.line_total) << c.what;
    EXPECT_DOUBLE_EQ(reply["tax_amount"].get<double>(), c.tax) << c.what;
    EXPECT_DOUBLE_EQ(reply["total"].get<double>(), std::round((c.line_total + c.tax) * 100) / 100) << c.what;
    const std::string id = std::to_string(reply["id"].get<std::int64_t>());
    EXPECT_DOUBLE_EQ(scalar_real("SELECT unit_price FROM return_items WHERE return_id = " + id), c.unit_price)
        << c.what;
    EXPECT_DOUBLE_EQ(scalar_real("SELECT discount FROM return_items WHERE return_id = " + id), c.discount) << c.what;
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

// A credit note gives back the taxable value that was invoiced: a line returned whole, in
// any parts, credits its stored taxable value (less its share of a bill discount) exactly,
// whatever its rate to the paisa times its quantity comes to. The sale's own rounding is
// the only round-off ("Round Off", below nothing for a bill rounded down); on a bill that
// was not rounded, the paise its printed pieces miss its total by are its "Rounding
// difference"; the discount is only what came off the line.
TEST_F(SalesReturnTest, ACreditNoteCreditsTheTaxableValueInvoiced) {
  struct Part {
    double quantity;
    // The note: its taxable value, its tax, its round-off, the line's discount, its total.
    double subtotal, tax, round_off, discount, total;
  };
  struct Case {
    const char* what;
    json line;
    json sale;  // the sale's figures beside its line
    double rate;  // the note's rate, before tax, to the paisa
    bool rounded;  // whether the round-off is the sale's rounding to the rupee
    std::vector<Part> parts;
  };
  auto with = [](json line, double line_total, double discount) {
    line["line_total"] = line_total;
    line["discount"] = discount;
    return line;
  };
  const Case cases[] = {
      {"9 x 10 at 18 % in the price, not rounded",
       with(taxed(kTea, "Tea", 9, 10, 0, 76.27, 18), 90, 0),
       {{"total", 90}, {"round_off_amount", 0}},
       8.47,
       false,
       {{9, 76.27, 13.72, 0, 0, 90}}},
      {"1.33 x 249 at 5 % in the price, 6.62 off the line, rounded up by 0.45",
       with(taxed(kTea, "Tea", 1.33, 249, 6.62, 309.10, 5), 324.56, 6.62),
       {{"total", 325}, {"round_off_amount", 0.45}},
       237.14,
       true,
       {{1.33, 309.10, 15.46, 0.45, 6.30, 325}}},
      {"3 at 100/3, a unit at a time",
       with(taxed(kTea, "Tea", 3, 33.3333, 0, 100, 0), 100, 0),
       {{"total", 100}, {"round_off_amount", 0}},
       33.33,
       false,
       {{1, 33.33, 0, 0, 0, 33.33}, {1, 33.34, 0, 0, 0, 33.34}, {1, 33.33, 0, 0, 0, 33.33}}},
      {"100.20 rounded down to 100",
       with(taxed(kTea, "Tea", 1, 100.20, 0, 100.20, 0), 100.20, 0),
       {{"total", 100}, {"round_off_amount", -0.20}},
       100.20,
       true,
       {{1, 100.20, 0, -0.20, 0, 100}}},
      // A settled table's lines carry no discount of their own here; 10.70 with 5 % VAT is
      // 11.235, printed 11.23.
      {"a table without a discount",
       {{"product_id", kTea},
        {"product_name", "Tea"},
        {"quantity", 1},
        {"unit_price", 10.70},
        {"discount", 0},
        {"gst_rate", 5},
        {"vat_amount", 0.535},
        {"tax_regime", "vat"},
        {"taxable_amount", 10.70},
        {"line_total", 11.235}},
       {{"total", 11.235}, {"order_type", "dine_in"}, {"vat_amount", 0.535}, {"round_off_amount", 0}},
       10.70,
       false,
       {{1, 10.70, 0.54, 0, 0, 11.23}}},
      {"a table's discount shared into its lines, a unit of two at a time",
       {{"product_id", kTea},
        {"product_name", "Tea"},
        {"quantity", 2},
        {"unit_price", 50},
        {"discount", 10},
        {"gst_rate", 0},
        {"taxable_amount", 90},
        {"line_total", 90}},
       {{"total", 90}, {"order_type", "dine_in"}, {"discount_amount", 10}, {"round_off_amount", 0}},
       50,
       false,
       {{1, 45, 0, 0, 5, 45}, {1, 45, 0, 0, 5, 45}}},
  };
  for (const auto& c : cases) {
    json data = bill(json::array({c.line}), 0);
    data.update(c.sale);
    const auto sale = sell_or_store(data);
    const auto line_id = first_line_of(sale);
    for (std::size_t p = 0; p < c.parts.size(); ++p) {
      const Part& part = c.parts[p];
      const std::string what = std::string(c.what) + ", part " + std::to_string(p + 1);
      const auto reply = return_as_previewed(sale, json::array({take(line_id, kTea, part.quantity)}), what);
      EXPECT_DOUBLE_EQ(reply["subtotal"].get<double>(), part.subtotal) << what;
      EXPECT_DOUBLE_EQ(reply["tax_amount"].get<double>(), part.tax) << what;
      EXPECT_DOUBLE_EQ(reply["round_off"].get<double>(), part.round_off) << what;
      EXPECT_DOUBLE_EQ(reply["total"].get<double>(), part.total) << what;
      EXPECT_EQ(last_preview_["sale_rounded"], c.rounded) << what;
      const json& item = last_preview_["items"][0];
      EXPECT_DOUBLE_EQ(item["unit_price"].get<double>(), c.rate) << what;
      EXPECT_DOUBLE_EQ(item["discount"].get<double>(), part.discount) << what;
      EXPECT_DOUBLE_EQ(item["line_total"].get<double>(), part.subtotal) << what;
    }
    // The list tells the print how to name the round-off.
    for (const auto& note : ok("sales_returns_get_all"))
      if (note["sale_id"] == sale) {
        EXPECT_EQ(note["sale_rounded"], c.rounded) << c.what;
      }
    // The whole line came back: exactly the taxable value it was invoiced with, less its discount.
    EXPECT_EQ(std::llround(scalar_real("SELECT SUM(line_total) FROM return_items ri JOIN sales_returns r ON r.id = "
                                       "ri.return_id WHERE r.sale_id = " +
                                       std::to_string(sale)) *
                           100),
              std::llround(c.line["taxable_amount"].get<double>() * 100))
        << c.what;
  }
}

// A credit note's Round Off is its share of the bill's own rounding, never the paise its
// printed pieces miss the total by (those are its rounding difference): two till bills
// at 18 % in the price, returned whole and in a split, give back exactly their rounding.
TEST_F(SalesReturnTest, ARoundOffIsTheShareOfTheBillsOwnRounding) {
  auto inclusive = [](double price, double taxable, double half) {
    return json{{"product_id", kTea},
                {"product_name", "Tea"},
                {"quantity", 1},
                {"unit_price", price},
                {"discount", 0},
                {"gst_rate", 18},
                {"cgst_amount", half},
                {"sgst_amount", half},
                {"taxable_amount", taxable},
                {"line_total", taxable + 2 * half}};
  };
  struct Part {
    std::vector<int> lines;  // which lines, whole
    double subtotal, tax, round_off, total;
  };
  const struct {
    const char* what;
    json lines;
    double total, round_off;
    std::vector<Part> parts;
  } cases[] = {
      // Pieces 84.81 + 7.64 + 7.64 and 43.16 + 3.89 + 3.89 print 151.03; the bill of 151.01
      // was rounded down to 151.
      {"100.08 + 50.93, whole",
       json::array({inclusive(100.08, 84.81, 7.64), inclusive(50.93, 43.16, 3.89)}),
       151,
       -0.01,
       {{{0, 1}, 127.97, 23.06, -0.01, 151}}},
      {"100.08 + 50.93, a line at a time",
       json::array({inclusive(100.08, 84.81, 7.64), inclusive(50.93, 43.16, 3.89)}),
       151,
       -0.01,
       {{{1}, 43.16, 7.78, 0, 50.93}, {{0}, 84.81, 15.28, -0.01, 100.07}}},
      // Pieces 84.84 + 7.64 + 7.64 print 100.12; the bill of 100.11 was rounded down to 100.
      {"1 x 100.11", json::array({inclusive(100.11, 84.84, 7.64)}), 100, -0.11, {{{0}, 84.84, 15.28, -0.11, 100}}},
  };
  for (const auto& c : cases) {
    json data = bill(c.lines, c.total);
    data["round_off_amount"] = c.round_off;
    const auto sale = sell(data);
    const auto first = first_line_of(sale);
    double given_back = 0;
    for (std::size_t p = 0; p < c.parts.size(); ++p) {
      const std::string what = std::string(c.what) + ", part " + std::to_string(p + 1);
      json elements = json::array();
      for (int line : c.parts[p].lines) elements.push_back(take(first + line, kTea, 1));
      const auto reply = return_as_previewed(sale, elements, what);
      EXPECT_DOUBLE_EQ(reply["subtotal"].get<double>(), c.parts[p].subtotal) << what;
      EXPECT_DOUBLE_EQ(reply["tax_amount"].get<double>(), c.parts[p].tax) << what;
      EXPECT_DOUBLE_EQ(reply["round_off"].get<double>(), c.parts[p].round_off) << what;
      EXPECT_DOUBLE_EQ(reply["total"].get<double>(), c.parts[p].total) << what;
      EXPECT_TRUE(last_preview_["sale_rounded"].get<bool>()) << what;
      given_back += reply["round_off"].get<double>();
    }
    EXPECT_EQ(std::llround(given_back * 100), std::llround(c.round_off * 100)) << c.what << ": its Round Off";
  }
}

// An earlier refund of the line that cannot be read fails the return with the reader's
// text and writes nothing: counted as nothing, it would refund the line a second time.
TEST_F(SalesReturnTest, AnUnreadableEarlierRefundFailsTheReturn) {
  const auto sale = sell(bill(json::array({line(kTea, 3, 100)}), 300));
  const auto tea = first_line_of(sale);
  ok("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 1)})));
  const char* const columns[] = {"line_total", "cgst_amount",    "sgst_amount", "igst_amount", "cess_amount",
                                 "vat_amount", "service_charge", "round_off",   "tax_amount",  "service_charge_gst"};
  const std::string before = ledger();
  for (const char* column : columns) {
    // A line booked before refunds kept their pieces counts its tax: its discount is NULL.
    const bool older = std::string(column) == "tax_amount";
    exec_raw(std::string("UPDATE return_items SET ") + column + " = X'00'" + (older ? ", discount = NULL" : ""));
    const std::string text =
        std::string("A stored row cannot be read: column ") + column + " holds a blob where a number belongs";
    EXPECT_EQ(refused("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 1)}))), text) << column;
    EXPECT_EQ(refused("sales_returns_preview",
                      R"({"saleId":)" + std::to_string(sale) + R"(,"items":[)" + take(tea, kTea, 1).dump() + "]}"),
              text)
        << column;
    EXPECT_EQ(ledger(), before) << column;
    exec_raw(std::string("UPDATE return_items SET ") + column + " = " +
             (std::string(column) == "line_total" ? "100" : "0") + (older ? ", discount = 0" : ""));
  }
  // Readable again, the next unit is worth one unit.
  EXPECT_DOUBLE_EQ(
      ok("sales_returns_create", return_args(sale, json::array({take(tea, kTea, 1)})))["total"].get<double>(), 100);
}

// A sale returned in parts, from the till or a settled table: each line is worth its share
// of what was paid, each return what all returned of its lines so far is worth less what
// was refunded before, so a whole bill, in any split, refunds what was paid. Each return
// is booked as its preview showed it. The page's review reads the same table.
TEST_F(SalesReturnTest, PartsOfABillAddUpToWhatWasPaid) {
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
    if (c.contains("sale")) data.update(c["sale"]);
    const auto sale = sell_or_store(data);
    const auto first = first_line_of(sale);
    std::vector<double> sold(items.size(), 0), returned(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) sold[i] = items[i]["quantity"].get<double>();
    long long refunded = 0;
    for (std::size_t r = 0; r < c["returns"].size(); ++r) {
      json elements = json::array();
      for (const auto& pair : c["returns"][r]) {
        const std::size_t i = pair[0];
        elements.push_back(take(first + static_cast<std::int64_t>(i), products[i], pair[1].get<double>()));
        returned[i] += pair[1].get<double>();
      }
      const std::string part = what + ", return " + std::to_string(r + 1);
      const auto reply = return_as_previewed(sale, elements, part);
      const auto& refund = c["refunds"][r];
      EXPECT_DOUBLE_EQ(reply["subtotal"].get<double>(), refund["subtotal"].get<double>()) << part;
      EXPECT_DOUBLE_EQ(reply["tax_amount"].get<double>(), refund["tax"].get<double>()) << part;
      for (const char* tax : {"cgst", "sgst", "igst", "cess", "vat"})
        EXPECT_DOUBLE_EQ(last_preview_[std::string(tax) + "_amount"].get<double>(), refund.value(tax, 0.0))
            << part << ": " << tax;
      EXPECT_DOUBLE_EQ(reply["service_charge"].get<double>(), refund.value("service_charge", 0.0)) << part;
      EXPECT_DOUBLE_EQ(reply["service_charge_gst"].get<double>(), refund.value("service_charge_gst", 0.0)) << part;
      EXPECT_DOUBLE_EQ(reply["round_off"].get<double>(), refund.value("round_off", 0.0)) << part;
      EXPECT_DOUBLE_EQ(reply["total"].get<double>(), refund["total"].get<double>()) << part;
      // What the total holds beside its pieces: the paise they miss it by.
      long long pieces = 0;
      for (const char* key : {"subtotal", "tax_amount", "service_charge", "service_charge_gst", "round_off"})
        pieces += std::llround(reply[key].get<double>() * 100);
      EXPECT_EQ(std::llround(reply["total"].get<double>() * 100) - pieces,
                std::llround(refund.value("rounding_difference", 0.0) * 100))
          << part << ": its rounding difference";
      EXPECT_GE(reply["total"].get<double>(), 0) << part;
      refunded += std::llround(reply["total"].get<double>() * 100);
    }
    bool all_back = true;
    for (std::size_t i = 0; i < sold.size(); ++i) all_back = all_back && std::abs(returned[i] - sold[i]) < 1e-9;
    if (all_back) {
      EXPECT_EQ(refunded, std::llround(c["paid"].get<double>() * 100))
          << what << ": the whole bill refunds what was paid";
      EXPECT_NEAR(scalar_real("SELECT SUM(ri.line_total + ri.tax_amount + ri.service_charge + ri.service_charge_gst + "
                              "ri.round_off + ri.rounding_difference) "
                              "FROM return_items ri JOIN sale_items si ON si.id = ri.sale_item_id WHERE si.sale_id = " +
                              std::to_string(sale)),
                  c["paid"].get<double>(), 0.001)
          << what;
    }
  }
}

// ---- random bills of both screens, as their pages work them out --------------------------

// Money to the paisa, halves up, as the page rounds.
double round2(double amount) { return std::floor(amount * 100 + 0.5) / 100; }

class Dice {
 public:
  explicit Dice(unsigned seed) : engine_(seed) {}
  int below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  double pick(std::initializer_list<double> choices) {
    return *(choices.begin() + below(static_cast<int>(choices.size())));
  }

 private:
  std::mt19937 engine_;
};

// Whole units, or a loose weight to the gram.
double quantity_of(Dice& dice, int loose_percent) {
  return dice.chance(loose_percent) ? (1 + dice.below(3000)) / 1000.0 : 1 + dice.below(6);
}

// A bill of the till as its page works it out: each line taxed on its amount, or on the
// amount without the GST in it when prices include GST, each tax part rounded; the bill
// discount (money, or a percentage of the subtotal) off the amount payable; the total
// rounded to the rupee when the shop rounds. Lines are stored before the bill discount.
json till_bill(Dice& dice) {
  const bool gst = dice.chance(90), inclusive = dice.chance(50), interstate = dice.chance(25),
             round_off = dice.chance(50);
  json items = json::array();
  double subtotal = 0, amounts = 0, sums[4] = {};  // CGST, SGST, IGST, cess
  for (int i = 0, n = 1 + dice.below(5); i < n; ++i) {
    const double price = (1 + dice.below(200000)) / 100.0, quantity = quantity_of(dice, 40);
    const double discount = dice.chance(30) ? round2(price * quantity * dice.below(30) / 100) : 0;
    const double rate = gst ? dice.pick({0, 3, 5, 12, 18, 28}) : 0;
    const double cess_rate = gst && dice.chance(15) ? dice.pick({1, 12, 15}) : 0;
    const double amount = price * quantity - discount;
    amounts += amount;
    double taxes[4] = {}, base = amount, total_tax = 0;
    if (gst) {
      if (inclusive) base = round2(amount / (1 + (rate + cess_rate) / 100));
      const double cess = base * (cess_rate / 100);
      if (interstate) {
        taxes[2] = round2(base * (rate / 100));
        total_tax = round2(base * (rate / 100) + cess);
      } else {
        const double half = base * (rate / 2 / 100);
        taxes[0] = taxes[1] = round2(half);
        total_tax = round2(half + half + cess);
      }
      taxes[3] = round2(cess);
    }
    subtotal += base;
    for (int t = 0; t < 4; ++t) sums[t] += taxes[t];
    items.push_back(json{{"product_id", i % 2 ? kBag : kTea},
                         {"product_name", "Line " + std::to_string(i)},
                         {"quantity", quantity},
                         {"unit_price", price},
                         {"discount", discount},
                         {"gst_rate", rate},
                         {"cess_rate", cess_rate},
                         {"cgst_amount", taxes[0]},
                         {"sgst_amount", taxes[1]},
                         {"igst_amount", taxes[2]},
                         {"cess_amount", taxes[3]},
                         {"taxable_amount", round2(base)},
                         {"line_total", round2(base + total_tax)}});
  }
  const double tax = sums[0] + sums[1] + sums[2] + sums[3];
  double off = 0;
  if (dice.chance(40))
    off = dice.chance(50) ? subtotal * (1 + dice.below(30)) / 100 : round2(amounts * dice.below(25) / 100);
  const double before = !gst ? subtotal - off : inclusive ? amounts - off : subtotal + tax - off;
  const double unrounded = round2(std::max(0.0, before));
  const double total = round_off && unrounded > 0 ? std::floor(unrounded + 0.5) : unrounded;
  return json{{"user_id", kCashier},
              {"round_off_amount", round2(total - unrounded)},
              {"is_interstate", interstate},
              {"subtotal", round2(subtotal)},
              {"tax_amount", round2(tax)},
              {"cgst_amount", round2(sums[0])},
              {"sgst_amount", round2(sums[1])},
              {"igst_amount", round2(sums[2])},
              {"cess_amount", round2(sums[3])},
              {"discount_amount", round2(off)},
              {"total", total},
              {"payment_method", "cash"},
              {"items", items}};
}

// A settled table as the restaurant's page works it out: a flat discount spread over the
// lines by their amounts, GST on the rest (each part rounded) or VAT on a bar line (not
// rounded), and a service charge with its own GST. Lines are stored after the discount,
// whose whole the sale keeps too.
json table_bill(Dice& dice) {
  const bool gst = dice.chance(90), outside_gst = dice.chance(30);
  struct Dish {
    double price, quantity, rate;
    bool vat;
  };
  std::vector<Dish> dishes;
  double gross = 0, outside = 0;
  for (int i = 0, n = 1 + dice.below(5); i < n; ++i) {
    const bool vat = dice.chance(20);
    dishes.push_back({(100 + dice.below(150000)) / 100.0, quantity_of(dice, 20),
                      vat ? dice.pick({5, 10, 20}) : dice.pick({0, 5, 12, 18}), vat});
    gross += dishes.back().price * dishes.back().quantity;
    if (vat) outside += dishes.back().price * dishes.back().quantity;
  }
  const double discount = dice.chance(40) ? std::min(gross, round2(gross * dice.below(70) / 100)) : 0;
  auto share = [&](double amount) { return gross == 0 ? 0 : (amount / gross) * discount; };
  json items = json::array();
  double cgst = 0, sgst = 0, vat = 0;
  for (std::size_t i = 0; i < dishes.size(); ++i) {
    const Dish& d = dishes[i];
    const double amount = d.price * d.quantity, taxable = amount - share(amount);
    double half = 0, line_vat = 0, tax = 0;
    if (d.vat) {
      line_vat = gst ? taxable * d.rate / 100 : 0;
      tax = line_vat;
    } else if (gst) {
      const double unrounded = taxable * (d.rate / 2 / 100);
      half = round2(unrounded);
      tax = round2(unrounded + unrounded + 0);
    }
    cgst += half;
    sgst += half;
    vat += line_vat;
    items.push_back(json{{"product_id", i % 2 ? kBag : kTea},
                         {"product_name", "Dish " + std::to_string(i)},
                         {"quantity", d.quantity},
                         {"unit_price", d.price},
                         {"gst_rate", d.rate},
                         {"cess_rate", 0},
                         {"cgst_amount", half},
                         {"sgst_amount", half},
                         {"igst_amount", 0},
                         {"cess_amount", 0},
                         {"vat_amount", line_vat},
                         {"tax_regime", d.vat ? "vat" : "gst"},
                         {"discount", d.price * d.quantity - taxable},
                         {"taxable_amount", taxable},
                         {"line_total", taxable + tax}});
  }
  const double taxable = gross - discount;
  const double base = outside_gst ? taxable : taxable - (outside - share(outside));
  const double rate = dice.chance(50) ? dice.pick({5, 7.5, 10}) : 0, charge_gst_rate = dice.pick({0, 5, 18});
  const double charge = rate > 0 ? std::max(0.0, base * rate / 100) : 0;
  const double charge_gst = gst && charge > 0 ? charge * charge_gst_rate / 100 : 0;
  const double tax = cgst + sgst + vat + charge_gst;
  return json{{"user_id", kCashier},
              {"order_type", "dine_in"},
              {"subtotal", gross},
              {"tax_amount", tax},
              {"cgst_amount", cgst},
              {"sgst_amount", sgst},
              {"igst_amount", 0},
              {"cess_amount", 0},
              {"vat_amount", vat},
              {"service_charge", charge},
              {"discount_amount", discount},
              {"total", taxable + charge + tax},
              {"payment_method", "cash"},
              {"items", items}};
}

// Every line of a sale taken back in one to three parts (whole units, or shares of a loose
// weight), the parts shuffled into returns of one to three.
std::vector<json> returns_in_parts(Dice& dice, std::int64_t first_line, const json& items) {
  std::vector<json> parts;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const double quantity = items[i]["quantity"];
    const bool whole = quantity == std::floor(quantity);
    const int count = std::min(1 + dice.below(3), whole ? static_cast<int>(quantity) : 3);
    std::vector<double> sizes(count, whole ? 1.0 : quantity / count);
    if (whole)
      for (int unit = count; unit < quantity; ++unit) sizes[dice.below(count)] += 1;
    else
      sizes.back() = quantity - (count - 1) * (quantity / count);
    for (double size : sizes)
      parts.push_back(json{{"sale_item_id", first_line + static_cast<std::int64_t>(i)},
                           {"product_id", items[i]["product_id"]},
                           {"quantity", size}});
  }
  for (std::size_t i = parts.size(); i > 1; --i) std::swap(parts[i - 1], parts[dice.below(static_cast<int>(i))]);
  std::vector<json> returns;
  for (std::size_t at = 0; at < parts.size();) {
    json elements = json::array();
    for (int n = 1 + dice.below(3); n > 0 && at < parts.size(); --n) elements.push_back(parts[at++]);
    returns.push_back(elements);
  }
  return returns;
}

// Money in paise as the page shows it: the two decimals of the exact value.
long long shown_paise(double amount) { return std::llround(static_cast<long double>(amount) * 100.0L); }

// 500 random bills from the till and from settled tables, each returned whole in random
// parts: every return is booked as previewed, holds together (CGST and SGST equal, no
// negative piece or discount) and is never below nothing; the returns of a bill refund
// exactly its total as printed, never more, and exactly its own Round Off; and a bill whose payment covers what it
// charged beside its goods gives back every tax, the service charge and its GST whole.
TEST_F(SalesReturnTest, RandomBillsReturnedInPartsRefundWhatWasPaid) {
  Dice dice(20250615);
  const char* const taxes[] = {"cgst_amount", "sgst_amount", "igst_amount", "cess_amount", "vat_amount"};
  for (int n = 0; n < 500; ++n) {
    const json data = n % 2 ? table_bill(dice) : till_bill(dice);
    const auto sale = sell_or_store(data);
    const std::string what = "bill " + std::to_string(n) + " " + data.dump();
    long long charged[7] = {};  // each tax of the goods, the service charge and its GST
    double goods_taxes = 0;
    for (const auto& item : data["items"])
      for (int t = 0; t < 5; ++t) charged[t] += shown_paise(item.value(taxes[t], 0.0));
    for (const char* tax : taxes) goods_taxes += data.value(tax, 0.0);
    charged[5] = shown_paise(data.value("service_charge", 0.0));
    charged[6] = charged[5] > 0 ? std::max(0LL, shown_paise(data["tax_amount"].get<double>() - goods_taxes)) : 0;
    long long refunded = 0, given_back[7] = {}, rounded_back = 0;
    for (const auto& elements : returns_in_parts(dice, first_line_of(sale), data["items"])) {
      const auto reply = return_as_previewed(sale, elements, what);
      EXPECT_GE(reply["total"].get<double>(), 0) << what;
      refunded += std::llround(reply["total"].get<double>() * 100);
      for (int t = 0; t < 5; ++t) given_back[t] += std::llround(last_preview_[taxes[t]].get<double>() * 100);
      given_back[5] += std::llround(reply["service_charge"].get<double>() * 100);
      given_back[6] += std::llround(reply["service_charge_gst"].get<double>() * 100);
      rounded_back += std::llround(reply["round_off"].get<double>() * 100);
    }
    EXPECT_EQ(rounded_back, shown_paise(data.value("round_off_amount", 0.0)))
        << what << ": the whole bill gives back its own Round Off";
    const long long printed = shown_paise(data["total"].get<double>());
    ASSERT_EQ(refunded, printed) << what << ": the whole bill refunds its total as printed";
    long long all_charged = 0;
    for (auto piece : charged) all_charged += piece;
    if (printed < all_charged) continue;
    for (int k = 0; k < 7; ++k) EXPECT_EQ(given_back[k], charged[k]) << what << ": charge " << k << " given back";
    // Each line, in whatever parts it came back, credits the taxable value it was invoiced
    // with: exactly, on a bill without a discount beside its lines' own, never more.
    const bool discounted = n % 2 == 0 && data["discount_amount"].get<double>() > 0;
    auto conn = raw();
    SQLite::Statement credited(conn,
                               "SELECT si.taxable_amount, SUM(ri.line_total) FROM sale_items si JOIN return_items ri "
                               "ON ri.sale_item_id = si.id WHERE si.sale_id = ?1 GROUP BY si.id ORDER BY si.id");
    credited.bind(1, sale);
    while (credited.executeStep()) {
      const long long invoiced = shown_paise(credited.getColumn(0).getDouble()),
                      taken = std::llround(credited.getColumn(1).getDouble() * 100);
      if (discounted) {
        EXPECT_LE(taken, invoiced) << what << ": a line's taxable value credited";
      } else {
        EXPECT_EQ(taken, invoiced) << what << ": a line's taxable value credited";
      }
    }
  }
}

// A return booked before the parts were valued together (each rounded on its own) is
// taken as it was refunded: the last part closes the line to the paisa all the same.
TEST_F(SalesReturnTest, TheLastPartClosesALineWhateverEarlierPartsRefunded) {
  json item = taxed(kTea, "Tea", 3, 39.33, 0, 100, 18);
  json data = bill(json::array({item}), 118);
  data["round_off_amount"] = 0;  // not rounded: its pieces come to 118
  const auto sale = sell(data);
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
  // What is left of the taxable value invoiced (100.00), though a unit at its rate before
  // tax to the paisa is 33.33: the line credits its taxable value exactly, with no round-off.
  EXPECT_DOUBLE_EQ(reply["subtotal"].get<double>(), 33.34);
  EXPECT_DOUBLE_EQ(reply["round_off"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(reply["tax_amount"].get<double>(), 6);
  EXPECT_NEAR(scalar_real("SELECT SUM(total) FROM sales_returns"), 118, 0.001);
}

// What is owed on a bill is its total less what was paid and what its credit notes gave
// back: a return first cancels what is owed, and only the rest is handed back.
TEST_F(SalesReturnTest, AReturnFirstCancelsWhatIsOwed) {
  struct Case {
    const char* what;
    double paid;  // when the bill was made
    int shirts;  // of the two, returned
    // After the return: what it set against the bill, what is still owed, the status.
    double adjusted, due;
    const char* status;
  };
  const Case cases[] = {
      {"on credit, returned whole", 0, 2, 472, 0, "completed"},
      {"on credit, one of two returned", 0, 1, 236, 236, "pending"},
      {"100 paid, one of two returned", 100, 1, 236, 136, "partial"},
      {"400 paid, one of two returned", 400, 1, 72, 0, "completed"},
      {"paid in full, one returned", 472, 1, 0, 0, "completed"},
  };
  for (const auto& c : cases) {
    json data = bill(json::array({taxed(kTea, "Shirt", 2, 200, 0, 400, 18)}), 472);
    data["amount_received"] = c.paid;
    data["payment_status"] = c.paid >= 472 ? "completed" : c.paid > 0 ? "partial" : "pending";
    const auto sale = sell(data);
    const std::string id = std::to_string(sale);
    const json items = json::array({take(first_line_of(sale), kTea, c.shirts)});
    const auto preview = ok("sales_returns_preview", R"({"saleId":)" + id + R"(,"items":)" + items.dump() + "}");
    const auto reply = ok("sales_returns_create", return_args(sale, items));
    EXPECT_DOUBLE_EQ(preview["adjusted"].get<double>(), c.adjusted) << c.what;
    EXPECT_DOUBLE_EQ(reply["adjusted"].get<double>(), c.adjusted) << c.what;
    EXPECT_DOUBLE_EQ(reply["total"].get<double>(), 236.0 * c.shirts) << c.what;
    const auto summary = ok("sales_payment_summary", R"({"saleId":)" + id + "}");
    EXPECT_DOUBLE_EQ(summary["credited"].get<double>(), 236.0 * c.shirts) << c.what;
    EXPECT_DOUBLE_EQ(summary["due"].get<double>(), c.due) << c.what;
    EXPECT_EQ(summary["payment_status"], c.status) << c.what;
    EXPECT_EQ(scalar_text("SELECT payment_status FROM sales WHERE id = " + id), c.status) << c.what;
    // The credit note keeps what it set against the bill.
    for (const auto& note : ok("sales_returns_get_all")) {
      if (note["id"] != reply["id"]) continue;
      EXPECT_DOUBLE_EQ(note["adjusted"].get<double>(), c.adjusted) << c.what;
    }
  }
}

TEST_F(SalesReturnTest, APaymentAfterAReturnTakesOnlyWhatIsStillOwed) {
  json data = bill(json::array({taxed(kTea, "Shirt", 2, 200, 0, 400, 18)}), 472);
  data["amount_received"] = 100;
  data["payment_status"] = "partial";
  const auto sale = sell(data);
  const std::string id = std::to_string(sale);
  ok("sales_returns_create", return_args(sale, json::array({take(first_line_of(sale), kTea, 1)})));
  auto pay = [&](double amount) {
    return R"({"saleId":)" + id + R"(,"amount":)" + json(amount).dump() + R"(,"method":"cash"})";
  };
  const std::string before = ledger();
  EXPECT_EQ(refused("sales_record_payment", pay(136.01)),
            "Only 136.00 is owed on this bill and 100.00 has already been paid; 236.00 came back on credit notes.");
  EXPECT_EQ(ledger(), before);
  const auto summary = ok("sales_record_payment", pay(136));
  EXPECT_DOUBLE_EQ(summary["due"].get<double>(), 0);
  EXPECT_EQ(summary["payment_status"], "completed");
  EXPECT_EQ(refused("sales_record_payment", pay(1)), "Nothing is owed on this bill.");
  // The restaurant's order book counts what is owed the same way.
  json table = bill(json::array({taxed(kTea, "Shirt", 2, 200, 0, 400, 18)}), 472);
  table["amount_received"] = 0;
  table["payment_status"] = "pending";
  const auto credit = sell(table);
  exec_raw("INSERT INTO table_orders (table_id, status, sale_id) VALUES (1, 'open', " + std::to_string(credit) + ")");
  ok("sales_returns_create", return_args(credit, json::array({take(first_line_of(credit), kTea, 1)})));
  const auto orders = ok("table_orders_list", R"({"from":"2025-06-15","to":"2025-06-15"})");
  ASSERT_FALSE(orders.empty());
  EXPECT_DOUBLE_EQ(orders[0]["due"].get<double>(), 236);
}

// A sale keeps the GSTIN and state it was billed with: its detail (which the reprint
// reads) and its credit notes show those after the customer's are edited or cleared; a
// sale made before sales kept them reads the customer as they are now.
TEST_F(SalesReturnTest, ASaleKeepsTheCustomerGstinItWasBilledWith) {
  json kept = bill(json::array({taxed(kTea, "Tea", 1, 118, 0, 100, 18)}), 118);
  kept["customer_id"] = kCustomer;
  kept["customer_gstin"] = "29ABCDE1234F1Z5";
  kept["customer_state_code"] = "29";
  const auto sale = sell(kept);
  json older = bill(json::array({taxed(kTea, "Tea", 1, 118, 0, 100, 18)}), 118);
  older["customer_id"] = kCustomer;
  const auto old_sale = sell(older);
  // Made before sales kept their customer as billed.
  exec_raw("UPDATE sales SET customer_as_billed = NULL WHERE id = " + std::to_string(old_sale));
  for (auto id : {sale, old_sale})
    ok("sales_returns_create", return_args(id, json::array({take(first_line_of(id), kTea, 1)})));
  struct Case {
    const char* what;
    const char* edit;
    json kept_gstin, kept_state, old_gstin, old_state;
  };
  const Case cases[] = {
      {"as billed", "", "29ABCDE1234F1Z5", "29", "29ABCDE1234F1Z5", nullptr},
      {"edited", "UPDATE customers SET gstin = '07AAACB2894G1ZP', state_code = '07'", "29ABCDE1234F1Z5", "29",
       "07AAACB2894G1ZP", "07"},
      {"cleared", "UPDATE customers SET gstin = NULL, state_code = NULL", "29ABCDE1234F1Z5", "29", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    if (*c.edit) exec_raw(c.edit);
    const auto detail = ok("sales_get_by_id", R"({"id":)" + std::to_string(sale) + "}");
    EXPECT_EQ(detail["customer_gstin"], c.kept_gstin) << c.what;
    EXPECT_EQ(detail["customer_state_code"], c.kept_state) << c.what;
    const auto old_detail = ok("sales_get_by_id", R"({"id":)" + std::to_string(old_sale) + "}");
    EXPECT_EQ(old_detail["customer_gstin"], c.old_gstin) << c.what;
    EXPECT_EQ(old_detail["customer_state_code"], c.old_state) << c.what;
    for (const auto& note : ok("sales_returns_get_all"))
      EXPECT_EQ(note["customer_gstin"], note["sale_id"] == sale ? c.kept_gstin : c.old_gstin) << c.what;
  }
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
    // The review's preview refuses it the same way.
    EXPECT_EQ(refused("sales_returns_preview",
                      R"({"saleId":)" + std::to_string(c.sale) + R"(,"items":)" + c.items.dump() + "}"),
              c.error)
        << c.items.dump();
    EXPECT_EQ(ledger(), before) << c.items.dump();
  }
  // A preview that values the return writes nothing and spends no number.
  ok("sales_returns_preview",
     R"({"saleId":)" + std::to_string(sale) + R"(,"items":[)" + take(tea, kTea, 1).dump() + "]}");
  EXPECT_EQ(ledger(), before);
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
  // Made before sales kept their customer as billed: the note reads the customer's GSTIN.
  exec_raw("UPDATE sales SET customer_as_billed = NULL WHERE id = " + std::to_string(with_customer));
  const auto walk_in = sell(bill(json::array({line(kBag, 1, 5, "Bag")}), 5));
  ok("sales_returns_create", return_args(with_customer, json::array({take(first_line_of(with_customer), kTea, 1)}),
                                         R"(,"reason":"Defective")"));
  ok("sales_returns_create", return_args(walk_in, json::array({take(first_line_of(walk_in), kBag, 1)})));
  exec_raw("UPDATE sales_returns SET created_at = '2025-06-15 0' || id || ':00:00'");

  auto rows = ok_ordered("sales_returns_get_all");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(keys_of(rows[0]),
            (std::vector<std::string>{"adjusted", "created_at", "customer_gstin", "customer_name", "id",
                                      "invoice_number", "items", "reason", "return_number", "round_off", "sale_id",
                                      "sale_rounded", "service_charge", "service_charge_gst", "status", "subtotal",
                                      "tax_amount", "total", "user_name"}));
  EXPECT_EQ(rows[0]["return_number"], "CN/25-26/0002");  // newest first
  EXPECT_TRUE(rows[0]["customer_name"].is_null());
  EXPECT_TRUE(rows[0]["reason"].is_null());
  EXPECT_EQ(plain(rows[1]),
            json::parse(R"({"id":1,"return_number":"CN/25-26/0001","sale_id":1,"invoice_number":"INV/25-26/0001",)"
                        R"("subtotal":100.0,"tax_amount":18.0,"service_charge":0.0,"service_charge_gst":0.0,)"
                        R"("total":118.0,"adjusted":0.0,"round_off":0.0,"reason":"Defective","status":"completed",)"
                        R"("created_at":"2025-06-15 01:00:00","user_name":"Asha Rao","customer_name":"Island Stores",)"
                        R"("sale_rounded":false,)"
                        R"("customer_gstin":"29ABCDE1234F1Z5","items":[{"id":1,"sale_item_id":1,"product_id":1,)"
                        R"("product_name":"Tea","hsn_code":"0902","quantity":1.0,"unit_price":100.0,"discount":0.0,)"
                        R"("cgst_amount":9.0,"sgst_amount":9.0,"igst_amount":0.0,"cess_amount":0.0,"vat_amount":0.0,)"
                        R"("service_charge":0.0,"service_charge_gst":0.0,"round_off":0.0,)"
                        R"("rounding_difference":0.0,"tax_amount":18.0,"line_total":100.0}]})"));
  EXPECT_EQ(keys_of(rows[1]["items"][0]),
            (std::vector<std::string>{"cess_amount", "cgst_amount", "discount", "hsn_code", "id", "igst_amount",
                                      "line_total", "product_id", "product_name", "quantity", "round_off",
                                      "rounding_difference", "sale_item_id", "service_charge", "service_charge_gst",
                                      "sgst_amount", "tax_amount", "unit_price", "vat_amount"}));
  EXPECT_TRUE(rows[0]["items"][0]["hsn_code"].is_null());
}

// A line booked before returns kept their rate (its discount NULL) stored its refund over
// its quantity as its rate. It prints the rate its sale line was sold at, before tax, and
// as its discount what that misses its amount by; one without a sale line its stored rate
// to the paisa.
TEST_F(SalesReturnTest, AnOlderCreditNoteShowsTheRateSoldAt) {
  json discounted = taxed(kTea, "Tea", 2, 10.5, 1.01, 19.99, 0);  // 2 × 10.50 less 1.01
  json with_gst = taxed(kBag, "Bag", 1, 131.16, 0, 111.15, 18);  // the price holds 18 % GST
  const auto sale = sell(bill(json::array({discounted, with_gst}), 19.99 + 131.16));
  const auto tea = first_line_of(sale);
  exec_raw(
      "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, "
      "total) VALUES (7, 'CN-OLD', " +
      std::to_string(sale) +
      ", 'INV/25-26/0001', 1, 115.58, 20.01, 135.59); "
      "INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, unit_price, "
      "tax_amount, line_total) VALUES (7, " +
      std::to_string(tea) + ", 1, 'Tea', 2, 9.995, 0, 19.99), (7, " + std::to_string(tea + 1) +
      ", 2, 'Bag', 1, 95.59, 20.01, 95.59), (7, 0, 2, 'Bag', 2, 9.995, 0, 19.99)");
  const auto rows = ok("sales_returns_get_all");
  ASSERT_EQ(rows.size(), 1u);
  json printed = json::array();
  for (const auto& item : rows[0]["items"])
    printed.push_back(json::array({item["quantity"], item["unit_price"], item["discount"], item["line_total"]}));
  EXPECT_EQ(printed, json::parse("[[2.0, 10.5, 1.01, 19.99], [1.0, 111.15, 15.56, 95.59], [2.0, 9.99, -0.01, 19.99]]"));
}

}  // namespace
}  // namespace ostrivel::testing
