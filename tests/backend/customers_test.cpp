// Customers: kept outright, searched by name, phone or GSTIN, and protected by the
// sales and held bills that name them.
#include "commands/customers.hpp"
#include "sales_fixture.hpp"

namespace ostrivel::testing {
namespace {

using CustomersTest = SalesTest;

// The customer commands are driven with JSON and their effect is read back from the tables with
// SQL. Most tests lean on customer 1, Island Stores, which the fixture provides, and sales or held
// bills are added where a customer has to be in use. Refused calls are checked for their exact
// text and, for states, for leaving the rows as they were.
TEST_F(CustomersTest, OnlyANameIsNeeded) {
  const auto id = ok("customers_create", R"({"data":{"name":"Ravi"}})");
  ok("customers_create", R"({"data":{"name":"Ravi"}})");  // duplicates are allowed
  // quote() turns NULL into the text NULL; without it a single NULL would make the whole
  // concatenation NULL.
  EXPECT_EQ(scalar_text("SELECT quote(phone) || quote(email) || quote(gstin) || quote(state_code) || quote(address) || "
                        "quote(notes) || total_purchases FROM customers WHERE id = " +
                        id.dump()),
            "NULLNULLNULLNULLNULLNULL0.0");
  auto rows = ok_ordered("customers_get_all");
  EXPECT_EQ(keys_of(rows[0]), field_names<commands::Customer>());
}

TEST_F(CustomersTest, AnUpdateSetsAllSevenColumnsAndKeepsThePurchases) {
  // A bill of 250 without lines raises the customer's total_purchases to 250, which the update
  // below must leave alone.
  sell([&] {
    json data = bill(json::array(), 250);
    data["customer_id"] = kCustomer;
    return data;
  }());
  // Phone and GSTIN are not sent and end as NULL: an update replaces the whole record and does not
  // merge into it.
  ok("customers_update", R"({"id":1,"data":{"name":"Island Stores Ltd","state_code":"29"}})");
  EXPECT_EQ(scalar_text("SELECT name || '|' || quote(phone) || '|' || quote(gstin) || '|' || state_code || '|' || "
                        "total_purchases FROM customers WHERE id = 1"),
            "Island Stores Ltd|NULL|NULL|29|250.0");
  // An unknown id is no error, and the update does not insert a row for it.
  EXPECT_TRUE(ok("customers_update", R"({"id":404,"data":{"name":"Nobody"}})").is_null());
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customers WHERE name = 'Nobody'"), 0);
  // The array form of all seven values (a GSTIN is kept in capitals).
  ok("customers_update", R"({"id":1,"data":["Arr","1","e","g","07","a","n"]})");
  // The values land in the order of the columns selected here, so "g" comes back as "G" in fourth
  // place.
  EXPECT_EQ(scalar_text(
                "SELECT name || phone || email || gstin || state_code || address || notes FROM customers WHERE id = 1"),
            "Arr1eG07an");
}

// A state is a place of supply or nothing: a customer's or a party's state that is not one
// is refused where it is entered, and nothing is written.
TEST_F(CustomersTest, AStateThatIsNotAStateIsRefused) {
  struct Case {
    const char* state;  // as sent, JSON
    bool kept;
  };
  // An empty text and null both mean no state. "25" is refused although it lies between 01 and 38,
  // and "7" and " 29" show that nothing is padded or trimmed.
  const Case cases[] = {{R"("29")", true},  {R"("07")", true},  {R"("01")", true},  {R"("38")", true},
                        {R"("97")", true},  {R"("")", true},    {"null", true},     {R"("KA")", false},
                        {R"("7")", false},  {R"("00")", false}, {R"("99")", false}, {R"("39")", false},
                        {R"("25")", false}, {R"(" 29")", false}};
  for (const auto& c : cases) {
    // get<std::string>() throws on a JSON null, so null is mapped to an empty text first.
    const std::string state = json::parse(c.state).is_null() ? "" : json::parse(c.state).get<std::string>();
    const std::string refusal = "\"" + state +
                                "\" is not a state: a state is its two-digit GST code, 01 to 38 (as 29 for "
                                "Karnataka), or 97 for Other Territory.";
    // Counted anew for each case, because the kept cases add rows.
    const auto customers = scalar_int("SELECT COUNT(*) FROM customers");
    const auto parties = scalar_int("SELECT COUNT(*) FROM parties");
    const std::string customer = std::string(R"({"name":"Asha","state_code":)") + c.state + "}";
    const std::string party = std::string(R"({"name":"Asha","type":"customer","state_code":)") + c.state + "}";
    if (c.kept) {
      ok("customers_create", R"({"data":)" + customer + "}");
      ok("customers_update", R"({"id":1,"data":)" + customer + "}");
      ok("parties_create", R"({"data":)" + party + "}");
      continue;
    }
    EXPECT_EQ(refused("customers_create", R"({"data":)" + customer + "}"), refusal);
    EXPECT_EQ(refused("customers_update", R"({"id":1,"data":)" + customer + "}"), refusal);
    EXPECT_EQ(refused("parties_create", R"({"data":)" + party + "}"), refusal);
    EXPECT_EQ(refused("parties_update", R"({"id":1,"data":)" + party + "}"), refusal);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customers"), customers) << c.state;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM parties"), parties) << c.state;
    // This rests on the order of the cases: the last kept one, null, leaves customer 1 without a
    // state. A kept code placed between it and the refused ones would break the check.
    EXPECT_EQ(scalar_text("SELECT COALESCE(state_code, '') FROM customers WHERE id = 1"), "") << c.state;
  }
}

