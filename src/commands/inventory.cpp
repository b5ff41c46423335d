#include "commands/inventory.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <algorithm>
#include <map>

#include "commands/products.hpp"
#include "core/filters.hpp"
#include "core/local_days.hpp"
#include "core/rows.hpp"
#include "core/search_text.hpp"
#include "db/derived/stock_figures.hpp"

namespace ostrivel::commands {
namespace {

// The stock UPDATE of every writer; `guard` is the extra condition of guarded writers.
void add_to_stock(SQLite::Database& conn, std::int64_t product_id, double change, const char* guard) {
  // A stored figure that cannot be read fails the write with the reader's text, rather
  // than being counted as nothing and overwritten.
  SQLite::Statement update(conn, std::string("UPDATE products SET stock_quantity = readable_number(stock_quantity, "
                                             "'stock_quantity') + ?1, updated_at = datetime('now') WHERE id = ?2") +
                                     guard);
  SQLite::bind(update, change, product_id);
  update.exec();
}

StockLevel level_from_row(RowReader& row) {
  StockLevel level;
  level.id = row.integer(0);
  level.name = row.text(1);
  level.sku = row.optional_text(2);
  level.stock_quantity = row.number(3);
  level.low_stock_threshold = row.number(4);
  level.unit = row.text(5);
  level.category_name = row.optional_text(6);
  level.price = row.number(7);
  level.cost_price = row.number(8);
  return level;
}

InventoryMovement movement_from_row(RowReader& row) {
  InventoryMovement m;
  m.id = row.integer(0);
  m.product_id = row.integer(1);
  m.product_name = row.text(2);
  m.sku = row.optional_text(3);
  m.type = row.text(4);
  m.quantity_change = row.number(5);
  m.reason = row.optional_text(6);
  m.user_id = row.integer(7);
  m.user_name = row.text(8);
  m.created_at = row.text(9);
  return m;
}

// The columns of a level as level_from_row reads them.
const char* const kLevelSelect =
    "SELECT p.id, p.name, p.sku, p.stock_quantity, p.low_stock_threshold, p.unit, c.name, p.price, p.cost_price "
    "FROM products p LEFT JOIN categories c ON p.category_id = c.id ";

// The summary from the stock figures by category id: the categories whose ids resolve to
// one name (a blank one, or none, is "Uncategorized") are joined, and ordered by their
// first product by name, then id.
void add_up_products(SQLite::Database& conn, bool low_stock_only, StockSummary& summary) {
  db::StockFigures figures = db::read_stock_figures(conn);
  struct Group {
    CategoryStock stock;
    std::string first_name;
    std::int64_t first_id = 0;
    bool empty = true;
  };
  std::map<std::string, Group> by_name;
  SQLite::Statement category_name(conn,
                                  "SELECT COALESCE(NULLIF(name, ''), 'Uncategorized') FROM categories WHERE id = ?1");
  LevelSummary& levels = summary.levels;
  for (const auto& f : figures.categories) {
    std::string key = "Uncategorized";
    if (f.category_id) {
      category_name.reset();
      category_name.bind(1, *f.category_id);
      auto name = or_throw(read_first<std::string>(category_name, [](RowReader& row) { return row.text(0); }));
      if (name) key = std::move(*name);
    }
    Group& group = by_name[key];
    group.stock.quantity += f.quantity;
    group.stock.cost_value += f.cost_value;
    group.stock.retail_value += f.retail_value;
    if (group.empty || f.first_name < group.first_name ||
        (f.first_name == group.first_name && f.first_id < group.first_id)) {
      group.first_name = f.first_name;
      group.first_id = f.first_id;
      group.empty = false;
    }
    summary.in_stock += f.in_stock;
    summary.low_stock += f.low_stock;
    summary.out_of_stock += f.out_of_stock;
    // The level figures count what the level list (or the low-stock list) holds.
    if (low_stock_only) {
      levels.total += f.level_low;
      levels.low += f.level_low;
      levels.out += f.low_out;
      levels.cost_value += f.low_cost;
      levels.retail_value += f.low_retail;
    } else {
      levels.total += f.level_total;
      levels.healthy += f.level_healthy;
      levels.low += f.level_low;
      levels.out += f.level_out;
      levels.cost_value += f.level_cost;
      levels.retail_value += f.level_retail;
    }
    levels.reorder_value += f.reorder_value;
  }

  std::vector<Group> groups;
  for (auto& [key, group] : by_name) {
    group.stock.category = key;
    summary.cost_value += group.stock.cost_value;
    summary.retail_value += group.stock.retail_value;
    groups.push_back(std::move(group));
  }
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    return a.first_name != b.first_name ? a.first_name < b.first_name : a.first_id < b.first_id;
  });
  for (auto& group : groups) summary.categories.push_back(std::move(group.stock));

