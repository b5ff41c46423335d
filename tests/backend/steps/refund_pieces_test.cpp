// The recorded step that keeps the pieces of each refund, from the record before it.
#include "migration_support.hpp"

namespace ostrivel::testing {
namespace {

// A file whose returns were booked before refunds kept their pieces gets the columns; its
// lines keep no discount (NULL), which is how the list knows them, and nothing refunded.
TEST_F(MigrationTest, ReturnsMadeBeforeTheirPiecesWereKeptReadNone) {
  start_from_the_record_before(
      "keep the pieces of each refund",
      without_refund_pieces() +
          "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha', "
          "'cashier');"
          "INSERT INTO sales (id, invoice_number, user_id, subtotal, total, payment_method) "
          "VALUES (1, 'INV-1', 1, 20, 20, 'cash');"
          "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, total) "
          "VALUES (1, 'CN-1', 1, 'INV-1', 1, 19.99, 19.99);"
          "INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, unit_price, "
          "line_total) VALUES (1, 0, 1, 'Tea', 2, 9.995, 19.99);");
  EXPECT_EQ(rows("SELECT quote(discount), cgst_amount + sgst_amount + igst_amount + cess_amount + vat_amount + "
                 "service_charge + service_charge_gst FROM return_items"),
            Rows{"NULL|0.0"});
  EXPECT_EQ(rows("SELECT service_charge + service_charge_gst FROM sales_returns"), Rows{"0.0"});
  auto conn = raw();
  expect_added_columns(conn);
}

}  // namespace
}  // namespace ostrivel::testing
