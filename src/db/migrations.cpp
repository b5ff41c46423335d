// The steps written before files kept a record, which look at the shape they find, and the
// second schema batch; the recorded steps are in steps/.
#include "db/migrations.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "core/rows.hpp"
#include "db/derived/product_search.hpp"
#include "db/derived/sale_days.hpp"
#include "db/steps/step_tools.hpp"

namespace ostrivel::db {

const char* const V2_SCHEMA = R"SQL(
CREATE TABLE IF NOT EXISTS parties (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    mobile TEXT,
    email TEXT,
    gstin TEXT,
    pan TEXT,
    type TEXT NOT NULL DEFAULT 'customer' CHECK(type IN ('customer','vendor','both')),
    billing_address TEXT,
    shipping_address TEXT,
    state_code TEXT,
    opening_balance REAL NOT NULL DEFAULT 0,
    total_purchases REAL NOT NULL DEFAULT 0,
    total_sales REAL NOT NULL DEFAULT 0,
    notes TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS service_categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    color TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS services (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    category_id INTEGER REFERENCES service_categories(id),
    sac_code TEXT,
    rate REAL NOT NULL DEFAULT 0,
    unit TEXT NOT NULL DEFAULT 'fixed' CHECK(unit IN ('hour','day','month','fixed','visit')),
    gst_rate REAL NOT NULL DEFAULT 18,
    status TEXT NOT NULL DEFAULT 'active' CHECK(status IN ('active','inactive','discontinued')),
    description TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS amc_contracts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    party_id INTEGER REFERENCES parties(id),
    product_service_name TEXT NOT NULL,
    service_id INTEGER REFERENCES services(id),
    contact_number TEXT,
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    renewal_date TEXT,
    amount REAL NOT NULL DEFAULT 0,
    escalation_enabled INTEGER NOT NULL DEFAULT 0,
    escalation_rate REAL NOT NULL DEFAULT 0,
    contract_years INTEGER NOT NULL DEFAULT 1,
    status TEXT NOT NULL DEFAULT 'active' CHECK(status IN ('active','expired','upcoming')),
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchase_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    po_number TEXT NOT NULL UNIQUE,
    party_id INTEGER REFERENCES parties(id),
    user_id INTEGER NOT NULL REFERENCES users(id),
    subtotal REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','sent','confirmed','received','cancelled')),
    notes TEXT,
    expected_date TEXT,
    purchase_date TEXT NOT NULL DEFAULT (datetime('now')),
    converted_purchase_id INTEGER REFERENCES purchases(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchase_order_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    po_id INTEGER NOT NULL REFERENCES purchase_orders(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    product_name TEXT NOT NULL,
    hsn_code TEXT,
    quantity REAL NOT NULL DEFAULT 0,
    unit_price REAL NOT NULL DEFAULT 0,
    gst_rate REAL NOT NULL DEFAULT 0,
    gst_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS purchase_returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_number TEXT NOT NULL UNIQUE,
    purchase_id INTEGER NOT NULL REFERENCES purchases(id),
    purchase_number TEXT,
    party_id INTEGER,
    user_id INTEGER NOT NULL REFERENCES users(id),
    reason TEXT,
    subtotal REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'completed' CHECK(status IN ('pending','completed')),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchase_return_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_id INTEGER NOT NULL REFERENCES purchase_returns(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    product_name TEXT NOT NULL,
    hsn_code TEXT,
    quantity REAL NOT NULL DEFAULT 0,
    unit_price REAL NOT NULL DEFAULT 0,
    gst_rate REAL NOT NULL DEFAULT 0,
    gst_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS tasks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT NOT NULL,
    description TEXT,
    status TEXT NOT NULL DEFAULT 'pending' CHECK(status IN ('pending','in-progress','completed')),
    priority TEXT NOT NULL DEFAULT 'medium' CHECK(priority IN ('low','medium','high')),
    assignee_id INTEGER REFERENCES users(id),
    due_date TEXT,
    created_by INTEGER REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS chat_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sender_id INTEGER NOT NULL REFERENCES users(id),
    recipient_id INTEGER NOT NULL REFERENCES users(id),
    message TEXT NOT NULL,
    is_read INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS app_integrations (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT,
    icon TEXT,
    category TEXT,
    is_connected INTEGER NOT NULL DEFAULT 0,
    connected_at TEXT
);

CREATE INDEX IF NOT EXISTS idx_parties_type ON parties(type);
CREATE INDEX IF NOT EXISTS idx_parties_mobile ON parties(mobile);
CREATE INDEX IF NOT EXISTS idx_parties_gstin ON parties(gstin);
CREATE INDEX IF NOT EXISTS idx_services_category ON services(category_id);
CREATE INDEX IF NOT EXISTS idx_amc_party ON amc_contracts(party_id);
CREATE INDEX IF NOT EXISTS idx_amc_end_date ON amc_contracts(end_date);
CREATE INDEX IF NOT EXISTS idx_amc_status ON amc_contracts(status);
CREATE INDEX IF NOT EXISTS idx_po_party ON purchase_orders(party_id);
CREATE INDEX IF NOT EXISTS idx_po_status ON purchase_orders(status);
CREATE INDEX IF NOT EXISTS idx_po_items_po ON purchase_order_items(po_id);
CREATE INDEX IF NOT EXISTS idx_preturns_purchase ON purchase_returns(purchase_id);
CREATE INDEX IF NOT EXISTS idx_preturn_items_return ON purchase_return_items(return_id);
CREATE INDEX IF NOT EXISTS idx_tasks_status ON tasks(status);
CREATE INDEX IF NOT EXISTS idx_tasks_assignee ON tasks(assignee_id);
CREATE INDEX IF NOT EXISTS idx_chat_pair ON chat_messages(sender_id, recipient_id);
CREATE INDEX IF NOT EXISTS idx_chat_created ON chat_messages(created_at);
)SQL";

namespace {

// ---- the statements of the steps ---------------------------------------------------

// Step 1: stock movements with the eight movement types.
const char* const kMovementsNeedWidening =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = ?1 AND name = ?2 AND sql NOT LIKE ?3";
const std::vector<const char*> kWidenMovements = {
    R"SQL(CREATE TABLE inventory_movements_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id),
    type TEXT NOT NULL CHECK(type IN ('sale','purchase','adjustment','return','purchase_return','sale_return','damage','expired')),
    quantity_change REAL NOT NULL,
    reference_id INTEGER,
    reason TEXT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))SQL",
    "INSERT INTO inventory_movements_new (id, product_id, type, quantity_change, reference_id, reason, user_id, "
    "created_at) SELECT id, product_id, type, quantity_change, reference_id, reason, user_id, created_at "
    "FROM inventory_movements",
    "DROP TABLE inventory_movements",
    "ALTER TABLE inventory_movements_new RENAME TO inventory_movements",
    "CREATE INDEX IF NOT EXISTS idx_inventory_movements_product ON inventory_movements(product_id)",
};

// Step 3: the numbering series.
const char* const kCreateDocumentSeries = R"SQL(CREATE TABLE IF NOT EXISTS document_series (
    doc_type TEXT PRIMARY KEY,
    label TEXT NOT NULL,
    prefix TEXT NOT NULL DEFAULT '',
    include_fy INTEGER NOT NULL DEFAULT 0,
    separator TEXT NOT NULL DEFAULT '/',
    padding INTEGER NOT NULL DEFAULT 4,
    next_number INTEGER NOT NULL DEFAULT 1,
    reset_period TEXT NOT NULL DEFAULT 'fy' CHECK(reset_period IN ('never','daily','monthly','yearly','fy')),
    period_key TEXT NOT NULL DEFAULT '',
    sort_order INTEGER NOT NULL DEFAULT 0
))SQL";

struct SeedSeries {
  const char* doc_type;
  const char* label;
  const char* prefix;
  int include_fy;
  const char* separator;
  int padding;
  const char* reset_period;
  int sort_order;
};
const SeedSeries kSeedSeries[] = {
    {"sales", "Sales invoice", "INV", 1, "/", 4, "fy", 1},    {"credit_note", "Credit note", "CN", 1, "/", 4, "fy", 2},
    {"purchase", "Purchase order", "PO", 1, "/", 4, "fy", 3}, {"table_order", "Table order", "", 0, "", 0, "daily", 4},
    {"kot", "Kitchen ticket", "", 0, "", 0, "daily", 5},
};

// Documents already numbered this financial year, so their series go on from there. The
// range on the stored time itself lets its index find this year's rows; the date() test
// keeps the count to times whose date is in the year.
struct CarryForward {
  const char* doc_type;
  const char* count_sql;
};
const CarryForward kCarryForward[] = {
    {"sales",
     "SELECT COUNT(*) FROM sales WHERE created_at >= ?1 AND invoice_number IS NOT NULL "
     "AND date(created_at) >= date(?1)"},
    {"purchase",
     "SELECT COUNT(*) FROM purchases WHERE created_at >= ?1 AND purchase_number IS NOT NULL "
     "AND date(created_at) >= date(?1)"},
};

// Step 4: recipes.
const char* const kCreateRecipeItems = R"SQL(CREATE TABLE IF NOT EXISTS recipe_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    ingredient_id INTEGER NOT NULL REFERENCES products(id),
    quantity REAL NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    UNIQUE(product_id, ingredient_id)
))SQL";

