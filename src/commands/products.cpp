#include "commands/products.hpp"

#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/search_text.hpp"

namespace ostrivel::commands {

std::optional<std::string> ListPage::refusal(std::string_view command, std::optional<std::string_view> record) const {
  // In a record the key is the record's and the field is named; else each is its own key.
  auto refuse = [&](const char* field, std::int64_t value, const char* least) {
    std::string reason = "invalid value: integer `" + std::to_string(value) + "`, expected at least " + least;
    if (record) reason += std::string(" for field `") + field + "`";
    return argument_error(command, record.value_or(field), reason);
  };
  if (limit && *limit < 1) return refuse("limit", *limit, "1");
  if (offset && *offset < 0) return refuse("offset", *offset, "0");
  return std::nullopt;
}

std::string ListPage::sql(SqlFilter& filter) const {
  if (!limit && !offset) return "";
  const std::string rows = filter.parameter(limit.value_or(-1));  // a negative limit: every row after the offset
  return " LIMIT " + rows + " OFFSET " + filter.parameter(offset.value_or(0));
}

const char* const kProductSelect =
    "SELECT p.id, p.item_code, p.name, p.sku, p.barcode, p.hsn_code, p.category_id, c.name AS category_name, "
    "p.price, p.cost_price, p.gst_rate, p.cess_rate, p.unit, p.stock_quantity, p.low_stock_threshold, "
    "p.track_inventory, p.is_active, p.is_bar, p.is_raw_material, p.tax_regime "
    "FROM products p LEFT JOIN categories c ON p.category_id = c.id";

Product product_from_row(RowReader& row) {
  Product p;
  p.id = row.integer(0);
  p.item_code = row.optional_text(1);
  p.name = row.text(2);
  p.sku = row.optional_text(3);
  p.barcode = row.optional_text(4);
  p.hsn_code = row.optional_text(5);
  p.category_id = row.optional_integer(6);
  p.category_name = row.optional_text(7);
  p.price = row.number(8);
  p.cost_price = row.number(9);
  p.gst_rate = row.number(10);
  p.cess_rate = row.number(11);
  p.unit = row.text(12);
  p.stock_quantity = row.number(13);
  p.low_stock_threshold = row.number(14);
  p.track_inventory = row.flag(15);
  p.is_active = row.flag(16);
  p.is_bar = row.flag(17);
  p.is_raw_material = row.flag(18);
  p.tax_regime = row.text(19);
  return p;
}

namespace {

constexpr std::size_t kCodeSearchLimit = 10;
// How many rows in item-code order the code search looks at before it asks the indexes.
constexpr int kCodeSearchWalk = 1000;

// The first product of kProductSelect + `where` with ?1 bound, or none when there is no
// such row, or when the statement cannot be prepared (a look-up answers null then); a
// row that cannot be read answers the failure.
template <class T>
Result<std::optional<Product>> first_product(SQLite::Database& conn, const char* where, const T& value) {
  return first_row_or_none<Product>(
      log::kProducts, conn, std::string(kProductSelect) + where,
      [&](SQLite::Statement& query) { query.bind(1, value); }, product_from_row);
}

// The seventeen fields of a product as ?1 to ?17, absent ones as their defaults.
void bind_product(SQLite::Statement& statement, const CreateProduct& d) {
  bind_each(statement, d.item_code, d.name, d.sku, d.barcode, d.hsn_code, d.category_id, d.price,
            d.cost_price.value_or(0.0), d.gst_rate.value_or(0.0), d.cess_rate.value_or(0.0), d.unit.value_or("pcs"),
            d.stock_quantity.value_or(0.0), d.low_stock_threshold.value_or(10.0),
            d.track_inventory.value_or(true) ? 1 : 0, d.is_bar.value_or(false) ? 1 : 0,
            d.is_raw_material.value_or(false) ? 1 : 0, d.tax_regime.value_or("gst"));
}

void bind_category(SQLite::Statement& statement, const CreateCategory& d) {
  bind_each(statement, d.name, d.description, d.color, d.sort_order.value_or(0));
}

// One write whose only parameter ?1 is the id; nothing tells whether a row had it.
void write_by_id(SQLite::Database& conn, const char* sql, std::int64_t id) {
  SQLite::Statement statement(conn, sql);
  statement.bind(1, id);
  statement.exec();
}

Category category_from_row(RowReader& row) {
  Category c;
  c.id = row.integer(0);
  c.name = row.text(1);
  c.description = row.optional_text(2);
  c.color = row.optional_text(3);
  c.sort_order = row.integer(4);
  c.is_active = row.flag(5);
  return c;
}

// How the search index serves a search: it hands its candidates to the list (`Candidates`:
// the products are read by id, then sorted), or it filters a walk of the list in name
// order (`Filter`: the list's index answers for every product outside the candidates
// without reading its row; the walk is bounded, and past its bound the candidates are
// read by id after all), or it is not asked (`None`).
enum class IndexUse { None, Candidates, Filter };

struct IndexMatch {
  IndexUse use = IndexUse::None;
  std::string match;  // the MATCH text: every gram of the search must be there
  // `Filter`: how many entries of the list's order the walk may step over before the
  // candidates are read by id instead.
  std::int64_t walk_limit = 0;
};

// A `Filter` walk may step over this many times the entries its guess expects, and at
// least kWalkFloor. The guess assumes the candidates spread evenly over the ids and over
// the name order; where they cluster (a word's products made together and named alike)
// the walk can meet them a whole catalogue later than guessed, while reading them by id
// costs about ten entries each however they lie. Measured: the catalogue bench's words
// walk 0.95 to 1.2 times their guess; "tea 000" among a million products named by word
// and number walks 1,800 times it (900,000 entries).
constexpr double kWalkMargin = 8;
constexpr std::int64_t kWalkFloor = 2000;
// How many engine instructions pass between two looks at a bounded walk's progress.
constexpr int kWalkCheckEvery = 1000;

auto logger() { return log::target(log::kProducts); }

// The search index (a trigram table over the five searched columns) for `search`. Not
// asked when the text has no gram, or when there is no usable index (a start that could
// not make it, or an engine built without FTS5): the plain statement answers then, the
// same rows. `wanted`: how many rows of the list's order the caller reads (none: a count).
IndexMatch index_match(SQLite::Database& conn, const std::string& search, std::optional<std::int64_t> wanted) {
  IndexMatch found;
  const std::vector<std::string> grams = search_grams(search);
  if (grams.empty()) return found;
  for (const auto& gram : grams) {
    if (!found.match.empty()) found.match += " AND ";
    found.match += '"';
    for (char c : gram) found.match += c == '"' ? std::string("\"\"") : std::string(1, c);
    found.match += '"';
  }
  // The index only narrows: when it cannot be asked, the plain statement answers the same rows.
  const bool asked = ignoring_failure(log::kProducts, [&] {
    SQLite::Statement last(conn, "SELECT COALESCE(MAX(id), 0) FROM products");
    last.executeStep();
    const auto products = static_cast<double>(last.getColumn(0).getInt64());
    // Costs measured at shop scale: reading a candidate by id costs about ten steps of the
    // list's index, and handing a candidate to the filter about two. A page of `wanted`
    // rows: a walk in name order meets them after about wanted x N / C entries, so the
    // candidates are read by id only while they are fewer than sqrt(wanted x N / 10);
    // past a quarter of the products most rows match, and the plain walk meets the page at
    // once. A count reads every candidate, or scans every row at a third of the cost each.
    // How many candidates there are is told by the id of the k-th (they come in id order)
    // without counting them all: about k x N / id.
    const auto few = wanted ? static_cast<std::int64_t>(std::sqrt(static_cast<double>(*wanted) * products / 10)) + 1
                            : std::int64_t{1000};
    SQLite::Statement kth(conn, "SELECT rowid FROM product_search WHERE product_search MATCH ?1 LIMIT 1 OFFSET ?2");
    SQLite::bind(kth, found.match, few - 1);
    if (!kth.executeStep()) {
      found.use = IndexUse::Candidates;
    } else {
      const double id = std::max<double>(1, static_cast<double>(kth.getColumn(0).getInt64()));
      const double candidates = static_cast<double>(few) * products / id;
      if (!wanted) {
        found.use = candidates < products / 3 ? IndexUse::Candidates : IndexUse::None;
      } else if (candidates < products / 4) {
        found.use = IndexUse::Filter;
        // The walk meets `wanted` candidates after about wanted x N / C entries.
        const double expected = static_cast<double>(*wanted) * products / std::max(1.0, candidates);
        found.walk_limit = static_cast<std::int64_t>(
            std::min(std::max(kWalkMargin * expected, static_cast<double>(kWalkFloor)), 1e18));
      } else {
        found.use = IndexUse::None;
      }
    }
  });
  if (!asked) found.use = IndexUse::None;
  return found;
}

// How the search index serves a filtered product list. `wanted`: how many rows of the
// list's order the caller reads (none: all of them, or a count).
IndexMatch search_index(SQLite::Database& conn, const std::optional<ProductFilters>& filters,
                        std::optional<std::int64_t> wanted) {
  if (!filters || !filters->search) return {};
  return index_match(conn, *filters->search, wanted);
}

// The conditions of a filtered product list after "WHERE 1=1", with their values, the
// search index used as `index` tells.
SqlFilter product_conditions(const std::optional<ProductFilters>& filters, const IndexMatch& index) {
  SqlFilter c;
  const std::optional<std::string>& search = filters ? filters->search : std::nullopt;
  // The index narrows the rows the exact match looks at; the LIKE still decides. A text
  // with no three characters between wildcards scans them all.
  std::optional<std::string> match;
  if (index.use != IndexUse::None) match = index.match;
  // The unary plus keeps the engine from reading the candidates by id: it walks the
  // list's index and looks each id up among them.
  c.when(match, [&](int n) {
    return std::string(index.use == IndexUse::Filter ? "+" : "") +
           "p.id IN (SELECT rowid FROM product_search WHERE product_search MATCH ?" + std::to_string(n) + ")";
  });
  if (!filters || filters->active_only.value_or(true)) c.always("p.is_active = 1");
  // The ingredient picker lists raw materials alone, the dish list and the billing grid
  // everything else.
  if (filters && filters->is_raw_material)
    c.always(*filters->is_raw_material ? "p.is_raw_material = 1" : "p.is_raw_material = 0");
  c.when(filters ? filters->category_id : std::nullopt, [](int n) { return "p.category_id = ?" + std::to_string(n); });
  std::optional<std::string> pattern;
  if (search) pattern = "%" + *search + "%";
  c.when(pattern, [](int n) {
    const std::string p = "?" + std::to_string(n);
    return "(p.name LIKE " + p + " OR p.sku LIKE " + p + " OR p.barcode LIKE " + p + " OR p.item_code LIKE " + p +
           " OR p.hsn_code LIKE " + p + ")";
  });
  return c;
}

// Stops a statement whose walks have stepped over more than `limit` entries (the engine's
// own count of the rows and index entries its full scans stepped), looked at every
// kWalkCheckEvery instructions. The statement then fails as interrupted; `ran_out` tells
// that it was this. `query` must be the statement prepared last on the connection (the
// engine lists the newest first), and the only one stepped while this is in place; it is
// removed with this object.
class WalkLimit {
 public:
  WalkLimit(SQLite::Database& conn, SQLite::Statement& query, std::int64_t limit)
      : conn_(conn.getHandle()), statement_(sqlite3_next_stmt(conn_, nullptr)), limit_(limit) {
    const char* sql = statement_ ? sqlite3_sql(statement_) : nullptr;
    if (!sql || query.getQuery() != sql) return;  // not the one: unbounded, as it was
    sqlite3_progress_handler(conn_, kWalkCheckEvery, &WalkLimit::check, this);
  }
  ~WalkLimit() { sqlite3_progress_handler(conn_, 0, nullptr, nullptr); }
  WalkLimit(const WalkLimit&) = delete;
  WalkLimit& operator=(const WalkLimit&) = delete;

