#pragma once
// Stock: the stock columns of `products` and the movement ledger `inventory_movements`
// that every stock change by a document or an adjustment writes one row into.
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

struct StockLevel {
  static constexpr const char* record_name = "StockLevel";
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> sku;
  double stock_quantity = 0;
  double low_stock_threshold = 0;
  std::string unit;
  std::optional<std::string> category_name;
  double price = 0;
  double cost_price = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("sku", s.sku);
    v("stock_quantity", s.stock_quantity);
    v("low_stock_threshold", s.low_stock_threshold);
    v("unit", s.unit);
    v("category_name", s.category_name);
    v("price", s.price);
    v("cost_price", s.cost_price);
  }
};

// One ledger row as listed: the product's and the user's current names, no reference.
struct InventoryMovement {
  static constexpr const char* record_name = "InventoryMovement";
  std::int64_t id = 0;
  std::int64_t product_id = 0;
  std::string product_name;
  std::optional<std::string> sku;
  std::string type;
  double quantity_change = 0;
  std::optional<std::string> reason;
  std::int64_t user_id = 0;
  std::string user_name;
  std::string created_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("product_id", s.product_id);
    v("product_name", s.product_name);
    v("sku", s.sku);
    v("type", s.type);
    v("quantity_change", s.quantity_change);
    v("reason", s.reason);
    v("user_id", s.user_id);
    v("user_name", s.user_name);
    v("created_at", s.created_at);
  }
};

// A manual stock change: any signed amount, under any of the ledger's eight types.
struct StockAdjustment {
  static constexpr const char* record_name = "StockAdjustment";
  std::int64_t product_id = 0;
  std::string adjustment_type;
  double quantity_change = 0;
  std::optional<std::string> reason;
  std::int64_t user_id = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("product_id", s.product_id);
    v("adjustment_type", s.adjustment_type);
    v("quantity_change", s.quantity_change);
    v("reason", s.reason);
    v("user_id", s.user_id);
  }
};

// The figures of the stock-level list: `total` levels, of which `healthy` are above both 0
// and their threshold, `low` at or below their threshold (what the low-stock list holds,
// out of stock included) and `out` at or below 0; stock values at cost and at the selling
// price, and what refilling the low ones to their threshold costs.
struct LevelSummary {
  static constexpr const char* record_name = "LevelSummary";
  std::int64_t total = 0;
  std::int64_t healthy = 0;
  std::int64_t low = 0;
  std::int64_t out = 0;
  double cost_value = 0;
  double retail_value = 0;
  double reorder_value = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("total", s.total);
    v("healthy", s.healthy);
    v("low", s.low);
    v("out", s.out);
    v("cost_value", s.cost_value);
    v("retail_value", s.retail_value);
    v("reorder_value", s.reorder_value);
  }
};

// What the active products of one category hold, tracked or not; products without a
// category fall under "Uncategorized".
struct CategoryStock {
  static constexpr const char* record_name = "CategoryStock";
  std::string category;
  double quantity = 0;
  double cost_value = 0;
  double retail_value = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("category", s.category);
    v("quantity", s.quantity);
    v("cost_value", s.cost_value);
    v("retail_value", s.retail_value);
  }
};

// The stock figures of the start screen, the inventory screen and the stock report,
// added up in SQL so no screen needs the whole catalogue. `levels` is over the level
// list; the rest is over the active products: the three counts over those whose stock
// is tracked (above the threshold; above 0 and at most the threshold; at most 0), the
// values over all of them, the categories in the order of their first product by name,
// and the ten tracked products at or below their threshold with the least stock.
struct StockSummary {
  static constexpr const char* record_name = "StockSummary";
  LevelSummary levels;
  std::int64_t in_stock = 0;
  std::int64_t low_stock = 0;
  std::int64_t out_of_stock = 0;
  double cost_value = 0;
  double retail_value = 0;
  std::vector<CategoryStock> categories;
  std::vector<StockLevel> restock;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("levels", s.levels);
    v("in_stock", s.in_stock);
    v("low_stock", s.low_stock);
    v("out_of_stock", s.out_of_stock);
    v("cost_value", s.cost_value);
    v("retail_value", s.retail_value);
    v("categories", s.categories);
    v("restock", s.restock);
  }
};

// ---- the commands ---------------------------------------------------------------------

// Active products whose stock is tracked, by name then id; with `low_stock_only`, only
// those at or below their own threshold; with `out_only`, only those at or below 0; with a
// `search` text, only those whose name, SKU or category name holds it (ASCII letters in
// either case; `%` and `_` are plain characters). `limit` (at least 1) and `offset` (at
// least 0) take one page of that order, so pages joined are the whole list; absent, every
// row. Absent or null keys (and an empty search) narrow nothing.
Result<std::vector<StockLevel>> inventory_get_levels(DbState& db, std::optional<bool> low_stock_only,
                                                     std::optional<std::int64_t> limit,
                                                     std::optional<std::int64_t> offset,
                                                     std::optional<std::string> search, std::optional<bool> out_only);
// The levels at or below their threshold: the list above with the flag set. With
// `emptiest_first`, the reorder order instead: those at or below 0 first, then by stock
// over threshold ascending (0 for a threshold of 0 or less), then name, then id.
Result<std::vector<StockLevel>> inventory_get_low_stock(DbState& db, std::optional<std::int64_t> limit,
                                                        std::optional<std::int64_t> offset,
                                                        std::optional<bool> emptiest_first);
// How many levels `inventory_get_levels` lists for the same flags and search: the length
// of the whole list, for a paged list to know its end (the low-stock list's is the count
// with `low_stock_only`).
Result<std::int64_t> inventory_count_levels(DbState& db, std::optional<bool> low_stock_only,
                                            std::optional<std::string> search, std::optional<bool> out_only);
// The figures of StockSummary; `low_stock_only` narrows `levels` as it narrows the list.
Result<StockSummary> inventory_get_summary(DbState& db, std::optional<bool> low_stock_only);
Result<Null> inventory_adjust(DbState& db, StockAdjustment data);
// Newest first; `from` and `to` are local calendar days; `limit` none gives 500, and a
// negative one every row.
Result<std::vector<InventoryMovement>> inventory_get_movements(DbState& db, std::optional<std::int64_t> product_id,
                                                               std::optional<std::string> from,
                                                               std::optional<std::string> to,
                                                               std::optional<std::string> movement_type,
                                                               std::optional<std::int64_t> limit);

void register_inventory_commands(CommandTable& table);

// ---- for the document commands of other groups (caller holds the lock) --------------

// Adds `change` (signed) to the product's stock and renews its `updated_at`.
// Throws the engine's error.
void change_stock(SQLite::Database& conn, std::int64_t product_id, double change);

// change_stock for a document's line: only a product whose stock is tracked changes.
// Throws the engine's error.
void change_tracked_stock(SQLite::Database& conn, std::int64_t product_id, double change);

// Writes one movement row. `type` is one of the ledger's eight types; `reference_id` is
// the document's row id (none for a manual adjustment). Throws the engine's error, which
// names a type outside the list or an unknown product or user.
void record_movement(SQLite::Database& conn, std::int64_t product_id, const std::string& type, double quantity_change,
                     std::optional<std::int64_t> reference_id, const std::optional<std::string>& reason,
                     std::int64_t user_id);

}  // namespace ostrivel::commands
