#pragma once
// Recipes of restaurant dishes: what one plate of a dish takes out of stock.
#include <SQLiteCpp/Database.h>

#include <cstdint>

#include "core/result.hpp"

namespace ostrivel::commands {

// Takes the ingredients of `quantity` plates of the dish out of stock, one 'sale'
// movement per ingredient referring to the sale. False when the dish has no recipe
// lines (the caller then deducts the product itself). Inside a sale nothing may be
// lost: a failing statement answers the engine's message, and the sale rolls back.
// The caller holds the lock.
Result<bool> deduct_recipe_ingredients(SQLite::Database& conn, std::int64_t dish_id, double quantity,
                                       std::int64_t sale_id, std::int64_t user_id);

}  // namespace ostrivel::commands