// Step 6: table orders and their lines. The stored definition of table_orders must
// never hold the name of the retired order status: step 12 looks for it.
const char* const kCreateTableOrderTables = R"SQL(
CREATE TABLE IF NOT EXISTS table_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    table_id INTEGER NOT NULL REFERENCES tables_restaurant(id),
    status TEXT NOT NULL DEFAULT 'open' CHECK(status IN ('open','closed','cancelled')),
    opened_by INTEGER REFERENCES users(id),
    opened_at TEXT NOT NULL DEFAULT (datetime('now')),
    closed_at TEXT,
    notes TEXT,
    sale_id INTEGER REFERENCES sales(id)
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_table_orders_one_open ON table_orders(table_id) WHERE status = 'open';
CREATE TABLE IF NOT EXISTS table_order_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    order_id INTEGER NOT NULL REFERENCES table_orders(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    name TEXT NOT NULL,
    code TEXT,
    price REAL NOT NULL,
    quantity REAL NOT NULL,
    gst_rate REAL NOT NULL DEFAULT 0,
    is_bar INTEGER NOT NULL DEFAULT 0,
    kot_number INTEGER,
    sent_at TEXT,
    voided_at TEXT,
    void_reason TEXT,
    voided_by INTEGER,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_table_order_items_order ON table_order_items(order_id);
)SQL";
const char* const kTableOrderObjectsPresent = "SELECT COUNT(*) FROM sqlite_master WHERE name IN (?1, ?2, ?3, ?4)";

