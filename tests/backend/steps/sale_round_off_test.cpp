// The recorded step that keeps what each sale was rounded by, from the record before it.
#include "migration_support.hpp"

namespace ostrivel::testing {
namespace {

// A file from before sales kept their round-off gains the column; its sales keep none,
// and their detail says so (their prints then read the rounding from their figures).
TEST_F(MigrationTest, SalesMadeBeforeTheRoundOffWasKeptReadNone) {
  start_from_the_record_before(
      "keep what each sale was rounded by",
      "ALTER TABLE sales DROP COLUMN round_off_amount;"
      "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha', 'cashier');"
      "INSERT INTO sales (id, invoice_number, user_id, subtotal, total, payment_method) "
      "VALUES (1, 'INV-1', 1, 15, 16, 'cash');");
  EXPECT_EQ(rows("SELECT id, quote(round_off_amount) FROM sales"), Rows{"1|NULL"});
  EXPECT_TRUE(ok("sales_get_by_id", R"({"id":1})")["round_off_amount"].is_null());
}

}  // namespace
}  // namespace ostrivel::testing