  bool ran_out() const { return ran_out_; }

 private:
  static int check(void* self) {
    auto& walk = *static_cast<WalkLimit*>(self);
    if (sqlite3_stmt_status(walk.statement_, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) <= walk.limit_) return 0;
    walk.ran_out_ = true;
    return 1;
  }

  sqlite3* conn_;
  sqlite3_stmt* statement_;
  std::int64_t limit_;
  bool ran_out_ = false;
};

// The products of `filters` in the list's order, the index used as `index` tells; none
// when a `Filter` walk ran past its limit (nothing of what it read is kept).
std::optional<Result<std::vector<Product>>> list_products(SQLite::Database& conn,
                                                          const std::optional<ProductFilters>& filters,
                                                          const ListPage& page, const IndexMatch& index) {
  SqlFilter c = product_conditions(filters, index);
  // Equal names keep the order of their ids, so pages neither overlap nor skip. A page's
  // ids come first, from the list's index where it serves, so the rows before the page
  // are stepped over in the index without reading them.
  const std::string order = " ORDER BY p.name, p.id";
  const std::string rows = page.sql(c);
  const std::string sql = rows.empty()
                              ? std::string(kProductSelect) + " WHERE 1=1" + c.conditions() + order
                              : std::string(kProductSelect) + " WHERE p.id IN (SELECT p.id FROM products p WHERE 1=1" +
                                    c.conditions() + order + rows + ")" + order;
  SQLite::Statement query(conn, sql);
  c.bind(query);
  if (index.use != IndexUse::Filter) return read_rows<Product>(query, product_from_row);
  WalkLimit walk(conn, query, index.walk_limit);
  auto found = read_rows<Product>(query, product_from_row);
  if (walk.ran_out()) return std::nullopt;
  return found;
}

// limit + offset, as far as a number goes.
std::int64_t rows_wanted(const ListPage& page) {
  const std::int64_t limit = page.limit.value_or(0), offset = page.offset.value_or(0);
  return offset > std::numeric_limits<std::int64_t>::max() - limit ? std::numeric_limits<std::int64_t>::max()
                                                                   : limit + offset;
}

}  // namespace

std::vector<std::string> search_grams(const std::string& text) {
  if (!is_valid_utf8(text) || text.find('\0') != std::string::npos) return {};
  std::vector<std::string> grams;
  std::unordered_set<std::string> seen;  // each gram once, in the order first met
  std::string piece;  // lower-cased, between wildcards
  std::vector<std::size_t> starts;  // where each of its characters begins
  auto take = [&] {
    for (std::size_t k = 0; k + 3 <= starts.size(); ++k) {
      const std::size_t end = k + 3 < starts.size() ? starts[k + 3] : piece.size();
      std::string gram = piece.substr(starts[k], end - starts[k]);
      if (seen.insert(gram).second) grams.push_back(std::move(gram));
    }
    piece.clear();
    starts.clear();
  };
  for (char c : text) {
    if (c == '%' || c == '_') {
      take();
      continue;
    }
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) starts.push_back(piece.size());
    piece += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  take();
  return grams;
}

Result<std::vector<Product>> products_get_all(DbState& db, std::optional<ProductFilters> filters) {
  const ListPage page = filters ? ListPage{filters->limit, filters->offset} : ListPage{};
  if (auto refusal = page.refusal("products_get_all", "filters")) return fail(*refusal);
  if (auto refusal = search_refusal(filters ? filters->search : std::nullopt)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<Product>> {
    std::optional<std::int64_t> wanted;
    if (page.limit) wanted = rows_wanted(page);
    IndexMatch index = search_index(conn, filters, wanted);
    if (auto found = list_products(conn, filters, page, index)) return std::move(*found);
    // The walk in name order did not meet the page where its guess said: the candidates
    // lie later in the order, or are fewer, than their ids told. Read by id and sorted,
    // they cost about ten entries each wherever they lie.
    logger()->debug("search {:?}: the walk in name order passed {} entries; the candidates are read by id",
                    filters->search.value_or(""), index.walk_limit);
    index.use = IndexUse::Candidates;
    return std::move(list_products(conn, filters, page, index).value());
  });
}

Result<std::int64_t> products_count(DbState& db, std::optional<ProductFilters> filters) {
  if (auto refusal = search_refusal(filters ? filters->search : std::nullopt)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    const SqlFilter c = product_conditions(filters, search_index(conn, filters, std::nullopt));
    SQLite::Statement query(conn, "SELECT COUNT(*) FROM products p WHERE 1=1" + c.conditions());
    c.bind(query);
    query.executeStep();
    return query.getColumn(0).getInt64();
  });
}

