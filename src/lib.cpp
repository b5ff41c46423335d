#include "lib.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "commands/amc.hpp"
#include "commands/apps.hpp"
#include "commands/auth.hpp"
#include "commands/chats.hpp"
#include "commands/customers.hpp"
#include "commands/held_bills.hpp"
#include "commands/inventory.hpp"
#include "commands/numbering.hpp"
#include "commands/parties.hpp"
#include "commands/products.hpp"
#include "commands/purchase_orders.hpp"
#include "commands/purchase_returns.hpp"
#include "commands/purchases.hpp"
#include "commands/recipes.hpp"
#include "commands/reports.hpp"
#include "commands/restaurant_reports.hpp"
#include "commands/sales.hpp"
#include "commands/sales_returns.hpp"
#include "commands/services.hpp"
#include "commands/settings.hpp"
#include "commands/setup.hpp"
#include "commands/table_orders.hpp"
#include "commands/tables.hpp"
#include "commands/tasks.hpp"
#include "commands/users.hpp"
#include "db/mod.hpp"

namespace ostrivel {

CommandTable build_command_table() {
  CommandTable table;
  commands::register_auth_commands(table);
  commands::register_settings_commands(table);
  commands::register_setup_commands(table);
  commands::register_numbering_commands(table);
  commands::register_users_commands(table);
  commands::register_parties_commands(table);
  commands::register_services_commands(table);
  commands::register_tables_commands(table);
  commands::register_table_orders_commands(table);
  commands::register_restaurant_reports_commands(table);
  commands::register_purchases_commands(table);
  commands::register_purchase_orders_commands(table);
  commands::register_purchase_returns_commands(table);
  commands::register_tasks_commands(table);
  commands::register_chats_commands(table);
  commands::register_amc_commands(table);
  commands::register_apps_commands(table);
  commands::register_products_commands(table);
  commands::register_inventory_commands(table);
  commands::register_recipes_commands(table);
  commands::register_sales_commands(table);
  commands::register_sales_returns_commands(table);
  commands::register_held_bills_commands(table);
  commands::register_customers_commands(table);
  commands::register_reports_commands(table);
  return table;
}

const CommandTable& command_table() {
  static const CommandTable table = build_command_table();
  return table;
}

namespace {

// None when `conn` takes writes; else the fatal text, naming `data_dir`. A database that
// opens and reads but cannot be written (a read-only folder or file) would let nobody sign
// in and save no bill.
std::optional<std::string> unwritable(SQLite::Database& conn, const std::filesystem::path& data_dir) {
  sqlite3* handle = conn.getHandle();
  int code = sqlite3_db_readonly(handle, "main") == 1 ? SQLITE_READONLY : SQLITE_OK;
  std::string reason = code == SQLITE_OK ? "" : "attempt to write a readonly database";
  if (code == SQLITE_OK) {
    // Takes the write lock without writing: a file the engine opened for reading only, or
    // whose journal it cannot write, refuses it.
    code = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
      sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
      return std::nullopt;
    }
    reason = sqlite3_errmsg(handle);
  }
  // Busy (another copy of the program is writing) is no reason to stop: it passes.
  if ((code & 0xff) != SQLITE_READONLY && (code & 0xff) != SQLITE_CANTOPEN && (code & 0xff) != SQLITE_PERM)
    return std::nullopt;
  return "Could not write to the data folder " + data_dir.string() + ": " + reason;
}

}  // namespace

Result<std::unique_ptr<DbState>> app_setup(const std::filesystem::path& data_dir) {
  // A file already there is tried before anything is run on it, so that a read-only one
  // is named as such rather than by the first step that would have written it.
  std::error_code ec;
  const auto file = data_dir / db::kDatabaseFileName;
  if (std::filesystem::is_regular_file(file, ec)) {
    try {
      SQLite::Database probe(file.string(), SQLITE_OPEN_READWRITE, 5000);
      if (auto refusal = unwritable(probe, data_dir)) return fail(*refusal);
    } catch (const SQLite::Exception&) {
      // what cannot be opened at all is told by the start-up's own steps
    }
  }
  auto conn = db::init_database(data_dir);
  if (!conn) return fail(conn.error());
  return std::make_unique<DbState>(std::move(conn.value()));
}

void exit_on_startup_failure(const std::string& text) {
  std::fprintf(stderr, "Failed to setup app: %s\n", text.c_str());
  std::exit(1);
}

}  // namespace ostrivel
