// Reading sales back: the list with its local-day range, status and limit, one sale in
// detail with each line's returned quantity, the next invoice number, and the export.
#include "commands/sales.hpp"
#include "sales_fixture.hpp"

namespace ostrivel::testing {
namespace {

class SalesHistoryTest : public SalesTest {
 protected:
  // Sales stamped at these UTC times (India is 5:30 ahead), in this order.
  void sales_at(const std::vector<std::string>& utc_times, const std::string& status = "completed") {
    for (const auto& at : utc_times) {
      json data = bill(json::array({line(kTea, 1, 20)}), 20);
      data["status"] = status;
      stamp(sell(data), at);
    }
  }
  std::vector<std::string> listed(const std::string& args_json, const char* key = "created_at") {
    std::vector<std::string> out;
    for (const auto& row : ok("sales_get_all", args_json)) out.push_back(row[key].get<std::string>());
    return out;
  }
};

TEST_F(SalesHistoryTest, TheRangeIsOfLocalDays) {
  sales_at({"2024-04-30 18:29:59",  // 23:59:59 on 30 April in the shop
            "2024-04-30 18:30:00",  // 00:00 on 1 May
            "2024-04-30 23:59:00",  // 05:29 on 1 May, still 30 April in UTC
            "2024-05-31 18:29:59",  // 23:59:59 on 31 May
            "2024-05-31 18:30:00"});  // 00:00 on 1 June
  struct Case {
    const char* args;
    std::vector<std::string> stamps;  // newest first
  };
  const Case cases[] = {
      {R"({})",
       {"2024-05-31 18:30:00", "2024-05-31 18:29:59", "2024-04-30 23:59:00", "2024-04-30 18:30:00",
        "2024-04-30 18:29:59"}},
      {R"({"from":"2024-05-01","to":"2024-05-31"})",
       {"2024-05-31 18:29:59", "2024-04-30 23:59:00", "2024-04-30 18:30:00"}},
      {R"({"from":"2024-05-01"})",
       {"2024-05-31 18:30:00", "2024-05-31 18:29:59", "2024-04-30 23:59:00", "2024-04-30 18:30:00"}},
      {R"({"to":"2024-04-30"})", {"2024-04-30 18:29:59"}},
      {R"({"from":"2024-06-01","to":"2024-06-01"})", {"2024-05-31 18:30:00"}},
      {R"({"from":"2024-06-01","to":"2024-05-01"})", {}},
      {R"({"from":null,"to":null,"status":null,"limit":null})",
       {"2024-05-31 18:30:00", "2024-05-31 18:29:59", "2024-04-30 23:59:00", "2024-04-30 18:30:00",
        "2024-04-30 18:29:59"}},
      {R"({"limit":2})", {"2024-05-31 18:30:00", "2024-05-31 18:29:59"}},
      {R"({"limit":0})", {}},
      {R"({"limit":-1,"from":"2024-05-02"})", {"2024-05-31 18:30:00", "2024-05-31 18:29:59"}},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(c.args), c.stamps) << c.args;
}

// The Returns chip counts and adds up every return of the range, however many the list
// shows: 650 returns on the range's days (the list shows the newest 500) and some either
// side of it.
TEST_F(SalesHistoryTest, TheReturnTotalsAreTheWholeRangesWhateverTheListShows) {
  sales_at({"2024-05-10 06:00:00"});
  const auto conn_exec = [&](const std::string& sql) { raw().exec(sql); };
  conn_exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
      "INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total, "
      "created_at) SELECT printf('CN-%04d', i), (SELECT MIN(id) FROM sales), 'x', (SELECT MIN(id) FROM users), 0, 0, "
      "i * 0.75, CASE WHEN i <= 25 THEN datetime('2024-04-30 18:29:59', '-' || i || ' minutes') "
      "WHEN i <= 50 THEN datetime('2024-05-31 18:30:00', '+' || i || ' minutes') "
      "ELSE datetime('2024-04-30 18:30:00', '+' || (i * 60) || ' minutes') END FROM n");
  const std::string range = R"({"from":"2024-05-01","to":"2024-05-31"})";
  const json totals = ok("sales_returns_get_totals", range);
  SCOPED_TRACE(totals.dump());
  EXPECT_EQ(totals["count"], 650);
  // What SQL adds up of the range itself, the bounds made UTC by hand.
  EXPECT_EQ(totals["total"], number("SELECT SUM(total) FROM sales_returns WHERE created_at >= '2024-04-30 18:30:00' "
                                    "AND created_at <= '2024-05-31 18:29:59'"));
  EXPECT_DOUBLE_EQ(totals["total"].get<double>(), 0.75 * (51 + 700) * 650 / 2);
  // The list of the range shows 500 of them; their sum is less than the range's.
  const json listed_rows = ok("sales_returns_get_all", R"({"from":"2024-05-01","to":"2024-05-31","limit":500})");
  ASSERT_EQ(listed_rows.size(), 500u);
  double listed_sum = 0;
  for (const auto& row : listed_rows) listed_sum += row["total"].get<double>();
  EXPECT_LT(listed_sum, totals["total"].get<double>());
  // Open ends, and a range with none.
  EXPECT_EQ(ok("sales_returns_get_totals", "{}")["count"], 700);
  EXPECT_EQ(ok("sales_returns_get_totals", R"({"from":"2024-06-01"})")["count"], 25);
  EXPECT_EQ(ok("sales_returns_get_totals", R"({"from":"2025-01-01","to":"2025-01-31"})"),
            (json{{"count", 0}, {"total", 0}}));
  // A total that cannot be read fails the sum instead of counting as nothing.
  conn_exec("UPDATE sales_returns SET total = X'00' WHERE return_number = 'CN-0100'");
  EXPECT_EQ(refused("sales_returns_get_totals", range),
            "A stored row cannot be read: column total holds a blob where a number belongs");
}

TEST_F(SalesHistoryTest, StatusIsMatchedExactly) {
  sales_at({"2024-05-01 10:00:00"}, "completed");
  sales_at({"2024-05-02 10:00:00"}, "cancelled");
  sales_at({"2024-05-03 10:00:00"}, "held");
  EXPECT_EQ(listed(R"({"status":"completed"})"), (std::vector<std::string>{"2024-05-01 10:00:00"}));
  EXPECT_EQ(listed(R"({"status":"Completed"})"), std::vector<std::string>{});
  EXPECT_EQ(listed(R"({"status":"x' OR '1'='1"})"), std::vector<std::string>{});
  EXPECT_EQ(listed(R"({"status":"held","limit":5})"), (std::vector<std::string>{"2024-05-03 10:00:00"}));
}

TEST_F(SalesHistoryTest, ListRowsCarryTheirCustomerAndUser) {
  json data = bill(json::array({line(kTea, 1, 20)}), 20);
  data["customer_id"] = kCustomer;
  data["table_id"] = kTable;
  data["notes"] = "n";
  const auto with_customer = sell(data);
  const auto walk_in = sell(bill(json::array(), 5));
  // A sale whose customer row is gone keeps its id and shows no name.
  exec_raw(
      "PRAGMA foreign_keys = OFF; INSERT INTO customers (id, name) VALUES (2, 'Gone'); "
      "UPDATE sales SET customer_id = 2 WHERE id = " +
      std::to_string(walk_in) + "; DELETE FROM customers WHERE id = 2;");
  stamp(with_customer, "2025-06-15 04:00:00");
  stamp(walk_in, "2025-06-15 05:00:00");

  auto rows = ok_ordered("sales_get_all");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(keys_of(rows[0]), field_names<commands::SaleListRow>());
  EXPECT_EQ(plain(rows[1]), json::parse(R"({"id":1,"invoice_number":"INV/25-26/0001","order_type":"standard",)"
                                        R"("table_id":1,"customer_id":1,"customer_name":"Island Stores","user_id":1,)"
                                        R"("user_name":"Asha Rao","subtotal":20.0,"tax_amount":0.0,"total":20.0,)"
                                        R"("payment_method":"cash","payment_status":"completed","status":"completed",)"
                                        R"("notes":"n","created_at":"2025-06-15 04:00:00","paid":20.0,"due":0.0})"));
  EXPECT_EQ(rows[0]["customer_id"], 2);
  EXPECT_TRUE(rows[0]["customer_name"].is_null());
  EXPECT_TRUE(rows[0]["table_id"].is_null());
}

TEST_F(SalesHistoryTest, AnUnreadableRowFailsTheList) {
  sales_at({"2025-06-15 04:00:00", "2025-06-15 05:00:00"});
  exec_raw("UPDATE sales SET subtotal = 'twenty' WHERE id = 1");
  EXPECT_EQ(refused("sales_get_all"), "A stored row cannot be read: column subtotal holds text where a number belongs");
}

TEST_F(SalesHistoryTest, TheDetailIsBuiltKeyByKeyWithItsLines) {
  json item = line(kTea, 5, 20);
  item["item_code"] = "T01";
  item["hsn_code"] = "0902";
  item["gst_rate"] = 5;
  item["cgst_amount"] = 2.5;
  item["sgst_amount"] = 2.5;
  item["taxable_amount"] = 100;
  item["line_total"] = 105;
  json data = bill(json::array({item, line(kBag, 1, 5, "Bag")}), 110);
  data["customer_id"] = kCustomer;
  data["customer_gstin"] = "typed at the counter";
  data["is_interstate"] = true;
  data["discount_type"] = "flat";
  const auto id = sell(data);
  // Two returns of the first line, one unit each.
  for (int i = 0; i < 2; ++i)
    ok("sales_returns_create", R"({"saleId":)" + std::to_string(id) +
                                   R"(,"userId":1,"items":[{"sale_item_id":1,"product_id":1,"quantity":1}]})");

  auto detail = ok_ordered("sales_get_by_id", R"({"id":)" + std::to_string(id) + "}");
  auto keys = keys_of(detail);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys, (std::vector<std::string>{"cess_amount",
                                            "cgst_amount",
                                            "created_at",
                                            "customer_gstin",
                                            "customer_id",
                                            "customer_name",
                                            "customer_state_code",
                                            "discount_amount",
                                            "discount_type",
                                            "due",
                                            "id",
                                            "igst_amount",
                                            "invoice_number",
                                            "is_interstate",
                                            "items",
                                            "notes",
                                            "order_type",
                                            "paid",
                                            "payment_method",
                                            "payment_status",
                                            "round_off_amount",
                                            "service_charge",
                                            "sgst_amount",
                                            "status",
                                            "subtotal",
                                            "tax_amount",
                                            "total",
                                            "user_name",
                                            "vat_amount"}));
  // The GSTIN the sale was billed with, as its prints read it, not the customer's as it is now.
  EXPECT_EQ(detail["customer_gstin"], "TYPED AT THE COUNTER");  // kept in capitals, as every GSTIN is
  EXPECT_EQ(detail["is_interstate"], true);
  EXPECT_EQ(detail["user_name"], "Asha Rao");
  ASSERT_EQ(detail["items"].size(), 2u);
  EXPECT_EQ(keys_of(detail["items"][0]),
            (std::vector<std::string>{"cess_amount", "cess_rate",  "cgst_amount",    "discount",   "gst_rate",
                                      "hsn_code",    "id",         "igst_amount",    "item_code",  "line_total",
                                      "notes",       "product_id", "product_name",   "quantity",   "returned_qty",
                                      "sgst_amount", "tax_regime", "taxable_amount", "unit_price", "vat_amount"}));
}

