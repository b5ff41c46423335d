/*
 * Turns calls for services and their categories into prepared SQLite statements, run on the
 * connection that `with_connection` hands to its lambda. A create and its update share one bind
 * helper, so both write the same columns in the same order with the same defaults; the update then
 * binds its id after them. The lists select columns in the order in which the row readers take
 * them by position. Deleting clears `is_active`, which the lists filter on, so the rows stay in
 * their tables; a category is refused while active services still point to it.
 */
#include "commands/services.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/search_text.hpp"

namespace ostrivel::commands {
namespace {

// Binds the eight written columns as ?1 to ?8, absent values replaced by their defaults.
void bind_service(SQLite::Statement& statement, const CreateService& data) {
  // The argument order is the placeholder order, so a new column needs its number in both the
  // INSERT and the UPDATE as well as its place here. Category, SAC code and description have no
  // default and go in as NULL when absent.
  bind_each(statement, data.name, data.category_id, data.sac_code, data.rate.value_or(0.0), data.unit.value_or("fixed"),
            data.gst_rate.value_or(18.0), data.status.value_or("active"), data.description);
}

// Fills ?1 to ?4 for the insert and the update alike, leaving ?5 for the update's id. An absent
// sort order becomes 0, which ties with other zeros in the list and is then ordered by name.
void bind_category(SQLite::Statement& statement, const CreateServiceCategory& data) {
  bind_each(statement, data.name, data.description, data.color, data.sort_order.value_or(0));
}

// Reads by position, so the numbers here must follow the SELECT in `services_get_all`. A service
// without a category arrives already coalesced there, as category 0 with an empty name.
Service service_from_row(RowReader& row) {
  Service service;
  service.id = row.integer(0);
  service.name = row.text(1);
  service.category_id = row.integer(2);
  service.category_name = row.text(3);
  service.sac_code = row.text(4);
  service.rate = row.number(5);
  service.unit = row.text(6);
  service.gst_rate = row.number(7);
  service.status = row.text(8);
  service.description = row.text(9);
  service.is_active = row.flag(10);
  service.created_at = row.text(11);
  service.updated_at = row.text(12);
  return service;
}

// The positions follow the SELECT in `service_categories_get_all`, which turns a NULL description
// or color into empty text.
ServiceCategory category_from_row(RowReader& row) {
  ServiceCategory category;
  category.id = row.integer(0);
  category.name = row.text(1);
  category.description = row.text(2);
  category.color = row.text(3);
  category.sort_order = row.integer(4);
  category.is_active = row.flag(5);
  return category;
}

std::string category_in_use(std::int64_t services) {
  return "This category is used by " + std::to_string(services) + " service(s). Move or remove them first.";
}

}  // namespace

Result<std::int64_t> services_create(DbState& db, CreateService data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO services (name, category_id, sac_code, rate, unit, gst_rate, status, "
                             "description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    bind_service(insert, data);
    insert.exec();
    // This is the id of the connection's latest insert, so it has to be read before another insert
    // runs on it.
    return conn.getLastInsertRowid();
  });
}

// An id that matches no row changes nothing and still answers success, since the changed-row count
// is not looked at.
Result<Null> services_update(DbState& db, std::int64_t id, CreateService data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // Every written column is overwritten: what the record leaves out takes its default.
    SQLite::Statement update(
        conn,
        "UPDATE services SET name = ?1, category_id = ?2, sac_code = ?3, rate = ?4, unit = ?5, "
        "gst_rate = ?6, status = ?7, description = ?8, updated_at = datetime('now') WHERE id = ?9");
    bind_service(update, data);
    update.bind(9, id);
    update.exec();
    return nullptr;
  });
}

// The row keeps its `category_id`, but once inactive it no longer holds back the deletion of that
// category.
Result<Null> services_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement deactivate(conn, "UPDATE services SET is_active = 0, updated_at = datetime('now') WHERE id = ?1");
    deactivate.bind(1, id);
    deactivate.exec();
    return nullptr;
  });
}

