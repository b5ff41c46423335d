// Start-up: the data folder, the file, its pragmas, the base schema and the defaults,
// on a first start and on every later one.
#include <spdlog/sinks/ostream_sink.h>

#include <fstream>
#include <set>
#include <sstream>

#include "core/log.hpp"
#include "db/mod.hpp"
#include "db/seed.hpp"
#include "support.hpp"

namespace ostrivel::testing {
namespace {

// Runs the application's start against fresh, used and broken data folders and reads the outcome
// from the database file, the returned error or the log. The fixture tests share one data folder
// and look at the file both through the application's commands and through a connection of their
// own. The failure and log tests call app_setup directly on a temporary folder. The last test
// changes the process environment and puts it back.
std::set<std::string> names_of(SQLite::Database& conn, const std::string& type) {
  // SQLite keeps names beginning with sqlite_ for itself, such as the automatic indexes behind
  // UNIQUE columns, so they are left out.
  SQLite::Statement q(conn, "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%'");
  q.bind(1, type);
  std::set<std::string> names;
  while (q.executeStep()) names.insert(q.getColumn(0).getString());
  return names;
}

using StartupTest = FirstStartTest;

TEST_F(StartupTest, FirstStartCreatesFolderFileAndBaseSchema) {
  // The fixture's data folder sits two levels below a fresh folder: both were created.
  EXPECT_TRUE(std::filesystem::is_regular_file(db_file()));
  auto conn = raw();
  const std::set<std::string> tables{"users",
                                     "sessions",
                                     "shifts",
                                     "categories",
                                     "products",
                                     "customers",
                                     "tables_restaurant",
                                     "sales",
                                     "sale_items",
                                     "held_bills",
                                     "inventory_movements",
                                     "activity_logs",
                                     "settings",
                                     "suppliers",
                                     "purchases",
                                     "purchase_items",
                                     "sales_returns",
                                     "return_items"};
  auto found = names_of(conn, "table");
  // Only absence fails: a table beyond those listed passes, so a later step may add one without a
  // change here.
  for (const auto& t : tables) EXPECT_TRUE(found.count(t)) << "missing table " << t;
  auto indexes = names_of(conn, "index");
  for (const char* i : {"idx_products_item_code",
                        "idx_products_barcode",
                        "idx_products_sku",
                        "idx_products_hsn",
                        "idx_products_category",
                        "idx_sales_created",
                        "idx_sales_user",
                        "idx_sales_status",
                        "idx_sale_items_sale",
                        "idx_sale_items_hsn",
                        "idx_inventory_movements_product",
                        "idx_activity_logs_user",
                        "idx_sessions_token",
                        "idx_shifts_user",
                        "idx_held_bills_user",
                        "idx_customers_gstin",
                        "idx_purchases_supplier",
                        "idx_purchases_date",
                        "idx_purchase_items_purchase",
                        "idx_sales_returns_sale",
                        "idx_suppliers_gstin"})
    EXPECT_TRUE(indexes.count(i)) << "missing index " << i;
}

TEST_F(StartupTest, TheConnectionRunsInWalModeWithForeignKeys) {
  // foreign_keys and synchronous belong to a connection, not to the file, so they must be asked of
  // the application's own connection. A newly opened one would answer with its own settings.
  auto guard = db().lock();
  ASSERT_TRUE(guard);
  auto& conn = guard->connection();
  EXPECT_EQ(conn.execAndGet("PRAGMA journal_mode").getString(), "wal");
  EXPECT_EQ(conn.execAndGet("PRAGMA foreign_keys").getInt(), 1);
  EXPECT_EQ(conn.execAndGet("PRAGMA synchronous").getInt(), 2);  // FULL
  // Enforced: a line naming no product is refused, a sale's lines go with it.
  EXPECT_THROW(conn.exec("INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, line_total) "
                         "VALUES (999, 999, 'x', 1, 1, 1)"),
               SQLite::Exception);
}

TEST_F(StartupTest, DefaultSettingsAreExactlyTheTwentyNinePairs) {
  auto conn = raw();
  SQLite::Statement q(conn, "SELECT key, value FROM settings");
  std::map<std::string, std::string> stored;
  while (q.executeStep()) stored[q.getColumn(0).getString()] = q.getColumn(1).getString();
  // Counted before the loop, because stored[key] adds an empty entry for a missing key. Such an
  // entry would equal a default that is itself empty, as upi_id is.
  ASSERT_EQ(stored.size(), 29u);
  for (const auto& [key, value] : db::DEFAULT_SETTINGS) EXPECT_EQ(stored[std::string(key)], value) << key;
  // size() counts bytes, and the single newline below makes the text two lines.
  EXPECT_EQ(stored["invoice_terms"].size(), 83u);
  EXPECT_EQ(std::count(stored["invoice_terms"].begin(), stored["invoice_terms"].end(), '\n'), 1);
  // The rupee sign written as its three UTF-8 bytes, so the check does not depend on how the
  // source file is encoded.
  EXPECT_EQ(stored["currency_symbol"], "\xE2\x82\xB9");
  EXPECT_EQ(stored["business_mode"], "retail");
  EXPECT_EQ(stored["auto_round_off"], "true");
  EXPECT_EQ(stored["service_charge_gst_rate"], "5");
}

TEST_F(StartupTest, ALaterStartKeepsStoredValuesAndRestoresMissingKeys) {
  ok("settings_set_multiple",
     R"({"settings":{"business_name":"Ravi Stores","setup_completed":"true","theme_mode":"dark"}})");
  {
    // The inner block closes this connection before the next start opens the file.
    auto conn = raw();
    conn.exec("DELETE FROM settings WHERE key = 'upi_id'");
    conn.exec("INSERT INTO users (username, password_hash, full_name, role) VALUES ('a', 'h', 'A', 'admin')");
  }
  start();
  auto all = ok("settings_get_all");
  EXPECT_EQ(all["business_name"], "Ravi Stores");
  EXPECT_EQ(all["setup_completed"], "true");
  EXPECT_EQ(all["theme_mode"], "dark");
  // The deleted key is back with its default, which is empty; the count below shows that it is
  // really there and that no key was added twice.
  EXPECT_EQ(all["upi_id"], "");
  EXPECT_EQ(all.size(), 29u);
  // Only the user inserted by hand is there, so neither start adds an account.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM users"), 1);
}

TEST(StartupFailure, AFolderThatCannotBeCreatedOpensNothingElsewhere) {
  TempDir dir;
  // A regular file stands where a parent folder is needed, so creating the folder below it must
  // fail whatever rights the test runs with.
  const auto blocker = dir.path() / "not-a-folder";
  std::ofstream(blocker) << "a file where the data folder's parent should be";
  auto result = app_setup(blocker / "com.zorvi.pos.windows");
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("Could not create app data dir")) << result.error();
  // Nothing was created beside it, and the cwd got no database either.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
  // The path is relative, so this looks in the working directory, where a fallback to a bare file
  // name would have left its database.
  EXPECT_FALSE(std::filesystem::exists("tillora.db"));
}

TEST(StartupFailure, AFileThatIsNotADatabaseEndsTheStart) {
  TempDir dir;
  const auto data = dir.path() / "com.zorvi.pos.windows";
  std::filesystem::create_directories(data);
  std::ofstream(data / "tillora.db") << std::string(4096, 'x');
  auto result = app_setup(data);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("Could not set pragmas") ||
              result.error().starts_with("Failed to run migrations"))
      << result.error();
}

