// The migrations: a fresh file and older databases (written here with SQL, the way an
// earlier version left them) reach the current shape at start-up without losing a row,
// a second start changes nothing, failing steps are logged and skipped, and only the
// last batch ends the start.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include <sqlite3.h>

#include "commands/numbering.hpp"
#include "db/mod.hpp"
#include "db/schema_shape.hpp"
#include "migration_support.hpp"

namespace ostrivel::testing {
namespace {

// The stored schema text, object by object.
Rows schema_of(SQLite::Database& conn) { return rows_of(conn, "sqlite_master", {"type", "name", "tbl_name", "sql"}); }

// Every row of every table.
std::map<std::string, Rows> content_of(SQLite::Database& conn) {
  std::map<std::string, Rows> content;
  SQLite::Statement tables(conn, "SELECT name FROM sqlite_master WHERE type = 'table'");
  while (tables.executeStep()) {
    const std::string name = tables.getColumn(0).getString();
    content[name] = rows_of(conn, name, columns_of(conn, name));
  }
  return content;
}

std::string table_sql(SQLite::Database& conn, const std::string& name) {
  SQLite::Statement q(conn, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
  q.bind(1, name);
  return q.executeStep() ? q.getColumn(0).getString() : "<none>";
}

// An earlier version's tables where they differ from today's: products without the bar
// flag, stock movements with four types, table orders that could be "settled" and lines
// without voids. The rest is the base schema as it stood.
const char* const kOlderTables = R"SQL(
CREATE TABLE products (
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
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE inventory_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id),
    type TEXT NOT NULL CHECK(type IN ('sale','purchase','adjustment','return')),
    quantity_change REAL NOT NULL,
    reference_id INTEGER,
    reason TEXT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE table_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    table_id INTEGER NOT NULL REFERENCES tables_restaurant(id),
    status TEXT NOT NULL DEFAULT 'open' CHECK(status IN ('open','settled','cancelled')),
    opened_by INTEGER REFERENCES users(id),
    opened_at TEXT NOT NULL DEFAULT (datetime('now')),
    closed_at TEXT,
    notes TEXT,
    order_no INTEGER,
    invoice_number TEXT
);
CREATE UNIQUE INDEX idx_table_orders_one_open ON table_orders(table_id) WHERE status = 'open';
CREATE TABLE table_order_items (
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
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)SQL";

const char* const kOlderRows = R"SQL(
INSERT INTO users (id, username, password_hash, full_name, role) VALUES
  (1, 'owner', 'x', 'Owner', 'admin'), (2, 'till', 'x', 'Till', 'cashier');
INSERT INTO categories (id, name) VALUES (1, 'Tea');
INSERT INTO products (id, item_code, name, category_id, price, stock_quantity) VALUES
  (1, 'A1', 'Masala Chai', 1, 20, 50), (2, 'A2', 'Samosa', 1, 15, 30);
INSERT INTO inventory_movements (id, product_id, type, quantity_change, reference_id, reason, user_id, created_at) VALUES
  (1, 1, 'purchase', 50, NULL, 'opening', 1, '2024-11-02 09:00:00'),
  (2, 1, 'sale', -2, 7, NULL, 2, '2024-11-02 10:15:00'),
  (5, 2, 'adjustment', -1.5, NULL, 'spilt', 1, '2024-11-03 18:40:00');
INSERT INTO tables_restaurant (id, name) VALUES (1, 'T1'), (2, 'T2'), (3, 'T3');
INSERT INTO table_orders (id, table_id, status, opened_by, opened_at, closed_at, notes, order_no, invoice_number) VALUES
  (1, 1, 'settled', 2, '2024-11-02 12:00:00', '2024-11-02 13:00:00', 'window seat', 4, 'INV/24-25/0031'),
  (2, 2, 'cancelled', 2, '2024-11-02 12:30:00', '2024-11-02 12:45:00', NULL, 5, NULL),
  (3, 3, 'open', 1, '2024-11-03 19:00:00', NULL, NULL, 1, NULL);
INSERT INTO table_order_items (id, order_id, product_id, name, code, price, quantity, gst_rate, is_bar, kot_number, sent_at, created_at) VALUES
  (1, 1, 1, 'Masala Chai', 'A1', 20, 2, 5, 0, 1, '2024-11-02 12:05:00', '2024-11-02 12:01:00'),
  (2, 1, 2, 'Samosa', 'A2', 15, 4, 5, 0, 1, '2024-11-02 12:05:00', '2024-11-02 12:01:00'),
  (3, 2, 1, 'Masala Chai', 'A1', 20, 1, 5, 0, NULL, NULL, '2024-11-02 12:31:00'),
  (4, 3, 2, 'Samosa', 'A2', 15, 2, 5, 0, 2, '2024-11-03 19:10:00', '2024-11-03 19:02:00');
)SQL";

const std::vector<std::string> kOldMovementColumns = {"id",           "product_id", "type",    "quantity_change",
                                                      "reference_id", "reason",     "user_id", "created_at"};
const std::vector<std::string> kOldOrderColumns = {"id",        "table_id", "opened_by", "opened_at",
                                                   "closed_at", "notes",    "order_no",  "invoice_number"};
const std::vector<std::string> kOldLineColumns = {"id",     "order_id",   "product_id", "name",
                                                  "code",   "price",      "quantity",   "gst_rate",
                                                  "is_bar", "kot_number", "sent_at",    "created_at"};

// ---- what the steps add, against the lists ----------------------------------------------

// What a file holds by name: its tables, its indexes, and each table's columns as
// "table.column".
struct Holdings {
  std::set<std::string> tables, indexes, columns;
};

Holdings holdings_of(SQLite::Database& conn) {
  Holdings held{names_of(conn, "table"), names_of(conn, "index"), {}};
  for (const auto& table : held.tables)
    for (const auto& column : columns_of(conn, table)) held.columns.insert(table + "." + column);
  return held;
}

// What `after` holds that `before` did not, named for the message: a new table, an index, or
// a column of a table that was there before (a new table's columns come with it).
std::vector<std::string> added_beyond_lists(const std::string& step, const Holdings& before, const Holdings& after) {
  std::set<std::string> listed_columns;
  for (const auto& c : kAddedColumns) listed_columns.insert(std::string(c.table) + "." + c.column);
  std::vector<std::string> escaped;
  for (const auto& table : after.tables)
    if (!before.tables.count(table) && !kAllTables.count(table))
      escaped.push_back(step + " adds the table " + table + ", which kAllTables does not hold");
  for (const auto& index : after.indexes)
    if (!before.indexes.count(index) && !kMigrationIndexes.count(index))
      escaped.push_back(step + " adds the index " + index + ", which kMigrationIndexes does not hold");
  for (const auto& column : after.columns) {
    const std::string table = column.substr(0, column.find('.'));
    if (!before.columns.count(column) && before.tables.count(table) && !listed_columns.count(column))
      escaped.push_back(step + " adds the column " + column + ", which kAddedColumns does not hold");
  }
  return escaped;
}

// The lists above are what the tests expect of a fresh file and an older one alike: no step
// may add a table, an index or a column they do not hold. The base schema first, then the
// steps that look at the shape they find, then each recorded step on its own, on a
// connection made as the program makes its own.
TEST(StepLists, HoldEveryTableIndexAndColumnAStepAdds) {
  TempDir dir;
  SQLite::Database conn((dir.path() / "steps.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  ASSERT_TRUE(db::prepare_connection(conn).ok());
  conn.exec(db::BASE_SCHEMA);
  Holdings before = holdings_of(conn);
  ASSERT_TRUE(db::migrate(conn).ok());
  Holdings after = holdings_of(conn);
  std::vector<std::string> escaped = added_beyond_lists("the steps before the record", before, after);
  const auto steps = db::recorded_steps();
  for (std::size_t record = 0; record < steps.size(); ++record) {
    before = std::move(after);
    db::run_recorded_steps(conn, steps.first(record + 1));
    ASSERT_EQ(conn.execAndGet("PRAGMA user_version").getInt64(), static_cast<std::int64_t>(record + 1))
        << steps[record].what;
    after = holdings_of(conn);
    const auto more = added_beyond_lists(std::string("\"") + steps[record].what + "\"", before, after);
    escaped.insert(escaped.end(), more.begin(), more.end());
  }
  EXPECT_EQ(escaped, std::vector<std::string>{});
}

// ---- a fresh file --------------------------------------------------------------------

TEST_F(MigrationTest, AFreshFileGetsEveryTableAndOnlyTheExpectedRecords) {
  CapturedLog schema(log::kSchema);
  start();
  EXPECT_TRUE(schema.errors().empty()) << schema.errors().front();
  EXPECT_EQ(
      schema.infos(),
      (std::vector<std::string>{
          "Added products.is_raw_material", "Table order tables ready", "Added table_orders.order_no",
          "Added table_orders.invoice_number", "Added products.tax_regime", "Added table_order_items.tax_regime",
          "Added sale_items.tax_regime", "Added sale_items.vat_amount", "Added sales.vat_amount",
          "Added sales.service_charge", "Created idx_products_item_code_nocase", "Created idx_products_barcode_nocase",
          "Created idx_products_sku_nocase", "Created idx_inventory_movements_created",
          "Folded the movements' product indexes into idx_inventory_movements_product", "Created product_search",
          "Database migrations completed"}));
  auto conn = raw();
  EXPECT_EQ(names_of(conn, "table"), kAllTables);
  auto indexes = names_of(conn, "index");
  for (const auto& i : kMigrationIndexes) EXPECT_TRUE(indexes.count(i)) << "missing index " << i;
  expect_added_columns(conn);
  EXPECT_EQ(rows_of(conn, "document_series",
                    {"doc_type", "label", "prefix", "include_fy", "separator", "padding", "next_number", "reset_period",
                     "period_key", "sort_order"}),
            (Rows{"sales|Sales invoice|INV|1|/|4|1|fy||1", "credit_note|Credit note|CN|1|/|4|1|fy||2",
                  "purchase|Purchase order|PO|1|/|4|1|fy||3", "table_order|Table order||0||0|1|daily||4",
                  "kot|Kitchen ticket||0||0|1|daily||5"}));
  EXPECT_EQ(table_sql(conn, "table_orders").find("settled"), std::string::npos);
}

TEST_F(MigrationTest, ASecondStartChangesNothing) {
  start();
  std::vector<std::string> schema_before, schema_after;
  std::map<std::string, Rows> content_before;
  {
    auto conn = raw();
    schema_before = schema_of(conn);
    content_before = content_of(conn);
  }
  CapturedLog schema(log::kSchema);
  start();
  EXPECT_EQ(schema.records(), (std::vector<LogRecord>{{spdlog::level::info, "Database migrations completed"}}));
  auto conn = raw();
  EXPECT_EQ(schema_of(conn), schema_before);
  EXPECT_EQ(content_of(conn), content_before);
}

TEST_F(MigrationTest, TheNewTablesKeepTheirRules) {
  start();
  auto conn = raw();
  conn.exec("PRAGMA foreign_keys=ON");
  conn.exec("INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'u', 'x', 'U', 'admin')");
  conn.exec("INSERT INTO tables_restaurant (id, name) VALUES (1, 'T1')");
  conn.exec("INSERT INTO products (id, name, price) VALUES (1, 'Dosa', 60), (2, 'Batter', 10)");
  conn.exec("INSERT INTO table_orders (table_id) VALUES (1)");
  // One open order per table; a closed one beside it is fine.
  EXPECT_THROW(conn.exec("INSERT INTO table_orders (table_id) VALUES (1)"), SQLite::Exception);
  conn.exec("INSERT INTO table_orders (table_id, status) VALUES (1, 'cancelled')");
  EXPECT_THROW(conn.exec("INSERT INTO table_orders (table_id, status) VALUES (1, 'settled')"), SQLite::Exception);
  // An ingredient once per dish; the recipe goes with the dish.
  conn.exec("INSERT INTO recipe_items (product_id, ingredient_id, quantity) VALUES (1, 2, 0.2)");
  EXPECT_THROW(conn.exec("INSERT INTO recipe_items (product_id, ingredient_id, quantity) VALUES (1, 2, 0.3)"),
               SQLite::Exception);
  // The second batch's rules: a purchase order names a real party and takes its lines with it.
  EXPECT_THROW(conn.exec("INSERT INTO purchase_orders (po_number, party_id, user_id) VALUES ('PO-1', 99, 1)"),
               SQLite::Exception);
  conn.exec("INSERT INTO parties (id, name, type) VALUES (1, 'Dairy Co', 'vendor')");
  conn.exec("INSERT INTO purchase_orders (id, po_number, party_id, user_id) VALUES (1, 'PO-1', 1, 1)");
  conn.exec("INSERT INTO purchase_order_items (po_id, product_id, product_name) VALUES (1, 2, 'Batter')");
  conn.exec("DELETE FROM purchase_orders WHERE id = 1");
  EXPECT_EQ(conn.execAndGet("SELECT COUNT(*) FROM purchase_order_items").getInt(), 0);
  EXPECT_THROW(conn.exec("INSERT INTO tasks (title, status) VALUES ('Count stock', 'in_progress')"), SQLite::Exception);
  conn.exec("INSERT INTO tasks (title, status) VALUES ('Count stock', 'in-progress')");
}

// ---- an older database ----------------------------------------------------------------

TEST_F(MigrationTest, AnOlderDatabaseIsBroughtUpToDateKeepingEveryRowAndLine) {
  write_older_database(kOlderTables, kOlderRows);
  Rows movements_before, orders_before, lines_before;
  {
    auto conn = raw();
    movements_before = rows_of(conn, "inventory_movements", kOldMovementColumns);
    orders_before = rows_of(conn, "table_orders", kOldOrderColumns);
    lines_before = rows_of(conn, "table_order_items", kOldLineColumns);
  }
  CapturedLog schema(log::kSchema);
  start();
  EXPECT_TRUE(schema.errors().empty()) << schema.errors().front();
  EXPECT_EQ(schema.infos(), (std::vector<std::string>{
                                "Rebuilding inventory_movements to widen its type constraint", "Added products.is_bar",
                                "Added products.is_raw_material", "Table order tables ready",
                                "Added products.tax_regime", "Added table_order_items.tax_regime",
                                "Added sale_items.tax_regime", "Added sale_items.vat_amount", "Added sales.vat_amount",
                                "Added sales.service_charge", "table_orders status widened to open/closed/cancelled",
                                "Created idx_products_item_code_nocase", "Created idx_products_barcode_nocase",
                                "Created idx_products_sku_nocase", "Created idx_inventory_movements_created",
                                "Folded the movements' product indexes into idx_inventory_movements_product",
                                "Created product_search", "Database migrations completed"}));

  auto conn = raw();
  EXPECT_EQ(names_of(conn, "table"), kAllTables);
  expect_added_columns(conn);

  // Step 1: the eight movement types, every row as it was.
  EXPECT_NE(table_sql(conn, "inventory_movements").find("'purchase_return'"), std::string::npos);
  EXPECT_EQ(rows_of(conn, "inventory_movements", kOldMovementColumns), movements_before);
  EXPECT_TRUE(names_of(conn, "index").count("idx_inventory_movements_product"));
  conn.exec("INSERT INTO inventory_movements (product_id, type, quantity_change, user_id) VALUES (1, 'damage', -1, 1)");

  // Step 2: existing products are not bar items.
  EXPECT_EQ(rows_of(conn, "products", {"id", "is_bar"}), (Rows{"1|0", "2|0"}));

  // Step 12: settled orders are closed, everything else (numbers, invoices) as it was, and
  // every line still points at its order.
  EXPECT_EQ(rows_of(conn, "table_orders", {"id", "status", "sale_id"}),
            (Rows{"1|closed|NULL", "2|cancelled|NULL", "3|open|NULL"}));
  EXPECT_EQ(rows_of(conn, "table_orders", kOldOrderColumns), orders_before);
  EXPECT_EQ(rows_of(conn, "table_order_items", kOldLineColumns), lines_before);
  EXPECT_EQ(table_sql(conn, "table_orders").find("settled"), std::string::npos);
  EXPECT_TRUE(names_of(conn, "index").count("idx_table_orders_one_open"));
  EXPECT_THROW(conn.exec("INSERT INTO table_orders (table_id) VALUES (3)"), SQLite::Exception);

  // The start-up connection has its foreign keys back, and nothing dangles.
  auto guard = db().lock();
  ASSERT_TRUE(guard);
  EXPECT_EQ(guard->connection().execAndGet("PRAGMA foreign_keys").getInt(), 1);
  SQLite::Statement check(guard->connection(), "PRAGMA foreign_key_check");
  EXPECT_FALSE(check.executeStep());
}

TEST_F(MigrationTest, AMigratedDatabaseStaysAsItIsAtTheNextStart) {
  write_older_database(kOlderTables, kOlderRows);
  start();
  std::vector<std::string> schema_before;
  std::map<std::string, Rows> content_before;
  {
    auto conn = raw();
    schema_before = schema_of(conn);
    content_before = content_of(conn);
  }
  CapturedLog schema(log::kSchema);
  start();
  EXPECT_EQ(schema.records(), (std::vector<LogRecord>{{spdlog::level::info, "Database migrations completed"}}));
  auto conn = raw();
  EXPECT_EQ(schema_of(conn), schema_before);
  EXPECT_EQ(content_of(conn), content_before);
}

// ---- failures -------------------------------------------------------------------------

TEST_F(MigrationTest, AFailedRebuildLeavesTheTableAsItWasAndIsTriedAgainAtTheNextStart) {
  // A movement type the new list does not know: the copy fails inside the transaction.
  std::string tables = kOlderTables;
  tables.replace(tables.find("'adjustment','return'"), std::string("'adjustment','return'").size(),
                 "'adjustment','return','transfer'");
  write_older_database(tables, std::string(kOlderRows) +
                                   "INSERT INTO inventory_movements (product_id, type, quantity_change, user_id) "
                                   "VALUES (2, 'transfer', -3, 1);");
  std::string sql_before;
  Rows rows_before;
  {
    auto conn = raw();
    sql_before = table_sql(conn, "inventory_movements");
    rows_before = rows_of(conn, "inventory_movements", kOldMovementColumns);
  }
  for (int start_number = 1; start_number <= 2; ++start_number) {
    CapturedLog schema(log::kSchema);
    start();
    auto errors = schema.errors();
    ASSERT_EQ(errors.size(), 1u) << "start " << start_number;
    EXPECT_TRUE(errors[0].starts_with("Could not widen inventory_movements constraint: CHECK constraint failed"))
        << errors[0];
    auto infos = schema.infos();
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Rebuilding inventory_movements to widen its type constraint"),
              infos.end());
    EXPECT_EQ(infos.back(), "Database migrations completed");

    auto conn = raw();
    EXPECT_EQ(table_sql(conn, "inventory_movements"), sql_before);
    EXPECT_EQ(rows_of(conn, "inventory_movements", kOldMovementColumns), rows_before);
    EXPECT_FALSE(names_of(conn, "table").count("inventory_movements_new"));
    auto guard = db().lock();
    ASSERT_TRUE(guard);
    EXPECT_EQ(guard->connection().execAndGet("PRAGMA foreign_keys").getInt(), 1);
    EXPECT_FALSE(guard->connection().getHandle() == nullptr);
    EXPECT_NE(sqlite3_get_autocommit(guard->connection().getHandle()), 0) << "a transaction was left open";
  }
  // The rest of the start went on: the later steps and the defaults are there.
  EXPECT_EQ(scalar_text("SELECT value FROM settings WHERE key = 'business_mode'"), "retail");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_orders WHERE status = 'closed'"), 1);
}

TEST_F(MigrationTest, AFailingStepIsLoggedSkippedAndTriedAgainAtTheNextStart) {
  start();
  {
    // A later version's database where recipes could not be made: a name clash blocks
    // the table, and with it the raw-material flag.
    auto conn = raw();
    conn.exec("DROP TABLE recipe_items");
    conn.exec("ALTER TABLE products DROP COLUMN is_raw_material");
    conn.exec("CREATE INDEX recipe_items ON categories(name)");
  }
  {
    CapturedLog schema(log::kSchema);
    start();
    EXPECT_EQ(
        schema.errors(),
        (std::vector<std::string>{"Could not create recipe_items: there is already an index named recipe_items"}));
    EXPECT_EQ(schema.infos(), (std::vector<std::string>{"Database migrations completed"}));
    auto conn = raw();
    EXPECT_FALSE(names_of(conn, "table").count("recipe_items"));
    EXPECT_EQ(
        conn.execAndGet("SELECT COUNT(*) FROM pragma_table_info('products') WHERE name = 'is_raw_material'").getInt(),
        0);
    EXPECT_TRUE(names_of(conn, "table").count("parties"));  // the steps after it ran
    conn.exec("DROP INDEX recipe_items");
  }
  CapturedLog schema(log::kSchema);
  start();
  EXPECT_TRUE(schema.errors().empty());
  EXPECT_EQ(schema.infos(),
            (std::vector<std::string>{"Added products.is_raw_material", "Database migrations completed"}));
  auto conn = raw();
  EXPECT_TRUE(names_of(conn, "table").count("recipe_items"));
  EXPECT_TRUE(names_of(conn, "index").count("idx_recipe_items_product"));
}

TEST_F(MigrationTest, ASpeedIndexThatCannotBeMadeIsLoggedAndMadeAtALaterStart) {
  start();
  {
    auto conn = raw();
    conn.exec("DROP INDEX idx_products_sku_nocase");
    conn.exec("CREATE TABLE idx_products_sku_nocase (id INTEGER)");
  }
  {
    CapturedLog schema(log::kSchema);
    start();
    EXPECT_EQ(schema.errors(), (std::vector<std::string>{"Could not create idx_products_sku_nocase: there is already a "
                                                         "table named idx_products_sku_nocase"}));
    EXPECT_EQ(schema.infos(), (std::vector<std::string>{"Database migrations completed"}));
    raw().exec("DROP TABLE idx_products_sku_nocase");
  }
  CapturedLog schema(log::kSchema);
  start();
  EXPECT_TRUE(schema.errors().empty());
  EXPECT_EQ(schema.infos(),
            (std::vector<std::string>{"Created idx_products_sku_nocase", "Database migrations completed"}));
  auto conn = raw();
  EXPECT_NE(conn.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'idx_products_sku_nocase'")
                .getString()
                .find("COLLATE NOCASE"),
            std::string::npos);
}

TEST_F(MigrationTest, AFailingSecondBatchEndsTheStartBeforeTheDefaults) {
  // Something named like a table of the second batch that cannot take its index.
  write_older_database("CREATE VIEW parties AS SELECT 1 AS type, 2 AS mobile, 3 AS gstin;", "");
  CapturedLog schema(log::kSchema);
  auto result = app_setup(data_dir());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Failed to run v2 migrations: views may not be indexed");
  auto infos = schema.infos();
  EXPECT_EQ(std::find(infos.begin(), infos.end(), "Database migrations completed"), infos.end());
  auto conn = raw();
  EXPECT_EQ(conn.execAndGet("SELECT COUNT(*) FROM settings").getInt(), 0);  // no defaults
  // The statements before the failing one stay done.
  for (const char* t : {"service_categories", "services", "purchase_orders", "tasks", "app_integrations"})
    EXPECT_TRUE(names_of(conn, "table").count(t)) << t;
}

TEST_F(MigrationTest, AFailingBaseSchemaStopsBeforeTheMigrations) {
  // A base index over a column the older table never had.
  std::filesystem::create_directories(data_dir());
  {
    SQLite::Database conn(db_file().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    conn.exec("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)");
  }
  auto result = app_setup(data_dir());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Failed to run migrations: no such column: gstin");
  auto conn = raw();
  EXPECT_FALSE(names_of(conn, "table").count("document_series"));
}

// ---- step 3: numbering series carry their count forward ---------------------------------

TEST(FinancialYearStart, BeginsOnTheFirstOfApril) {
  struct Case {
    clock::LocalDate date;
    const char* start;
  };
  for (const Case& c :
       {Case{{2026, 3, 15}, "2025-04-01"}, Case{{2026, 4, 1}, "2026-04-01"}, Case{{2026, 3, 31}, "2025-04-01"},
        Case{{2025, 12, 31}, "2025-04-01"}, Case{{2000, 1, 1}, "1999-04-01"}})
    EXPECT_EQ(db::financial_year_start(c.date), c.start) << c.date.year << "-" << c.date.month << "-" << c.date.day;
}

class CarryForwardTest : public MigrationTest {
 protected:
  void SetUp() override {
    MigrationTest::SetUp();
    start();
    auto conn = raw();
    conn.exec("INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'u', 'x', 'U', 'admin')");
  }
  void add_sales(SQLite::Database& conn, int count, const std::string& created_at, const std::string& tag) {
    for (int i = 0; i < count; ++i) {
      SQLite::Statement insert(conn,
                               "INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method, "
                               "payment_status, created_at) VALUES (?1, 1, 10, 10, 'cash', 'pending', ?2)");
      insert.bind(1, tag + std::to_string(i));
      insert.bind(2, created_at);
      insert.exec();
    }
  }
  long long next_number(const char* doc_type) {
    return scalar_int(std::string("SELECT next_number FROM document_series WHERE doc_type = '") + doc_type + "'");
  }
};

TEST_F(CarryForwardTest, ThisYearsDocumentsAreCountedOnceAtTheNextStart) {
  {
    auto conn = raw();
    add_sales(conn, 42, "2025-04-01 00:00:00", "A");
    add_sales(conn, 3, "2025-03-30 10:00:00", "OLD");
    // 04:30 on 1 April in the shop, but still 31 March by its stored UTC date: not counted.
    add_sales(conn, 1, "2025-03-31 23:00:00", "EDGE");
    for (int i = 0; i < 5; ++i)
      conn.exec("INSERT INTO purchases (purchase_number, user_id, created_at) VALUES ('P" + std::to_string(i) +
                "', 1, '2025-06-0" + std::to_string(i + 1) + " 09:00:00')");
  }
  start();
  EXPECT_EQ(next_number("sales"), 43);
  EXPECT_EQ(next_number("purchase"), 6);
  EXPECT_EQ(next_number("credit_note"), 1);
  EXPECT_EQ(next_number("table_order"), 1);
  EXPECT_EQ(scalar_text("SELECT period_key FROM document_series WHERE doc_type = 'sales'"), "");
  // Counted once: more sales later do not move a series that is no longer at 1.
  {
    auto conn = raw();
    add_sales(conn, 10, "2025-07-01 09:00:00", "B");
  }
  start();
  EXPECT_EQ(next_number("sales"), 43);
  // The first number issued is the carried one.
  auto guard = db().lock();
  ASSERT_TRUE(guard);
  EXPECT_EQ(commands::next_document_number(guard->connection(), "sales").value(), "INV/25-26/0043");
}

TEST_F(CarryForwardTest, ASeriesAlreadyMovedOnIsLeftAlone) {
  {
    auto conn = raw();
    conn.exec("UPDATE document_series SET next_number = 120 WHERE doc_type = 'sales'");
    add_sales(conn, 42, "2025-05-01 09:00:00", "A");
  }
  start();
  EXPECT_EQ(next_number("sales"), 120);
}

// ---- step 10: the payment ledger is filled once from older sales -------------------------

TEST_F(MigrationTest, OlderCompletedSalesGetOnePaymentEachOnce) {
  start();
  {
    auto conn = raw();
    conn.exec(
        "INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'u', 'x', 'U', 'admin'),"
        " (2, 'v', 'x', 'V', 'cashier')");
    conn.exec(
        R"SQL(INSERT INTO sales (id, invoice_number, user_id, subtotal, total, payment_method, payment_status, created_at) VALUES
      (1, 'S1', 1, 100, 100, 'upi', 'completed', '2025-05-01 10:00:00'),
      (2, 'S2', 1, 0, 0, 'cash', 'completed', '2025-05-01 11:00:00'),
      (3, 'S3', 2, 250, 250, 'card', 'completed', '2025-05-02 12:30:00'),
      (4, 'S4', 2, 80, 80, 'cash', 'partial', '2025-05-03 09:00:00'),
      (5, 'S5', 2, 60, 60, 'cash', 'refunded', '2025-05-03 09:30:00'))SQL");
  }
  {
    CapturedLog schema(log::kSchema);
    start();
    EXPECT_EQ(schema.infos(), (std::vector<std::string>{"Backfilled 2 settled sales into the payment ledger",
                                                        "Database migrations completed"}));
  }
  auto conn = raw();
  EXPECT_EQ(
      rows_of(conn, "sale_payments", {"sale_id", "amount", "method", "reference", "notes", "user_id", "created_at"}),
      (Rows{"1|100.0|upi|NULL|Recorded before payments were itemised|1|2025-05-01 10:00:00",
            "3|250.0|card|NULL|Recorded before payments were itemised|2|2025-05-02 12:30:00"}));
  // Once the ledger holds a payment it is never filled again.
  conn.exec(
      "INSERT INTO sales (id, invoice_number, user_id, subtotal, total, payment_method) VALUES (6, 'S6', 1, 5, 5, "
      "'cash')");
  CapturedLog schema(log::kSchema);
  start();
  EXPECT_EQ(schema.infos(), (std::vector<std::string>{"Database migrations completed"}));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payments"), 2);
}

// ---- a start on a long history --------------------------------------------------------

// The database pages one start reads (from the file and its log) in `data_dir`.
int pages_read_by_a_start(const std::filesystem::path& data_dir) {
  auto conn = db::init_database(data_dir);
  EXPECT_TRUE(conn.ok()) << conn.error();
  if (!conn) return -1;
  int misses = 0, highest = 0;
  sqlite3_db_status((*conn)->getHandle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
  return misses;
}

// A shop's year of numbered, paid sales costs a start what an empty file costs: no step
// reads the sales or the payments once its work is done.
TEST_F(MigrationTest, AStartOnALongHistoryReadsWhatAStartOnAnEmptyFileReads) {
  TempDir empty;
  const auto empty_dir = empty.path() / "data";
  pages_read_by_a_start(empty_dir);  // the first start builds the file
  const int on_empty = pages_read_by_a_start(empty_dir);

  start();
  {
    auto conn = raw();
    conn.exec("INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'u', 'x', 'U', 'admin')");
    conn.exec(R"SQL(
      BEGIN;
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
      INSERT INTO sales (id, invoice_number, user_id, subtotal, total, payment_method, payment_status, created_at)
      SELECT i, printf('INV/25-26/%05d', i), 1, 100, 118, 'cash', 'completed',
             datetime('2025-04-01 04:00:00', '+' || (i * 7) || ' minutes') FROM n;
      INSERT INTO sale_payments (sale_id, amount, method, user_id, created_at)
      SELECT id, total, 'cash', 1, created_at FROM sales;
      UPDATE document_series SET next_number = 20001, period_key = '2025-26' WHERE doc_type = 'sales';
      COMMIT;)SQL");
  }
  start();  // files the new days
  state_.reset();
  const int on_history = pages_read_by_a_start(data_dir());
  EXPECT_LE(on_history, on_empty + 10) << "an empty file's start reads " << on_empty << " pages";
  EXPECT_EQ(scalar_int("SELECT next_number FROM document_series WHERE doc_type = 'sales'"), 20001);
}

// ---- step 22: indexes another one covers --------------------------------------------------

// The plan of a statement, its steps joined by "; ".
std::string plan_text(SQLite::Database& conn, const std::string& sql) {
  SQLite::Statement query(conn, "EXPLAIN QUERY PLAN " + sql);
  std::string plan;
  while (query.executeStep()) plan += (plan.empty() ? "" : "; ") + query.getColumn(3).getString();
  return plan;
}

// The indexes as the steps of an earlier version left them, on a file of today's shape.
const char* const kCoveredIndexesOfAnEarlierVersion =
    "CREATE INDEX idx_sales_created_status_total ON sales(created_at, status, total);"
    "CREATE INDEX idx_sale_items_sale_product ON sale_items(sale_id, product_id, quantity, line_total);"
    "DROP INDEX idx_inventory_movements_product;"
    "CREATE INDEX idx_inventory_movements_product ON inventory_movements(product_id);"
    "CREATE INDEX idx_inventory_movements_product_created ON inventory_movements(product_id, created_at)";

// A file that still has the covered indexes loses them once, and the reads they served
// are served from an index alone all the same.
TEST_F(MigrationTest, CoveredIndexesGoAndTheirReadsStayOnCoveringIndexes) {
  start();
  {
    auto conn = raw();
    conn.exec(kCoveredIndexesOfAnEarlierVersion);
  }
  {
    CapturedLog schema(log::kSchema);
    start();
    EXPECT_EQ(schema.infos(),
              (std::vector<std::string>{"Folded the movements' product indexes into idx_inventory_movements_product",
                                        "Dropped idx_sales_created_status_total", "Dropped idx_sale_items_sale_product",
                                        "Database migrations completed"}));
  }
  auto conn = raw();
  const auto indexes = names_of(conn, "index");
  for (const char* gone :
       {"idx_sales_created_status_total", "idx_sale_items_sale_product", "idx_inventory_movements_product_created"})
    EXPECT_FALSE(indexes.count(gone)) << gone;
  EXPECT_EQ(plan_text(conn, "SELECT COUNT(*) FROM inventory_movements WHERE product_id = 5"),
            "SEARCH inventory_movements USING COVERING INDEX idx_inventory_movements_product (product_id=?)");
  const struct {
    const char* read;
    const char* sql;
    const char* plan;
  } reads[] = {
      {"a period's sums",
       "SELECT COUNT(*), SUM(total) FROM sales WHERE created_at >= ?1 AND created_at < ?2 AND status != ?3",
       "SEARCH sales USING COVERING INDEX idx_sales_created_takings (created_at>? AND created_at<?)"},
      {"the next sale of a period walk",
       "SELECT created_at FROM sales WHERE created_at >= ?1 AND (?2 = 0 OR created_at > ?1) AND created_at <= ?3 "
       "AND status != ?4 ORDER BY created_at LIMIT 1",
       "SEARCH sales USING COVERING INDEX idx_sales_created_takings (created_at>? AND created_at<?)"},
      {"the lines of a range of sales",
       "SELECT si.sale_id, si.product_id, si.quantity, si.line_total FROM sale_items si JOIN sales s ON si.sale_id = "
       "s.id "
       "WHERE s.created_at >= ?1 AND s.created_at <= ?2 AND s.status != ?3",
       "SEARCH s USING COVERING INDEX idx_sales_created_takings (created_at>? AND created_at<?); "
       "SEARCH si USING COVERING INDEX idx_sale_items_sale_lines (sale_id=?)"},
      {"a line's stored name", "SELECT product_name FROM sale_items WHERE sale_id = ?1 AND product_id = ?2 LIMIT 1",
       "SEARCH sale_items USING COVERING INDEX idx_sale_items_sale_lines (sale_id=? AND product_id=?)"},
      {"a product's newest movements",
       "SELECT id, quantity_change FROM inventory_movements WHERE product_id = ?1 ORDER BY created_at DESC LIMIT ?2",
       "SEARCH inventory_movements USING INDEX idx_inventory_movements_product (product_id=?)"},
  };
  for (const auto& r : reads) EXPECT_EQ(plan_text(conn, r.sql), r.plan) << r.read;

  CapturedLog schema(log::kSchema);
  start();
  EXPECT_EQ(schema.infos(), (std::vector<std::string>{"Database migrations completed"}));
}

// ---- step 13: held bills of tables become table orders ---------------------------------

class HeldBillMoveTest : public MigrationTest {
 protected:
  void SetUp() override {
    MigrationTest::SetUp();
    start();
    auto conn = raw();
    conn.exec("INSERT INTO users (id, username, password_hash, full_name, role) VALUES (1, 'u', 'x', 'U', 'admin')");
    conn.exec("INSERT INTO tables_restaurant (id, name) VALUES (1, 'T1'), (2, 'T2'), (3, 'T3'), (4, 'T4'), (5, 'T5')");
  }
  void hold(SQLite::Database& conn, int id, std::optional<int> table, const std::string& items_json) {
    SQLite::Statement insert(conn,
                             "INSERT INTO held_bills (id, label, user_id, table_id, items_json, notes) "
                             "VALUES (?1, ?2, 1, ?3, ?4, 'keep warm')");
    insert.bind(1, id);
    insert.bind(2, "Bill " + std::to_string(id));
    if (table)
      insert.bind(3, *table);
    else
      insert.bind(3);
    insert.bind(4, items_json);
    insert.exec();
  }
  Rows held_ids() {
    auto conn = raw();
    return rows_of(conn, "held_bills", {"id"});
  }
  Rows orders() {
    auto conn = raw();
    return rows_of(conn, "table_orders", {"table_id", "status", "opened_by"});
  }
  Rows lines() {
    auto conn = raw();
    return rows_of(conn, "table_order_items",
                   {"order_id", "product_id", "name", "code", "price", "quantity", "gst_rate", "is_bar", "kot_number",
                    "voided_at", "tax_regime"});
  }
};

TEST_F(HeldBillMoveTest, GoodBillsMoveWholeAndOthersStayHeldBills) {
  {
    auto conn = raw();
    hold(conn, 10, 1,
         R"([{"name":"Idli","price":40},
             {"product_id":5,"name":"Lassi","code":"L1","price":60.5,"quantity":2,"gst_rate":5,"is_bar":true},
             7,
             {"product_id":3.0,"name":9,"price":"12","is_bar":1},
             {"product_id":9223372036854775808,"quantity":1e1}])");
    hold(conn, 11, 1, R"([{"name":"Vada","price":30}])");  // same table: waits for the first to close
    hold(conn, 12, 2, "[]");  // an empty list: an order without lines
    hold(conn, 13, 3, R"({"name":"Dosa"})");  // not a list: stays a held bill
    hold(conn, 14, 4, "not json at all");  // unreadable: stays a held bill
    hold(conn, 15, 99, "[]");  // no such table: the order is refused
    hold(conn, 16, std::nullopt, R"([{"name":"Tea"}])");  // a counter bill, not a table's
  }
  CapturedLog schema(log::kSchema);
  start();
  auto conn = raw();
  const auto order_of = [&](int table) {
    SQLite::Statement q(conn, "SELECT id FROM table_orders WHERE table_id = ?1");
    q.bind(1, table);
    return q.executeStep() ? q.getColumn(0).getInt64() : -1;
  };
  const auto first = order_of(1), second = order_of(2);
  EXPECT_EQ(schema.infos(), (std::vector<std::string>{"Moved held bill 10 to table order " + std::to_string(first),
                                                      "Moved held bill 12 to table order " + std::to_string(second),
                                                      "Database migrations completed"}));
  EXPECT_EQ(orders(), (Rows{"1|open|1", "2|open|1"}));
  const std::string o = std::to_string(first);
  EXPECT_EQ(lines(),
            (Rows{o + "|0|Idli|NULL|40.0|1.0|0.0|0|NULL|NULL|gst", o + "|5|Lassi|L1|60.5|2.0|5.0|1|NULL|NULL|gst",
                  o + "|0|Item|NULL|0.0|1.0|0.0|0|NULL|NULL|gst", o + "|0|Item|NULL|0.0|1.0|0.0|0|NULL|NULL|gst",
                  o + "|0|Item|NULL|0.0|10.0|0.0|0|NULL|NULL|gst"}));
  EXPECT_EQ(held_ids(), (Rows{"11", "13", "14", "15", "16"}));
}

TEST_F(HeldBillMoveTest, AWaitingBillMovesOnceItsTableIsFreeAndNeverTwice) {
  {
    auto conn = raw();
    hold(conn, 10, 1, R"([{"name":"Idli","price":40}])");
    hold(conn, 11, 1, R"([{"name":"Vada","price":30}])");
  }
  start();
  EXPECT_EQ(held_ids(), (Rows{"11"}));
  {
    auto conn = raw();
    conn.exec("UPDATE table_orders SET status = 'closed' WHERE table_id = 1");
  }
  start();
  start();
  EXPECT_EQ(held_ids(), Rows{});
  EXPECT_EQ(orders(), (Rows{"1|closed|1", "1|open|1"}));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_order_items"), 2);
}

TEST_F(HeldBillMoveTest, AMoveThatFailsPartWayLeavesNoOrderAndTheBill) {
  struct Case {
    const char* what;
    const char* trigger;
  };
  for (const Case& c : {Case{"a line cannot be written",
                             "CREATE TRIGGER block BEFORE INSERT ON table_order_items WHEN NEW.name = 'Vada' "
                             "BEGIN SELECT RAISE(ABORT, 'line refused'); END"},
                        Case{"the bill cannot be deleted",
                             "CREATE TRIGGER block BEFORE DELETE ON held_bills "
                             "BEGIN SELECT RAISE(ABORT, 'delete refused'); END"}}) {
    SCOPED_TRACE(c.what);
    {
      auto conn = raw();
      conn.exec("DELETE FROM table_order_items");
      conn.exec("DELETE FROM table_orders");
      conn.exec("DELETE FROM held_bills");
      hold(conn, 10, 1, R"([{"name":"Idli","price":40},{"name":"Vada","price":30}])");
      conn.exec(c.trigger);
    }
    start();
    start();  // tried again, still whole or nothing
    EXPECT_EQ(orders(), Rows{});
    EXPECT_EQ(lines(), Rows{});
    EXPECT_EQ(held_ids(), (Rows{"10"}));
    {
      auto conn = raw();
      conn.exec("DROP TRIGGER block");
    }
    start();
    EXPECT_EQ(orders(), (Rows{"1|open|1"}));
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_order_items"), 2);
    EXPECT_EQ(held_ids(), Rows{});
  }
}

// ---- the recorded steps ------------------------------------------------------------------

// Probe steps write their letter into `ran`, so a case can tell which of them ran.
std::optional<std::string> write_a(SQLite::Database& conn) {
  conn.exec("INSERT INTO ran (step) VALUES ('a')");
  return std::nullopt;
}
std::optional<std::string> write_b(SQLite::Database& conn) {
  conn.exec("INSERT INTO ran (step) VALUES ('b')");
  return std::nullopt;
}
std::optional<std::string> write_c(SQLite::Database& conn) {
  conn.exec("INSERT INTO ran (step) VALUES ('c')");
  return std::nullopt;
}
// Writes, then fails: what it wrote must not stay.
std::optional<std::string> write_b_then_fail(SQLite::Database& conn) {
  conn.exec("INSERT INTO ran (step) VALUES ('b')");
  return std::string("the probe refuses");
}
// Writes, then meets an engine failure.
std::optional<std::string> write_b_then_raise(SQLite::Database& conn) {
  conn.exec("INSERT INTO ran (step) VALUES ('b')");
  conn.exec("INSERT INTO no_such_table (x) VALUES (1)");
  return std::nullopt;
}

const db::RecordedStep kProbeSteps[] = {{"write a", write_a}, {"write b", write_b}, {"write c", write_c}};

class RecordedStepsTest : public ::testing::Test {
 protected:
  RecordedStepsTest() : conn_((dir_.path() / "steps.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    conn_.exec("CREATE TABLE ran (step TEXT NOT NULL)");
  }
  void record(int version) { conn_.exec("PRAGMA user_version = " + std::to_string(version)); }
  int recorded() { return conn_.execAndGet("PRAGMA user_version").getInt(); }
  Rows ran() { return rows_of(conn_, "ran", {"step"}); }

  TempDir dir_;
  SQLite::Database conn_;
};

TEST_F(RecordedStepsTest, AFileAtEachRecordedVersionRunsOnlyTheLaterSteps) {
  const struct {
    int record;
    Rows ran;
    int record_after;
  } cases[] = {
      {0, {"a", "b", "c"}, 3},
      {1, {"b", "c"}, 3},
      {2, {"c"}, 3},
      {3, {}, 3},
      {7, {}, 7},  // a file of a later version: nothing runs, its record stays
  };
  for (const auto& c : cases) {
    conn_.exec("DELETE FROM ran");
    record(c.record);
    db::run_recorded_steps(conn_, kProbeSteps);
    EXPECT_EQ(ran(), c.ran) << "record " << c.record;
    EXPECT_EQ(recorded(), c.record_after) << "record " << c.record;
    // A second start runs nothing more.
    db::run_recorded_steps(conn_, kProbeSteps);
    EXPECT_EQ(ran(), c.ran) << "record " << c.record << ", second start";
  }
}

TEST_F(RecordedStepsTest, AFailingStepLeavesTheRecordWhereItWasAndNothingOfItself) {
  const struct {
    const char* what;
    db::RecordedStep failing;
    std::string error;
  } cases[] = {
      {"a refusal", {"write b", write_b_then_fail}, "Could not write b: the probe refuses"},
      {"an engine failure", {"write b", write_b_then_raise}, "Could not write b: no such table: no_such_table"},
  };
  for (const auto& c : cases) {
    conn_.exec("DELETE FROM ran");
    record(0);
    const db::RecordedStep steps[] = {{"write a", write_a}, c.failing, {"write c", write_c}};
    CapturedLog schema(log::kSchema);
    db::run_recorded_steps(conn_, steps);
    EXPECT_EQ(schema.errors(), (std::vector<std::string>{c.error})) << c.what;
    EXPECT_EQ(ran(), (Rows{"a"})) << c.what << ": the failing step's write and the later steps stay out";
    EXPECT_EQ(recorded(), 1) << c.what;
    EXPECT_NE(sqlite3_get_autocommit(conn_.getHandle()), 0) << c.what << ": a transaction was left open";
    // Mended, the next start goes on from the failed step.
    db::run_recorded_steps(conn_, kProbeSteps);
    EXPECT_EQ(ran(), (Rows{"a", "b", "c"})) << c.what;
    EXPECT_EQ(recorded(), 3) << c.what;
  }
}

TEST_F(MigrationTest, AFreshFileRecordsEveryStep) {
  start();
  EXPECT_EQ(scalar_int("PRAGMA user_version"), static_cast<long long>(db::recorded_steps().size()));
}

// The product search's insert trigger as an older version wrote it.
const char* const kOlderSearchTrigger =
    "DROP TRIGGER product_search_insert;"
    "CREATE TRIGGER product_search_insert AFTER INSERT ON products BEGIN "
    "INSERT INTO product_search (rowid, name) VALUES (NEW.id, NEW.name); END;";

// A file whose product search triggers are an older version's, with an index they let
// drift: a record before the renewal gets today's triggers and every product indexed
// again; a record past it is left as it is (its start does not look).
TEST_F(MigrationTest, ChangedSearchTriggersReachAFileWithTheOldOnes) {
  start();
  const std::string today = scalar_text("SELECT sql FROM sqlite_master WHERE name = 'product_search_insert'");
  const long long renewed_at = static_cast<long long>(db::recorded_steps().size());
  const struct {
    long long record;
    bool renewed;
  } cases[] = {{0, true}, {renewed_at, false}};
  for (const auto& c : cases) {
    exec(
        "DELETE FROM products; DELETE FROM product_search;" + std::string(kOlderSearchTrigger) +
        "INSERT INTO products (id, name, sku, price) VALUES (1, 'Assam Tea', 'TEA-001', 120), (2, 'Basmati', 'RICE-5', "
        "80);"
        "DELETE FROM product_search WHERE rowid = 2;"
        "PRAGMA user_version = " +
        std::to_string(c.record));
    CapturedLog schema(log::kSchema);
    start();
    EXPECT_TRUE(schema.errors().empty()) << schema.errors().front();
    EXPECT_EQ(scalar_text("SELECT sql FROM sqlite_master WHERE name = 'product_search_insert'") == today, c.renewed)
        << "record " << c.record;
    EXPECT_EQ(rows("SELECT rowid, name, sku FROM product_search ORDER BY rowid"),
              (c.renewed ? Rows{"1|Assam Tea|TEA-001", "2|Basmati|RICE-5"} : Rows{"1|Assam Tea|NULL"}))
        << "record " << c.record;
    EXPECT_EQ(scalar_int("PRAGMA user_version"), renewed_at);
  }
}

// ---- the shape an older file reaches ----------------------------------------------------

// The committed schema file run in an empty database, as a newcomer would load it: the
// shape of a fresh file, and the record it stands at.
struct WrittenSchema {
  std::vector<std::string> shape;
  std::int64_t record = -1;
};

WrittenSchema written_schema() {
  std::ifstream in(OSTRIVEL_SCHEMA_FILE);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << OSTRIVEL_SCHEMA_FILE << " cannot be read";
  SQLite::Database conn(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  conn.exec(text.str());
  return {db::schema_shape(conn), conn.execAndGet("PRAGMA user_version").getInt64()};
}

// What `got` has that `want` lacks ("+ "), and what it lacks ("- "), one line each.
std::string shape_difference(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  std::vector<std::string> extra, missing;
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
  std::string out;
  for (const auto& line : extra) out += "+ " + line + "\n";
  for (const auto& line : missing) out += "- " + line + "\n";
  return out;
}

// The tables the steps fill from others (the product search, the sale lines by day, the
// stock figures): a step may file them afresh, so only the shop's own rows are compared.
bool is_derived(const std::string& table) {
  return table.starts_with("product_search") || table.starts_with("sale_day") || table.starts_with("stock_");
}

// A shop's rows that every file from the base schema on can hold: only the columns the
// base schema and the second batch had, in the tables the steps change.
const char* const kShopRows = R"SQL(
INSERT INTO users (id, username, password_hash, full_name, role) VALUES
  (1, 'owner', 'x', 'Owner', 'admin'), (2, 'till', 'x', 'Till', 'cashier');
INSERT INTO categories (id, name) VALUES (1, 'Tea');
INSERT INTO products (id, item_code, name, sku, category_id, price, stock_quantity, low_stock_threshold) VALUES
  (1, 'A1', 'Masala Chai', 'TEA-1', 1, 20, 50, 10), (2, 'A2', 'Samosa', NULL, 1, 15, 3, 10);
INSERT INTO inventory_movements (id, product_id, type, quantity_change, reference_id, reason, user_id, created_at) VALUES
  (1, 1, 'purchase', 50, NULL, 'opening', 1, '2024-11-02 09:00:00'),
  (2, 2, 'sale', -2, 1, NULL, 2, '2024-11-02 10:15:00');
INSERT INTO sales (id, invoice_number, user_id, subtotal, total, payment_method, payment_status, created_at) VALUES
  (1, 'INV/24-25/0031', 2, 30, 31.5, 'upi', 'completed', '2024-11-02 10:15:00');
INSERT INTO sale_items (id, sale_id, product_id, item_code, product_name, quantity, unit_price, gst_rate, cgst_amount,
                        sgst_amount, taxable_amount, line_total) VALUES
  (1, 1, 2, 'A2', 'Samosa', 2, 15, 5, 0.75, 0.75, 30, 31.5);
INSERT INTO sale_payments (id, sale_id, amount, method, created_at) VALUES (1, 1, 31.5, 'upi', '2024-11-02 10:15:00');
INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, total) VALUES
  (1, 'CN/24-25/0001', 1, 'INV/24-25/0031', 1, 15, 15.75);
INSERT INTO return_items (id, return_id, sale_item_id, product_id, product_name, quantity, unit_price, tax_amount,
                          line_total) VALUES (1, 1, 1, 2, 'Samosa', 1, 15, 0.75, 15.75);
INSERT INTO tables_restaurant (id, name) VALUES (1, 'T1');
INSERT INTO table_orders (id, table_id, status, opened_by, opened_at, sale_id, order_no, invoice_number) VALUES
  (1, 1, 'closed', 2, '2024-11-02 10:00:00', 1, 4, 'INV/24-25/0031');
INSERT INTO table_order_items (id, order_id, product_id, name, code, price, quantity, gst_rate, kot_number) VALUES
  (1, 1, 2, 'Samosa', 'A2', 15, 2, 5, 1);
INSERT INTO parties (id, name, type) VALUES (1, 'Dairy Co', 'vendor');
)SQL";

class OlderShapeTest : public MigrationTest {
 protected:
  // Starts again from no file at all.
  void forget_the_file() {
    state_.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db_file().string() + suffix);
  }

  // Starts the file as it is and expects the shape of a fresh file, with every row that
  // was in it before still there as it was (the rows the start adds, such as the default
  // settings, aside), over the columns it had then but those the steps change on purpose
  // ("table.column").
  void expect_brought_up_to_date(const std::string& what, const std::set<std::string>& changed_on_purpose = {}) {
    std::map<std::string, Rows> before;
    std::map<std::string, std::vector<std::string>> columns;
    {
      auto conn = raw();
      for (const auto& table : names_of(conn, "table")) {
        if (is_derived(table)) continue;
        for (const auto& column : columns_of(conn, table))
          if (!changed_on_purpose.count(table + "." + column)) columns[table].push_back(column);
        before[table] = rows_of(conn, table, columns[table]);
      }
    }
    start();
    auto conn = raw();
    EXPECT_EQ(shape_difference(expected_, db::schema_shape(conn)), "") << what;
    for (auto& [table, rows] : before) {
      Rows after = rows_of(conn, table, columns[table]);
      std::sort(rows.begin(), rows.end());
      std::sort(after.begin(), after.end());
      Rows lost;
      std::set_difference(rows.begin(), rows.end(), after.begin(), after.end(), std::back_inserter(lost));
      EXPECT_EQ(lost, Rows{}) << what << ": rows of " << table << " lost or changed";
    }
  }

  const WrittenSchema written_ = written_schema();
  const std::vector<std::string>& expected_ = written_.shape;
};

TEST_F(OlderShapeTest, AFreshFileHasTheShapeAndTheRecordTheSchemaFileWrites) {
  start();
  auto conn = raw();
  EXPECT_EQ(shape_difference(expected_, db::schema_shape(conn)), "")
      << "src/db/current_schema.sql is stale: cmake --build build --target refresh_schema";
  EXPECT_EQ(written_.record, static_cast<std::int64_t>(db::recorded_steps().size()))
      << "src/db/current_schema.sql does not stand at the last recorded step: cmake --build build --target "
         "refresh_schema";
}

// Each older shape these tests write reaches the shape of a fresh file at its first start.
TEST_F(OlderShapeTest, EachOlderFileReachesTheShapeOfAFreshFileWithItsRows) {
  const auto from_fresh = [&](const std::string& sql) {
    return [this, sql] {
      start();
      exec(sql);
    };
  };
  const auto at_record_before = [&](const char* step, const std::string& sql) {
    return [this, step, sql] {
      start();
      exec(sql + "PRAGMA user_version = " + std::to_string(step_named(step)) + ";");
    };
  };
  const struct {
    const char* what;
    std::function<void()> write;
    std::set<std::string> changed_on_purpose;
  } cases[] = {
      {"an earlier version's tables and rows",
       [this] { write_older_database(kOlderTables, kOlderRows); },
       {"table_orders.status"}},  // "settled" became "closed"
      {"recipes that could not be made",
       from_fresh(std::string(kShopRows) +
                  "DROP TABLE recipe_items; ALTER TABLE products DROP COLUMN is_raw_material;")},
      {"a speed index that could not be made",
       from_fresh(std::string(kShopRows) + "DROP INDEX idx_products_sku_nocase;")},
      {"the covered indexes of an earlier version",
       from_fresh(std::string(kShopRows) + kCoveredIndexesOfAnEarlierVersion)},
      {"sales before the round-off was kept",
       at_record_before("keep what each sale was rounded by",
                        std::string(kShopRows) + "ALTER TABLE sales DROP COLUMN round_off_amount;")},
      {"returns before their pieces were kept",
       at_record_before("keep the pieces of each refund", std::string(kShopRows) + without_refund_pieces())},
      {"returned lines before their rounding difference was kept",
       at_record_before("keep the rounding difference of each returned line apart",
                        std::string(kShopRows) + "ALTER TABLE return_items DROP COLUMN rounding_difference;")},
      {"the product search triggers of an older version",
       at_record_before("renew the product search triggers", std::string(kOlderSearchTrigger) + kShopRows)},
  };
  for (const auto& c : cases) {
    forget_the_file();
    c.write();
    state_.reset();
    expect_brought_up_to_date(c.what, c.changed_on_purpose);
  }
}

// Each recorded step from the record before it: a file that the steps before it made, with
// a shop's rows in it, reaches the shape of a fresh file and keeps every row.
TEST_F(OlderShapeTest, EachRecordedStepRunsFromTheRecordBeforeIt) {
  const auto steps = db::recorded_steps();
  for (std::size_t record = 0; record < steps.size(); ++record) {
    const std::string what = std::string("from the record before \"") + steps[record].what + "\"";
    forget_the_file();
    std::filesystem::create_directories(data_dir());
    {
      // Made as the program makes its connection, so each step runs as it runs at a start.
      CapturedLog making(log::kSchema);
      SQLite::Database conn(db_file().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      ASSERT_TRUE(db::prepare_connection(conn).ok()) << what;
      conn.exec(db::BASE_SCHEMA);
      ASSERT_TRUE(db::migrate(conn).ok()) << what;
      db::run_recorded_steps(conn, steps.first(record));
      ASSERT_EQ(making.errors(), std::vector<std::string>{}) << what;
      ASSERT_EQ(conn.execAndGet("PRAGMA user_version").getInt64(), static_cast<std::int64_t>(record)) << what;
      conn.exec(kShopRows);
    }
    CapturedLog schema(log::kSchema);
    expect_brought_up_to_date(what);
    EXPECT_TRUE(schema.errors().empty()) << what << ": " << schema.errors().front();
    EXPECT_EQ(scalar_int("PRAGMA user_version"), static_cast<long long>(steps.size())) << what;
  }
}

}  // namespace
}  // namespace ostrivel::testing
