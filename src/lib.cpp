#include "lib.hpp"

#include <cstdio>
#include <cstdlib>

#include "commands/auth.hpp"
#include "commands/inventory.hpp"
#include "commands/numbering.hpp"
#include "commands/parties.hpp"
#include "commands/products.hpp"
#include "commands/recipes.hpp"
#include "commands/services.hpp"
#include "commands/settings.hpp"
#include "commands/setup.hpp"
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
  commands::register_products_commands(table);
  commands::register_inventory_commands(table);
  commands::register_recipes_commands(table);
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
