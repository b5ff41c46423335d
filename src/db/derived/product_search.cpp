#include "db/derived/product_search.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <vector>

#include "core/log.hpp"
#include "core/rows.hpp"
#include "db/derived/triggers.hpp"

namespace ostrivel::db {
namespace {

auto logger() { return log::target(log::kSchema); }

// A look-up that fails counts as not there.
bool exists(SQLite::Database& conn, const char* name) {
  return ignoring_failure(log::kSchema,
                          [&] {
                            SQLite::Statement query(conn, "SELECT COUNT(*) FROM sqlite_master WHERE name = ?1");
                            query.bind(1, name);
                            return query.executeStep() && query.getColumn(0).getInt64() > 0;
                          })
      .value_or(false);
}

// The five searched columns of one products row (`row` is NEW or OLD in a trigger) as the
// index's row. Each trigger first removes what the index holds for the id, so no insert of
// its own can meet a row already there: an outer statement's conflict clause, which SQLite
// hands down to the statements of its triggers, has nothing to act on. A REPLACE that
// removes a row without its delete trigger leaves an entry for an id no product has, which
// the search never lists (the index only narrows; the products decide).
std::string index_row(const std::string& row) {
  const std::string r = row + ".";
  return "DELETE FROM product_search WHERE rowid = " + r +
         "id; INSERT INTO product_search (rowid, name, sku, barcode, "
         "item_code, hsn_code) VALUES (" +
         r + "id, " + r + "name, " + r + "sku, " + r + "barcode, " + r + "item_code, " + r + "hsn_code);";
}

std::vector<Trigger> triggers() {
  return {
      {"product_search_insert", "AFTER INSERT ON products BEGIN " + index_row("NEW") + " END"},
      {"product_search_update",
       "AFTER UPDATE OF id, name, sku, barcode, item_code, hsn_code ON products "
       "BEGIN DELETE FROM product_search WHERE rowid = OLD.id; " +
           index_row("NEW") + " END"},
      {"product_search_delete", "AFTER DELETE ON products BEGIN DELETE FROM product_search WHERE rowid = OLD.id; END"},
  };
}

const char* const kFill =
    "INSERT INTO product_search (rowid, name, sku, barcode, item_code, hsn_code) "
    "SELECT id, name, sku, barcode, item_code, hsn_code FROM products";

// Every product indexed at once, then merged into one segment: a fill leaves many, and
// each later insert would pay for merging them a little at a time.
void fill(SQLite::Database& conn) {
  conn.exec(kFill);
  conn.exec("INSERT INTO product_search (product_search) VALUES ('optimize')");
}

}  // namespace

// Step 19 once kept a table of every three characters of the searched columns by triggers
// of its own; an outside writer's conflict clause could break those triggers, and the
// trigram index does the same work in a third of the room. Its table and triggers go.
void drop_search_grams(SQLite::Database& conn) {
  if (!exists(conn, "product_search_grams")) return;
  try {
    SQLite::Transaction transaction(conn);
    for (const char* trigger : {"insert", "update", "delete"})
      conn.exec(std::string("DROP TRIGGER IF EXISTS product_search_grams_") + trigger);
    conn.exec("DROP TABLE IF EXISTS product_search_grams");
    transaction.commit();
    logger()->info("Dropped product_search_grams");
  } catch (const SQLite::Exception& e) {
    logger()->error("Could not drop product_search_grams: {}", e.what());
  }
}

void install_product_search(SQLite::Database& conn) {
  if (exists(conn, "product_search")) return;
  // The table, its triggers and its rows, or none of them: an engine without FTS5 searches
  // by the plain scan, and the step runs again at the next start.
  try {
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    // Trigrams folded for case, without positions: the search asks only which products hold
    // every trigram of its text, and the exact LIKE decides among them.
    conn.exec(
        "CREATE VIRTUAL TABLE product_search USING fts5(name, sku, barcode, item_code, hsn_code, "
        "tokenize = 'trigram', detail = none)");
    for (const auto& t : triggers()) conn.exec(std::string("CREATE TRIGGER ") + t.name + " " + t.body);
    fill(conn);  // the products already there
    transaction.commit();
    logger()->info("Created product_search");
  } catch (const SQLite::Exception& e) {
    logger()->error("Could not create product_search: {}", e.what());
  }
}

std::optional<std::string> renew_product_search(SQLite::Database& conn) {
  try {
    if (!exists(conn, "product_search")) return std::nullopt;
    const auto today = triggers();
    if (triggers_current(conn, today)) return std::nullopt;
    recreate_triggers(conn, today);
    conn.exec("DELETE FROM product_search");
    fill(conn);
    return std::nullopt;
  } catch (const SQLite::Exception& e) {
    return std::string(e.what());
  }
}

}  // namespace ostrivel::db