// What an invoice reprinted from the detail names as the place of supply and labels its
// round-off by: the customer's state as the sale kept it, none when it was billed with none
// (a sale made before sales kept them reads its customer's row) and what the total was
// rounded by (null when not kept).
TEST_F(SalesHistoryTest, TheDetailCarriesTheCustomersStateAndTheRoundOff) {
  exec_raw("INSERT INTO customers (id, name, gstin, state_code) VALUES (2, 'Delhi Traders', '07AAACD1234E1Z2', '07')");
  struct Case {
    json customer_id;
    json kept_state;
    json round_off;
    bool older;  // made before sales kept their customer as billed
    json state;  // in the detail
    json gstin;  // in the detail
    json round_off_read;
  };
  const Case cases[] = {
      {2, "07", 0.4, false, "07", nullptr, 0.4},
      {2, nullptr, nullptr, false, nullptr, nullptr, nullptr},  // billed with none: keeps none
      {2, "", 0, false, nullptr, nullptr, 0},
      {2, nullptr, nullptr, true, "07", "07AAACD1234E1Z2", nullptr},  // made before: reads the row
      {2, "", 0, true, "07", "07AAACD1234E1Z2", 0},
      {2, "27", -0.24, true, "27", nullptr, -0.24},  // the sale's own, whatever the row says now
      {kCustomer, nullptr, 0, false, nullptr, nullptr, 0},  // a customer without a state
      {nullptr, "29", 0, false, "29", nullptr, 0},
      {nullptr, nullptr, nullptr, true, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    json data = bill(json::array({line(kTea, 1, 20)}), 20);
    data["customer_id"] = c.customer_id;
    data["customer_state_code"] = c.kept_state;
    if (!c.round_off.is_null()) data["round_off_amount"] = c.round_off;
    const auto id = sell(data);
    if (c.older) exec_raw("UPDATE sales SET customer_as_billed = NULL WHERE id = " + std::to_string(id));
    const auto detail = ok("sales_get_by_id", R"({"id":)" + std::to_string(id) + "}");
    EXPECT_EQ(detail["customer_state_code"], c.state) << c.kept_state << c.older;
    EXPECT_EQ(detail["customer_gstin"], c.gstin) << c.kept_state << c.older;
    EXPECT_EQ(detail["round_off_amount"], c.round_off_read) << c.round_off;
  }
}

TEST_F(SalesHistoryTest, EachLineCarriesItsReturnedQuantity) {
  const auto id = sell(bill(json::array({line(kTea, 5, 20), line(kBag, 1, 5, "Bag")}), 105));
  for (int i = 0; i < 2; ++i)
    ok("sales_returns_create", R"({"saleId":)" + std::to_string(id) +
                                   R"(,"userId":1,"items":[{"sale_item_id":1,"product_id":1,"quantity":1}]})");
  auto items = ok("sales_get_by_id", R"({"id":)" + std::to_string(id) + "}")["items"];
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["returned_qty"], 2.0);
  EXPECT_EQ(items[1]["returned_qty"], 0);
  EXPECT_EQ(items[1]["item_code"], nullptr);
}