TEST_F(CustomersTest, ACustomerStillNamedIsNotDeleted) {
  json data = bill(json::array(), 10);
  data["customer_id"] = kCustomer;
  sell(data);
  EXPECT_EQ(refused("customers_delete", R"({"id":1})"), "FOREIGN KEY constraint failed");
  const auto held = ok("customers_create", R"({"data":{"name":"Held"}})");
  // The held bill alone names this customer, so its reference is tested apart from that of a sale.
  ok("held_bills_create", args(json{{"label", "L"}, {"user_id", 1}, {"items_json", "[]"}, {"customer_id", held}}));
  EXPECT_EQ(refused("customers_delete", R"({"id":)" + held.dump() + "}"), "FOREIGN KEY constraint failed");
  const auto free = ok("customers_create", R"({"data":{"name":"Free"}})");
  EXPECT_TRUE(ok("customers_delete", R"({"id":)" + free.dump() + "}").is_null());
  EXPECT_TRUE(ok("customers_delete", R"({"id":404})").is_null());
  EXPECT_EQ(scalar_text("SELECT group_concat(name) FROM (SELECT name FROM customers ORDER BY id)"),
            "Island Stores,Held");
}

TEST_F(CustomersTest, SearchByNamePhoneOrGstin) {
  for (const char* c : {R"({"name":"HIGHLAND MART","phone":"080111"})", R"({"name":"alpha","gstin":"07AAA9800"})",
                        R"({"name":"Zed","phone":null})", R"({"name":"under_score"})"})
    ok("customers_create", std::string(R"({"data":)") + c + "}");
  auto names = [&](const std::string& args_json) {
    std::vector<std::string> out;
    for (const auto& row : ok("customers_get_all", args_json)) out.push_back(row["name"]);
    return out;
  };
  using V = std::vector<std::string>;
  // "lan" finds HIGHLAND as well, so case is ignored in matching. The sorting does heed it:
  // capitals come first, which puts Zed before alpha below.
  EXPECT_EQ(names(R"({"search":"lan"})"), (V{"HIGHLAND MART", "Island Stores"}));
  EXPECT_EQ(names(R"({"search":"98"})"), (V{"Island Stores", "alpha"}));  // phone 9845…, GSTIN …9800
  EXPECT_EQ(names(R"({"search":null})"), (V{"HIGHLAND MART", "Island Stores", "Zed", "alpha", "under_score"}));
  EXPECT_EQ(names(R"({})"), names(R"({"search":null})"));
  // As a wildcard "_" stands for any one character, so all five customers match and not just
  // under_score.
  EXPECT_EQ(names(R"({"search":"_"})").size(), 5u);  // a wildcard, as in LIKE
  EXPECT_EQ(names(R"({"search":"nobody"})"), V{});
}

}  // namespace
}  // namespace ostrivel::testing
