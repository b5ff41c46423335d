#include "db/steps/recorded.hpp"

#include "db/steps/step_tools.hpp"

namespace ostrivel::db::steps {

// The products short of stock in the reorder view's order (what is out first, then by the
// share of the threshold left, then name and id), only those the view lists. The
// expressions are the view's ORDER BY as the inventory commands write it, term for term:
// the engine walks this index only for an order it matches exactly.
const char* const kEmptiestIndex =
    "CREATE INDEX IF NOT EXISTS idx_products_emptiest ON products((stock_quantity > 0), "
    "(CASE WHEN low_stock_threshold <= 0 THEN 0.0 ELSE stock_quantity * 1.0 / low_stock_threshold END), name, id) "
    "WHERE is_active = 1 AND track_inventory = 1 AND stock_quantity <= low_stock_threshold";

// The category cards count each category's active products from the category index
// alone, which now carries the flag, and the reorder view reads its page from the index
// above: both read every product before. The category index keeps its name, which the
// base schema then finds made.
std::optional<std::string> index_counts_and_shortages(SQLite::Database& conn) {
  try {
    conn.exec("DROP INDEX IF EXISTS idx_products_category");
    conn.exec("CREATE INDEX idx_products_category ON products(category_id, is_active)");
    conn.exec(kEmptiestIndex);
    return std::nullopt;
  } catch (const SQLite::Exception& e) {
    return std::string(e.what());
  }
}

}  // namespace ostrivel::db::steps