  SQLite::Statement level(conn, std::string(kLevelSelect) + "WHERE p.id = ?1");
  for (const auto& shortage : figures.restock) {
    level.reset();
    level.bind(1, shortage.id);
    if (auto row = or_throw(read_first<StockLevel>(level, level_from_row))) summary.restock.push_back(std::move(*row));
  }
}

// Which levels a list holds beyond the low-stock flag, and in which order.
struct LevelChoice {
  bool low_only = false;
  bool out_only = false;
  std::optional<std::string> search;  // never empty
  bool emptiest_first = false;
};

LevelChoice level_choice(std::optional<bool> low_only, std::optional<bool> out_only,
                         const std::optional<std::string>& search, std::optional<bool> emptiest_first) {
  LevelChoice choice;
  choice.low_only = low_only.value_or(false);
  choice.out_only = out_only.value_or(false);
  if (search && !search->empty()) choice.search = search;
  choice.emptiest_first = emptiest_first.value_or(false);
  return choice;
}

// The search text as a LIKE pattern that finds it anywhere, its own `%`, `_` and `\` taken
// as they are typed.
std::string contains_pattern(const std::string& text) {
  std::string pattern = "%";
  for (char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
    pattern += ch;
  }
  return pattern + "%";
}

// What the level lists and their count keep beyond the tracked active products, with the
// search pattern's value.
SqlFilter levels_filter(const LevelChoice& choice) {
  SqlFilter filter;
  // Each product against its own threshold; equality counts as low.
  if (choice.low_only) filter.always("p.stock_quantity <= p.low_stock_threshold");
  if (choice.out_only) filter.always("p.stock_quantity <= 0");
  std::optional<std::string> pattern;
  if (choice.search) pattern = contains_pattern(*choice.search);
  filter.when(pattern, [](int n) {
    const std::string p = "?" + std::to_string(n);
    return "(p.name LIKE " + p + " ESCAPE '\\' OR p.sku LIKE " + p + " ESCAPE '\\' OR c.name LIKE " + p +
           " ESCAPE '\\')";
  });
  return filter;
}

// The one condition of the level lists and their count.
std::string levels_condition(const SqlFilter& filter) {
  return "p.is_active = 1 AND p.track_inventory = 1" + filter.conditions();
}

// The levels' ids as the condition picks them; only the search reads the category.
std::string level_ids(const LevelChoice& choice, const SqlFilter& filter) {
  return std::string("SELECT p.id FROM products p ") +
         (choice.search ? "LEFT JOIN categories c ON p.category_id = c.id " : "") + "WHERE " + levels_condition(filter);
}

// By name, or the reorder view's emptiest first: what is out before the rest, then by
// how much of the threshold is left (0 for a threshold of 0 or less). Equal keys keep the
// order of their names and ids, so pages neither overlap nor skip. The reorder view's order
// is also the index idx_products_emptiest, term for term: a change here is made there too.
std::string levels_order(const LevelChoice& choice) {
  if (!choice.emptiest_first) return " ORDER BY p.name, p.id";
  return " ORDER BY (p.stock_quantity > 0), CASE WHEN p.low_stock_threshold <= 0 THEN 0.0 "
         "ELSE p.stock_quantity * 1.0 / p.low_stock_threshold END, p.name, p.id";
}

Result<std::vector<StockLevel>> stock_levels(std::string_view command, DbState& db, const LevelChoice& choice,
                                             const ListPage& page) {
  if (auto refusal = page.refusal(command, std::nullopt)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<StockLevel>> {
    // A page's ids come first, from the list's index, so the rows before the page are
    // stepped over in the index without reading them.
    SqlFilter filter = levels_filter(choice);
    const std::string order = levels_order(choice);
    const std::string rows = page.sql(filter);
    const std::string where = rows.empty() ? "WHERE " + levels_condition(filter)
                                           : "WHERE p.id IN (" + level_ids(choice, filter) + order + rows + ")";
    SQLite::Statement query(conn, std::string(kLevelSelect) + where + order);
    filter.bind(query);
    return read_rows<StockLevel>(query, level_from_row);
  });
}

}  // namespace

void change_stock(SQLite::Database& conn, std::int64_t product_id, double change) {
  add_to_stock(conn, product_id, change, "");
}

void change_tracked_stock(SQLite::Database& conn, std::int64_t product_id, double change) {
  add_to_stock(conn, product_id, change, " AND track_inventory = 1");
}

