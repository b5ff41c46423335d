/*
 * Holds the core table and index definitions as one SQL batch and drives the work that brings an
 * opened database to its current shape. init_schema is the entry: the batch creates what is
 * absent, migrate then adjusts what older files hold, and the recorded steps run last. Each stage
 * counts on the tables left by the one before, so the order is fixed. The first two stages can
 * stop the start, while the third reports to the log only.
 */
#include "db/schema.hpp"

#include "core/log.hpp"
#include "db/migrations.hpp"

namespace ostrivel::db {

// An edit to a table here reaches fresh files only: where the table exists, IF NOT EXISTS skips
// the whole statement, so a new column or a longer CHECK list needs a recorded step too. Deleting
// a sale, purchase or sales return takes its item rows along through ON DELETE CASCADE, but only
// on a connection with foreign_keys on. Many products may have a NULL item_code, sku or barcode,
// because UNIQUE treats NULLs as different, while a repeated value is refused. A NULL
// discount_type likewise passes its CHECK. Defaults from datetime('now') are in UTC.
const char* const BASE_SCHEMA = R"SQL(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    full_name TEXT NOT NULL,
    role TEXT NOT NULL CHECK(role IN ('admin','manager','cashier')),
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    token TEXT NOT NULL UNIQUE,
    started_at TEXT NOT NULL DEFAULT (datetime('now')),
    expires_at TEXT NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS shifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    opened_at TEXT NOT NULL DEFAULT (datetime('now')),
    closed_at TEXT,
    opening_cash REAL NOT NULL DEFAULT 0,
    closing_cash REAL,
    notes TEXT
);

