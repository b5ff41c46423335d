/*
 * Stores service contracts in amc_contracts and answers the commands that create, change, delete,
 * list and count them. A contract's status follows from its start and end dates and the local day,
 * but it is kept as a column, so it goes stale as days pass. For that reason every command except
 * the delete runs the refresh: after its own write, or before its query. The list, the count and
 * the expiring list are built on one shared SELECT, whose column order the row reader depends on.
 */
#include "commands/amc.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/search_text.hpp"

namespace ostrivel::commands {
namespace {

// The day on the machine's own calendar. SQLite's date('now') would give the UTC day, which
// changes at a different hour.
std::string local_today() { return clock::format_local("%Y-%m-%d"); }

// The seventeen values of a contract, with its party's name, under a condition.
std::string contracts_where(const char* condition) {
  // The column order is fixed by contract_from_row, which reads by position. The LEFT JOIN keeps
  // contracts without a party, which then show id 0 and an empty name. The condition becomes part
  // of the SQL, so it must be fixed text with values left as placeholders.
  return std::string(
             "SELECT a.id, COALESCE(a.party_id,0), COALESCE(p.name,''), a.product_service_name, a.service_id, "
             "COALESCE(a.contact_number,''), a.start_date, a.end_date, a.renewal_date, a.amount, "
             "a.escalation_enabled, a.escalation_rate, a.contract_years, a.status, COALESCE(a.notes,''), "
             "a.created_at, a.updated_at FROM amc_contracts a LEFT JOIN parties p ON a.party_id = p.id WHERE ") +
         condition + " ORDER BY date(a.end_date) ASC, a.id ASC";
}

const std::string& list_contracts_sql() {
  // Built once, on the first call. Each filter has a value that switches it off: '%%' for the
  // search, '' for the status and 0 for the party.
  static const std::string sql = contracts_where(
      "(?1 = '%%' OR a.product_service_name LIKE ?1 OR p.name LIKE ?1 OR a.contact_number LIKE ?1) "
      "AND (?2 = '' OR a.status = ?2) AND (?3 = 0 OR a.party_id = ?3)");
  return sql;
}

// Ending between today (?2) and ?1 days later, both days included.
const std::string& expiring_contracts_sql() {
  // With 0 days only contracts ending today match; 7 days cover eight dates. Only the end date
  // counts, so a contract that has not started yet can be listed too.
  static const std::string sql =
      contracts_where("date(a.end_date) >= date(?2) AND date(a.end_date) <= date(?2, '+' || ?1 || ' days')");
  return sql;
}

// The positions are those of the SELECT in contracts_where; a column added in the middle there
// shifts every number after it here.
AmcContract contract_from_row(RowReader& row) {
  AmcContract c;
  c.id = row.integer(0);
  c.party_id = row.integer(1);
  c.party_name = row.text(2);
  c.product_service_name = row.text(3);
  c.service_id = row.optional_integer(4);
  c.contact_number = row.text(5);
  c.start_date = row.text(6);
  c.end_date = row.text(7);
  c.renewal_date = row.optional_text(8);
  c.amount = row.number(9);
  c.escalation_enabled = row.flag(10);
  c.escalation_rate = row.number(11);
  c.contract_years = row.integer(12);
  c.status = row.text(13);
  c.notes = row.text(14);
  c.created_at = row.text(15);
  c.updated_at = row.text(16);
  return c;
}

// ?1 to ?11: the columns a create and an update both write, in their order.
void bind_contract(SQLite::Statement& statement, const CreateAmc& data) {
  // A field left out gets its default (amount 0, no escalation, rate 0, one year), and on an
  // update that default replaces the stored value. Status and notes are left to the callers, whose
  // numbering differs from ?12 on.
  bind_each(statement, data.party_id, data.product_service_name, data.service_id, data.contact_number, data.start_date,
            data.end_date, data.renewal_date, data.amount.value_or(0.0),
            data.escalation_enabled.value_or(false) ? 1 : 0, data.escalation_rate.value_or(0.0),
            data.contract_years.value_or(1));
}

// The refresh never turns a written contract or a list into a failure: the statuses then
// stay as they were stored.
void refresh_quietly(SQLite::Database& conn) {
  ignoring_failure(log::kAmc, [&] { refresh_amc_statuses(conn); });
}

}  // namespace

// Both ends of the term count as active: a contract ending today is still active and expires
// tomorrow. Rows already expired with a past end date are skipped, while an expired one whose end
// date was moved to today or later is picked up again. Failures reach the caller; the commands
// here go through refresh_quietly.
void refresh_amc_statuses(SQLite::Database& conn) {
  SQLite::Statement refresh(conn,
                            "UPDATE amc_contracts SET status = CASE WHEN date(end_date) < date(?1) THEN 'expired' "
                            "WHEN date(start_date) > date(?1) THEN 'upcoming' ELSE 'active' END "
                            "WHERE status != 'expired' OR date(end_date) >= date(?1)");
  refresh.bind(1, local_today());
  refresh.exec();
}

Result<std::int64_t> amc_create(DbState& db, CreateAmc data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO amc_contracts (party_id, product_service_name, service_id, contact_number, "
                             "start_date, end_date, renewal_date, amount, escalation_enabled, escalation_rate, "
                             "contract_years, status, notes) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)");
    bind_contract(insert, data);
    // This status is provisional: the refresh below replaces it with the one the dates give, and
    // it remains only if that refresh fails.
    insert.bind(12, data.status.value_or("active"));
    bind_optional(insert, 13, data.notes);
    insert.exec();
    const std::int64_t id = conn.getLastInsertRowid();
    refresh_quietly(conn);
    return id;
  });
}