Result<std::vector<Service>> services_get_all(DbState& db, std::optional<ServiceFilters> filters) {
  const ServiceFilters given = filters.value_or(ServiceFilters{});
  // Runs before the connection is asked for, so a refused search does not reach the database.
  if (auto refusal = search_refusal(given.search)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<Service>> {
    // One fixed statement: an empty search, category 0 and an empty status filter nothing.
    // A category's name shows whether or not that category was deleted.
    return list_rows_or_empty<Service>(
        log::kServices, conn,
        "SELECT s.id, s.name, COALESCE(s.category_id, 0), COALESCE(c.name, ''), COALESCE(s.sac_code, ''), s.rate, "
        "s.unit, s.gst_rate, s.status, COALESCE(s.description, ''), s.is_active, s.created_at, s.updated_at "
        "FROM services s LEFT JOIN service_categories c ON c.id = s.category_id "
        "WHERE s.is_active = 1 AND (?1 = '%%' OR s.name LIKE ?1 OR s.sac_code LIKE ?1) "
        "AND (?2 = 0 OR s.category_id = ?2) AND (?3 = '' OR s.status = ?3) ORDER BY s.name",
        [&](SQLite::Statement& query) {
          // A search for "audit" binds "%audit%", matched anywhere in the name or the SAC code. An
          // absent search binds "%%", the exact text the SQL compares with to skip matching, so
          // the wrapping here and that test must change together.
          SQLite::bind(query, "%" + given.search.value_or("") + "%", given.category_id.value_or(0),
                       given.status.value_or(""));
        },
        service_from_row);
  });
}

Result<std::int64_t> service_categories_create(DbState& db, CreateServiceCategory data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO service_categories (name, description, color, sort_order) "
                             "VALUES (?1, ?2, ?3, ?4)");
    bind_category(insert, data);
    insert.exec();
    return conn.getLastInsertRowid();
  });
}

Result<Null> service_categories_update(DbState& db, std::int64_t id, CreateServiceCategory data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement update(conn,
                             "UPDATE service_categories SET name = ?1, description = ?2, color = ?3, sort_order = ?4 "
                             "WHERE id = ?5");
    bind_category(update, data);
    update.bind(5, id);
    update.exec();
    return nullptr;
  });
}

// Services already deleted do not count, so a category whose services are all inactive can go
// while their rows still refer to it.
Result<Null> service_categories_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // The guard must hold: a count that cannot be taken answers the engine's message
    // (through with_connection) and deletes nothing.
    SQLite::Statement count(conn, "SELECT COUNT(id) FROM services WHERE category_id = ?1 AND is_active = 1");
    count.bind(1, id);
    // COUNT without GROUP BY yields exactly one row, even for an unknown category, so the column
    // can be read without testing the step.
    count.executeStep();
    const std::int64_t in_use = count.getColumn(0).getInt64();
    // With 3 active services the caller gets the message naming 3, and the update below is not
    // reached.
    if (in_use > 0) return fail(category_in_use(in_use));

    SQLite::Statement deactivate(conn, "UPDATE service_categories SET is_active = 0 WHERE id = ?1");
    deactivate.bind(1, id);
    deactivate.exec();
    return nullptr;
  });
}

Result<std::vector<ServiceCategory>> service_categories_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<ServiceCategory>> {
    return list_rows_or_empty<ServiceCategory>(
        log::kServices, conn,
        "SELECT id, name, COALESCE(description, ''), COALESCE(color, ''), sort_order, is_active "
        "FROM service_categories WHERE is_active = 1 ORDER BY sort_order, name",
        [](SQLite::Statement&) {}, category_from_row);
  });
}

// The names in braces stand in the order of the handler's parameters after `db`, so a changed
// signature needs its list changed too.
void register_services_commands(CommandTable& table) {
  table.add("services_create", services_create, {"data"});
  table.add("services_update", services_update, {"id", "data"});
  table.add("services_delete", services_delete, {"id"});
  table.add("services_get_all", services_get_all, {"filters"});
  table.add("service_categories_create", service_categories_create, {"data"});
  table.add("service_categories_update", service_categories_update, {"id", "data"});
  table.add("service_categories_delete", service_categories_delete, {"id"});
  table.add("service_categories_get_all", service_categories_get_all);
}

}  // namespace ostrivel::commands