TEST_F(SalesHistoryTest, AMissingSaleIsNullAndAnUnreadableOneAnError) {
  EXPECT_TRUE(ok("sales_get_by_id", R"({"id":404})").is_null());
  const auto id = sell(bill(json::array(), 5));
  const std::string args = R"({"id":)" + std::to_string(id) + "}";
  EXPECT_EQ(ok("sales_get_by_id", args)["items"], json::array());
  EXPECT_EQ(ok("sales_get_by_id", args)["is_interstate"], false);
  exec_raw("UPDATE sales SET is_interstate = 4294967296 WHERE id = " + std::to_string(id));  // not a 32-bit flag
  EXPECT_EQ(refused("sales_get_by_id", args),
            "A stored row cannot be read: column is_interstate holds a whole number too large for a flag");
  exec_raw("UPDATE sales SET is_interstate = 0, total = 'twenty' WHERE id = " + std::to_string(id));
  EXPECT_EQ(refused("sales_get_by_id", args),
            "A stored row cannot be read: column total holds text where a number belongs");
}

TEST_F(SalesHistoryTest, TheNextInvoiceIsPreviewedWithoutTakingIt) {
  EXPECT_EQ(ok("sales_get_next_invoice"), "INV/25-26/0001");
  EXPECT_EQ(ok("sales_get_next_invoice"), "INV/25-26/0001");
  sell(bill(json::array(), 5));
  EXPECT_EQ(ok("sales_get_next_invoice"), "INV/25-26/0002");
  // A new financial year starts again at 1.
  clock_.at(2026, 4, 1, 9, 0);
  EXPECT_EQ(ok("sales_get_next_invoice"), "INV/26-27/0001");
  exec_raw("DELETE FROM document_series WHERE doc_type = 'sales'");
  EXPECT_EQ(ok("sales_get_next_invoice"), "");
}

