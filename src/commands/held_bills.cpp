/*
 * Stores, lists and deletes rows of the held_bills table, one SQL statement per command. Each
 * command runs its statement inside db.with_connection and returns its outcome as a Result. The id
 * returned by creating a bill is the one listed with it and the one deletion takes. No command
 * changes a stored row.
 */
#include "commands/held_bills.hpp"

#include <SQLiteCpp/Statement.h>

#include "core/rows.hpp"

namespace ostrivel::commands {

Result<std::int64_t> held_bills_create(DbState& db, CreateHeldBill data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    // Every column is given, so a bill sent without a discount type stores none.
    SQLite::Statement insert(conn,
                             "INSERT INTO held_bills (label, user_id, table_id, customer_id, items_json, "
                             "discount_amount, discount_type, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    // The values bind by position, ?1 to ?8, so their order must match the column list above. A
    // missing amount is stored as 0.
    bind_each(insert, data.label, data.user_id, data.table_id, data.customer_id, data.items_json,
              data.discount_amount.value_or(0.0), data.discount_type, data.notes);
    insert.exec();
    // Read before another insert on this connection can replace it.
    return conn.getLastInsertRowid();
  });
}

Result<Null> held_bills_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement remove(conn, "DELETE FROM held_bills WHERE id = ?1");
    remove.bind(1, id);
    // The number of deleted rows is not looked at, so an id that matches no bill also succeeds.
    remove.exec();
    return nullptr;
  });
}

Result<std::vector<HeldBill>> held_bills_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<HeldBill>> {
    SQLite::Statement query(conn,
                            "SELECT id, label, user_id, table_id, customer_id, items_json, discount_amount, "
                            "discount_type, notes, created_at FROM held_bills ORDER BY created_at DESC");
    // The indexes are positions in the SELECT list, counted from 0: a column inserted there shifts
    // every later index here.
    return read_rows<HeldBill>(query, [](RowReader& row) {
      HeldBill bill;
      bill.id = row.integer(0);
      bill.label = row.text(1);
      bill.user_id = row.integer(2);
      bill.table_id = row.optional_integer(3);
      bill.customer_id = row.optional_integer(4);
      bill.items_json = row.text(5);
      bill.discount_amount = row.number(6);
      bill.discount_type = row.optional_text(7);
      bill.notes = row.optional_text(8);
      bill.created_at = row.text(9);
      return bill;
    });
  });
}

void register_held_bills_commands(CommandTable& table) {
  table.add("held_bills_get_all", held_bills_get_all);
  // The listed keys name the parameters that follow db, in order.
  table.add("held_bills_create", held_bills_create, {"data"});
  table.add("held_bills_delete", held_bills_delete, {"id"});
}

}  // namespace ostrivel::commands