void record_movement(SQLite::Database& conn, std::int64_t product_id, const std::string& type, double quantity_change,
                     std::optional<std::int64_t> reference_id, const std::optional<std::string>& reason,
                     std::int64_t user_id) {
  SQLite::Statement insert(conn,
                           "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, reason, "
                           "user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  bind_each(insert, product_id, type, quantity_change, reference_id, reason, user_id);
  insert.exec();
}

Result<std::vector<StockLevel>> inventory_get_levels(DbState& db, std::optional<bool> low_stock_only,
                                                     std::optional<std::int64_t> limit,
                                                     std::optional<std::int64_t> offset,
                                                     std::optional<std::string> search, std::optional<bool> out_only) {
  if (auto refusal = search_refusal(search)) return fail(*refusal);
  return stock_levels("inventory_get_levels", db, level_choice(low_stock_only, out_only, search, std::nullopt),
                      ListPage{limit, offset});
}

Result<std::vector<StockLevel>> inventory_get_low_stock(DbState& db, std::optional<std::int64_t> limit,
                                                        std::optional<std::int64_t> offset,
                                                        std::optional<bool> emptiest_first) {
  return stock_levels("inventory_get_low_stock", db, level_choice(true, std::nullopt, std::nullopt, emptiest_first),
                      ListPage{limit, offset});
}

Result<std::int64_t> inventory_count_levels(DbState& db, std::optional<bool> low_stock_only,
                                            std::optional<std::string> search, std::optional<bool> out_only) {
  if (auto refusal = search_refusal(search)) return fail(*refusal);
  const LevelChoice choice = level_choice(low_stock_only, out_only, search, std::nullopt);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    const SqlFilter filter = levels_filter(choice);
    SQLite::Statement query(conn, "SELECT COUNT(*) FROM (" + level_ids(choice, filter) + ")");
    filter.bind(query);
    query.executeStep();
    return query.getColumn(0).getInt64();
  });
}

Result<StockSummary> inventory_get_summary(DbState& db, std::optional<bool> low_stock_only) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<StockSummary> {
    StockSummary summary;
    add_up_products(conn, low_stock_only.value_or(false), summary);
    return summary;
  });
}

Result<Null> inventory_adjust(DbState& db, StockAdjustment data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // The stock change stands only with its ledger row: a refused row (a type outside the
    // list, an unknown product or user) leaves the stock as it was.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    change_stock(conn, data.product_id, data.quantity_change);
    record_movement(conn, data.product_id, data.adjustment_type, data.quantity_change, std::nullopt, data.reason,
                    data.user_id);
    transaction.commit();
    return nullptr;
  });
}

Result<std::vector<InventoryMovement>> inventory_get_movements(DbState& db, std::optional<std::int64_t> product_id,
                                                               std::optional<std::string> from,
                                                               std::optional<std::string> to,
                                                               std::optional<std::string> movement_type,
                                                               std::optional<std::int64_t> limit) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<InventoryMovement>> {
    const std::string sql =
        "SELECT im.id, im.product_id, p.name, p.sku, im.type, im.quantity_change, im.reason, im.user_id, "
        "u.full_name, im.created_at FROM inventory_movements im JOIN products p ON im.product_id = p.id "
        "JOIN users u ON im.user_id = u.id WHERE 1=1";
    SqlFilter filter;
    // The days are the shop's: their local bounds are turned into the stored UTC form,
    // leaving the column bare so its index serves.
    filter.when(product_id, [](int n) { return "im.product_id = ?" + std::to_string(n); })
        .when(from, [](int n) { return local_days_from("im.created_at", n, UnreadableDay::compared_as_text); })
        .when(to, [](int n) { return local_days_to("im.created_at", n, UnreadableDay::compared_as_text); })
        .when(movement_type, [](int n) { return "im.type = ?" + std::to_string(n); });
    const std::string rows_wanted = filter.parameter(limit.value_or(500));
    SQLite::Statement query(conn, sql + filter.conditions() + " ORDER BY im.created_at DESC LIMIT " + rows_wanted);
    filter.bind(query);
    return read_rows<InventoryMovement>(query, movement_from_row);
  });
}

void register_inventory_commands(CommandTable& table) {
  table.add("inventory_get_levels", inventory_get_levels, {"lowStockOnly", "limit", "offset", "search", "outOnly"});
  table.add("inventory_get_low_stock", inventory_get_low_stock, {"limit", "offset", "emptiestFirst"});
  table.add("inventory_get_summary", inventory_get_summary, {"lowStockOnly"});
  table.add("inventory_count_levels", inventory_count_levels, {"lowStockOnly", "search", "outOnly"});
  table.add("inventory_adjust", inventory_adjust, {"data"});
  table.add("inventory_get_movements", inventory_get_movements, {"productId", "from", "to", "movementType", "limit"});
}

}  // namespace ostrivel::commands
