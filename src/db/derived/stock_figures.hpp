#pragma once
// The stock figures of the active products, filed by block of product ids (2,048 ids a
// block) and within a block by category, so that the start screen, the inventory screen
// and the stock report add up a few rows per block instead of every product. Triggers
// mark a block stale whenever a write touches the figures of one of its products,
// whoever writes and with whatever conflict clause (REPLACE included); a stale block is
// filed afresh when the figures are next read.
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrivel::db {

// The figures of the active products of one category: `category_id` is the products'
// category id, none for the products without one. A product whose id, name, category id,
// stock, threshold, price or cost the row reader refuses fails the figures. A product's stock
// is tracked when its flag is true as SQL reads it; it is listed among the stock levels
// when the flag is exactly 1.
struct CategoryFigures {
  std::optional<std::int64_t> category_id;
  std::int64_t products = 0;
  double quantity = 0, cost_value = 0, retail_value = 0;
  // Over the tracked products: above the threshold; above 0 and at most the threshold; at most 0.
  std::int64_t in_stock = 0, low_stock = 0, out_of_stock = 0;
  // Over the listed products, and the part of them at or below their threshold.
  std::int64_t level_total = 0, level_healthy = 0, level_low = 0, level_out = 0, low_out = 0;
  double level_cost = 0, level_retail = 0, reorder_value = 0, low_cost = 0, low_retail = 0;
  // The first product by name, then id, which orders the categories.
  std::string first_name;
  std::int64_t first_id = 0;
};

// A tracked product at or below its threshold.
struct Shortage {
  double stock = 0;
  std::string name;
  std::int64_t id = 0;
};

// Every category that has a counted product, in no particular order, and the ten
// shortages with the least stock (equal stock in name, then id order).
struct StockFigures {
  std::vector<CategoryFigures> categories;
  std::vector<Shortage> restock;
};

constexpr std::size_t kRestockRows = 10;

// The figures: from the filed blocks, filing the stale ones first; from one pass over the
// products when the filed blocks are missing or the stale ones cannot be filed. Raises
// the engine's failure of that pass, or the reader's refusal of a product.
StockFigures read_stock_figures(SQLite::Database& conn);

// Creates the filed blocks, their stale marks and the triggers, with every block of the
// products already stored marked stale. The engine's message when it fails.
std::optional<std::string> install_stock_figures(SQLite::Database& conn);

}  // namespace ostrivel::db
