#include "db/derived/stock_figures.hpp"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <unordered_map>

#include "core/log.hpp"
#include "core/rows.hpp"
#include "db/derived/triggers.hpp"
#include "db/derived/write_scope.hpp"

namespace ostrivel::db {
namespace {

auto logger() { return log::target(log::kSchema); }

constexpr int kBlockShift = 11;  // 2,048 product ids a block
constexpr std::int64_t kBlockIds = std::int64_t{1} << kBlockShift;
const std::string kBlockOf = " >> " + std::to_string(kBlockShift);

// Marks the block of the id `id` stale. A trigger's own conflict clause gives way to the
// outer statement's (an outside INSERT OR ABORT, UPDATE OR FAIL, ...), so the mark is
// written so that it can never conflict: only a block not yet marked.
std::string mark(const std::string& id) {
  return "INSERT INTO stock_figures_stale (block) SELECT b FROM (SELECT " + id + kBlockOf +
         " AS b) WHERE b IS NOT NULL AND NOT EXISTS (SELECT 1 FROM stock_figures_stale WHERE block = b); ";
}

// Marks the blocks of the products `condition` picks: those a REPLACE is about to delete
// without their delete triggers.
std::string mark_products(const std::string& condition) {
  return "INSERT INTO stock_figures_stale (block) SELECT DISTINCT id" + kBlockOf + " FROM products WHERE (" +
         condition + ") AND NOT EXISTS (SELECT 1 FROM stock_figures_stale WHERE block = products.id" + kBlockOf + "); ";
}

// A row NEW could replace: one of the same id or of one of the unique codes.
const char* const kReplaced = "id = NEW.id OR sku = NEW.sku OR barcode = NEW.barcode OR item_code = NEW.item_code";

std::vector<Trigger> triggers() {
  return {
      {"stock_figures_added", "AFTER INSERT ON products BEGIN " + mark("NEW.id") + "END"},
      {"stock_figures_removed", "AFTER DELETE ON products BEGIN " + mark("OLD.id") + "END"},
      // Only the columns the figures read, the name included (it orders the categories
      // and the shortages).
      {"stock_figures_changed",
       "AFTER UPDATE OF id, name, category_id, stock_quantity, low_stock_threshold, price, cost_price, "
       "track_inventory, is_active ON products BEGIN " +
           mark("OLD.id") + mark("NEW.id") + "END"},
      {"stock_figures_replacing", "BEFORE INSERT ON products BEGIN " + mark_products(kReplaced) + "END"},
      {"stock_figures_replacing_update", "BEFORE UPDATE OF id, sku, barcode, item_code ON products BEGIN " +
                                             mark_products(std::string("(") + kReplaced + ") AND id IS NOT OLD.id") +
                                             "END"},
  };
}

const char* const kTables[] = {
    // The products without a category are filed under ''.
    "CREATE TABLE IF NOT EXISTS stock_figures (block INTEGER NOT NULL, category_key NOT NULL, "
    "products INTEGER NOT NULL, quantity REAL NOT NULL, cost_value REAL NOT NULL, retail_value REAL NOT NULL, "
    "in_stock INTEGER NOT NULL, low_stock INTEGER NOT NULL, out_of_stock INTEGER NOT NULL, "
    "level_total INTEGER NOT NULL, level_healthy INTEGER NOT NULL, level_low INTEGER NOT NULL, "
    "level_out INTEGER NOT NULL, low_out INTEGER NOT NULL, level_cost REAL NOT NULL, level_retail REAL NOT NULL, "
    "reorder_value REAL NOT NULL, low_cost REAL NOT NULL, low_retail REAL NOT NULL, first_name TEXT NOT NULL, "
    "first_id INTEGER NOT NULL, PRIMARY KEY (block, category_key)) WITHOUT ROWID",
    // Each block's ten shortages with the least stock.
    "CREATE TABLE IF NOT EXISTS stock_shortages (block INTEGER NOT NULL, stock REAL NOT NULL, name TEXT NOT NULL, "
    "id INTEGER NOT NULL, PRIMARY KEY (block, id)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS stock_figures_stale (block INTEGER PRIMARY KEY)",
};

bool filed(SQLite::Database& conn) {
  SQLite::Statement query(conn,
                          "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('stock_figures', "
                          "'stock_shortages', 'stock_figures_stale')");
  return query.executeStep() && query.getColumn(0).getInt64() == 3;
}

// ---- adding up ------------------------------------------------------------------------

void take_first(CategoryFigures& f, const char* name, std::size_t size, std::int64_t id) {
  const int order = f.products == 0 ? -1 : f.first_name.compare(0, std::string::npos, name, size);
  if (f.products == 0 || order > 0 || (order == 0 && id < f.first_id)) {
    f.first_name.assign(name, size);
    f.first_id = id;
  }
}

void add_figures(CategoryFigures& into, const CategoryFigures& other) {
  if (other.products == 0) return;
  take_first(into, other.first_name.data(), other.first_name.size(), other.first_id);
  into.products += other.products;
  into.quantity += other.quantity;
  into.cost_value += other.cost_value;
  into.retail_value += other.retail_value;
  into.in_stock += other.in_stock;
  into.low_stock += other.low_stock;
  into.out_of_stock += other.out_of_stock;
  into.level_total += other.level_total;
  into.level_healthy += other.level_healthy;
  into.level_low += other.level_low;
  into.level_out += other.level_out;
  into.low_out += other.low_out;
  into.level_cost += other.level_cost;
  into.level_retail += other.level_retail;
  into.reorder_value += other.reorder_value;
  into.low_cost += other.low_cost;
  into.low_retail += other.low_retail;
}

// Keeps `list` the first kRestockRows shortages, in order; the name is copied only when
// the product gets in.
void add_shortage(std::vector<Shortage>& list, double stock, const char* name, std::size_t size, std::int64_t id) {
  auto before = [&](const Shortage& s) {
    if (stock != s.stock) return stock < s.stock;
    const int order = s.name.compare(0, std::string::npos, name, size);
    return order != 0 ? order > 0 : id < s.id;
  };
  if (list.size() == kRestockRows && !before(list.back())) return;
  auto at = std::find_if(list.begin(), list.end(), before);
  list.insert(at, Shortage{stock, std::string(name, size), id});
  if (list.size() > kRestockRows) list.pop_back();
}

// The categories of the products a scan reads, summed by category id.
class Fold {
 public:
  // One pass over the active products `where` picks ("" for all); `bind` binds its parameters.
  template <class Bind>
  Fold(SQLite::Database& conn, const std::string& where, Bind bind) {
    // The columns are checked here rather than by SQL functions on every row: a product
    // whose id, name, category or figures the reader refuses fails the figures, as it
    // fails every list.
    SQLite::Statement scan(conn,
                           "SELECT id, name, category_id, stock_quantity, low_stock_threshold, price, cost_price, "
                           "track_inventory FROM products WHERE is_active = 1" +
                               where);
    bind(scan);
    while (scan.executeStep()) add_row(scan);
  }