Result<std::optional<Product>> products_get_by_id(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<Product>> {
    return first_product(conn, " WHERE p.id = ?1", id);
  });
}

Result<std::optional<Product>> products_get_by_barcode(DbState& db, std::string barcode) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<Product>> {
    return first_product(conn, " WHERE (p.barcode = ?1 OR p.item_code = ?1) AND p.is_active = 1", barcode);
  });
}

Result<std::vector<Product>> products_search_by_code(DbState& db, std::string code) {
  if (auto refusal = search_refusal(code)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<Product>> {
    const std::string pattern = code + "%";
    const std::string matches =
        "p.is_active = 1 AND p.is_raw_material = 0 AND (p.item_code LIKE ?1 OR p.barcode LIKE ?1 OR p.sku LIKE ?1)";
    // Code entry searches on every keystroke. A short prefix (a scanner's first digits)
    // matches thousands, found at once among the first rows in item-code order; a long
    // one matches few, found at once through the NOCASE indexes of the three codes. So
    // the first rows are tried first, and the indexes only when they hold fewer than
    // ten matches. Either way the answer is the first ten matches in item-code order.
    SQLite::Statement walk(conn, "SELECT p.id, " + matches + " FROM products p ORDER BY p.item_code LIMIT ?2");
    SQLite::bind(walk, pattern, kCodeSearchWalk);
    std::vector<std::int64_t> hits;
    int walked = 0;
    while (hits.size() < kCodeSearchLimit && walk.executeStep()) {
      ++walked;
      auto hit = walk.getColumn(1);
      if (hit.isInteger() && hit.getInt64() != 0) hits.push_back(walk.getColumn(0).getInt64());
    }
    if (hits.size() < kCodeSearchLimit && walked == kCodeSearchWalk) {
      SQLite::Statement query(conn, std::string(kProductSelect) + " WHERE " + matches + " ORDER BY p.item_code LIMIT " +
                                        std::to_string(kCodeSearchLimit));
      query.bind(1, pattern);
      return read_rows<Product>(query, product_from_row);
    }
    SQLite::Statement one(conn, std::string(kProductSelect) + " WHERE p.id = ?1");
    std::vector<Product> found;
    for (auto id : hits) {
      one.reset();
      one.bind(1, id);
      auto product = read_first<Product>(one, product_from_row);
      if (!product) return fail(product.error());
      if (*product) found.push_back(std::move(**product));
    }
    return found;
  });
}

