#include "commands/inventory.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <map>

#include "commands/products.hpp"
#include "core/local_days.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

// The stock UPDATE of every writer; `guard` is the extra condition of guarded writers.
void add_to_stock(SQLite::Database& conn, std::int64_t product_id, double change, const char* guard) {
  SQLite::Statement update(conn,
                           std::string("UPDATE products SET stock_quantity = stock_quantity + ?1, "
                                       "updated_at = datetime('now') WHERE id = ?2") +
                               guard);
  update.bind(1, change);
  update.bind(2, product_id);
  update.exec();
}

std::optional<StockLevel> level_from_row(SQLite::Statement& query) {
  RowReader row(query);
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
  if (!row.ok()) return std::nullopt;
  return level;
}

std::optional<InventoryMovement> movement_from_row(SQLite::Statement& query) {
  RowReader row(query);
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
  if (!row.ok()) return std::nullopt;
  return m;
}

// The columns of a level as level_from_row reads them.
const char* const kLevelSelect =
    "SELECT p.id, p.name, p.sku, p.stock_quantity, p.low_stock_threshold, p.unit, c.name, p.price, p.cost_price "
    "FROM products p LEFT JOIN categories c ON p.category_id = c.id ";

// Active products whose figures can be read: a number column holding text would leave the
// product out of every list, so it is left out of the sums too.
const char* const kCountedProducts =
    "WHERE p.is_active = 1 AND typeof(p.price) IN ('integer', 'real') AND typeof(p.cost_price) IN ('integer', 'real') "
    "AND typeof(p.stock_quantity) IN ('integer', 'real') AND typeof(p.low_stock_threshold) IN ('integer', 'real')";

const char* const kCategoryKey = "COALESCE(NULLIF(c.name, ''), 'Uncategorized')";

// One category's sums, with what orders it: its first product by name, then by id.
struct CategoryGroup {
  CategoryStock stock;
  std::string first_name;
  std::int64_t first_id = 0;
};

// The category sums and the counts of both halves of the summary in one pass over the
// products. ?1 is 1 when the level figures count only the low-stock list.
void add_up_products(SQLite::Database& conn, bool low_stock_only, StockSummary& summary) {
  const std::string level = "(p.track_inventory = 1 AND (?1 = 0 OR p.stock_quantity <= p.low_stock_threshold))";
  const std::string tracked = "p.track_inventory <> 0";
  const std::string sql =
      std::string("SELECT ") + kCategoryKey +
      ", MIN(p.name), TOTAL(p.stock_quantity), TOTAL(p.cost_price * p.stock_quantity), "
      "TOTAL(p.price * p.stock_quantity), "
      "SUM(" + tracked + " AND p.stock_quantity > p.low_stock_threshold), "
      "SUM(" + tracked + " AND p.stock_quantity > 0 AND p.stock_quantity <= p.low_stock_threshold), "
      "SUM(" + tracked + " AND p.stock_quantity <= 0), "
      "SUM(" + level + "), "
      "SUM(" + level + " AND p.stock_quantity > 0 AND p.stock_quantity > p.low_stock_threshold), "
      "SUM(" + level + " AND p.stock_quantity <= p.low_stock_threshold), "
      "SUM(" + level + " AND p.stock_quantity <= 0), "
      "TOTAL(CASE WHEN " + level + " THEN p.cost_price * p.stock_quantity END), "
      "TOTAL(CASE WHEN " + level + " THEN p.price * p.stock_quantity END), "
      "TOTAL(CASE WHEN " + level + " AND p.stock_quantity <= p.low_stock_threshold "
      "THEN (p.low_stock_threshold - p.stock_quantity) * p.cost_price END) "
      "FROM products p LEFT JOIN categories c ON p.category_id = c.id " + kCountedProducts + " GROUP BY 1";
  SQLite::Statement query(conn, sql);
  query.bind(1, low_stock_only ? 1 : 0);
  std::vector<CategoryGroup> groups;
  LevelSummary& levels = summary.levels;
  while (query.executeStep()) {
    CategoryGroup group;
    group.stock.category = query.getColumn(0).getString();
    group.first_name = query.getColumn(1).getString();
    group.stock.quantity = query.getColumn(2).getDouble();
    group.stock.cost_value = query.getColumn(3).getDouble();
    group.stock.retail_value = query.getColumn(4).getDouble();
    summary.in_stock += query.getColumn(5).getInt64();
    summary.low_stock += query.getColumn(6).getInt64();
    summary.out_of_stock += query.getColumn(7).getInt64();
    levels.total += query.getColumn(8).getInt64();
    levels.healthy += query.getColumn(9).getInt64();
    levels.low += query.getColumn(10).getInt64();
    levels.out += query.getColumn(11).getInt64();
    levels.cost_value += query.getColumn(12).getDouble();
    levels.retail_value += query.getColumn(13).getDouble();
    levels.reorder_value += query.getColumn(14).getDouble();
    summary.cost_value += group.stock.cost_value;
    summary.retail_value += group.stock.retail_value;
    groups.push_back(std::move(group));
  }

  // Two categories whose first products share a name are told apart by those products'
  // ids, looked up only then.
  std::map<std::string, int> first_names;
  for (const auto& group : groups) ++first_names[group.first_name];
  SQLite::Statement first_id(conn, std::string("SELECT MIN(p.id) FROM products p LEFT JOIN categories c ON "
                                               "p.category_id = c.id ") +
                                       kCountedProducts + " AND p.name = ?1 AND " + kCategoryKey + " = ?2");
  for (auto& group : groups) {
    if (first_names[group.first_name] < 2) continue;
    first_id.reset();
    first_id.bind(1, group.first_name);
    first_id.bind(2, group.stock.category);
    if (first_id.executeStep()) group.first_id = first_id.getColumn(0).getInt64();
  }
  std::sort(groups.begin(), groups.end(), [](const CategoryGroup& a, const CategoryGroup& b) {
    return a.first_name != b.first_name ? a.first_name < b.first_name : a.first_id < b.first_id;
  });
  for (auto& group : groups) summary.categories.push_back(std::move(group.stock));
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

// The one condition of the level lists and their count; ?1 is the search pattern when
// there is a search.
std::string levels_condition(const LevelChoice& choice) {
  std::string sql = "p.is_active = 1 AND p.track_inventory = 1";
  // Each product against its own threshold; equality counts as low.
  if (choice.low_only) sql += " AND p.stock_quantity <= p.low_stock_threshold";
  if (choice.out_only) sql += " AND p.stock_quantity <= 0";
  if (choice.search)
    sql += " AND (p.name LIKE ?1 ESCAPE '\\' OR p.sku LIKE ?1 ESCAPE '\\' OR c.name LIKE ?1 ESCAPE '\\')";
  return sql;
}

// The levels' ids as the condition picks them; only the search reads the category.
std::string level_ids(const LevelChoice& choice) {
  return std::string("SELECT p.id FROM products p ") +
         (choice.search ? "LEFT JOIN categories c ON p.category_id = c.id " : "") + "WHERE " +
         levels_condition(choice);
}

void bind_search(SQLite::Statement& query, const LevelChoice& choice) {
  if (choice.search) query.bind(1, contains_pattern(*choice.search));
}

// By name, or the reorder view's emptiest first: what is out before the rest, then by
// how much of the threshold is left (0 for a threshold of 0 or less). Equal keys keep the
// order of their names and ids, so pages neither overlap nor skip.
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
    const int page_at = choice.search ? 2 : 1;
    const std::string order = levels_order(choice);
    const std::string where = page.sql(page_at).empty()
                                  ? "WHERE " + levels_condition(choice)
                                  : "WHERE p.id IN (" + level_ids(choice) + order + page.sql(page_at) + ")";
    SQLite::Statement query(conn, std::string(kLevelSelect) + where + order);
    bind_search(query, choice);
    page.bind(query, page_at);
    return read_list(query, level_from_row);
  });
}

}  // namespace