TEST(StartupLog, ThePathReachesOnlyAnAttachedSink) {
  TempDir dir;
  std::ostringstream captured;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
  auto logger = log::target(log::kDb);
  logger->sinks().push_back(sink);
  auto result = app_setup(dir.path() / "com.zorvi.pos.windows");
  // Detached before the ASSERT, which leaves the test when it fails. The sink holds a reference to
  // captured, and a sink left on the logger would write to a stream that is gone.
  logger->sinks().clear();
  ASSERT_TRUE(result.ok()) << result.error();
  const std::string expected =
      "Database path: \"" + (dir.path() / "com.zorvi.pos.windows" / "tillora.db").string() + "\"";
  EXPECT_NE(captured.str().find(expected), std::string::npos) << captured.str();
}

TEST(DataFolder, FollowsXdgDataHomeElseHome) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  // Copied at once, since setenv may invalidate the text getenv points to. Afterwards old_xdg is
  // only compared with null, to tell an unset variable from an empty one.
  const std::string saved = old_xdg ? old_xdg : "";
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/srv/shopdata", 1);
  EXPECT_EQ(db::app_data_dir().value(), std::filesystem::path("/srv/shopdata/com.zorvi.pos.windows"));
  // A relative XDG_DATA_HOME does not count, so the folder falls back to .local/share under HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/ravi", 1);
  EXPECT_EQ(db::app_data_dir().value(), std::filesystem::path("/home/ravi/.local/share/com.zorvi.pos.windows"));
  if (old_xdg)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace ostrivel::testing
