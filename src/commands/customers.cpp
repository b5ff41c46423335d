/*
 * Stores, lists and counts customers. Create and update follow the same path: the state code is
 * checked first, and a bad one is refused before the connection is used; then bind_customer fills
 * the seven columns both statements share. Listing builds its SQL in pieces, depending on whether
 * a search was given.
 */
#include "commands/customers.hpp"

#include <SQLiteCpp/Statement.h>

#include "core/gstin.hpp"
#include "core/rows.hpp"
#include "core/search_text.hpp"

namespace ostrivel::commands {
namespace {

// The seven columns of a customer, as parameters 1 to 7.
void bind_customer(SQLite::Statement& statement, const CreateCustomer& c) {
  // The order must match ?1 to ?7 in both the insert and the update; the update adds its id as ?8.
  // The GSTIN passes through gstin::as_stored on both routes, so they save it in the same form.
  bind_each(statement, c.name, c.phone, c.email, gstin::as_stored(c.gstin), c.state_code, c.address, c.notes);
}

}  // namespace

bool is_place_of_supply(const std::string& code) {
  // The length is tested first, so both index reads are within the text. "7", "290" and "2a" all
  // fail here.
  if (code.size() != 2 || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9') return false;
  const int number = (code[0] - '0') * 10 + (code[1] - '0');
  // "29" gives 2 * 10 + 9 = 29 and passes, as does "97"; "00", "25" and "39" are rejected.
  return (number >= 1 && number <= 38 && number != 25) || number == 97;
}

std::optional<std::string> state_code_refusal(const std::optional<std::string>& code) {
  // A missing or empty code is accepted, so a customer can be saved without a state.
  if (!code || code->empty() || is_place_of_supply(*code)) return std::nullopt;
  return "\"" + *code +
         "\" is not a state: a state is its two-digit GST code, 01 to 38 (as 29 for Karnataka), or 97 for "
         "Other Territory.";
}

Result<std::int64_t> customers_create(DbState& db, CreateCustomer data) {
  if (auto refused = state_code_refusal(data.state_code)) return fail(*refused);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO customers (name, phone, email, gstin, state_code, address, notes) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    bind_customer(insert, data);
    insert.exec();
    return conn.getLastInsertRowid();
  });
}

Result<Null> customers_update(DbState& db, std::int64_t id, CreateCustomer data) {
  if (auto refused = state_code_refusal(data.state_code)) return fail(*refused);
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // A field left out clears its column; the purchases total stays.
    SQLite::Statement update(conn,
                             "UPDATE customers SET name = ?1, phone = ?2, email = ?3, gstin = ?4, state_code = ?5, "
                             "address = ?6, notes = ?7, updated_at = datetime('now') WHERE id = ?8");
    bind_customer(update, data);
    update.bind(8, id);
    // An id that matches no customer changes nothing and still reports success; the delete below
    // behaves likewise.
    update.exec();
    return nullptr;
  });
}

Result<Null> customers_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // A customer a sale or a held bill still names is refused by the foreign key.
    SQLite::Statement remove(conn, "DELETE FROM customers WHERE id = ?1");
    remove.bind(1, id);
    remove.exec();
    return nullptr;
  });
}

Result<std::vector<Customer>> customers_get_all(DbState& db, std::optional<std::string> search) {
  if (auto refusal = search_refusal(search)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<Customer>> {
    std::string sql =
        "SELECT id, name, phone, email, gstin, state_code, address, notes, total_purchases, created_at "
        "FROM customers";
    // A search looks at every customer whatever the plan, so it reads the table once and
    // sorts what it found, rather than reading each customer through the name index in order.
    if (search && !search->empty()) sql += " NOT INDEXED";
    // NOT INDEXED belongs to the table name, so it has to be added before this clause. The one
    // parameter ?1 serves all three columns.
    if (search) sql += " WHERE name LIKE ?1 OR phone LIKE ?1 OR gstin LIKE ?1";
    sql += " ORDER BY name";
    SQLite::Statement query(conn, sql);
    // Without a search the SQL has no ?1, and binding it would throw. "kar" becomes "%kar%" and
    // matches anywhere in a column; SQLite's LIKE ignores case for ASCII letters by default.
    if (search) query.bind(1, "%" + *search + "%");
    return read_rows<Customer>(query, [](RowReader& row) {
      Customer c;
      c.id = row.integer(0);
      c.name = row.text(1);
      // Nullable columns are read as optional, which keeps an unset field apart from an empty one.
      c.phone = row.optional_text(2);
      c.email = row.optional_text(3);
      c.gstin = row.optional_text(4);
      c.state_code = row.optional_text(5);
      c.address = row.optional_text(6);
      c.notes = row.optional_text(7);
      c.total_purchases = row.number(8);
      c.created_at = row.text(9);
      return c;
    });
  });
}

Result<std::int64_t> customers_count(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    // An aggregate without GROUP BY returns one row even for an empty table, so the result is then
    // 0.
    return conn.execAndGet("SELECT COUNT(*) FROM customers").getInt64();
  });
}

void register_customers_commands(CommandTable& table) {
  table.add("customers_get_all", customers_get_all, {"search"});
  table.add("customers_count", customers_count);
  table.add("customers_create", customers_create, {"data"});
  table.add("customers_update", customers_update, {"id", "data"});
  table.add("customers_delete", customers_delete, {"id"});
}

}  // namespace ostrivel::commands