  StockFigures figures() && {
    StockFigures out;
    out.categories.reserve(by_id_.size() + 1);
    for (auto& [id, f] : by_id_) {
      f.category_id = id;
      out.categories.push_back(std::move(f));
    }
    if (none_.products > 0) out.categories.push_back(std::move(none_));
    out.restock = std::move(shortages_);
    return out;
  }

 private:
  void add_row(SQLite::Statement& scan) {
    auto is_number = [](const SQLite::Column& column) { return column.isInteger() || column.isFloat(); };
    RowReader product(scan);
    const std::int64_t id = product.integer(0);
    const std::string name = product.text(1);
    const auto category = product.optional_integer(2);
    const double s = product.number(3), t = product.number(4), price = product.number(5), cost = product.number(6);
    if (!product.ok()) throw SQLite::Exception(product.failure());
    // As SQL compares them: a text is never 0 and never 1.
    const auto track = scan.getColumn(7);
    const bool tracked = is_number(track) ? track.getDouble() != 0 : !track.isNull();
    const bool listed = is_number(track) && track.getDouble() == 1;
    const char* name_text = name.data();
    const auto name_size = name.size();

    CategoryFigures& f = category ? by_id_[*category] : none_;
    take_first(f, name_text, name_size, id);
    ++f.products;
    f.quantity += s;
    f.cost_value += cost * s;
    f.retail_value += price * s;
    if (tracked) {
      if (s > t) ++f.in_stock;
      if (s > 0 && s <= t) ++f.low_stock;
      if (s <= 0) ++f.out_of_stock;
      if (s <= t) add_shortage(shortages_, s, name_text, name_size, id);
    }
    if (listed) {
      ++f.level_total;
      if (s > 0 && s > t) ++f.level_healthy;
      if (s <= t) {
        ++f.level_low;
        f.reorder_value += (t - s) * cost;
        f.low_cost += cost * s;
        f.low_retail += price * s;
        if (s <= 0) ++f.low_out;
      }
      if (s <= 0) ++f.level_out;
      f.level_cost += cost * s;
      f.level_retail += price * s;
    }
  }

