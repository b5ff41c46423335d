#include "commands/inventory.hpp"

#include <SQLiteCpp/Statement.h>

namespace ostrivel::commands {

void change_stock(SQLite::Database& conn, std::int64_t product_id, double change) {
  SQLite::Statement update(conn,
                           "UPDATE products SET stock_quantity = stock_quantity + ?1, updated_at = datetime('now') "
                           "WHERE id = ?2");
  update.bind(1, change);
  update.bind(2, product_id);
  update.exec();
}

void record_movement(SQLite::Database& conn, std::int64_t product_id, const std::string& type,
                     double quantity_change, std::optional<std::int64_t> reference_id,
                     const std::optional<std::string>& reason, std::int64_t user_id) {
  SQLite::Statement insert(conn,
                           "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, reason, "
                           "user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.bind(1, product_id);
  insert.bind(2, type);
  insert.bind(3, quantity_change);
  if (reference_id) insert.bind(4, *reference_id);
  else insert.bind(4);
  if (reason) insert.bind(5, *reason);
  else insert.bind(5);
  insert.bind(6, user_id);
  insert.exec();
}

}  // namespace ostrivel::commands