// Writes all the editable columns, not just the changed ones. An unknown id matches no row and
// still counts as success.
Result<Null> amc_update(DbState& db, std::int64_t id, CreateAmc data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // The status is never written here: the refresh sets it from the new dates.
    SQLite::Statement update(conn,
                             "UPDATE amc_contracts SET party_id=?1, product_service_name=?2, service_id=?3, "
                             "contact_number=?4, start_date=?5, end_date=?6, renewal_date=?7, amount=?8, "
                             "escalation_enabled=?9, escalation_rate=?10, contract_years=?11, notes=?12, "
                             "updated_at=datetime('now') WHERE id=?13");
    bind_contract(update, data);
    bind_optional(update, 12, data.notes);
    update.bind(13, id);
    update.exec();
    refresh_quietly(conn);
    return nullptr;
  });
}

// Deleting an id that does not exist also succeeds.
Result<Null> amc_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement remove(conn, "DELETE FROM amc_contracts WHERE id = ?1");
    remove.bind(1, id);
    remove.exec();
    return nullptr;
  });
}

Result<std::vector<AmcContract>> amc_get_all(DbState& db, std::optional<AmcFilters> filters) {
  const AmcFilters f = filters.value_or(AmcFilters{});
  // A refused search returns before the connection is asked for, so no statuses are touched.
  if (auto refusal = search_refusal(f.search)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<AmcContract>> {
    // Must come before the query, because the status filter compares the stored column: a contract
    // that ended yesterday would otherwise still be found as active.
    refresh_quietly(conn);
    return list_rows_or_empty<AmcContract>(
        log::kAmc, conn, list_contracts_sql().c_str(),
        [&](SQLite::Statement& query) {
          // Missing filters become the values that switch their conditions off; a missing search
          // gives "%%".
          SQLite::bind(query, "%" + f.search.value_or("") + "%", f.status.value_or(""), f.party_id.value_or(0));
        },
        contract_from_row);
  });
}

Result<std::int64_t> amc_count(DbState& db, std::optional<AmcFilters> filters) {
  const AmcFilters f = filters.value_or(AmcFilters{});
  if (auto refusal = search_refusal(f.search)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    // The statuses are brought up to date first, as for the list.
    refresh_quietly(conn);
    // Counting over the list's own query keeps the number and the list under the same conditions.
    SQLite::Statement query(conn, "SELECT COUNT(*) FROM (" + list_contracts_sql() + ")");
    query.bind(1, "%" + f.search.value_or("") + "%");
    query.bind(2, f.status.value_or(""));
    query.bind(3, f.party_id.value_or(0));
    // COUNT(*) gives exactly one row even when nothing matches, so the result of the step needs no
    // check.
    query.executeStep();
    return query.getColumn(0).getInt64();
  });
}

Result<std::vector<AmcContract>> amc_get_expiring(DbState& db, std::optional<std::int64_t> days) {
  // Without a number of days the window is 30.
  const std::int64_t window = days.value_or(30);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<AmcContract>> {
    refresh_quietly(conn);
    const std::string today = local_today();
    return list_rows_or_empty<AmcContract>(
        log::kAmc, conn, expiring_contracts_sql().c_str(),
        [&](SQLite::Statement& query) { SQLite::bind(query, window, today); }, contract_from_row);
  });
}

// The names are the JSON keys for each function's parameters after the database, in the same
// order.
void register_amc_commands(CommandTable& table) {
  table.add("amc_create", amc_create, {"data"});
  table.add("amc_update", amc_update, {"id", "data"});
  table.add("amc_delete", amc_delete, {"id"});
  table.add("amc_get_all", amc_get_all, {"filters"});
  table.add("amc_count", amc_count, {"filters"});
  table.add("amc_get_expiring", amc_get_expiring, {"days"});
}

}  // namespace ostrivel::commands