void change_stock(SQLite::Database& conn, std::int64_t product_id, double change) {
  add_to_stock(conn, product_id, change, "");
}

void change_tracked_stock(SQLite::Database& conn, std::int64_t product_id, double change) {
  add_to_stock(conn, product_id, change, " AND track_inventory = 1");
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

Result<std::vector<StockLevel>> inventory_get_levels(DbState& db, std::optional<bool> low_stock_only,
                                                     std::optional<std::int64_t> limit,
                                                     std::optional<std::int64_t> offset,
                                                     std::optional<std::string> search, std::optional<bool> out_only) {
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
  const LevelChoice choice = level_choice(low_stock_only, out_only, search, std::nullopt);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement query(conn, "SELECT COUNT(*) FROM (" + level_ids(choice) + ")");
    bind_search(query, choice);
    query.executeStep();
    return query.getColumn(0).getInt64();
  });
}

Result<StockSummary> inventory_get_summary(DbState& db, std::optional<bool> low_stock_only) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<StockSummary> {
    StockSummary summary;
    add_up_products(conn, low_stock_only.value_or(false), summary);
    // Equal stock keeps the catalogue's order: by name, then id.
    SQLite::Statement restock(conn, std::string(kLevelSelect) + kCountedProducts +
                                        " AND p.track_inventory <> 0 AND p.stock_quantity <= p.low_stock_threshold "
                                        "ORDER BY p.stock_quantity, p.name, p.id LIMIT 10");
    summary.restock = read_list(restock, level_from_row);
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
    std::string sql =
        "SELECT im.id, im.product_id, p.name, p.sku, im.type, im.quantity_change, im.reason, im.user_id, "
        "u.full_name, im.created_at FROM inventory_movements im JOIN products p ON im.product_id = p.id "
        "JOIN users u ON im.user_id = u.id WHERE 1=1";
    int next = 1;
    auto parameter = [&] { return "?" + std::to_string(next++); };
    // The days are the shop's: their local bounds are turned into the stored UTC form,
    // leaving the column bare so its index serves.
    if (product_id) sql += " AND im.product_id = " + parameter();
    if (from) sql += " AND " + local_days_from("im.created_at", next++, UnreadableDay::compared_as_text);
    if (to) sql += " AND " + local_days_to("im.created_at", next++, UnreadableDay::compared_as_text);
    if (movement_type) sql += " AND im.type = " + parameter();
    sql += " ORDER BY im.created_at DESC LIMIT " + parameter();

    SQLite::Statement query(conn, sql);
    int at = 1;
    if (product_id) query.bind(at++, *product_id);
    if (from) query.bind(at++, *from);
    if (to) query.bind(at++, *to);
    if (movement_type) query.bind(at++, *movement_type);
    query.bind(at, limit.value_or(500));
    return read_list(query, movement_from_row);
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
