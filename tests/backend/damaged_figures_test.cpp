// A write over a stored figure that cannot be read (a text or a blob where a number
// belongs) fails with the reader's text and writes nothing: it never counts the figure as
// nothing and overwrites it, nor takes the bill for one that is not in the ledger.
#include "sales_fixture.hpp"

namespace ostrivel::testing {
namespace {

class DamagedFiguresTest : public SalesTest {
 protected:
  // The reader's text for a column holding what `stored` puts there.
  static std::string unreadable(const std::string& column, const std::string& stored) {
    return "A stored row cannot be read: column " + column + " holds " + (stored == "X'00'" ? "a blob" : "text") +
           " where a number belongs";
  }
  // Everything a sale, a payment, a return or an adjustment writes, counted.
  std::string written() {
    return scalar_text(
        "SELECT (SELECT COUNT(*) FROM sales) || '/' || (SELECT COUNT(*) FROM sale_items) || '/' || "
        "(SELECT COUNT(*) FROM sale_payments) || '/' || (SELECT COUNT(*) FROM sales_returns) || '/' || "
        "(SELECT COUNT(*) FROM return_items) || '/' || (SELECT COUNT(*) FROM inventory_movements)");
  }
  std::string stored(const std::string& sql) { return scalar_text("SELECT quote(" + sql + ")"); }
};

TEST_F(DamagedFiguresTest, AnUnreadableStockOrCustomerTotalFailsTheWriteOverIt) {
  for (const std::string damage : {"'abc'", "X'00'"}) {
    SCOPED_TRACE(damage);
    exec_raw("UPDATE products SET stock_quantity = 50 WHERE id = 1; UPDATE customers SET total_purchases = 0");
    exec_raw("UPDATE products SET stock_quantity = " + damage + " WHERE id = 1");
    std::string before = written();
    // A sale of 2 takes the stock it cannot read: refused, nothing written.
    EXPECT_EQ(refused("sales_create", args(bill(json::array({line(kTea, 2, 20)}), 40))),
              unreadable("stock_quantity", damage));
    EXPECT_EQ(written(), before);
    // An adjustment of +5 would set it to 5.
    EXPECT_EQ(refused("inventory_adjust", json{{"data",
                                                {{"product_id", kTea},
                                                 {"adjustment_type", "adjustment"},
                                                 {"quantity_change", 5},
                                                 {"user_id", kCashier}}}}
                                              .dump()),
              unreadable("stock_quantity", damage));
    EXPECT_EQ(written(), before);
    EXPECT_EQ(stored("(SELECT stock_quantity FROM products WHERE id = 1)"), damage);

    // A customer's total that cannot be read: the sale to them is refused whole.
    exec_raw("UPDATE products SET stock_quantity = 50 WHERE id = 1");
    exec_raw("UPDATE customers SET total_purchases = " + damage + " WHERE id = 1");
    json to_customer = bill(json::array({line(kTea, 2, 100)}), 200);
    to_customer["customer_id"] = kCustomer;
    EXPECT_EQ(refused("sales_create", args(to_customer)), unreadable("total_purchases", damage));
    EXPECT_EQ(written(), before);
    EXPECT_EQ(number("SELECT stock_quantity FROM products WHERE id = 1"), 50);
    EXPECT_EQ(stored("(SELECT total_purchases FROM customers WHERE id = 1)"), damage);
  }
}

TEST_F(DamagedFiguresTest, AnUnreadableSaleFigureFailsItsPaymentsAndReturns) {
  struct Case {
    const char* column;
    const char* damage;
  };
  const Case cases[] = {
      {"round_off_amount", "'abc'"}, {"round_off_amount", "X'00'"}, {"total", "'abc'"}, {"total", "X'00'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.damage);
    json data = bill(json::array({line(kTea, 2, 50)}), 100);
    data["round_off_amount"] = 0;
    data["amount_received"] = 40;
    const auto sale = sell(data);
    const std::string id = std::to_string(sale);
    exec_raw(std::string("UPDATE sales SET ") + c.column + " = " + c.damage + " WHERE id = " + id);
    const std::string text = unreadable(c.column, c.damage);
    const std::string before = written();
    const json take = json::array({{{"sale_item_id", scalar_int("SELECT id FROM sale_items WHERE sale_id = " + id)},
                                    {"product_id", kTea},
                                    {"quantity", 1}}});
    EXPECT_EQ(refused("sales_returns_create", R"({"saleId":)" + id + R"(,"userId":1,"items":)" + take.dump() + "}"),
              text);
    EXPECT_EQ(refused("sales_returns_preview", R"({"saleId":)" + id + R"(,"items":)" + take.dump() + "}"), text);
    if (std::string(c.column) == "total") {
      EXPECT_EQ(refused("sales_record_payment", R"({"saleId":)" + id + R"(,"amount":10,"method":"cash"})"), text);
      EXPECT_EQ(refused("sales_payment_summary", R"({"saleId":)" + id + "}"), text);
    }
    EXPECT_EQ(written(), before);
  }
}

}  // namespace
}  // namespace ostrivel::testing
