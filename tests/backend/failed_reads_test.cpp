// A read that fails answers an error, never an empty or shortened list: every list command
// and every detail read, with one row of its shop made unreadable behind the commands'
// back, answers the reader's or the engine's text. The command table is walked, so a list
// added later without a case here fails the walk.
#include <set>

#include "support.hpp"

namespace ostrivel::testing {
namespace {

// One row of everything the lists and details read: two of most, a day of sales (the
// second part paid), a table order, a purchase with its order and return, dated 10 March
// 2025 in the shop.
constexpr const char* kShop = R"SQL(
  INSERT INTO users (id, username, password_hash, full_name, role) VALUES
    (1, 'asha', 'x', 'Asha Rao', 'admin'), (2, 'ravi', 'x', 'Ravi Kumar', 'cashier');
  INSERT INTO categories (id, name, color) VALUES (1, 'Tea', 'green'), (2, 'Snacks', 'red');
  INSERT INTO products (id, item_code, name, barcode, category_id, price, cost_price, stock_quantity,
                        low_stock_threshold) VALUES
    (1, 'P1', 'Assam Tea', '8901', 1, 120, 90, 40, 5), (2, 'P2', 'Samosa', NULL, 2, 20, 12, 1, 5),
    (3, 'P3', 'Masala Chai', NULL, 1, 30, 10, 0, 5);
  INSERT INTO recipe_items (product_id, ingredient_id, quantity) VALUES (3, 1, 2), (3, 2, 1), (2, 1, 0.5);
  INSERT INTO inventory_movements (id, product_id, type, quantity_change, user_id, created_at) VALUES
    (1, 1, 'purchase', 40, 1, '2025-03-10 05:00:00'), (2, 2, 'damage', -1, 1, '2025-03-10 05:30:00');
  INSERT INTO parties (id, name, type, opening_balance, total_sales) VALUES
    (1, 'Meena Stores', 'customer', 0, 500), (2, 'Kiran Traders', 'vendor', 0, 0);
  INSERT INTO customers (id, name, total_purchases) VALUES (1, 'Meena Stores', 240), (2, 'Walk-in', 0);
  INSERT INTO service_categories (id, name, sort_order) VALUES (1, 'Repairs', 1), (2, 'Visits', 2);
  INSERT INTO services (id, name, category_id, rate) VALUES (1, 'AC Service', 1, 800), (2, 'Site Visit', 2, 300);
  INSERT INTO tasks (id, title, due_date, created_by) VALUES (1, 'Count stock', '2025-03-11', 1),
    (2, 'Call Kiran', '2025-03-12', 1);
  INSERT INTO chat_messages (id, sender_id, recipient_id, message) VALUES (1, 2, 1, 'Tea is low'), (2, 1, 2, 'Ok');
  INSERT INTO amc_contracts (id, party_id, product_service_name, start_date, end_date, amount) VALUES
    (1, 1, 'AC care', '2025-01-01', '2099-12-31', 5000), (2, 1, 'RO care', '2025-01-01', '2099-06-30', 2000);
  INSERT INTO held_bills (id, label, user_id, items_json, discount_amount) VALUES
    (1, 'Table corner', 1, '[]', 0), (2, 'Counter', 1, '[]', 5);
  INSERT INTO tables_restaurant (id, name, capacity) VALUES (1, 'T1', 4), (2, 'T2', 2);
  INSERT INTO sales (id, invoice_number, user_id, customer_id, subtotal, total, discount_amount, payment_method,
                     payment_status, created_at) VALUES
    (1, 'INV/1', 1, 1, 240, 240, 0, 'cash', 'completed', '2025-03-10 06:00:00'),
    (2, 'INV/2', 1, NULL, 20, 20, 0, 'upi', 'partial', '2025-03-10 07:00:00');
  INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, unit_price, line_total) VALUES
    (1, 1, 1, 'Assam Tea', 2, 120, 240), (2, 2, 2, 'Samosa', 1, 20, 20);
  INSERT INTO sale_payments (id, sale_id, amount, method) VALUES (1, 1, 200, 'cash'), (2, 1, 40, 'upi'),
    (3, 2, 10, 'upi');
  INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, total) VALUES
    (1, 'CN/1', 1, 'INV/1', 1, 120, 120);
  INSERT INTO return_items (id, return_id, sale_item_id, product_id, product_name, quantity, unit_price, line_total)
    VALUES (1, 1, 1, 1, 'Assam Tea', 1, 120, 120);
  INSERT INTO table_orders (id, table_id, status, opened_at, notes, sale_id) VALUES
    (1, 1, 'open', '2025-03-10 06:30:00', 'by the window', NULL),
    (2, 2, 'closed', '2025-03-10 05:00:00', NULL, 2);
  INSERT INTO table_order_items (id, order_id, product_id, name, price, quantity, kot_number) VALUES
    (1, 1, 1, 'Assam Tea', 120, 1, 1), (2, 1, 2, 'Samosa', 20, 2, NULL), (3, 2, 2, 'Samosa', 20, 1, 2);
  INSERT INTO suppliers (id, name, phone) VALUES (1, 'Kiran Traders', '98450'), (2, 'Hill Estates', '98451');
  INSERT INTO purchases (id, purchase_number, supplier_id, user_id, total, purchase_date) VALUES
    (1, 'PUR/1', 1, 1, 900, '2025-03-10 10:00:00'), (2, 'PUR/2', 2, 1, 120, '2025-03-10 11:00:00');
  INSERT INTO purchase_items (id, purchase_id, product_id, product_name, quantity, unit_price, line_total) VALUES
    (1, 1, 1, 'Assam Tea', 10, 90, 900), (2, 2, 2, 'Samosa', 10, 12, 120);
  INSERT INTO purchase_orders (id, po_number, party_id, user_id, total) VALUES (1, 'PO-1', 2, 1, 900);
  INSERT INTO purchase_order_items (id, po_id, product_id, product_name, quantity, unit_price, line_total) VALUES
    (1, 1, 1, 'Assam Tea', 10, 90, 900), (2, 1, 2, 'Samosa', 5, 12, 60);
  INSERT INTO purchase_returns (id, return_number, purchase_id, purchase_number, user_id, total) VALUES
    (1, 'DN-1', 1, 'PUR/1', 1, 90);
  INSERT INTO purchase_return_items (id, return_id, product_id, product_name, quantity, unit_price, line_total) VALUES
    (1, 1, 1, 'Assam Tea', 1, 90, 90);
)SQL";

