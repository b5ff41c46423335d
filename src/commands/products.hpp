#pragma once
// The product catalogue in `products` and its grouping in `categories`: both are kept
// and deleted softly (`is_active` = 0); every product read shares one query and mapper.
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_table.hpp"
#include "core/filters.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {

struct Product {
  static constexpr const char* record_name = "Product";
  std::int64_t id = 0;
  std::optional<std::string> item_code;
  std::string name;
  std::optional<std::string> sku;
  std::optional<std::string> barcode;
  std::optional<std::string> hsn_code;
  std::optional<std::int64_t> category_id;
  std::optional<std::string> category_name;
  double price = 0;
  double cost_price = 0;
  double gst_rate = 0;
  double cess_rate = 0;
  std::string unit;
  double stock_quantity = 0;
  double low_stock_threshold = 0;
  bool track_inventory = false;
  bool is_active = false;
  bool is_bar = false;
  bool is_raw_material = false;
  std::string tax_regime;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("item_code", s.item_code);
    v("name", s.name);
    v("sku", s.sku);
    v("barcode", s.barcode);
    v("hsn_code", s.hsn_code);
    v("category_id", s.category_id);
    v("category_name", s.category_name);
    v("price", s.price);
    v("cost_price", s.cost_price);
    v("gst_rate", s.gst_rate);
    v("cess_rate", s.cess_rate);
    v("unit", s.unit);
    v("stock_quantity", s.stock_quantity);
    v("low_stock_threshold", s.low_stock_threshold);
    v("track_inventory", s.track_inventory);
    v("is_active", s.is_active);
    v("is_bar", s.is_bar);
    v("is_raw_material", s.is_raw_material);
    v("tax_regime", s.tax_regime);
  }
};

// A product as the page sends it for create and update; an absent optional field takes
// its default (the stored value is never kept on update).
struct CreateProduct {
  static constexpr const char* record_name = "CreateProduct";
  std::optional<std::string> item_code;
  std::string name;
  std::optional<std::string> sku;
  std::optional<std::string> barcode;
  std::optional<std::string> hsn_code;
  std::optional<std::int64_t> category_id;
  double price = 0;
  std::optional<double> cost_price;
  std::optional<double> gst_rate;
  std::optional<double> cess_rate;
  std::optional<std::string> unit;
  std::optional<double> stock_quantity;
  std::optional<double> low_stock_threshold;
  std::optional<bool> track_inventory;
  std::optional<bool> is_bar;
  std::optional<bool> is_raw_material;
  std::optional<std::string> tax_regime;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("item_code", s.item_code);
    v("name", s.name);
    v("sku", s.sku);
    v("barcode", s.barcode);
    v("hsn_code", s.hsn_code);
    v("category_id", s.category_id);
    v("price", s.price);
    v("cost_price", s.cost_price);
    v("gst_rate", s.gst_rate);
    v("cess_rate", s.cess_rate);
    v("unit", s.unit);
    v("stock_quantity", s.stock_quantity);
    v("low_stock_threshold", s.low_stock_threshold);
    v("track_inventory", s.track_inventory);
    v("is_bar", s.is_bar);
    v("is_raw_material", s.is_raw_material);
    v("tax_regime", s.tax_regime);
  }
};

// What a product list holds. `limit` (at least 1) and `offset` (at least 0) take one page
// of the list in its order, name then id, so pages joined are the whole list; absent or
// null they take every row. `products_count` ignores them. `is_raw_material` false leaves
// out raw materials (they only go into recipes), as the billing grid lists.
struct ProductFilters {
  static constexpr const char* record_name = "ProductFilters";
  std::optional<std::int64_t> category_id;
  std::optional<std::string> search;
  std::optional<bool> active_only;  // only false lists inactive products too
  std::optional<bool> is_raw_material;  // true: only raw materials; false: none of them
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("category_id", s.category_id);
    v("search", s.search);
    v("active_only", s.active_only);
    v("is_raw_material", s.is_raw_material);
    v("limit", s.limit);
    v("offset", s.offset);
  }
};

struct Category {
  static constexpr const char* record_name = "Category";
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> color;
  std::int64_t sort_order = 0;
  bool is_active = false;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("description", s.description);
    v("color", s.color);
    v("sort_order", s.sort_order);
    v("is_active", s.is_active);
  }
};

struct CreateCategory {
  static constexpr const char* record_name = "CreateCategory";
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> color;
  std::optional<std::int64_t> sort_order;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("description", s.description);
    v("color", s.color);
    v("sort_order", s.sort_order);
  }
};

// ---- for the commands of other groups (caller holds the lock) ---------------------------

// The twenty `Product` columns in field order, from products p joined with their category c.
extern const char* const kProductSelect;

// One row of a kProductSelect query (the reader tells when a column does not hold what
// the record needs).
Product product_from_row(RowReader& row);

// One page of a list: " LIMIT ?n OFFSET ?n+1", its two values taken by the filter after
// the conditions; nothing when neither is given. A limit under 1 or an offset under 0 is
// refused with the argument error of `command`: for the key `record` when they are fields
// of a record argument, else for their own keys `limit` and `offset`.
struct ListPage {
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;
  std::optional<std::string> refusal(std::string_view command, std::optional<std::string_view> record) const;
  std::string sql(SqlFilter& filter) const;
};

// ---- the commands ---------------------------------------------------------------------------

// The search's grams of a text: every three characters in a row between its wildcards
// (`%`, `_`), ASCII letters lower-cased as the search's LIKE ignores their case. None for
// a text with no such run, or one that is not UTF-8 or holds a NUL. Each is a trigram
// the search index must hold for a product to match, so together they narrow the rows
// the five-column LIKE looks at.
std::vector<std::string> search_grams(const std::string& text);

Result<std::vector<Product>> products_get_all(DbState& db, std::optional<ProductFilters> filters);
// How many products the filters match (`limit` and `offset` aside): the length of the
// whole list, for a paged list to know its end.
Result<std::int64_t> products_count(DbState& db, std::optional<ProductFilters> filters);
Result<std::optional<Product>> products_get_by_id(DbState& db, std::int64_t id);
Result<std::optional<Product>> products_get_by_barcode(DbState& db, std::string barcode);
Result<std::vector<Product>> products_search_by_code(DbState& db, std::string code);
Result<std::int64_t> products_create(DbState& db, CreateProduct data);
Result<Null> products_update(DbState& db, std::int64_t id, CreateProduct data);
Result<Null> products_delete(DbState& db, std::int64_t id);

// How many active products a category holds, for the category cards.
struct CategoryCount {
  static constexpr const char* record_name = "CategoryCount";
  std::int64_t category_id = 0;
  std::int64_t count = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("category_id", s.category_id);
    v("count", s.count);
  }
};

Result<std::vector<Category>> categories_get_all(DbState& db);
// The count of every category that holds an active product, by category id.
Result<std::vector<CategoryCount>> categories_count_products(DbState& db);
Result<std::int64_t> categories_create(DbState& db, CreateCategory data);
Result<Null> categories_update(DbState& db, std::int64_t id, CreateCategory data);
Result<Null> categories_delete(DbState& db, std::int64_t id);

void register_products_commands(CommandTable& table);

}  // namespace ostrivel::commands
