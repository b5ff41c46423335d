// Held bills: parked carts stored and given back exactly as the page wrote them.
#include "commands/held_bills.hpp"
#include "sales_fixture.hpp"

namespace ostrivel::testing {
namespace {

using HeldBillsTest = SalesTest;

// Sends just the three fields without a default of their own. The other five are left out, and the
// checks below show what is stored in their place.
TEST_F(HeldBillsTest, WhatTheBillingScreenSendsTakesEveryDefault) {
  const auto id = ok("held_bills_create", R"({"data":{"label":"Counter 1","user_id":1,"items_json":"{}"}})");
  ASSERT_TRUE(id.is_number_integer());
  // quote() writes SQL NULL as the word NULL. Without it a single NULL operand would turn the
  // whole || chain into NULL, and the text could not tell which column was empty.
  EXPECT_EQ(scalar_text("SELECT quote(table_id) || quote(customer_id) || discount_amount || quote(discount_type) || "
                        "quote(notes) FROM held_bills WHERE id = " +
                        id.dump()),
            "NULLNULL0.0NULLNULL");  // no discount type, not the column's "flat"
  auto rows = ok_ordered("held_bills_get_all");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(keys_of(rows[0]), field_names<commands::HeldBill>());
}

TEST_F(HeldBillsTest, TheSavedCartComesBackByteForByte) {
  // Besides an ordinary cart there is an empty text, one that is not JSON but holds multi-byte and
  // control characters, and JSON with odd spacing and "z" before "a". Parsing and writing that
  // last one again could change the spacing or the key order.
  const std::vector<std::string> carts = {
      R"({"items":[{"product_id":1,"item_code":"","product_name":"Chai \"masala\"","hsn_code":"","unit_price":20,)"
      R"("gst_rate":5,"cess_rate":0,"quantity":2.5,"discount":0,"notes":""}],"discountAmount":0,)"
      R"("discountType":"flat","notes":""})",
      "",
      "not json at all \\ \u20b9 \xF0\x9F\x8D\xB5 \n\t",
      "   {\"z\":1, \"a\":2}   ",
  };
  for (const auto& cart : carts) {
    // Each round starts from an empty table, so the single row listed is the cart just stored.
    exec_raw("DELETE FROM held_bills");
    json data = {{"label", "L"},
                 {"user_id", kCashier},
                 {"items_json", cart},
                 {"discount_amount", 12.5},
                 {"discount_type", "percent"},
                 {"notes", "n"},
                 {"customer_id", kCustomer}};
    ok("held_bills_create", args(data));
    auto rows = ok("held_bills_get_all");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["items_json"].get<std::string>(), cart);
    EXPECT_EQ(rows[0]["discount_amount"], 12.5);
    EXPECT_EQ(rows[0]["discount_type"], "percent");
    EXPECT_EQ(rows[0]["customer_id"], kCustomer);
  }
}

TEST_F(HeldBillsTest, NewestFirstAndDeletedOutright) {
  for (const char* label : {"first", "second", "third"})
    ok("held_bills_create", args(json{{"label", label}, {"user_id", kCashier}, {"items_json", "[]"}}));
  // Rows created within the same moment could share a stamp, so each gets its own hour from its
  // id: id 2 becomes 02:00:00. The pattern holds for ids of one digit.
  exec_raw("UPDATE held_bills SET created_at = '2025-06-15 0' || id || ':00:00'");
  exec_raw("UPDATE held_bills SET table_id = 1 WHERE label = 'first'");  // listed like any other
  std::vector<std::string> labels;
  for (const auto& row : ok("held_bills_get_all")) labels.push_back(row["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"third", "second", "first"}));

  EXPECT_TRUE(ok("held_bills_delete", R"({"id":2})").is_null());
  EXPECT_TRUE(ok("held_bills_delete", R"({"id":2})").is_null());  // already gone: still null
  EXPECT_TRUE(ok("held_bills_delete", R"({"id":404})").is_null());
  EXPECT_EQ(scalar_text("SELECT group_concat(label) FROM held_bills"), "first,third");
}

TEST_F(HeldBillsTest, RefusalsStoreNothing) {
  struct Case {
    json data;
    const char* error;
  };
  // The first three cases are well formed and name a user, table or customer 9 that does not
  // exist, so the database refuses them. The last two fail earlier, while the arguments are read.
  const Case cases[] = {
      {{{"label", "L"}, {"user_id", 9}, {"items_json", "[]"}}, "FOREIGN KEY constraint failed"},
      {{{"label", "L"}, {"user_id", 1}, {"items_json", "[]"}, {"table_id", 9}}, "FOREIGN KEY constraint failed"},
      {{{"label", "L"}, {"user_id", 1}, {"items_json", "[]"}, {"customer_id", 9}}, "FOREIGN KEY constraint failed"},
      {{{"label", "L"}, {"user_id", 1}},
       "invalid args `data` for command `held_bills_create`: missing field `items_json`"},
      {{{"label", "L"}, {"user_id", 1}, {"items_json", json::array()}},
       "invalid args `data` for command `held_bills_create`: invalid type: sequence, expected a string for field "
       "`items_json`"},
  };
  for (const auto& c : cases) EXPECT_EQ(refused("held_bills_create", args(c.data)), c.error) << c.data.dump();
  // Counted once after the loop, so a row left behind by any of the cases fails here.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM held_bills"), 0);
  // The array form of all eight values.
  ok("held_bills_create", R"({"data":["Arr",1,null,null,"[]",null,null,null]})");
  // Array values are taken by position: the label is the first and the cart text the fifth.
  EXPECT_EQ(scalar_text("SELECT label || items_json FROM held_bills"), "Arr[]");
}

}  // namespace
}  // namespace ostrivel::testing
