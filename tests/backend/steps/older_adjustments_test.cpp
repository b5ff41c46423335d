// The recorded steps that keep what a credit note set against its bill, and work it out for
// older notes, from the record before each.
#include "migration_support.hpp"

namespace ostrivel::testing {
namespace {

// A part-credit sale with a credit note booked before notes kept what they set against
// the bill: ₹354 billed, ₹100 paid, one unit of ₹118 returned. Whether the file had not yet
// added the column, or had added it and read the older note as all handed back, the note
// gets what the rule of returns sets (₹118 against what was owed), so the return that
// closes the bill hands back the ₹100 that was paid, no more. Notes booked by the rule keep
// what they hold.
TEST_F(MigrationTest, AnOlderCreditNoteSetsAgainstTheBillWhatWasOwed) {
  const char* const older_rows =
      "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha', 'cashier');"
      "INSERT INTO products (id, name, price, stock_quantity) VALUES (1, 'Shirt', 118, 0);"
      "INSERT INTO sales (id, invoice_number, user_id, subtotal, cgst_amount, sgst_amount, tax_amount, total, "
      "payment_method, payment_status, created_at) VALUES "
      "(1, 'INV-1', 1, 300, 27, 27, 54, 354, 'cash', 'partial', '2025-07-01 10:00:00'), "
      "(2, 'INV-2', 1, 100, 0, 0, 0, 100, 'cash', 'completed', '2025-07-01 11:00:00'), "
      "(3, 'INV-3', 1, 100, 0, 0, 0, 100, 'cash', 'pending', '2025-07-01 12:00:00');"
      "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, unit_price, gst_rate, cgst_amount, "
      "sgst_amount, taxable_amount, line_total) VALUES (1, 1, 1, 'Shirt', 3, 118, 18, 27, 27, 300, 354), "
      "(2, 2, 1, 'Shirt', 2, 50, 0, 0, 0, 100, 100), (3, 3, 1, 'Shirt', 2, 50, 0, 0, 0, 100, 100);"
      "INSERT INTO sale_payments (sale_id, amount, method, created_at) VALUES "
      "(1, 100, 'cash', '2025-07-01 10:00:00'), (2, 100, 'cash', '2025-07-01 11:00:00');"
      "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total, "
      "created_at) VALUES (1, 'CN-1', 1, 'INV-1', 1, 100, 18, 118, '2025-07-02 10:00:00');"
      "INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, unit_price, discount, "
      "tax_amount, cgst_amount, sgst_amount, line_total) VALUES (1, 1, 1, 'Shirt', 1, 100, 0, 18, 9, 9, 100);";
  // Notes the rule booked once the column was there: one on a bill paid in full (nothing to
  // set against it), one on a bill on credit.
  const char* const booked_by_the_rule =
      "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, total, adjusted, "
      "created_at) VALUES (2, 'CN-2', 2, 'INV-2', 1, 50, 50, 0, '2025-07-03 10:00:00'), "
      "(3, 'CN-3', 3, 'INV-3', 1, 50, 50, 50, '2025-07-03 11:00:00');"
      "INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, unit_price, discount, "
      "line_total) VALUES (2, 2, 1, 'Shirt', 1, 50, 0, 50), (3, 3, 1, 'Shirt', 1, 50, 0, 50);";
  const struct {
    const char* what;
    std::string write;
    Rows adjusted;
  } cases[] = {
      {"a file from before notes kept it",
       std::string("ALTER TABLE return_items DROP COLUMN round_off; ALTER TABLE sales_returns DROP COLUMN round_off; "
                   "ALTER TABLE sales_returns DROP COLUMN adjusted;") +
           older_rows + "PRAGMA user_version = " +
           std::to_string(step_named("keep the round-off of each refund and what it set against the bill")) + ";",
       Rows{"1|118.0"}},
      {"a file that read the older note as all handed back",
       std::string(older_rows) + booked_by_the_rule + "PRAGMA user_version = " +
           std::to_string(step_named("work out what older credit notes set against their bill")) + ";",
       Rows{"1|118.0", "2|0.0", "3|50.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db_file().string() + suffix);
    start();
    exec(c.write);
    state_.reset();
    CapturedLog schema(log::kSchema);
    start();
    EXPECT_TRUE(schema.errors().empty()) << schema.errors().front();
    EXPECT_EQ(scalar_int("PRAGMA user_version"), static_cast<long long>(db::recorded_steps().size()));
    EXPECT_EQ(rows("SELECT id, adjusted FROM sales_returns ORDER BY id"), c.adjusted);
    const auto closing = ok("sales_returns_create",
                            R"({"saleId":1,"userId":1,"items":[{"sale_item_id":1,"product_id":1,"quantity":2}]})");
    EXPECT_DOUBLE_EQ(closing["total"].get<double>(), 236);
    EXPECT_DOUBLE_EQ(closing["adjusted"].get<double>(), 136);
    EXPECT_DOUBLE_EQ(number("SELECT SUM(total - adjusted) FROM sales_returns WHERE sale_id = 1"), 100)
        << "handed back on a bill where 100 was paid";
  }
}

}  // namespace
}  // namespace ostrivel::testing