CREATE TABLE IF NOT EXISTS categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    description TEXT,
    color TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    item_code TEXT UNIQUE,
    name TEXT NOT NULL,
    sku TEXT UNIQUE,
    barcode TEXT UNIQUE,
    hsn_code TEXT,
    category_id INTEGER REFERENCES categories(id),
    price REAL NOT NULL,
    cost_price REAL NOT NULL DEFAULT 0,
    gst_rate REAL NOT NULL DEFAULT 0,
    cess_rate REAL NOT NULL DEFAULT 0,
    unit TEXT NOT NULL DEFAULT 'pcs',
    stock_quantity REAL NOT NULL DEFAULT 0,
    low_stock_threshold REAL NOT NULL DEFAULT 10,
    track_inventory INTEGER NOT NULL DEFAULT 1,
    is_active INTEGER NOT NULL DEFAULT 1,
    image_path TEXT,
    is_bar INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    gstin TEXT,
    address TEXT,
    state_code TEXT,
    notes TEXT,
    total_purchases REAL NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS tables_restaurant (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    capacity INTEGER NOT NULL DEFAULT 4,
    status TEXT NOT NULL DEFAULT 'vacant' CHECK(status IN ('vacant','occupied','reserved')),
    position_x INTEGER NOT NULL DEFAULT 0,
    position_y INTEGER NOT NULL DEFAULT 0,
    floor TEXT NOT NULL DEFAULT 'Main',
    is_active INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS sales (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_number TEXT NOT NULL UNIQUE,
    order_type TEXT NOT NULL DEFAULT 'standard' CHECK(order_type IN ('standard','dine_in','takeaway','delivery')),
    table_id INTEGER REFERENCES tables_restaurant(id),
    customer_id INTEGER REFERENCES customers(id),
    customer_gstin TEXT,
    customer_state_code TEXT,
    is_interstate INTEGER NOT NULL DEFAULT 0,
    user_id INTEGER NOT NULL REFERENCES users(id),
    shift_id INTEGER REFERENCES shifts(id),
    subtotal REAL NOT NULL,
    cgst_amount REAL NOT NULL DEFAULT 0,
    sgst_amount REAL NOT NULL DEFAULT 0,
    igst_amount REAL NOT NULL DEFAULT 0,
    cess_amount REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    discount_amount REAL NOT NULL DEFAULT 0,
    discount_type TEXT CHECK(discount_type IN ('flat','percent')),
    total REAL NOT NULL,
    payment_method TEXT NOT NULL CHECK(payment_method IN ('cash','card','upi','other')),
    payment_status TEXT NOT NULL DEFAULT 'completed' CHECK(payment_status IN ('pending','completed','refunded','partial')),
    status TEXT NOT NULL DEFAULT 'completed' CHECK(status IN ('pending','preparing','ready','completed','cancelled','held')),
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS sale_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products(id),
    item_code TEXT,
    product_name TEXT NOT NULL,
    hsn_code TEXT,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    gst_rate REAL NOT NULL DEFAULT 0,
    cess_rate REAL NOT NULL DEFAULT 0,
    cgst_amount REAL NOT NULL DEFAULT 0,
    sgst_amount REAL NOT NULL DEFAULT 0,
    igst_amount REAL NOT NULL DEFAULT 0,
    cess_amount REAL NOT NULL DEFAULT 0,
    discount REAL NOT NULL DEFAULT 0,
    taxable_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL,
    kot_printed INTEGER NOT NULL DEFAULT 0,
    notes TEXT
);

CREATE TABLE IF NOT EXISTS held_bills (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    label TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES users(id),
    table_id INTEGER REFERENCES tables_restaurant(id),
    customer_id INTEGER REFERENCES customers(id),
    items_json TEXT NOT NULL,
    discount_amount REAL NOT NULL DEFAULT 0,
    discount_type TEXT DEFAULT 'flat',
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS inventory_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id),
    type TEXT NOT NULL CHECK(type IN ('sale','purchase','adjustment','return','purchase_return','sale_return','damage','expired')),
    quantity_change REAL NOT NULL,
    reference_id INTEGER,
    reason TEXT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS activity_logs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    action TEXT NOT NULL,
    entity_type TEXT,
    entity_id INTEGER,
    details TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS suppliers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    gstin TEXT,
    state_code TEXT,
    address TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchases (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    purchase_number TEXT NOT NULL UNIQUE,
    supplier_id INTEGER REFERENCES suppliers(id),
    user_id INTEGER NOT NULL REFERENCES users(id),
    subtotal REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'completed' CHECK(status IN ('draft','completed','cancelled')),
    notes TEXT,
    purchase_date TEXT NOT NULL DEFAULT (datetime('now')),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchase_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    purchase_id INTEGER NOT NULL REFERENCES purchases(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products(id),
    product_name TEXT NOT NULL,
    hsn_code TEXT,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    gst_rate REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS sales_returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_number TEXT NOT NULL UNIQUE,
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    invoice_number TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES users(id),
    subtotal REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    reason TEXT,
    status TEXT NOT NULL DEFAULT 'completed',
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS return_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_id INTEGER NOT NULL REFERENCES sales_returns(id) ON DELETE CASCADE,
    sale_item_id INTEGER NOT NULL,
    product_id INTEGER NOT NULL,
    product_name TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    tax_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_products_item_code ON products(item_code);
CREATE INDEX IF NOT EXISTS idx_products_barcode ON products(barcode);
CREATE INDEX IF NOT EXISTS idx_products_sku ON products(sku);
CREATE INDEX IF NOT EXISTS idx_products_hsn ON products(hsn_code);
CREATE INDEX IF NOT EXISTS idx_products_category ON products(category_id);
CREATE INDEX IF NOT EXISTS idx_sales_created ON sales(created_at);
CREATE INDEX IF NOT EXISTS idx_sales_user ON sales(user_id);
CREATE INDEX IF NOT EXISTS idx_sales_status ON sales(status);
CREATE INDEX IF NOT EXISTS idx_sale_items_sale ON sale_items(sale_id);
CREATE INDEX IF NOT EXISTS idx_sale_items_hsn ON sale_items(hsn_code);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_product ON inventory_movements(product_id);
CREATE INDEX IF NOT EXISTS idx_activity_logs_user ON activity_logs(user_id);
CREATE INDEX IF NOT EXISTS idx_sessions_token ON sessions(token);
CREATE INDEX IF NOT EXISTS idx_shifts_user ON shifts(user_id);
CREATE INDEX IF NOT EXISTS idx_held_bills_user ON held_bills(user_id);
CREATE INDEX IF NOT EXISTS idx_customers_gstin ON customers(gstin);
CREATE INDEX IF NOT EXISTS idx_purchases_supplier ON purchases(supplier_id);
CREATE INDEX IF NOT EXISTS idx_purchases_date ON purchases(purchase_date);
CREATE INDEX IF NOT EXISTS idx_purchase_items_purchase ON purchase_items(purchase_id);
CREATE INDEX IF NOT EXISTS idx_sales_returns_sale ON sales_returns(sale_id);
CREATE INDEX IF NOT EXISTS idx_suppliers_gstin ON suppliers(gstin);
)SQL";

// Fresh and existing files take the same path, and running it again on a current file creates
// nothing twice. Call it on a connection that went through prepare_connection and has no
// transaction open, because the recorded steps each run in a transaction of their own and SQLite
// does not nest them. On an error the stages after it have not run, but what earlier ones
// committed stays in the file, and the next start goes over it again.
Result<Null> init_schema(SQLite::Database& conn) {
  try {
    // exec runs the statements one by one and stops at the first that fails; outside a transaction
    // each one commits by itself. Existing objects are matched by name alone, so changing the
    // columns of an index under its old name does nothing to an existing file. An index here may
    // name only columns that an existing table already has: if products lacked hsn_code, its
    // CREATE TABLE would be skipped, idx_products_hsn would fail, and migrate would never get to
    // add the column. Such an index belongs in a step after the one that adds its column.
    conn.exec(BASE_SCHEMA);
  } catch (const SQLite::Exception& e) {
    // The engine's message follows the prefix. This text covers the base batch only; a failure in
    // migrate carries its own prefix, which tells the two apart.
    return fail(std::string("Failed to run migrations: ") + e.what());
  }
  // Must follow the base batch, since a fresh file has no tables to look at before it. The error
  // is handed on unchanged, and returning here also holds back the recorded steps, which may count
  // on the tables of the second batch.
  if (auto migrated = migrate(conn); !migrated) return migrated;
  // Returns nothing, so a failing step does not keep the program from starting: the file stays at
  // its last good record and the same step is tried again at the next start. Code that needs the
  // result of a recorded step therefore can't take a successful return from init_schema as proof
  // that the step ran.
  run_recorded_steps(conn, recorded_steps());
  // Also reached when single steps were logged as failed and skipped, so this line marks the end
  // of the run and not the success of every step.
  log::target(log::kSchema)->info("Database migrations completed");
  return nullptr;
}

}  // namespace ostrivel::db