constexpr const char* kWhole = "a whole number";
constexpr const char* kNumber = "a number";
constexpr const char* kText = "text";

// What the reader answers when a column, as the statement names it, holds a blob.
std::string blob_in(const std::string& column, const char* wanted) {
  return "A stored row cannot be read: column " + column + " holds a blob where " + wanted + " belongs";
}

struct Case {
  const char* command;
  const char* args;
  const char* table;  // the table holding the row made unreadable
  const char* column;
  const char* row;  // which row, as a condition on that table
  std::string refusal;  // the reply when the column holds `value`
  const char* value = "X'00'";
};

const char* const kDay = R"({"from":"2025-03-10","to":"2025-03-10"})";

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"users_get_all", "{}", "users", "full_name", "id = 2", blob_in("full_name", kText)},
      {"settings_get_all", "{}", "settings", "value", "key = 'currency_symbol'", blob_in("value", kText)},
      {"numbering_get_all", "{}", "document_series", "label", "doc_type = 'sales'", blob_in("label", kText)},
      {"products_get_all", "{}", "products", "price", "id = 2", blob_in("price", kNumber)},
      {"products_search_by_code", R"({"code":"P"})", "products", "price", "id = 2", blob_in("price", kNumber)},
      {"products_get_by_id", R"({"id":1})", "products", "price", "id = 1", blob_in("price", kNumber)},
      {"products_get_by_barcode", R"({"barcode":"8901"})", "products", "price", "id = 1", blob_in("price", kNumber)},
      {"categories_get_all", "{}", "categories", "color", "id = 2", blob_in("color", kText)},
      {"categories_count_products", "{}", "products", "category_id", "id = 2", blob_in("category_id", kWhole)},
      {"services_get_all", "{}", "services", "rate", "id = 2", blob_in("rate", kNumber)},
      {"service_categories_get_all", "{}", "service_categories", "sort_order", "id = 2", blob_in("sort_order", kWhole)},
      {"inventory_get_levels", "{}", "products", "cost_price", "id = 2", blob_in("cost_price", kNumber)},
      {"inventory_get_low_stock", "{}", "products", "cost_price", "id = 2", blob_in("cost_price", kNumber)},
      {"inventory_get_movements", "{}", "inventory_movements", "quantity_change", "id = 1",
       blob_in("quantity_change", kNumber)},
      {"inventory_get_summary", "{}", "products", "cost_price", "id = 2", blob_in("cost_price", kNumber)},
      {"recipe_get", R"({"productId":3})", "recipe_items", "quantity", "ingredient_id = 2",
       blob_in("quantity", kNumber)},
      {"recipe_short_dishes", R"({"threshold":100})", "products", "name", "id = 3", blob_in("name", kText)},
      {"parties_get_all", "{}", "parties", "opening_balance", "id = 2", blob_in("opening_balance", kNumber)},
      {"parties_get_by_id", R"({"id":1})", "parties", "opening_balance", "id = 1", blob_in("opening_balance", kNumber)},
      {"parties_get_balances", "{}", "parties", "name", "id = 1", blob_in("name", kText)},
      // A sale of the party's customers row whose total cannot be read.
      {"parties_get_ledger", R"({"partyId":1})", "sales", "total", "id = 1", blob_in("debit", kNumber)},
      {"customers_get_all", "{}", "customers", "total_purchases", "id = 2", blob_in("total_purchases", kNumber)},
      {"held_bills_get_all", "{}", "held_bills", "discount_amount", "id = 1", blob_in("discount_amount", kNumber)},
      {"sales_get_all", "{}", "sales", "subtotal", "id = 1", blob_in("subtotal", kNumber)},
      {"sales_get_by_id", R"({"id":1})", "sale_items", "unit_price", "id = 1", blob_in("unit_price", kNumber)},
      {"sales_export_data", kDay, "sales", "discount_amount", "id = 2", blob_in("discount_amount", kNumber)},
      {"sales_payment_summary", R"({"saleId":1})", "sale_payments", "method", "id = 2", blob_in("method", kText)},
      {"sales_returns_get_all", "{}", "return_items", "unit_price", "id = 1", blob_in("unit_price", kNumber)},
      // A sold line that cannot be read: the return is refused with the reader's text, as
      // the sale's detail is.
      {"sales_returns_preview", R"({"saleId":1,"items":[{"sale_item_id":1,"product_id":1,"quantity":1}]})",
       "sale_items", "unit_price", "id = 1", blob_in("unit_price", kNumber)},
      // The first sale of the day, at a time that is no date.
      {"reports_sales", kDay, "sales", "created_at", "id = 1",
       "A stored row cannot be read: column created_at holds 2025-03-10 00garbage where a date belongs",
       "'2025-03-10 00garbage'"},
      {"reports_top_products", kDay, "sale_items", "quantity", "id = 2", blob_in("quantity", kNumber)},
      {"tables_get_all", "{}", "tables_restaurant", "capacity", "id = 2", blob_in("capacity", kWhole)},
      {"table_orders_get", R"({"orderId":1})", "table_order_items", "price", "id = 2", blob_in("price", kNumber)},
      {"table_orders_for_table", R"({"tableId":1})", "table_order_items", "price", "id = 2", blob_in("price", kNumber)},
      {"table_orders_get_open", "{}", "table_order_items", "price", "id = 2", blob_in("price", kNumber)},
      {"table_orders_list", kDay, "table_orders", "notes", "id = 1", blob_in("notes", kText)},
      {"table_orders_kot_reconciliation", kDay, "tables_restaurant", "name", "id = 2",
       blob_in("COALESCE(t.name, '?')", kText)},
      {"restaurant_report", kDay, "sale_items", "quantity", "id = 2", blob_in("quantity", kNumber)},
      {"purchases_get_all", "{}", "purchases", "total", "id = 1", blob_in("total", kNumber)},
      {"purchases_get_by_id", R"({"id":1})", "purchase_items", "unit_price", "id = 1", blob_in("unit_price", kNumber)},
      {"suppliers_get_all", "{}", "suppliers", "phone", "id = 2", blob_in("phone", kText)},
      {"purchase_orders_get_all", "{}", "purchase_order_items", "unit_price", "id = 2", blob_in("unit_price", kNumber)},
      {"purchase_orders_get_by_id", R"({"id":1})", "purchase_order_items", "unit_price", "id = 2",
       blob_in("unit_price", kNumber)},
      {"purchase_returns_get_all", "{}", "purchase_return_items", "unit_price", "id = 1",
       blob_in("unit_price", kNumber)},
      {"purchase_returns_get_by_id", R"({"id":1})", "purchase_return_items", "unit_price", "id = 1",
       blob_in("unit_price", kNumber)},
      {"tasks_get_all", "{}", "tasks", "due_date", "id = 2", blob_in("due_date", kText)},
      {"chats_get_users", R"({"currentUserId":1})", "users", "username", "id = 2", blob_in("username", kText)},
      {"chats_get_messages", R"({"userId":2,"currentUserId":1})", "chat_messages", "message", "id = 2",
       blob_in("message", kText)},
      {"amc_get_all", "{}", "amc_contracts", "amount", "id = 2", blob_in("amount", kNumber)},
      {"amc_get_expiring", R"({"days":100000})", "amc_contracts", "amount", "id = 2", blob_in("amount", kNumber)},
      {"apps_get_all", "{}", "app_integrations", "is_connected", "id = 'tally'", blob_in("is_connected", kWhole)},
  };
  return all;
}