// Step 9: the tax columns.
struct TaxColumn {
  const char* table;
  const char* column;
  const char* alter_sql;
};
const TaxColumn kTaxColumns[] = {
    {"products", "tax_regime", "ALTER TABLE products ADD COLUMN tax_regime TEXT NOT NULL DEFAULT 'gst'"},
    {"table_order_items", "tax_regime",
     "ALTER TABLE table_order_items ADD COLUMN tax_regime TEXT NOT NULL DEFAULT 'gst'"},
    {"sale_items", "tax_regime", "ALTER TABLE sale_items ADD COLUMN tax_regime TEXT NOT NULL DEFAULT 'gst'"},
    {"sale_items", "vat_amount", "ALTER TABLE sale_items ADD COLUMN vat_amount REAL NOT NULL DEFAULT 0"},
    {"sales", "vat_amount", "ALTER TABLE sales ADD COLUMN vat_amount REAL NOT NULL DEFAULT 0"},
    {"sales", "service_charge", "ALTER TABLE sales ADD COLUMN service_charge REAL NOT NULL DEFAULT 0"},
};

// Step 10: the payment ledger.
const char* const kCreateSalePayments = R"SQL(CREATE TABLE IF NOT EXISTS sale_payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
    amount REAL NOT NULL,
    method TEXT NOT NULL DEFAULT 'cash',
    reference TEXT,
    notes TEXT,
    user_id INTEGER,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))SQL";
const char* const kBackfillPayments =
    "INSERT INTO sale_payments (sale_id, amount, method, notes, user_id, created_at) "
    "SELECT id, total, COALESCE(payment_method, ?1), ?2, user_id, created_at FROM sales "
    "WHERE payment_status = ?3 AND total > 0";

// Step 12: table orders end as closed or cancelled; what was paid is the sale's business.
const char* const kTableOrdersNeedWidening =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = ?1 AND name = ?2 AND sql LIKE ?3";
const std::vector<const char*> kWidenTableOrders = {
    R"SQL(CREATE TABLE table_orders_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    table_id INTEGER NOT NULL REFERENCES tables_restaurant(id),
    status TEXT NOT NULL DEFAULT 'open' CHECK(status IN ('open','closed','cancelled')),
    opened_by INTEGER REFERENCES users(id),
    opened_at TEXT NOT NULL DEFAULT (datetime('now')),
    closed_at TEXT,
    notes TEXT,
    sale_id INTEGER REFERENCES sales(id),
    order_no INTEGER,
    invoice_number TEXT
))SQL",
    "INSERT INTO table_orders_new (id, table_id, status, opened_by, opened_at, closed_at, notes, sale_id, order_no, "
    "invoice_number) SELECT id, table_id, CASE status WHEN 'settled' THEN 'closed' ELSE status END, opened_by, "
    "opened_at, closed_at, notes, sale_id, order_no, invoice_number FROM table_orders",
    "DROP TABLE table_orders",
    "ALTER TABLE table_orders_new RENAME TO table_orders",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_table_orders_one_open ON table_orders(table_id) WHERE status = 'open'",
};