// ---- export ---------------------------------------------------------------------------------

TEST_F(SalesHistoryTest, TheExportTakesEverySaleOfTheLocalDays) {
  json data = bill(json::array({line(kTea, 1, 20)}), 20);
  data["customer_id"] = kCustomer;
  data["customer_gstin"] = "29ABCDE1234F1Z5";
  data["customer_state_code"] = "29";
  data["cgst_amount"] = 1.5;
  data["discount_amount"] = 2;
  stamp(sell(data), "2025-02-28 18:30:00");  // 00:00 on 1 March in the shop
  data.erase("customer_id");
  data.erase("customer_gstin");
  data.erase("customer_state_code");
  data["status"] = "cancelled";
  stamp(sell(data), "2025-03-31 18:29:59");  // 23:59:59 on 31 March
  data["status"] = "completed";
  stamp(sell(data), "2025-02-28 18:29:59");  // still 28 February
  stamp(sell(data), "2025-03-31 18:30:00");  // already 1 April
  // The customer's GSTIN changes later: the export reads what the sale was billed with.
  exec_raw("UPDATE customers SET gstin = '07AAACD1234E1Z2', state_code = '07'");

  auto rows = ok_ordered("sales_export_data", R"({"from":"2025-03-01","to":"2025-03-31"})");
  ASSERT_EQ(rows.size(), 2u);
  auto keys = keys_of(rows[0]);
  EXPECT_EQ(keys, (std::vector<std::string>{"billed_by", "cess", "cgst", "customer_gstin", "customer_name",
                                            "customer_state_code", "date", "discount", "id", "igst", "invoice_number",
                                            "order_type", "payment_method", "sgst", "status", "subtotal", "tax_amount",
                                            "total"}));
  EXPECT_EQ(plain(rows[0]),
            json::parse(R"({"id":1,"invoice_number":"INV/25-26/0001","order_type":"standard",)"
                        R"("date":"2025-02-28 18:30:00","customer_name":"Island Stores",)"
                        R"("customer_gstin":"29ABCDE1234F1Z5","customer_state_code":"29","billed_by":"Asha Rao",)"
                        R"("subtotal":20.0,"cgst":1.5,"sgst":0.0,"igst":0.0,"cess":0.0,"tax_amount":0.0,)"
                        R"("discount":2.0,"total":20.0,"payment_method":"cash","status":"completed"})"));
  EXPECT_EQ(rows[1]["status"], "cancelled");
  EXPECT_TRUE(rows[1]["customer_name"].is_null());
  EXPECT_TRUE(rows[1]["customer_gstin"].is_null());

  // An empty "To" leaves nothing; an empty "From" sets no lower limit.
  EXPECT_EQ(ok("sales_export_data", R"({"from":"2025-03-01","to":""})"), json::array());
  EXPECT_EQ(ok("sales_export_data", R"({"from":"","to":"2025-03-31"})").size(), 3u);
}