// Sums, counts and minimums taken inside the engine, each over a figure the reader refuses
// (more than one case may sum in one command). A figure counted as nothing would be a
// wrong figure, or let a line be returned twice.
const std::vector<Case>& sum_cases() {
  static const std::vector<Case> all = {
      {"reports_sales", kDay, "sales", "total", "id = 2", blob_in("total", kNumber)},
      {"reports_daily_summary", R"({"date":"2025-03-10"})", "sales", "tax_amount", "id = 1",
       blob_in("tax_amount", kNumber)},
      {"parties_get_balances", "{}", "parties", "total_purchases", "id = 2", blob_in("total_purchases", kNumber)},
      // The cost of a dish by its recipe, and what the part-paid sale still owes.
      {"restaurant_report", kDay, "recipe_items", "quantity", "product_id = 2", blob_in("quantity", kNumber)},
      {"restaurant_report", kDay, "sale_payments", "amount", "id = 3", blob_in("amount", kNumber)},
      {"table_orders_list", kDay, "table_order_items", "quantity", "id = 2", blob_in("quantity", kNumber)},
      {"table_orders_list", kDay, "sale_payments", "amount", "id = 3", blob_in("amount", kNumber)},
      {"table_orders_kot_reconciliation", kDay, "table_order_items", "price", "id = 3", blob_in("price", kNumber)},
      {"table_orders_kot_reconciliation", kDay, "table_order_items", "kot_number", "id = 1",
       blob_in("kot_number", kWhole)},
      {"recipe_short_dishes", R"({"threshold":100})", "recipe_items", "quantity",
       "product_id = 3 AND ingredient_id = 2", blob_in("quantity", kNumber)},
      {"recipe_short_dishes", R"({"threshold":100})", "products", "stock_quantity", "id = 1",
       blob_in("stock_quantity", kNumber)},
      {"sales_get_by_id", R"({"id":1})", "return_items", "quantity", "id = 1", blob_in("quantity", kNumber)},
      {"sales_returns_preview", R"({"saleId":1,"items":[{"sale_item_id":1,"product_id":1,"quantity":1}]})",
       "return_items", "quantity", "id = 1", blob_in("quantity", kNumber)},
      // The products and their filed figures.
      {"inventory_get_summary", "{}", "products", "name", "id = 2", blob_in("name", kText)},
      {"inventory_get_summary", "{}", "products", "category_id", "id = 2",
       "A stored row cannot be read: column category_id holds text where a whole number belongs", "'Snacks'"},
      {"inventory_get_summary", "{}", "stock_figures", "quantity", "category_key = 1", blob_in("quantity", kNumber)},
      {"inventory_get_summary", "{}", "stock_shortages", "id", "name = 'Samosa'",
       "A stored row cannot be read: column id holds a number with a fraction where a whole number belongs", "1.5"},
  };
  return all;
}