// Step 15: the indexes that keep code entry and the stock ledger quick at shop scale.
// The code search ignores ASCII case, which only an index in NOCASE order can serve; the
// ledger is read overall newest first (per product, through the index step 22 widens).
struct NamedIndex {
  const char* name;
  const char* create_sql;
};
const NamedIndex kNamedIndexes[] = {
    {"idx_products_item_code_nocase",
     "CREATE INDEX IF NOT EXISTS idx_products_item_code_nocase ON products(item_code COLLATE NOCASE)"},
    {"idx_products_barcode_nocase",
     "CREATE INDEX IF NOT EXISTS idx_products_barcode_nocase ON products(barcode COLLATE NOCASE)"},
    {"idx_products_sku_nocase", "CREATE INDEX IF NOT EXISTS idx_products_sku_nocase ON products(sku COLLATE NOCASE)"},
    {"idx_inventory_movements_created",
     "CREATE INDEX IF NOT EXISTS idx_inventory_movements_created ON inventory_movements(created_at)"},
};

// ---- helpers -----------------------------------------------------------------------

using steps::column_missing;
using steps::count;
using steps::holds;
using steps::logger;
using steps::run;

bool is_plain_identifier(const char* name) {
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c) {
    const bool ok =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || *c == '_' || (c != name && *c >= '0' && *c <= '9');
    if (!ok) return false;
  }
  return true;
}

// Steps 2, 5, 7 and 8: one fixed column, with its own records.
void add_column_step(SQLite::Database& conn, const char* table, const char* column, const char* alter_sql) {
  if (!column_missing(conn, table, column)) return;
  if (auto error = run(conn, alter_sql))
    logger()->error("Could not add {}.{}: {}", table, column, *error);
  else
    logger()->info("Added {}.{}", table, column);
}

// A table rebuild: foreign keys off before the transaction (inside one the pragma does
// nothing, and dropping the old table would then delete the rows that point at it),
// the statements in one transaction, foreign keys on again whatever happened.
std::optional<std::string> rebuild(SQLite::Database& conn, const std::vector<const char*>& statements) {
  if (auto error = run(conn, "PRAGMA foreign_keys=OFF")) return error;
  std::optional<std::string> failure;
  try {
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    for (const char* sql : statements) conn.exec(sql);
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    failure = e.what();  // the transaction rolled back as it went out of scope
  }
  run(conn, "PRAGMA foreign_keys=ON");
  return failure;
}

// ---- the steps -----------------------------------------------------------------------

void widen_inventory_movements(SQLite::Database& conn) {
  if (!holds(conn, kMovementsNeedWidening, {"table", "inventory_movements", "%purchase_return%"})) return;
  logger()->info("Rebuilding inventory_movements to widen its type constraint");
  if (auto error = rebuild(conn, kWidenMovements))
    logger()->error("Could not widen inventory_movements constraint: {}", *error);
}

