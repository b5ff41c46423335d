// The sample catalogue: loaded once, only into an empty system, whole or not at all.
#include <regex>
#include <set>

#include "clock_and_log.hpp"
#include "db/seed.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Runs the command setup_load_sample_data and then reads the database itself, so the checks rest
// on stored rows and not on the reply alone. The tests alter the starting state through exec,
// issue the command with ok or refused, and compare counts and loaded_flag before and after. A
// good load moves the flag from 'false' to 'true'; a refused one must leave both the counts and
// the flag as they were. Each expected count string reads categories/products/customers/tables, in
// that order.
class SampleDataTest : public AppTest {
 protected:
  // Joins four counts into one string, so a single comparison shows which table differs:
  // "8/24/5/12" means 8 categories, 24 products, 5 customers and 12 tables.
  std::string counts() {
    return scalar_text(
        "SELECT (SELECT COUNT(*) FROM categories) || '/' || (SELECT COUNT(*) FROM products) || '/' || "
        "(SELECT COUNT(*) FROM customers) || '/' || (SELECT COUNT(*) FROM tables_restaurant)");
  }
  std::string loaded_flag() { return scalar_text("SELECT value FROM settings WHERE key = 'sample_data_loaded'"); }
  // Runs every statement in the text, separated by semicolons, on a raw connection that lives only
  // for this call.
  void exec(const std::string& sql) {
    auto conn = raw();
    conn.exec(sql);
  }
};

TEST_F(SampleDataTest, AnEmptySystemGetsTheWholeCatalogue) {
  // The capture has to exist before the command runs, or the two messages checked below would be
  // missed.
  CapturedLog seed(log::kSeed);
  EXPECT_TRUE(ok("setup_load_sample_data").is_null());
  EXPECT_EQ(seed.infos(), (std::vector<std::string>{"Loading sample catalogue", "Sample catalogue loaded"}));
  EXPECT_EQ(counts(), "8/24/5/12");
  EXPECT_EQ(loaded_flag(), "true");
  // The opening stock, such as 50.0 for the milk below, sits in the product row itself and writes
  // no movement.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_movements"), 0);

  // Products as listed, codes kept as text with their leading zeros.
  EXPECT_EQ(
      scalar_text("SELECT item_code || '|' || sku || '|' || barcode || '|' || hsn_code || '|' || price || '|' || "
                  "cost_price || '|' || gst_rate || '|' || cess_rate || '|' || unit || '|' || stock_quantity || '|' || "
                  "low_stock_threshold || '|' || is_bar || '|' || is_raw_material || '|' || tax_regime || '|' || "
                  "track_inventory || '|' || is_active FROM products WHERE name = 'Full Cream Milk 1L'"),
      "D001|DAI001|8901234560021|0401|65.0|52.0|0.0|0.0|pcs|50.0|20.0|0|0|gst|1|1");
  EXPECT_EQ(scalar_text("SELECT sku FROM products WHERE name = 'Dark Chocolate Bar'"), "SNK004");
  EXPECT_EQ(scalar_text("SELECT hsn_code FROM products WHERE item_code = 'G005'"), "0713");
  // The inner query sorts first, so the joined names also prove the sort_order values and not just
  // the names.
  EXPECT_EQ(scalar_text("SELECT group_concat(name, ',') FROM (SELECT name FROM categories ORDER BY sort_order)"),
            "Beverages,Snacks,Dairy,Grocery,Household,Personal Care,Stationery,Electronics");
  EXPECT_EQ(scalar_text("SELECT color FROM categories WHERE name = 'Dairy'"), "#2E7D32");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products p JOIN categories c ON c.id = p.category_id "
                       "WHERE c.name = 'Grocery'"),
            5);

  // Customers: business ones with their GSTIN's state, people with NULL, not empty.
  EXPECT_EQ(scalar_text("SELECT gstin || '|' || state_code FROM customers WHERE name = 'ABC Traders'"),
            "27AABCU9603R1ZN|27");
  // The state code is the first two characters of the GSTIN and stays text, so "07" keeps its
  // zero. In SQL a NULL on either side of || makes the whole result NULL, so a match shows both
  // columns are filled.
  EXPECT_EQ(scalar_text("SELECT gstin || '|' || state_code FROM customers WHERE name = 'XYZ Corp'"),
            "07AADCS0472N1Z4|07");
  // The 3 are the five customers less the two business ones above. An empty string in either
  // column would drop a row from this count.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customers WHERE gstin IS NULL AND state_code IS NULL"), 3);
  // Declared before the statement so that it is destroyed after it; a statement must not outlive
  // its connection.
  auto conn = raw();
  SQLite::Statement people(conn, "SELECT name, phone, email FROM customers ORDER BY id");
  std::set<std::string> phones, domains;
  while (people.executeStep()) {
    const std::string name = people.getColumn(0).getString(), phone = people.getColumn(1).getString(),
                      email = people.getColumn(2).getString();
    // regex_match tests the whole string, so a phone must be exactly ten digits starting with 9.
    EXPECT_TRUE(std::regex_match(phone, std::regex("9[0-9]{9}"))) << phone;
    phones.insert(phone);
    // The email must start with the first word of the name in lower case: "ABC Traders" gives
    // "abc@". A name without a space is taken whole.
    std::string first = name.substr(0, name.find(' '));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    for (auto& ch : first) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(email.starts_with(first + "@")) << email;
    domains.insert(email.substr(email.find('@')));
  }
  // Sets drop duplicates, so 5 phones means no two customers share one, and 1 domain means all the
  // emails share theirs.
  EXPECT_EQ(phones.size(), 5u);
  EXPECT_EQ(domains.size(), 1u);

  // Tables on two floors, all vacant.
  EXPECT_EQ(
      scalar_text(
          "SELECT group_concat(name || ':' || capacity || ':' || position_x || ',' || position_y || ':' || floor, ' ') "
          "FROM (SELECT * FROM tables_restaurant ORDER BY id)"),
      "T1:2:0,0:Main T2:2:1,0:Main T3:4:2,0:Main T4:4:0,1:Main T5:4:1,1:Main T6:6:2,1:Main T7:6:0,2:Main "
      "T8:8:1,2:Main T9:4:0,0:Outdoor T10:4:1,0:Outdoor T11:6:2,0:Outdoor T12:2:0,1:Outdoor");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM tables_restaurant WHERE status = 'vacant' AND is_active = 1"), 12);
}