// Reads whose answer to any failure is their own, as the program means it: they are not
// lists, and they answer as they do for a missing row.
const std::set<std::string> kNoneOnAnyFailure = {
    "auth_get_session",  // no session: the page then asks for a sign-in
};

// Writes whose reply reads back what they wrote, through the reads the cases above cover
// (`recipe_get`, `sales_payment_summary`, `table_orders_get`).
const std::set<std::string> kWritesReadingBack = {"recipe_save", "sales_record_payment", "table_orders_send_kot"};

// Whether a reply is rows read from the database: a list or an object of texts, a record
// or null, or a record holding a list.
bool reads_rows(const Shape& shape) {
  using K = Shape::Kind;
  switch (shape.kind) {
    case K::list:
    case K::text_map: return true;
    case K::optional: return shape.element[0].kind == K::record;
    case K::record:
      for (const auto& [name, field] : shape.fields)
        if (field.kind == K::list) return true;
      return false;
    default: return false;
  }
}

class FailedReadsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ok("apps_get_all");  // the integrations are seeded on the first list
    exec(kShop);
  }
  // A call that must succeed with something to show.
  void expect_rows(const Case& c) {
    const json reply = ok(c.command, c.args);
    EXPECT_FALSE(reply.is_null() || reply.empty()) << c.command << " lists nothing to make unreadable";
  }
  // Each case's command answers the case's refusal while its row holds the case's value,
  // and its rows again once the row is as it was. A row of a table without rowids is found
  // again by the case's condition.
  void expect_refusals(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.command) + ", " + c.table + "." + c.column);
      expect_rows(c);
      const std::string where = std::string(" FROM ") + c.table + " WHERE " + c.row;
      ASSERT_EQ(scalar_int("SELECT COUNT(*)" + where), 1);
      const bool rowids =
          scalar_int(std::string("SELECT wr FROM pragma_table_list WHERE name = '") + c.table + "'") == 0;
      exec(std::string("CREATE TABLE kept AS SELECT ") + (rowids ? "rowid" : "NULL") + " AS r, " + c.column + " AS v" +
           where);
      exec(std::string("UPDATE ") + c.table + " SET " + c.column + " = " + c.value + " WHERE " + c.row);
      EXPECT_EQ(refused(c.command, c.args), c.refusal);
      exec(std::string("UPDATE ") + c.table + " SET " + c.column + " = (SELECT v FROM kept) WHERE " +
           (rowids ? std::string("rowid = (SELECT r FROM kept)") : c.row) + "; DROP TABLE kept");
      expect_rows(c);
    }
  }
};