Result<std::int64_t> products_create(DbState& db, CreateProduct data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, "
                             "cost_price, gst_rate, cess_rate, unit, stock_quantity, low_stock_threshold, "
                             "track_inventory, is_bar, is_raw_material, tax_regime) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
    bind_product(insert, data);
    insert.exec();
    return conn.getLastInsertRowid();
  });
}

Result<Null> products_update(DbState& db, std::int64_t id, CreateProduct data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement update(conn,
                             "UPDATE products SET item_code = ?1, name = ?2, sku = ?3, barcode = ?4, hsn_code = ?5, "
                             "category_id = ?6, price = ?7, cost_price = ?8, gst_rate = ?9, cess_rate = ?10, "
                             "unit = ?11, stock_quantity = ?12, low_stock_threshold = ?13, track_inventory = ?14, "
                             "is_bar = ?15, is_raw_material = ?16, tax_regime = ?17, updated_at = datetime('now') "
                             "WHERE id = ?18");
    bind_product(update, data);
    update.bind(18, id);
    update.exec();
    return nullptr;
  });
}

Result<Null> products_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    write_by_id(conn, "UPDATE products SET is_active = 0 WHERE id = ?1", id);
    return nullptr;
  });
}

Result<std::vector<Category>> categories_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<Category>> {
    SQLite::Statement query(conn,
                            "SELECT id, name, description, color, sort_order, is_active FROM categories "
                            "WHERE is_active = 1 ORDER BY sort_order, name");
    return read_rows<Category>(query, category_from_row);
  });
}