// A sale billed to a customer with no GSTIN and no state keeps none, in the export and the
// detail, when the customer gets a GSTIN later; a sale made before sales kept their
// customer as billed reads the customer as it is now.
TEST_F(SalesHistoryTest, ASaleBilledWithNoneKeepsNone) {
  exec_raw("INSERT INTO customers (id, name) VALUES (2, 'Walk-in Ravi')");
  json data = bill(json::array({line(kTea, 1, 20)}), 20);
  data["customer_id"] = 2;
  const auto now = sell(data);
  const auto older = sell(data);
  exec_raw("UPDATE sales SET customer_as_billed = NULL WHERE id = " + std::to_string(older));
  exec_raw("UPDATE customers SET gstin = '07AAACD1234E1Z2', state_code = '07' WHERE id = 2");
  auto rows = ok("sales_export_data", R"({"from":"","to":"2099-12-31"})");
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    const bool made_now = row["id"] == now;
    EXPECT_EQ(row["customer_gstin"], made_now ? json(nullptr) : json("07AAACD1234E1Z2")) << row["id"];
    EXPECT_EQ(row["customer_state_code"], made_now ? json(nullptr) : json("07")) << row["id"];
    const auto detail = ok("sales_get_by_id", R"({"id":)" + row["id"].dump() + "}");
    EXPECT_EQ(detail["customer_gstin"], row["customer_gstin"]);
    EXPECT_EQ(detail["customer_state_code"], row["customer_state_code"]);
  }
}

}  // namespace
}  // namespace ostrivel::testing