// With the products deleted, the system would pass the check for products and sales. The refusal
// therefore has to come from the stored flag, and its wording differs from the one for a system in
// use.
TEST_F(SampleDataTest, ASecondLoadIsRefusedEvenAfterTheProductsAreGone) {
  ok("setup_load_sample_data");
  exec("DELETE FROM products");
  EXPECT_EQ(refused("setup_load_sample_data"), "Sample data has already been loaded on this computer.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(SampleDataTest, OnlyAnEmptySystemTakesIt) {
  const std::string text =
      "This computer already has products or sales. Sample data can only be loaded into an empty system.";
  struct Case {
    const char* what;
    const char* sql;
  };
  // Each case trips one half of the check: a product counts even when is_active is 0, and a sale
  // counts even with no product row.
  for (const Case& c :
       {Case{"a deactivated product", "INSERT INTO products (name, price, is_active) VALUES ('Old', 1, 0)"},
        Case{"a sale without products",
             "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'u', 'x', 'U', 'admin');"
             "INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method) VALUES ('S1', 1, 1, 1, "
             "'cash')"}}) {
    // Clears what the previous case left, so each refusal has only its own cause. Sales go before
    // the users they refer to.
    exec("DELETE FROM products; DELETE FROM sales; DELETE FROM users;");
    exec(c.sql);
    const std::string before = counts();
    EXPECT_EQ(refused("setup_load_sample_data"), text) << c.what;
    EXPECT_EQ(counts(), before) << c.what;
    EXPECT_EQ(loaded_flag(), "false") << c.what;
  }
}

// The comparison is case-sensitive: 'TRUE' does not count as loaded, so the load goes ahead and
// stores 'true'.
TEST_F(SampleDataTest, OnlyTheExactFlagCountsAsLoaded) {
  exec("UPDATE settings SET value = 'TRUE' WHERE key = 'sample_data_loaded'");
  EXPECT_TRUE(ok("setup_load_sample_data").is_null());
  EXPECT_EQ(loaded_flag(), "true");
}

// Three categories inserted first take the early ids, so products tied to fixed ids would land
// under the wrong names. The count becomes 3 + 8 = 11, and the joins check a product from the
// first and the last sample category.
TEST_F(SampleDataTest, ProductsLandInTheirSampleCategoriesWhateverTheIds) {
  exec("INSERT INTO categories (name) VALUES ('Fruit'), ('Vegetables'), ('Bakery')");
  EXPECT_TRUE(ok("setup_load_sample_data").is_null());
  EXPECT_EQ(counts(), "11/24/5/12");
  EXPECT_EQ(
      scalar_text(
          "SELECT c.name FROM products p JOIN categories c ON c.id = p.category_id WHERE p.name = 'Coca Cola 500ml'"),
      "Beverages");
  EXPECT_EQ(
      scalar_text("SELECT c.name FROM products p JOIN categories c ON c.id = p.category_id WHERE p.name = 'Earphones'"),
      "Electronics");
}

// Each clash makes one insert of the load break a UNIQUE constraint, and SQLite's own message is
// the reply. Unchanged counts, "0/0/0/1" for the table clash, show that rows written before the
// failure were undone too.
TEST_F(SampleDataTest, AFailedLoadLeavesNothingBehindAndCanBeRetried) {
  struct Case {
    const char* what;
    const char* clash;
    const char* remove;
    const char* message;
  };
  for (const Case& c :
       {Case{"a table named like a sample table", "INSERT INTO tables_restaurant (name) VALUES ('T5')",
             "DELETE FROM tables_restaurant", "UNIQUE constraint failed: tables_restaurant.name"},
        Case{"a category named like a sample category", "INSERT INTO categories (name) VALUES ('Dairy')",
             "DELETE FROM categories", "UNIQUE constraint failed: categories.name"}}) {
    SCOPED_TRACE(c.what);
    exec(c.clash);
    const std::string before = counts();
    EXPECT_EQ(refused("setup_load_sample_data"), c.message);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(loaded_flag(), "false");
    // Again, with the clash still there: the same answer, still nothing left behind.
    EXPECT_EQ(refused("setup_load_sample_data"), c.message);
    EXPECT_EQ(counts(), before);
    // Removing the clash empties the system again, which both the next case and the final
    // successful load depend on.
    exec(c.remove);
  }
  EXPECT_TRUE(ok("setup_load_sample_data").is_null());
  EXPECT_EQ(counts(), "8/24/5/12");
  EXPECT_EQ(loaded_flag(), "true");
}

}  // namespace
}  // namespace ostrivel::testing
