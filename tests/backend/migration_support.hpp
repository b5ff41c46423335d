#pragma once
// What the tests of the schema and its steps share: rows read as text, the names a file
// holds, the lists of what the steps add (each step is checked against them, so a table,
// index or column a step adds beyond them fails a test), the fixture that writes a
// database before it starts, and the place of a recorded step in the list.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "clock_and_log.hpp"
#include "db/migrations.hpp"
#include "db/schema.hpp"
#include "support.hpp"

namespace ostrivel::testing {

using Rows = std::vector<std::string>;

// Every row of `table` over `columns`, in rowid order (in column order for a table
// without rowids), as text ("NULL" for null).
inline Rows rows_of(SQLite::Database& conn, const std::string& table, const std::vector<std::string>& columns) {
  std::string list, order;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    list += (i ? ", " : "") + columns[i];
    order += (i ? ", " : "") + std::to_string(i + 1);
  }
  SQLite::Statement keyed(conn,
                          "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 AND sql LIKE ?2");
  keyed.bind(1, table);
  keyed.bind(2, "%WITHOUT ROWID%");
  const bool without_rowid = keyed.executeStep() && keyed.getColumn(0).getInt() > 0;
  SQLite::Statement q(conn, "SELECT " + list + " FROM " + table + " ORDER BY " + (without_rowid ? order : "rowid"));
  Rows rows;
  while (q.executeStep()) {
    std::string row;
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
      row += (i ? "|" : "") + (q.getColumn(i).isNull() ? std::string("NULL") : q.getColumn(i).getString());
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<std::string> columns_of(SQLite::Database& conn, const std::string& table) {
  SQLite::Statement q(conn, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  q.bind(1, table);
  std::vector<std::string> names;
  while (q.executeStep()) names.push_back(q.getColumn(0).getString());
  return names;
}

inline std::set<std::string> names_of(SQLite::Database& conn, const std::string& type) {
  SQLite::Statement q(conn, "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%'");
  q.bind(1, type);
  std::set<std::string> names;
  while (q.executeStep()) names.insert(q.getColumn(0).getString());
  return names;
}

// Columns the migrations add, as they must read afterwards on a fresh file and on an
// older one alike.
struct ColumnShape {
  const char* table;
  const char* column;
  const char* type;
  int not_null;
  const char* default_value;  // as stored; null for none
};
inline const ColumnShape kAddedColumns[] = {
    {"products", "is_bar", "INTEGER", 1, "0"},
    {"products", "is_raw_material", "INTEGER", 1, "0"},
    {"products", "tax_regime", "TEXT", 1, "'gst'"},
    {"sale_items", "tax_regime", "TEXT", 1, "'gst'"},
    {"sale_items", "vat_amount", "REAL", 1, "0"},
    {"sales", "vat_amount", "REAL", 1, "0"},
    {"sales", "service_charge", "REAL", 1, "0"},
    {"sales", "round_off_amount", "REAL", 0, nullptr},
    {"sales", "customer_as_billed", "INTEGER", 0, nullptr},
    {"table_orders", "order_no", "INTEGER", 0, nullptr},
    {"table_orders", "invoice_number", "TEXT", 0, nullptr},
    {"table_orders", "sale_id", "INTEGER", 0, nullptr},
    {"table_order_items", "tax_regime", "TEXT", 1, "'gst'"},
    {"table_order_items", "voided_at", "TEXT", 0, nullptr},
    {"table_order_items", "void_reason", "TEXT", 0, nullptr},
    {"table_order_items", "voided_by", "INTEGER", 0, nullptr},
    {"return_items", "discount", "REAL", 0, nullptr},
    {"return_items", "cgst_amount", "REAL", 1, "0"},
    {"return_items", "sgst_amount", "REAL", 1, "0"},
    {"return_items", "igst_amount", "REAL", 1, "0"},
    {"return_items", "cess_amount", "REAL", 1, "0"},
    {"return_items", "vat_amount", "REAL", 1, "0"},
    {"return_items", "service_charge", "REAL", 1, "0"},
    {"return_items", "service_charge_gst", "REAL", 1, "0"},
    {"sales_returns", "service_charge", "REAL", 1, "0"},
    {"sales_returns", "service_charge_gst", "REAL", 1, "0"},
    {"return_items", "round_off", "REAL", 1, "0"},
    {"return_items", "rounding_difference", "REAL", 1, "0"},
    {"sales_returns", "round_off", "REAL", 1, "0"},
    {"sales_returns", "adjusted", "REAL", 1, "0"},
};

inline void expect_added_columns(SQLite::Database& conn) {
  for (const auto& c : kAddedColumns) {
    SQLite::Statement q(conn, "SELECT type, \"notnull\", dflt_value FROM pragma_table_info(?1) WHERE name = ?2");
    q.bind(1, c.table);
    q.bind(2, c.column);
    ASSERT_TRUE(q.executeStep()) << c.table << "." << c.column << " is missing";
    EXPECT_EQ(q.getColumn(0).getString(), c.type) << c.table << "." << c.column;
    EXPECT_EQ(q.getColumn(1).getInt(), c.not_null) << c.table << "." << c.column;
    if (c.default_value)
      EXPECT_EQ(q.getColumn(2).getString(), c.default_value) << c.table << "." << c.column;
    else
      EXPECT_TRUE(q.getColumn(2).isNull()) << c.table << "." << c.column;
  }
}

inline const std::set<std::string> kAllTables = {
    // base
    "users", "sessions", "shifts", "categories", "products", "customers", "tables_restaurant", "sales", "sale_items",
    "held_bills", "inventory_movements", "activity_logs", "settings", "suppliers", "purchases", "purchase_items",
    "sales_returns", "return_items",
    // created by the migrations
    "document_series", "recipe_items", "sale_payments", "table_orders", "table_order_items",
    // the product search index and its own tables
    "product_search", "product_search_config", "product_search_content", "product_search_data",
    "product_search_docsize", "product_search_idx",
    // the second batch
    "parties", "service_categories", "services", "amc_contracts", "purchase_orders", "purchase_order_items",
    "purchase_returns", "purchase_return_items", "tasks", "chat_messages", "app_integrations",
    // the sale lines filed by day
    "sale_day_lines", "sale_days_stale",
    // the stock figures filed by block
    "stock_figures", "stock_shortages", "stock_figures_stale"};

inline const std::set<std::string> kMigrationIndexes = {"idx_recipe_items_product",
                                                        "idx_sale_payments_sale",
                                                        "idx_table_orders_one_open",
                                                        "idx_table_order_items_order",
                                                        "idx_inventory_movements_product",
                                                        "idx_products_emptiest",
                                                        "idx_parties_type",
                                                        "idx_parties_mobile",
                                                        "idx_parties_gstin",
                                                        "idx_services_category",
                                                        "idx_amc_party",
                                                        "idx_amc_end_date",
                                                        "idx_amc_status",
                                                        "idx_po_party",
                                                        "idx_po_status",
                                                        "idx_po_items_po",
                                                        "idx_preturns_purchase",
                                                        "idx_preturn_items_return",
                                                        "idx_tasks_status",
                                                        "idx_tasks_assignee",
                                                        "idx_chat_pair",
                                                        "idx_chat_created",
                                                        "idx_products_item_code_nocase",
                                                        "idx_products_barcode_nocase",
                                                        "idx_products_sku_nocase",
                                                        "idx_inventory_movements_created",
                                                        "idx_products_list",
                                                        "idx_sales_customer",
                                                        "idx_customers_name",
                                                        "idx_suppliers_name",
                                                        "idx_parties_list",
                                                        "idx_sales_returns_created",
                                                        "idx_po_converted",
                                                        "idx_sales_status_created",
                                                        "idx_return_items_sale_item",
                                                        "idx_table_orders_opened",
                                                        "idx_sale_items_sale_lines",
                                                        "idx_sales_created_takings",
                                                        "idx_sales_owed",
                                                        "idx_table_order_items_voided",
                                                        "idx_table_orders_invoice",
                                                        "idx_return_items_return"};

// The place of a recorded step in the list.
inline long long step_named(const char* what) {
  const auto steps = db::recorded_steps();
  return std::find_if(steps.begin(), steps.end(), [&](const auto& step) { return std::string(step.what) == what; }) -
         steps.begin();
}

class MigrationTest : public AppTest {
 protected:
  // Each test writes its database first, then starts.
  void SetUp() override { clock_.at(2025, 7, 14); }

  void write_older_database(const std::string& tables_sql, const std::string& rows_sql) {
    std::filesystem::create_directories(data_dir());
    SQLite::Database conn(db_file().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    conn.exec(tables_sql);
    conn.exec(db::BASE_SCHEMA);  // the tables that have not changed since
    conn.exec(rows_sql);
  }

  // Today's file changed by `sql` and set back to the record before `step`, started again:
  // every step from there runs, none fails, and the record reaches the end of the list.
  void start_from_the_record_before(const char* step, const std::string& sql) {
    start();
    exec(sql + "PRAGMA user_version = " + std::to_string(step_named(step)));
    CapturedLog schema(log::kSchema);
    start();
    EXPECT_TRUE(schema.errors().empty()) << schema.errors().front();
    EXPECT_EQ(scalar_int("PRAGMA user_version"), static_cast<long long>(db::recorded_steps().size()));
  }

  PinnedClock clock_;
};

// Today's file as it was before refunds kept their pieces.
inline std::string without_refund_pieces() {
  std::string drop;
  for (const char* column : {"discount", "cgst_amount", "sgst_amount", "igst_amount", "cess_amount", "vat_amount",
                             "service_charge", "service_charge_gst"})
    drop += std::string("ALTER TABLE return_items DROP COLUMN ") + column + ";";
  return drop +
         "ALTER TABLE sales_returns DROP COLUMN service_charge; ALTER TABLE sales_returns DROP COLUMN "
         "service_charge_gst;";
}

}  // namespace ostrivel::testing