Result<std::vector<CategoryCount>> categories_count_products(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<CategoryCount>> {
    SQLite::Statement query(
        conn,
        "SELECT category_id, COUNT(*) FROM products WHERE is_active = 1 AND category_id IS NOT NULL "
        "GROUP BY category_id ORDER BY category_id");
    return read_rows<CategoryCount>(query, [](RowReader& row) {
      CategoryCount count;
      count.category_id = row.integer(0);
      count.count = row.integer(1);
      return count;
    });
  });
}

Result<std::int64_t> categories_create(DbState& db, CreateCategory data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO categories (name, description, color, sort_order) VALUES (?1, ?2, ?3, ?4)");
    bind_category(insert, data);
    insert.exec();
    return conn.getLastInsertRowid();
  });
}

Result<Null> categories_update(DbState& db, std::int64_t id, CreateCategory data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement update(conn,
                             "UPDATE categories SET name = ?1, description = ?2, color = ?3, sort_order = ?4 "
                             "WHERE id = ?5");
    bind_category(update, data);
    update.bind(5, id);
    update.exec();
    return nullptr;
  });
}

Result<Null> categories_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // The category's products become uncategorised with it, so none points at a
    // category that no list offers; both or neither.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    write_by_id(conn, "UPDATE categories SET is_active = 0 WHERE id = ?1", id);
    write_by_id(conn, "UPDATE products SET category_id = NULL, updated_at = datetime('now') WHERE category_id = ?1",
                id);
    transaction.commit();
    return nullptr;
  });
}

void register_products_commands(CommandTable& table) {
  table.add("products_get_all", products_get_all, {"filters"});
  table.add("products_count", products_count, {"filters"});
  table.add("products_get_by_id", products_get_by_id, {"id"});
  table.add("products_get_by_barcode", products_get_by_barcode, {"barcode"});
  table.add("products_search_by_code", products_search_by_code, {"code"});
  table.add("products_create", products_create, {"data"});
  table.add("products_update", products_update, {"id", "data"});
  table.add("products_delete", products_delete, {"id"});
  table.add("categories_get_all", categories_get_all);
  table.add("categories_count_products", categories_count_products);
  table.add("categories_create", categories_create, {"data"});
  table.add("categories_update", categories_update, {"id", "data"});
  table.add("categories_delete", categories_delete, {"id"});
}

}  // namespace ostrivel::commands