TEST_F(FailedReadsTest, EveryListAndDetailReadHasACase) {
  std::set<std::string> covered;
  for (const auto& c : cases()) EXPECT_TRUE(covered.insert(c.command).second) << c.command << " twice";
  for (const auto& entry : command_table().entries()) {
    if (!reads_rows(entry.reply())) continue;
    if (kNoneOnAnyFailure.contains(entry.name) || kWritesReadingBack.contains(entry.name)) continue;
    EXPECT_TRUE(covered.contains(entry.name)) << entry.name << " reads rows but has no case";
  }
  for (const auto& name : covered) {
    const auto* entry = command_table().find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_TRUE(reads_rows(entry->reply())) << name << " is not a list or a detail";
  }
}

// A column holding what its record cannot take (a blob where a number or a text belongs).
TEST_F(FailedReadsTest, AColumnTheReaderRefusesAnswersItsText) { expect_refusals(cases()); }

// The same value summed, counted or compared inside the engine.
TEST_F(FailedReadsTest, ASumOverAValueTheReaderRefusesAnswersItsText) { expect_refusals(sum_cases()); }

// A return over an earlier return (or a purchase) whose quantity cannot be read answers the
// reader's text and writes nothing: no note, no line, no stock, no movement, no number.
TEST_F(FailedReadsTest, AReturnOverAnUnreadableQuantityWritesNothing) {
  const struct {
    const char* command;
    const char* args;
    const char* table;
    const char* row;
  } cases[] = {
      {"sales_returns_create", R"({"saleId":1,"userId":1,"items":[{"sale_item_id":1,"product_id":1,"quantity":1}]})",
       "return_items", "id = 1"},
      {"purchase_returns_create",
       R"({"purchaseId":1,"userId":1,"items":[{"product_id":1,"product_name":"Assam Tea","quantity":1,"unit_price":90}]})",
       "purchase_return_items", "id = 1"},
      {"purchase_returns_create",
       R"({"purchaseId":1,"userId":1,"items":[{"product_id":1,"product_name":"Assam Tea","quantity":1,"unit_price":90}]})",
       "purchase_items", "id = 1"},
  };
  const auto written = [&] {
    std::string counts;
    for (const char* table : {"sales_returns", "return_items", "purchase_returns", "purchase_return_items",
                              "inventory_movements", "document_series"})
      counts += std::to_string(scalar_int(std::string("SELECT COUNT(*) FROM ") + table)) + " ";
    return counts + scalar_text("SELECT group_concat(stock_quantity) FROM products") + " " +
           scalar_text("SELECT group_concat(next_number) FROM document_series");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " over " + c.table);
    exec(std::string("UPDATE ") + c.table + " SET quantity = X'00' WHERE " + c.row);
    const std::string before = written();
    EXPECT_EQ(refused(c.command, c.args), blob_in("quantity", kNumber));
    EXPECT_EQ(written(), before);
    exec(std::string("UPDATE ") + c.table + " SET quantity = 1 WHERE " + c.row);
  }
}

