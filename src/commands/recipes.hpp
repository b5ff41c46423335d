#pragma once
// Recipes of dishes in `recipe_items`: the ingredient products and what one plate uses of
// each. A product with recipe lines is a dish; selling it takes its ingredients out of
// stock instead of the dish itself.
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

inline constexpr const char* kDishInItsOwnRecipe = "A dish cannot be an ingredient of itself.";
inline constexpr const char* kIngredientWithoutQuantity = "Every ingredient needs a quantity greater than zero.";

struct RecipeLine {
  static constexpr const char* record_name = "RecipeLine";
  std::int64_t id = 0;
  std::int64_t ingredient_id = 0;
  std::string ingredient_name;
  std::string unit;
  double quantity = 0;  // per plate, in the ingredient's unit
  double cost = 0;  // quantity x the ingredient's cost price
  double in_stock = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("ingredient_id", s.ingredient_id);
    v("ingredient_name", s.ingredient_name);
    v("unit", s.unit);
    v("quantity", s.quantity);
    v("cost", s.cost);
    v("in_stock", s.in_stock);
  }
};

struct Recipe {
  static constexpr const char* record_name = "Recipe";
  std::int64_t product_id = 0;
  std::vector<RecipeLine> lines;  // by ingredient name
  double total_cost = 0;
  std::optional<double> plates_possible;  // none when no line uses anything
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("product_id", s.product_id);
    v("lines", s.lines);
    v("total_cost", s.total_cost);
    v("plates_possible", s.plates_possible);
  }
};

// A dish that stock allows to be made only a few more times.
struct ShortDish {
  static constexpr const char* record_name = "ShortDish";
  std::int64_t product_id = 0;
  std::string product_name;
  double plates_possible = 0;
  std::optional<std::string> limiting_ingredient;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("product_id", s.product_id);
    v("product_name", s.product_name);
    v("plates_possible", s.plates_possible);
    v("limiting_ingredient", s.limiting_ingredient);
  }
};

// One line of a recipe as the editor sends it.
struct IncomingLine {
  static constexpr const char* record_name = "IncomingLine";
  std::int64_t ingredient_id = 0;
  double quantity = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("ingredient_id", s.ingredient_id);
    v("quantity", s.quantity);
  }
};

// ---- for the sale (caller holds the lock) ------------------------------------------------

// The dish's recipe; the empty recipe when its statement cannot be prepared, the failure
// when a line cannot be read.
Result<Recipe> load_recipe(SQLite::Database& conn, std::int64_t dish_id);

// Takes the ingredients of `sold_quantity` plates out of stock, each with a 'sale' ledger
// row that refers to the sale. False when the product has no recipe lines: the caller
// then takes the product itself out of stock. Inside a sale nothing may be lost, so a
// statement that fails (the read of the lines included) answers the engine's message
// and the sale rolls back whole.
Result<bool> deduct_recipe_ingredients(SQLite::Database& conn, std::int64_t dish_id, double sold_quantity,
                                       std::int64_t sale_id, std::int64_t user_id);

// ---- the commands ---------------------------------------------------------------------------

Result<Recipe> recipe_get(DbState& db, std::int64_t product_id);
// Replaces the dish's whole recipe, or keeps the old one whole when any line fails.
Result<Recipe> recipe_save(DbState& db, std::int64_t product_id, std::vector<IncomingLine> lines);
Result<std::vector<ShortDish>> recipe_short_dishes(DbState& db, std::optional<double> threshold);

void register_recipes_commands(CommandTable& table);

}  // namespace ostrivel::commands