void document_series(SQLite::Database& conn) {
  if (auto error = run(conn, kCreateDocumentSeries)) {
    logger()->error("Could not create document_series: {}", *error);
    return;
  }
  for (const auto& s : kSeedSeries) {
    try {
      SQLite::Statement insert(conn,
                               "INSERT OR IGNORE INTO document_series (doc_type, label, prefix, include_fy, separator, "
                               "padding, reset_period, sort_order) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
      insert.bind(1, s.doc_type);
      insert.bind(2, s.label);
      insert.bind(3, s.prefix);
      insert.bind(4, s.include_fy);
      insert.bind(5, s.separator);
      insert.bind(6, s.padding);
      insert.bind(7, s.reset_period);
      insert.bind(8, s.sort_order);
      insert.exec();
    } catch (const SQLite::Exception& e) {
      logger()->error("Could not seed the {} series: {}", s.doc_type, e.what());
    }
  }
  const std::string fy_start = financial_year_start(clock::today());
  for (const auto& c : kCarryForward) {
    // Only a series still at 1 is carried, so one that has moved on is not counted at all.
    if (!holds(conn, "SELECT COUNT(*) FROM document_series WHERE doc_type = ?1 AND next_number = 1", {c.doc_type}))
      continue;
    const std::int64_t numbered = count(conn, c.count_sql, {fy_start}).value_or(0);
    if (numbered <= 0) continue;
    try {
      SQLite::Statement update(conn,
                               "UPDATE document_series SET next_number = ?1 WHERE doc_type = ?2 AND next_number = 1");
      update.bind(1, static_cast<std::int64_t>(numbered + 1));
      update.bind(2, c.doc_type);
      update.exec();
    } catch (const SQLite::Exception& e) {
      logger()->error("Could not carry the {} count forward: {}", c.doc_type, e.what());
    }
  }
}

// Steps 4 and 5: recipes, and the raw-material flag that only makes sense with them.
void recipes(SQLite::Database& conn) {
  if (auto error = run(conn, kCreateRecipeItems)) {
    logger()->error("Could not create recipe_items: {}", *error);
    return;  // the raw-material flag waits for the next start as well
  }
  if (auto error = run(conn, "CREATE INDEX IF NOT EXISTS idx_recipe_items_product ON recipe_items(product_id)"))
    logger()->error("Could not index recipe_items: {}", *error);
  add_column_step(conn, "products", "is_raw_material",
                  "ALTER TABLE products ADD COLUMN is_raw_material INTEGER NOT NULL DEFAULT 0");
}

void table_order_tables(SQLite::Database& conn) {
  const bool complete =
      count(conn, kTableOrderObjectsPresent,
            {"table_orders", "idx_table_orders_one_open", "table_order_items", "idx_table_order_items_order"})
          .value_or(0) >= 4;
  try {
    conn.exec(kCreateTableOrderTables);
    if (!complete) logger()->info("Table order tables ready");
  } catch (const SQLite::Exception& e) {
    logger()->error("Could not create table order tables: {}", e.what());
  }
}

void tax_columns(SQLite::Database& conn) {
  for (const auto& c : kTaxColumns) add_column_step(conn, c.table, c.column, c.alter_sql);
}

void payment_ledger(SQLite::Database& conn) {
  if (auto error = run(conn, kCreateSalePayments)) {
    logger()->error("Could not create sale_payments: {}", *error);
    return;
  }
  if (auto error = run(conn, "CREATE INDEX IF NOT EXISTS idx_sale_payments_sale ON sale_payments(sale_id)"))
    logger()->error("Could not index sale_payments: {}", *error);
  // Whether any payment exists, without counting them all.
  auto payments = count(conn, "SELECT EXISTS (SELECT 1 FROM sale_payments)");
  if (!payments || *payments != 0) return;
  try {
    SQLite::Statement backfill(conn, kBackfillPayments);
    backfill.bind(1, "cash");
    backfill.bind(2, "Recorded before payments were itemised");
    backfill.bind(3, "completed");
    const int inserted = backfill.exec();
    if (inserted > 0) logger()->info("Backfilled {} settled sales into the payment ledger", inserted);
  } catch (const SQLite::Exception& e) {
    logger()->error("Could not backfill the payment ledger: {}", e.what());
  }
}

void later_table_order_columns(SQLite::Database& conn) {
  add_column_if_missing(conn, "table_orders", "sale_id", "sale_id INTEGER REFERENCES sales(id)");
  add_column_if_missing(conn, "table_order_items", "voided_at", "voided_at TEXT");
  add_column_if_missing(conn, "table_order_items", "void_reason", "void_reason TEXT");
  add_column_if_missing(conn, "table_order_items", "voided_by", "voided_by INTEGER");
}

void widen_table_orders(SQLite::Database& conn) {
  if (!holds(conn, kTableOrdersNeedWidening, {"table", "table_orders", "%settled%"})) return;
  if (auto error = rebuild(conn, kWidenTableOrders))
    logger()->error("Could not widen table_orders status: {}", *error);
  else
    logger()->info("table_orders status widened to open/closed/cancelled");
}

// ---- step 13: held bills of restaurant tables become table orders --------------------

struct HeldTableBill {
  std::int64_t id = 0;
  std::int64_t table_id = 0;
  std::string items_json;
  std::optional<std::int64_t> user_id;
};

struct OrderLine {
  std::int64_t product_id = 0;
  std::string name = "Item";
  std::optional<std::string> code;
  double price = 0;
  double quantity = 1;
  double gst_rate = 0;
  bool is_bar = false;
};

// One element of the older held-bill form; a missing key or a value of another JSON
// type takes the default, and an element that is not an object is all defaults.
OrderLine line_of(const nlohmann::json& element) {
  OrderLine line;
  if (!element.is_object()) return line;
  auto number = [&](const char* key, double& out) {
    auto it = element.find(key);
    if (it != element.end() && it->is_number()) out = it->get<double>();
  };
  if (auto it = element.find("product_id"); it != element.end()) {
    // Only a whole number written without a point or exponent that fits 64 signed bits.
    if (it->is_number_unsigned()) {
      const auto u = it->get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        line.product_id = static_cast<std::int64_t>(u);
    } else if (it->is_number_integer()) {
      line.product_id = it->get<std::int64_t>();
    }
  }
  if (auto it = element.find("name"); it != element.end() && it->is_string()) line.name = it->get<std::string>();
  if (auto it = element.find("code"); it != element.end() && it->is_string()) line.code = it->get<std::string>();
  number("price", line.price);
  number("quantity", line.quantity);
  number("gst_rate", line.gst_rate);
  if (auto it = element.find("is_bar"); it != element.end() && it->is_boolean()) line.is_bar = it->get<bool>();
  return line;
}

std::vector<HeldTableBill> held_table_bills(SQLite::Database& conn) {
  std::vector<HeldTableBill> bills;
  // A statement that cannot be prepared moves nothing, a failure while stepping moves what
  // was read so far: the rest waits for a later start.
  auto query = ignoring_failure(log::kSchema, [&] {
    return SQLite::Statement(conn,
                             "SELECT id, table_id, items_json, user_id FROM held_bills WHERE table_id IS NOT NULL");
  });
  if (!query) return bills;
  ignoring_failure(log::kSchema, [&] {
    while (query->executeStep()) {
      auto id = query->getColumn(0);
      auto table = query->getColumn(1);
      auto items = query->getColumn(2);
      auto user = query->getColumn(3);
      if (!id.isInteger() || !table.isInteger() || !items.isText()) continue;
      HeldTableBill bill;
      bill.id = id.getInt64();
      bill.table_id = table.getInt64();
      bill.items_json = items.getString();
      if (user.isInteger()) bill.user_id = user.getInt64();
      bills.push_back(std::move(bill));
    }
  });
  return bills;
}

// The whole move in one transaction: the order, its lines and the delete of the bill
// stand or fall together, so a bill is moved whole or not at all, and never twice.
std::optional<std::int64_t> move_bill(SQLite::Database& conn, const HeldTableBill& bill, const nlohmann::json& items) {
  // A failure rolls the move back: the bill stays and is tried again at a later start.
  return ignoring_failure(log::kSchema, [&] {
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement order(conn, "INSERT INTO table_orders (table_id, status, opened_by) VALUES (?1, ?2, ?3)");
    order.bind(1, static_cast<std::int64_t>(bill.table_id));
    order.bind(2, "open");
    if (bill.user_id)
      order.bind(3, static_cast<std::int64_t>(*bill.user_id));
    else
      order.bind(3);
    order.exec();
    const std::int64_t order_id = conn.getLastInsertRowid();
    for (const auto& element : items) {
      const OrderLine line = line_of(element);
      SQLite::Statement insert(conn,
                               "INSERT INTO table_order_items (order_id, product_id, name, code, price, quantity, "
                               "gst_rate, is_bar) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
      insert.bind(1, static_cast<std::int64_t>(order_id));
      insert.bind(2, static_cast<std::int64_t>(line.product_id));
      insert.bind(3, line.name);
      if (line.code)
        insert.bind(4, *line.code);
      else
        insert.bind(4);
      insert.bind(5, line.price);
      insert.bind(6, line.quantity);
      insert.bind(7, line.gst_rate);
      insert.bind(8, line.is_bar ? 1 : 0);
      insert.exec();
    }
    SQLite::Statement remove(conn, "DELETE FROM held_bills WHERE id = ?1");
    remove.bind(1, static_cast<std::int64_t>(bill.id));
    remove.exec();
    transaction.commit();
    return order_id;
  });
}

// A failing count counts as 0: the move is tried, and the one-open-order index decides.
std::int64_t open_orders_of_table(SQLite::Database& conn, std::int64_t table_id) {
  return ignoring_failure(log::kSchema,
                          [&] {
                            SQLite::Statement query(
                                conn, "SELECT COUNT(*) FROM table_orders WHERE table_id = ?1 AND status = ?2");
                            query.bind(1, static_cast<std::int64_t>(table_id));
                            query.bind(2, "open");
                            return query.executeStep() ? query.getColumn(0).getInt64() : std::int64_t{0};
                          })
      .value_or(0);
}

void held_bills_to_table_orders(SQLite::Database& conn) {
  for (const auto& bill : held_table_bills(conn)) {
    // An unreadable bill, or one that is not a list of lines, stays a held bill.
    const auto items = nlohmann::json::parse(bill.items_json, nullptr, false);
    if (items.is_discarded() || !items.is_array()) continue;
    // The table already has its one open order: this bill waits for a later start.
    if (open_orders_of_table(conn, bill.table_id) > 0) continue;
    if (auto order_id = move_bill(conn, bill, items))
      logger()->info("Moved held bill {} to table order {}", bill.id, *order_id);
  }
}

// Step 16: the purchase a purchase order became, found from the purchase's side (the
// purchase list tells purchases made from an order by it).
void index_converted_purchases(SQLite::Database& conn) {
  if (auto error = run(conn, "CREATE INDEX IF NOT EXISTS idx_po_converted ON purchase_orders(converted_purchase_id)"))
    logger()->error("Could not index purchase_orders.converted_purchase_id: {}", *error);
}

// Step 15: the indexes a shop-sized catalogue and stock ledger need.
void speed_indexes(SQLite::Database& conn) {
  for (const auto& index : kNamedIndexes) {
    if (holds(conn, "SELECT COUNT(*) FROM sqlite_master WHERE type = ?1 AND name = ?2", {"index", index.name}))
      continue;
    if (auto error = run(conn, index.create_sql))
      logger()->error("Could not create {}: {}", index.name, *error);
    else
      logger()->info("Created {}", index.name);
  }
}

// ---- step 17: indexes of the sales history and reports -----------------------------------

// The reports' reads of the time, status and total of a range of sales, and the best
// sellers' sums of their lines, are served from the indexes of step 18 alone (step 22).
const NamedIndex kSalesIndexes[] = {
    // The newest sales of one status, without sorting them all.
    {"idx_sales_status_created", "CREATE INDEX IF NOT EXISTS idx_sales_status_created ON sales(status, created_at)"},
    // What has been returned of a sale line.
    {"idx_return_items_sale_item",
     "CREATE INDEX IF NOT EXISTS idx_return_items_sale_item ON return_items(sale_item_id)"},
};

void sales_indexes(SQLite::Database& conn) {
  for (const auto& index : kSalesIndexes)
    if (auto error = run(conn, index.create_sql)) logger()->error("Could not create {}: {}", index.name, *error);
}

// Step 18: the restaurant's reads over a range of days: table orders by their opening time,
// a sale's lines with what the report sums, sales by their time with what they add up to,
// the sales still owed on, and the voided lines of an order.
const char* const kRestaurantIndexes[][2] = {
    {"idx_table_orders_opened",
     "CREATE INDEX IF NOT EXISTS idx_table_orders_opened ON table_orders(opened_at, status, table_id, sale_id, "
     "closed_at)"},
    {"idx_sale_items_sale_lines",
     "CREATE INDEX IF NOT EXISTS idx_sale_items_sale_lines ON sale_items(sale_id, product_id, quantity, line_total, "
     "product_name)"},
    {"idx_sales_created_takings",
     "CREATE INDEX IF NOT EXISTS idx_sales_created_takings ON sales(created_at, status, payment_method, total)"},
    {"idx_sales_owed",
     "CREATE INDEX IF NOT EXISTS idx_sales_owed ON sales(payment_status, created_at, status, total) "
     "WHERE payment_status IN ('pending', 'partial')"},
    {"idx_table_order_items_voided",
     "CREATE INDEX IF NOT EXISTS idx_table_order_items_voided ON table_order_items(order_id, voided_at, price, "
     "quantity) WHERE voided_at IS NOT NULL"},
};

void index_restaurant_reads(SQLite::Database& conn) {
  for (const auto& [name, sql] : kRestaurantIndexes)
    if (auto error = run(conn, sql)) logger()->error("Could not create {}: {}", name, *error);
}

// Step 20: the sale lines filed by day, for the best sellers of long ranges.
void file_sale_days(SQLite::Database& conn) {
  if (auto error = install_sale_days(conn)) logger()->error("Could not file the sales by day: {}", *error);
}

// ---- step 23: the product search index and the list order ----------------------------

void index_product_search(SQLite::Database& conn) {
  drop_search_grams(conn);
  // The lists page through the products by name, then id, and tell from the index alone
  // whether a row is listed, so the rows before a page are stepped over without reading
  // them. The name leads: an index led by a flag would draw the engine to it for every
  // "is_active = 1", away from the code indexes that the code search needs.
  if (auto error =
          run(conn, "CREATE INDEX IF NOT EXISTS idx_products_list ON products(name, id, is_active, track_inventory)"))
    logger()->error("Could not create idx_products_list: {}", *error);
  install_product_search(conn);
}

// Step 22: earlier indexes that one of step 18 covers (its leading columns, and every
// column a read takes from them): every bill paid for them in written pages, and the
// wider index serves each of their reads from the index alone.
const char* const kCoveredIndexes[] = {
    "idx_sales_created_status_total",  // by idx_sales_created_takings
    "idx_sale_items_sale_product",  // by idx_sale_items_sale_lines
    "idx_inventory_movements_product_created",  // by the widened idx_inventory_movements_product
};

// The schema's index of a product's movements takes their time as well, so that it alone
// serves the per-product ledger newest first: one index keyed by product instead of two,
// each of which every sold line wrote a page of. It keeps its name, which the base schema
// and step 1 then find made.
const char* const kWideMovementsIndex =
    "CREATE INDEX idx_inventory_movements_product ON inventory_movements(product_id, created_at)";

void fold_movement_indexes(SQLite::Database& conn) {
  if (!holds(conn, "SELECT COUNT(*) FROM pragma_index_info(?1) WHERE name = ?2",
             {"idx_inventory_movements_product", "created_at"})) {
    try {
      SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
      conn.exec("DROP INDEX IF EXISTS idx_inventory_movements_product");
      conn.exec(kWideMovementsIndex);
      conn.exec("DROP INDEX IF EXISTS idx_inventory_movements_product_created");
      transaction.commit();
      logger()->info("Folded the movements' product indexes into idx_inventory_movements_product");
    } catch (const SQLite::Exception& e) {
      logger()->error("Could not fold the movements' product indexes: {}", e.what());
      return;
    }
  }
}

void drop_covered_indexes(SQLite::Database& conn) {
  fold_movement_indexes(conn);
  for (const char* name : kCoveredIndexes) {
    if (!holds(conn, "SELECT COUNT(*) FROM sqlite_master WHERE type = ?1 AND name = ?2", {"index", name})) continue;
    if (auto error = run(conn, (std::string("DROP INDEX IF EXISTS ") + name).c_str()))
      logger()->error("Could not drop {}: {}", name, *error);
    else
      logger()->info("Dropped {}", name);
  }
}

// Step 21: files made by an older version get today's filing triggers, which no outside
// writer's conflict clause can break, and the numbers table orders hold get an index,
// since every draw of a sales number looks past them.
void renew_sale_guards(SQLite::Database& conn) {
  if (auto error = renew_sale_day_triggers(conn))
    logger()->error("Could not renew the triggers of the sales filed by day: {}", *error);
  if (auto error = run(conn, "CREATE INDEX IF NOT EXISTS idx_table_orders_invoice ON table_orders(invoice_number)"))
    logger()->error("Could not create {}: {}", "idx_table_orders_invoice", *error);
}

}  // namespace

std::string financial_year_start(const clock::LocalDate& date) {
  const int start_year = date.month >= 4 ? date.year : date.year - 1;
  return std::to_string(start_year) + "-04-01";
}

void add_column_if_missing(SQLite::Database& conn, const char* table, const char* column, const char* definition) {
  if (!is_plain_identifier(table) || !is_plain_identifier(column)) {
    logger()->error("Could not add {}.{}: {}", table ? table : "", column ? column : "", "not a plain name");
    return;
  }
  if (!column_missing(conn, table, column)) return;
  const std::string alter = std::string("ALTER TABLE ") + table + " ADD COLUMN " + definition;
  if (auto error = run(conn, alter.c_str())) logger()->error("Could not add {}.{}: {}", table, column, *error);
}

Result<Null> migrate(SQLite::Database& conn) {
  widen_inventory_movements(conn);  // 1
  add_column_step(conn, "products", "is_bar",
                  "ALTER TABLE products ADD COLUMN is_bar INTEGER NOT NULL DEFAULT 0");  // 2
  document_series(conn);  // 3
  recipes(conn);  // 4, 5
  table_order_tables(conn);  // 6
  add_column_step(conn, "table_orders", "order_no", "ALTER TABLE table_orders ADD COLUMN order_no INTEGER");  // 7
  add_column_step(conn, "table_orders", "invoice_number",
                  "ALTER TABLE table_orders ADD COLUMN invoice_number TEXT");  // 8
  tax_columns(conn);  // 9
  payment_ledger(conn);  // 10
  later_table_order_columns(conn);  // 11
  widen_table_orders(conn);  // 12
  held_bills_to_table_orders(conn);  // 13
  try {  // 14
    conn.exec(V2_SCHEMA);
  } catch (const SQLite::Exception& e) {
    return fail(std::string("Failed to run v2 migrations: ") + e.what());
  }
  speed_indexes(conn);  // 15
  index_converted_purchases(conn);  // 16
  sales_indexes(conn);  // 17
  index_restaurant_reads(conn);  // 18
  // 19, the grams of the product search, gave way to step 23's index.
  file_sale_days(conn);  // 20
  renew_sale_guards(conn);  // 21
  drop_covered_indexes(conn);  // 22
  index_product_search(conn);  // 23
  return nullptr;
}

}  // namespace ostrivel::db