// The daily summary keeps its zeros for a failure of the engine's own (a step that fails,
// as below): only a stored figure the reader refuses is an error.
TEST_F(FailedReadsTest, TheDailySummaryAnswersZerosForAFailureOfTheEngine) {
  const std::string day = R"({"date":"2025-03-10"})";
  EXPECT_EQ(ok("reports_daily_summary", day)["total_orders"], 2);
  exec(
      "ALTER TABLE sales RENAME TO sales_stored; CREATE VIEW sales AS SELECT id, created_at, status, payment_method, "
      "tax_amount, discount_amount, CASE WHEN id = 1 THEN abs(-9223372036854775807 - 1 + 0 * id) ELSE total END "
      "AS total FROM sales_stored");
  const json zeros = ok("reports_daily_summary", day);
  EXPECT_EQ(zeros["total_orders"], 0);
  EXPECT_EQ(zeros["total_sales"], 0);
  exec("DROP VIEW sales; ALTER TABLE sales_stored RENAME TO sales");
  EXPECT_EQ(ok("reports_daily_summary", day)["total_orders"], 2);
}

// The engine failing on one row while the rows are stepped through ("integer overflow", as
// a damaged page or an outside write can cause): the table is put behind a view whose
// column fails on that row.
TEST_F(FailedReadsTest, AStepThatFailsAnswersTheEnginesMessage) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.command);
    std::vector<std::string> columns;
    {
      auto conn = raw();
      SQLite::Statement info(conn, "SELECT name FROM pragma_table_info(?1)");
      info.bind(1, c.table);
      while (info.executeStep()) columns.push_back(info.getColumn(0).getString());
    }
    std::string select;
    for (const auto& column : columns) {
      if (!select.empty()) select += ", ";
      select += column == c.column
                    ? "CASE WHEN " + std::string(c.row) + " THEN abs(-9223372036854775807 - 1 + 0 * rowid) ELSE " +
                          column + " END AS " + column
                    : column;
    }
    const std::string table = c.table, stored = table + "_stored";
    exec("ALTER TABLE " + table + " RENAME TO " + stored + "; CREATE VIEW " + table + " AS SELECT " + select +
         " FROM " + stored);
    EXPECT_EQ(refused(c.command, c.args), "integer overflow");
    exec("DROP VIEW " + table + "; ALTER TABLE " + stored + " RENAME TO " + table);
    expect_rows(c);
  }
}

// A failure passed over on purpose answers as a missing row does.
TEST_F(FailedReadsTest, ASessionWhoseUserCannotBeReadIsNoSession) {
  exec("INSERT INTO sessions (user_id, token, expires_at) VALUES (2, 't-1', '2999-01-01 00:00:00')");
  EXPECT_EQ(ok("auth_get_session", R"({"token":"t-1"})")["user"]["username"], "ravi");
  exec("UPDATE users SET full_name = X'00' WHERE id = 2");
  EXPECT_TRUE(ok("auth_get_session", R"({"token":"t-1"})").is_null());
}

}  // namespace
}  // namespace ostrivel::testing
