#include "commands/recipes.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <cmath>

#include "commands/inventory.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"

namespace ostrivel::commands {
namespace {

// The fewest digits that read back as the same number, never with an exponent; a whole
// number without a fraction.
RecipeLine line_from_row(RowReader& row) {
  RecipeLine line;
  line.id = row.integer(0);
  line.ingredient_id = row.integer(1);
  line.ingredient_name = row.text(2);
  line.unit = row.text(3);
  line.quantity = row.number(4);
  const double cost_price = row.number(5);
  line.in_stock = row.number(6);
  line.cost = line.quantity * cost_price;
  return line;
}

ShortDish short_dish_from_row(RowReader& row) {
  ShortDish dish;
  dish.product_id = row.integer(0);
  dish.product_name = row.text(1);
  dish.plates_possible = row.number(2);
  dish.limiting_ingredient = row.optional_text(3);
  return dish;
}

}  // namespace

Result<Recipe> load_recipe(SQLite::Database& conn, std::int64_t dish_id) {
  Recipe recipe;
  recipe.product_id = dish_id;
  auto lines = list_rows_or_empty<RecipeLine>(
      log::kRecipes, conn,
      "SELECT r.id, r.ingredient_id, p.name, COALESCE(p.unit, 'unit'), r.quantity, "
      "COALESCE(p.cost_price, 0), COALESCE(p.stock_quantity, 0) "
      "FROM recipe_items r JOIN products p ON p.id = r.ingredient_id "
      "WHERE r.product_id = ?1 ORDER BY p.name",
      [&](SQLite::Statement& query) { query.bind(1, dish_id); }, line_from_row);
  if (!lines) return fail(lines.error());
  recipe.lines = std::move(*lines);
  for (const auto& line : recipe.lines) {
    recipe.total_cost += line.cost;
    if (line.quantity <= 0) continue;
    // Floor, so a stock below zero gives a count below zero.
    const double plates = std::floor(line.in_stock / line.quantity);
    if (!recipe.plates_possible || plates < *recipe.plates_possible) recipe.plates_possible = plates;
  }
  return recipe;
}

Result<bool> deduct_recipe_ingredients(SQLite::Database& conn, std::int64_t dish_id, double sold_quantity,
                                       std::int64_t sale_id, std::int64_t user_id) {
  struct Use {
    std::int64_t ingredient_id;
    double quantity;
  };
  try {
    SQLite::Statement query(conn, "SELECT ingredient_id, quantity FROM recipe_items WHERE product_id = ?1");
    query.bind(1, dish_id);
    // Every line or the whole sale: a failure while stepping, or a line that cannot be
    // read, is not a shorter recipe.
    auto read = read_rows<Use>(query, [](RowReader& row) { return Use{row.integer(0), row.number(1)}; });
    if (!read) return fail(read.error());
    const std::vector<Use>& uses = *read;
    if (uses.empty()) return false;

    const std::string reason =
        "Used making " + text::plain_decimal(sold_quantity) + " x product #" + std::to_string(dish_id);
    for (const auto& use : uses) {
      const double amount = use.quantity * sold_quantity;
      change_tracked_stock(conn, use.ingredient_id, -amount);
      record_movement(conn, use.ingredient_id, "sale", -amount, sale_id, reason, user_id);
    }
    return true;
  } catch (const SQLite::Exception& e) {
    return fail(e.what());
  }
}

Result<Recipe> recipe_get(DbState& db, std::int64_t product_id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Recipe> { return load_recipe(conn, product_id); });
}

Result<Recipe> recipe_save(DbState& db, std::int64_t product_id, std::vector<IncomingLine> lines) {
  // Both checks come before the lock; a dish in its own recipe is told first.
  for (const auto& line : lines)
    if (line.ingredient_id == product_id) return fail(kDishInItsOwnRecipe);
  for (const auto& line : lines)
    if (!(line.quantity > 0)) return fail(kIngredientWithoutQuantity);

  return db.with_connection([&](SQLite::Database& conn) -> Result<Recipe> {
    {
      // All lines replace the old ones, or the old ones stay whole.
      SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
      SQLite::Statement remove(conn, "DELETE FROM recipe_items WHERE product_id = ?1");
      remove.bind(1, product_id);
      remove.exec();
      SQLite::Statement insert(conn,
                               "INSERT INTO recipe_items (product_id, ingredient_id, quantity) VALUES (?1, ?2, ?3)");
      for (const auto& line : lines) {
        insert.reset();
        SQLite::bind(insert, product_id, line.ingredient_id, line.quantity);
        insert.exec();
      }
      transaction.commit();
    }
    return load_recipe(conn, product_id);
  });
}

Result<std::vector<ShortDish>> recipe_short_dishes(DbState& db, std::optional<double> threshold) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<ShortDish>> {
    // The plate count looks at tracked ingredients only and truncates toward zero; the
    // limiting ingredient is picked among all of the dish's lines. A stock or a quantity
    // the reader refuses fails the list rather than counting as no plates.
    SQLite::Statement query(
        conn,
        "SELECT d.id, d.name, MIN(readable_integer(CAST(COALESCE(readable_number(i.stock_quantity, 'stock_quantity'), "
        "0) "
        "/ readable_number(r.quantity, 'quantity') AS INT), 'plates')) AS plates, "
        "(SELECT li.name FROM recipe_items lr JOIN products li ON li.id = lr.ingredient_id "
        "WHERE lr.product_id = d.id AND lr.quantity > 0 "
        "ORDER BY COALESCE(readable_number(li.stock_quantity, 'stock_quantity'), 0) / "
        "readable_number(lr.quantity, 'quantity') ASC LIMIT 1) AS limiting "
        "FROM recipe_items r JOIN products d ON d.id = r.product_id JOIN products i ON i.id = r.ingredient_id "
        "WHERE r.quantity > 0 AND d.is_active = 1 AND i.track_inventory = 1 "
        "GROUP BY d.id, d.name HAVING plates <= ?1 ORDER BY plates ASC");
    query.bind(1, threshold.value_or(5.0));
    return read_rows<ShortDish>(query, short_dish_from_row);
  });
}

void register_recipes_commands(CommandTable& table) {
  table.add("recipe_get", recipe_get, {"productId"});
  table.add("recipe_save", recipe_save, {"productId", "lines"});
  table.add("recipe_short_dishes", recipe_short_dishes, {"threshold"});
}

}  // namespace ostrivel::commands
