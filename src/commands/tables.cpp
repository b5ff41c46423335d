/*
 * Lists, adds, re-statuses and retires restaurant tables, one SQL statement per handler. The
 * handlers work inside the callback they hand to db.with_connection, and register_tables_commands
 * ties them to their command names. Retiring clears is_active, the flag the listing filters on, so
 * a retired row drops out of the list but stays stored.
 */
#include "commands/tables.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include "core/rows.hpp"

namespace ostrivel::commands {

Result<std::vector<RestaurantTable>> tables_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<RestaurantTable>> {
    // Floor, then name, in the database's byte order (T1, T10, T2).
    SQLite::Statement query(conn,
                            "SELECT id, name, capacity, status, position_x, position_y, floor, is_active "
                            "FROM tables_restaurant WHERE is_active = 1 ORDER BY floor, name");
    // Columns are read by position and fill the struct in member order, so the SELECT list, these
    // indexes and RestaurantTable must change together; floor, for example, is column 6 and the
    // seventh member.
    return read_rows<RestaurantTable>(query, [](RowReader& row) {
      return RestaurantTable{row.integer(0), row.text(1),    row.integer(2), row.text(3),
                             row.integer(4), row.integer(5), row.text(6),    row.flag(7)};
    });
  });
}

// The INSERT names neither status nor is_active, so a new row takes both from the table's
// defaults.
Result<std::int64_t> tables_create(DbState& db, CreateTable data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO tables_restaurant (name, capacity, position_x, position_y, floor) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
    SQLite::bind(insert, data.name, data.capacity, data.position_x.value_or(0), data.position_y.value_or(0),
                 data.floor.value_or("Main"));
    insert.exec();
    return conn.getLastInsertRowid();
  });
}

Result<Null> tables_update_status(DbState& db, std::int64_t id, std::string status) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // The table's check list decides which statuses exist.
    SQLite::Statement update(conn, "UPDATE tables_restaurant SET status = ?1 WHERE id = ?2");
    SQLite::bind(update, status, id);
    // An id that matches no row changes nothing and still returns success.
    update.exec();
    return nullptr;
  });
}

Result<Null> tables_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement update(conn, "UPDATE tables_restaurant SET is_active = 0 WHERE id = ?1");
    update.bind(1, id);
    update.exec();
    return nullptr;
  });
}

void register_tables_commands(CommandTable& table) {
  table.add("tables_get_all", tables_get_all);
  table.add("tables_create", tables_create, {"data"});
  table.add("tables_update_status", tables_update_status, {"id", "status"});
  table.add("tables_delete", tables_delete, {"id"});
}

}  // namespace ostrivel::commands
