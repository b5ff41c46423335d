#include "commands/recipes.hpp"

#include <SQLiteCpp/Statement.h>

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "commands/inventory.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

// The shortest decimal that reads back as the same number, never with an exponent;
// a whole number without a fraction.
std::string plain_decimal(double value) {
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

}  // namespace

Result<bool> deduct_recipe_ingredients(SQLite::Database& conn, std::int64_t dish_id, double quantity,
                                       std::int64_t sale_id, std::int64_t user_id) {
  std::vector<std::pair<std::int64_t, double>> lines;
  try {
    SQLite::Statement query(conn, "SELECT ingredient_id, quantity FROM recipe_items WHERE product_id = ?1");
    query.bind(1, dish_id);
    while (query.executeStep()) {
      RowReader row(query);
      const std::int64_t ingredient = row.integer(0);
      const double per_plate = row.number(1);
      if (row.ok()) lines.emplace_back(ingredient, per_plate);
    }
  } catch (const SQLite::Exception& e) {
    return fail(e.what());
  }
  if (lines.empty()) return false;

  const std::string reason = "Used making " + plain_decimal(quantity) + " x product #" + std::to_string(dish_id);
  try {
    for (const auto& [ingredient, per_plate] : lines) {
      const double amount = per_plate * quantity;
      SQLite::Statement update(conn,
                               "UPDATE products SET stock_quantity = stock_quantity - ?1, updated_at = datetime('now') "
                               "WHERE id = ?2 AND track_inventory = 1");
      update.bind(1, amount);
      update.bind(2, ingredient);
      update.exec();
      record_movement(conn, ingredient, "sale", -amount, sale_id, reason, user_id);
    }
  } catch (const SQLite::Exception& e) {
    return fail(e.what());
  }
  return true;
}

}  // namespace ostrivel::commands