  std::unordered_map<std::int64_t, CategoryFigures> by_id_;
  CategoryFigures none_;  // the products without a category
  std::vector<Shortage> shortages_;
};

StockFigures fold_all(SQLite::Database& conn) {
  return Fold(conn, "", [](SQLite::Statement&) {}).figures();
}

// ---- the filed blocks -------------------------------------------------------------------

void file_block(SQLite::Database& conn, std::int64_t block) {
  const std::int64_t first = block * kBlockIds, last = first + (kBlockIds - 1);
  StockFigures figures = Fold(conn, " AND id BETWEEN ?1 AND ?2", [&](SQLite::Statement& scan) {
                           scan.bind(1, first);
                           scan.bind(2, last);
                         }).figures();
  for (const char* table : {"stock_figures", "stock_shortages"}) {
    SQLite::Statement clear(conn, std::string("DELETE FROM ") + table + " WHERE block = ?1");
    clear.bind(1, block);
    clear.exec();
  }
  SQLite::Statement row(conn,
                        "INSERT INTO stock_figures (block, category_key, products, quantity, cost_value, "
                        "retail_value, in_stock, low_stock, out_of_stock, level_total, level_healthy, level_low, "
                        "level_out, low_out, level_cost, level_retail, reorder_value, low_cost, low_retail, "
                        "first_name, first_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                        "?15, ?16, ?17, ?18, ?19, ?20, ?21)");
  for (const auto& f : figures.categories) {
    row.reset();
    bind_each(row, block, f.category_id.value_or(0), f.products, f.quantity, f.cost_value, f.retail_value, f.in_stock,
              f.low_stock, f.out_of_stock, f.level_total, f.level_healthy, f.level_low, f.level_out, f.low_out,
              f.level_cost, f.level_retail, f.reorder_value, f.low_cost, f.low_retail, f.first_name, f.first_id);
    // Products of no category are filed under the key "", apart from every category id.
    if (!f.category_id) row.bind(2, "");
    row.exec();
  }
  SQLite::Statement shortage(conn, "INSERT INTO stock_shortages (block, stock, name, id) VALUES (?1, ?2, ?3, ?4)");
  for (const auto& s : figures.restock) {
    shortage.reset();
    bind_each(shortage, block, s.stock, s.name, s.id);
    shortage.exec();
  }
}

// Files every stale block afresh, all or none. Raises the engine's failure.
void file_stale_blocks(SQLite::Database& conn) {
  SQLite::Statement any(conn, "SELECT EXISTS (SELECT 1 FROM stock_figures_stale)");
  if (!any.executeStep() || any.getColumn(0).getInt64() == 0) return;
  WriteScope scope(conn, "file_stock_figures");
  std::vector<std::int64_t> blocks;
  SQLite::Statement stale(conn, "SELECT block FROM stock_figures_stale");
  while (stale.executeStep()) blocks.push_back(stale.getColumn(0).getInt64());
  for (const auto block : blocks) file_block(conn, block);
  conn.exec("DELETE FROM stock_figures_stale");
  scope.commit();
}

// The filed rows, read by the row reader's rules like any stored row: a filed figure that
// cannot be read fails the figures.
StockFigures read_filed(SQLite::Database& conn) {
  struct Filed {
    std::optional<std::int64_t> key;  // none: the products without a category
    CategoryFigures figures;
  };
  SQLite::Statement rows(conn,
                         "SELECT NULLIF(category_key, ''), products, quantity, cost_value, retail_value, in_stock, "
                         "low_stock, out_of_stock, level_total, level_healthy, level_low, level_out, low_out, "
                         "level_cost, level_retail, reorder_value, low_cost, low_retail, first_name, first_id "
                         "FROM stock_figures");
  const auto filed = or_throw(read_rows<Filed>(rows, [](RowReader& row) {
    Filed r;
    r.key = row.optional_integer(0);
    CategoryFigures& f = r.figures;
    f.products = row.integer(1);
    f.quantity = row.number(2);
    f.cost_value = row.number(3);
    f.retail_value = row.number(4);
    f.in_stock = row.integer(5);
    f.low_stock = row.integer(6);
    f.out_of_stock = row.integer(7);
    f.level_total = row.integer(8);
    f.level_healthy = row.integer(9);
    f.level_low = row.integer(10);
    f.level_out = row.integer(11);
    f.low_out = row.integer(12);
    f.level_cost = row.number(13);
    f.level_retail = row.number(14);
    f.reorder_value = row.number(15);
    f.low_cost = row.number(16);
    f.low_retail = row.number(17);
    f.first_name = row.text(18);
    f.first_id = row.integer(19);
    return r;
  }));
  std::unordered_map<std::int64_t, CategoryFigures> by_id;
  CategoryFigures none;
  for (const auto& r : filed) add_figures(r.key ? by_id[*r.key] : none, r.figures);
  StockFigures out;
  for (auto& [id, f] : by_id) {
    f.category_id = id;
    out.categories.push_back(std::move(f));
  }
  if (none.products > 0) out.categories.push_back(std::move(none));
  SQLite::Statement restock(conn, "SELECT stock, name, id FROM stock_shortages ORDER BY stock, name, id LIMIT ?1");
  restock.bind(1, static_cast<std::int64_t>(kRestockRows));
  out.restock = or_throw(read_rows<Shortage>(restock, [](RowReader& row) {
    return Shortage{row.number(0), row.text(1), row.integer(2)};
  }));
  return out;
}

}  // namespace

StockFigures read_stock_figures(SQLite::Database& conn) {
  bool ready = false;
  try {
    ready = filed(conn);
    if (ready) file_stale_blocks(conn);
  } catch (const SQLite::Exception& e) {
    logger()->error("Could not file the stock figures: {}", e.what());
    ready = false;
  }
  return ready ? read_filed(conn) : fold_all(conn);
}

std::optional<std::string> install_stock_figures(SQLite::Database& conn) {
  try {
    WriteScope scope(conn, "install_stock_figures");
    for (const char* sql : kTables) conn.exec(sql);
    recreate_triggers(conn, triggers());
    conn.exec("DELETE FROM stock_figures_stale");
    conn.exec("INSERT INTO stock_figures_stale (block) SELECT DISTINCT id" + kBlockOf + " FROM products");
    file_stale_blocks(conn);
    scope.commit();
    return std::nullopt;
  } catch (const SQLite::Exception& e) {
    return std::string(e.what());
  }
}

}  // namespace ostrivel::db
