#include "lib.hpp"

#include <cstdio>
#include <cstdlib>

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

Result<std::unique_ptr<DbState>> app_setup(const std::filesystem::path& data_dir) {
  auto conn = db::init_database(data_dir);
  if (!conn) return fail(conn.error());
  return std::make_unique<DbState>(std::move(conn.value()));
}

void exit_on_startup_failure(const std::string& text) {
  std::fprintf(stderr, "Failed to setup app: %s\n", text.c_str());
  std::exit(1);
}

}  // namespace ostrivel
