// A GSTIN is kept trimmed and in capitals at every door that stores one, the only form
// in which the page trusts it to name the buyer's state: a Delhi GSTIN typed or kept in
// lower case must not bill a Delhi buyer as one of the shop's own state.
#include <functional>

#include "support.hpp"

namespace ostrivel::testing {
namespace {

// A GSTIN as a careless typist sends it: a leading space, lower-case letters and a trailing
// newline. A door that trims only blanks, or only changes the case, still stores something other
// than kKept.
constexpr const char* kTyped = " 07aadcs0472n1z4\n";
constexpr const char* kKept = "07AADCS0472N1Z4";

// Adds a user to the started app, plus a shortcut for create commands that reply with a bare id.
class StoredGstinTest : public AppTest {
 protected:
  // The base set-up has to run first, because exec opens the database file that it puts in place
  // and needs the users table in it. The row is written directly with id 1, which the purchase and
  // the sale below pass as user_id.
  void SetUp() override {
    AppTest::SetUp();
    exec("INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'asha', 'x', 'Asha', 'admin')");
  }
  // Works only where the whole reply is a number. A refusal replies with text, so get throws and
  // the test ends there.
  std::int64_t made(const std::string& name, const json& args) { return ok(name, args.dump()).get<std::int64_t>(); }
};

// All doors run against one database, in array order, so rows made by earlier doors are still
// there for later ones.
TEST_F(StoredGstinTest, EveryDoorKeepsAGstinTrimmedAndInCapitals) {
  struct Door {
    const char* what;
    std::function<std::string()> kept;  // makes the row through the door; the GSTIN stored
  };
  const json party = {{"name", "Delhi Traders"}, {"gstin", kTyped}, {"type", "both"}};
  const json supplier = {{"name", "Delhi Mills"}, {"gstin", kTyped}};
  // The lambdas hold party and supplier by reference and do nothing until the loop below calls
  // them, while both are still in scope.
  const Door doors[] = {
      {"a new customer",
       [&] {
         const auto id = made("customers_create", {{"data", {{"name", "Delhi Traders"}, {"gstin", kTyped}}}});
         return scalar_text("SELECT gstin FROM customers WHERE id = " + std::to_string(id));
       }},
      {"a customer changed",
       [&] {
         // Created without a GSTIN, so the value read back can only have come from the update.
         const auto id = made("customers_create", {{"data", {{"name", "Delhi Traders"}}}});
         ok("customers_update", json{{"id", id}, {"data", {{"name", "Delhi Traders"}, {"gstin", kTyped}}}}.dump());
         return scalar_text("SELECT gstin FROM customers WHERE id = " + std::to_string(id));
       }},
      {"a new party",
       [&] {
         const auto id = made("parties_create", {{"data", party}});
         return scalar_text("SELECT gstin FROM parties WHERE id = " + std::to_string(id));
       }},
      {"a party changed",
       [&] {
         const auto id = made("parties_create", {{"data", {{"name", "Delhi Traders"}}}});
         ok("parties_update", json{{"id", id}, {"data", party}}.dump());
         return scalar_text("SELECT gstin FROM parties WHERE id = " + std::to_string(id));
       }},
      {"a new supplier",
       [&] {
         const auto id = made("suppliers_create", {{"data", supplier}});
         return scalar_text("SELECT gstin FROM suppliers WHERE id = " + std::to_string(id));
       }},
      {"a supplier changed",
       [&] {
         const auto id = made("suppliers_create", {{"data", {{"name", "Delhi Mills"}}}});
         ok("suppliers_update", json{{"id", id}, {"data", supplier}}.dump());
         return scalar_text("SELECT gstin FROM suppliers WHERE id = " + std::to_string(id));
       }},
      {"the supplier made for an older file's party",
       [&] {
         // Written past the commands, so the space and the lower case stay in the party row. The
         // purchase then names party 50 as its supplier, and the GSTIN has to be put right on the
         // way into suppliers.
         exec("INSERT INTO parties (id, name, gstin, type) VALUES (50, 'Old Mills', ' 07aadcs0472n1z4', 'vendor')");
         ok("purchases_create", json{{"data",
                                      {{"supplier_id", 50},
                                       {"user_id", 1},
                                       {"subtotal", 0},
                                       {"tax_amount", 0},
                                       {"total", 0},
                                       {"items", json::array()}}}}
                                    .dump());
         // Found by name, since the new supplier's id is not taken from the reply. If no supplier
         // was made, scalar_text gives "<no row>" and the comparison fails.
         return scalar_text("SELECT gstin FROM suppliers WHERE name = 'Old Mills'");
       }},
      {"the shop's GSTIN set alone",
       [&] {
         ok("settings_set", json{{"key", "business_gstin"}, {"value", kTyped}}.dump());
         return scalar_text("SELECT value FROM settings WHERE key = 'business_gstin'");
       }},
      {"the shop's GSTIN set with others",
       [&] {
         ok("settings_set_multiple",
            json{{"settings", {{"business_gstin", kTyped}, {"business_name", "Shop"}}}}.dump());
         return scalar_text("SELECT value FROM settings WHERE key = 'business_gstin'");
       }},
      {"the shop's GSTIN at setup",
       [&] {
         ok("setup_provision", json{{"business", {{"business_name", "Shop"}, {"business_gstin", kTyped}}}}.dump());
         return scalar_text("SELECT value FROM settings WHERE key = 'business_gstin'");
       }},
      {"the GSTIN a sale keeps",
       [&] {
         const json sale = {{"user_id", 1},
                            {"subtotal", 10},
                            {"tax_amount", 0},
                            {"total", 10},
                            {"payment_method", "cash"},
                            {"items", json::array()},
                            {"customer_gstin", kTyped}};
         // This reply is an object with the id inside it, so made cannot be used.
         const auto id = ok("sales_create", json{{"data", sale}}.dump())["id"].get<std::int64_t>();
         return scalar_text("SELECT customer_gstin FROM sales WHERE id = " + std::to_string(id));
       }},
  };
  // EXPECT lets the loop go on after a mismatch, and the label tells which door failed.
  for (const Door& door : doors) EXPECT_EQ(door.kept(), kKept) << door.what;
  // Other settings are kept as sent.
  ok("settings_set", json{{"key", "business_name"}, {"value", " shop "}}.dump());
  // Trimming would give "shop" and capitals " SHOP ", so either one leaking into other keys shows
  // here.
  EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'business_name'"), " shop ");
  // None stays none, and an empty GSTIN stays empty.
  const auto plain = made("customers_create", {{"data", {{"name", "Walk-in"}}}});
  // quote() turns a null into the word NULL and an empty text into two quote marks, which a plain
  // read would both return as an empty string.
  EXPECT_EQ(scalar_text("SELECT quote(gstin) FROM customers WHERE id = " + std::to_string(plain)), "NULL");
  const auto blank = made("parties_create", {{"data", {{"name", "Walk-in"}, {"gstin", " "}}}});
  EXPECT_EQ(scalar_text("SELECT quote(gstin) FROM parties WHERE id = " + std::to_string(blank)), "''");
}

}  // namespace
}  // namespace ostrivel::testing
