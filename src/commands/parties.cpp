#include "commands/parties.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include <tuple>
#include <utility>

#include "commands/products.hpp"
#include "core/filters.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

// The select list of every party read, in the order of `Party`.
constexpr const char* PARTY_COLUMNS =
    "id, name, COALESCE(mobile,''), COALESCE(email,''), COALESCE(gstin,''), COALESCE(pan,''), type, "
    "COALESCE(billing_address,''), COALESCE(shipping_address,''), COALESCE(state_code,''), opening_balance, "
    "total_purchases, total_sales, COALESCE(notes,''), created_at, updated_at";

Party party_from_row(RowReader& row) {
  Party party;
  party.id = row.integer(0);
  party.name = row.text(1);
  party.mobile = row.text(2);
  party.email = row.text(3);
  party.gstin = row.text(4);
  party.pan = row.text(5);
  party.type = row.text(6);
  party.billing_address = row.text(7);
  party.shipping_address = row.text(8);
  party.state_code = row.text(9);
  party.opening_balance = row.number(10);
  party.total_purchases = row.number(11);
  party.total_sales = row.number(12);
  party.notes = row.text(13);
  party.created_at = row.text(14);
  party.updated_at = row.text(15);
  return party;
}

// Binds the eleven written columns as ?1 to ?11, absent values replaced by their defaults.
void bind_party(SQLite::Statement& statement, const CreateParty& data) {
  bind_each(statement, data.name, data.mobile, data.email, data.gstin, data.pan, data.type.value_or("customer"),
            data.billing_address, data.shipping_address, data.state_code, data.opening_balance.value_or(0.0),
            data.notes);
}

}  // namespace

Result<std::int64_t> parties_create(DbState& db, CreateParty data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SQLite::Statement insert(conn,
                             "INSERT INTO parties (name, mobile, email, gstin, pan, type, billing_address, "
                             "shipping_address, state_code, opening_balance, notes) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    bind_party(insert, data);
    insert.exec();
    return conn.getLastInsertRowid();
  });
}

Result<Null> parties_update(DbState& db, std::int64_t id, CreateParty data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // Every written column is overwritten: what the record leaves out takes its default.
    SQLite::Statement update(conn,
                             "UPDATE parties SET name = ?1, mobile = ?2, email = ?3, gstin = ?4, pan = ?5, type = ?6, "
                             "billing_address = ?7, shipping_address = ?8, state_code = ?9, opening_balance = ?10, "
                             "notes = ?11, updated_at = datetime('now') WHERE id = ?12");
    bind_party(update, data);
    update.bind(12, id);
    update.exec();
    return nullptr;
  });
}

Result<Null> parties_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement deactivate(conn, "UPDATE parties SET is_active = 0, updated_at = datetime('now') WHERE id = ?1");
    deactivate.bind(1, id);
    deactivate.exec();
    return nullptr;
  });
}

Result<std::vector<Party>> parties_get_all(DbState& db, std::optional<std::string> search,
                                           std::optional<std::string> party_type, std::optional<std::int64_t> limit,
                                           std::optional<std::int64_t> offset) {
  const ListPage page{limit, offset};
  if (auto refusal = page.refusal("parties_get_all", std::nullopt)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<Party>> {
    SqlFilter filter;
    const std::string pattern = filter.parameter("%" + search.value_or("") + "%");
    const std::string type = filter.parameter(party_type.value_or(""));
    // A party of type 'both' passes every type filter. Equal names keep the order of their
    // ids, so pages neither overlap nor skip.
    const std::string sql = std::string("SELECT ") + PARTY_COLUMNS + " FROM parties WHERE is_active = 1 AND (" +
                            pattern + " = '%%' OR name LIKE " + pattern + " OR mobile LIKE " + pattern +
                            " OR gstin LIKE " + pattern + ") AND (" + type + " = '' OR type = " + type +
                            " OR type = 'both') ORDER BY name, id" + page.sql(filter);
    return list_rows_or_empty<Party>(
        log::kParties, conn, sql, [&](SQLite::Statement& query) { filter.bind(query); }, party_from_row);
  });
}

Result<std::optional<Party>> parties_get_by_id(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<Party>> {
    // Deleted parties are found too. A missing row, or a statement that cannot be
    // prepared, answers null; a row that cannot be read answers the failure.
    return first_row_or_none<Party>(
        log::kParties, conn, std::string("SELECT ") + PARTY_COLUMNS + " FROM parties WHERE id = ?1",
        [&](SQLite::Statement& query) { query.bind(1, id); }, party_from_row);
  });
}

Result<PartyBalances> parties_get_balances(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<PartyBalances> {
    PartyBalances balances;
    // A figure the reader refuses fails the sums rather than counting as nothing.
    SQLite::Statement sums(
        conn,
        "SELECT TOTAL(CASE WHEN b > 0 THEN b END), TOTAL(CASE WHEN b < 0 THEN -b END) FROM "
        "(SELECT readable_number(total_sales, 'total_sales') - "
        "readable_number(total_purchases, 'total_purchases') AS b FROM parties WHERE is_active = 1)");
    auto totals = read_first<std::pair<double, double>>(sums, [](RowReader& row) {
      return std::pair{row.number(0), row.number(1)};
    });
    if (!totals) return fail(totals.error());
    if (*totals) std::tie(balances.receivables, balances.payables) = **totals;
    SQLite::Statement top(conn,
                          "SELECT name, total_sales FROM parties WHERE is_active = 1 AND type IN ('customer', 'both') "
                          "AND total_sales > 0 ORDER BY total_sales DESC, name, id LIMIT 5");
    auto top_customers = read_rows<TopCustomer>(top, [](RowReader& row) {
      TopCustomer customer;
      customer.name = row.text(0);
      customer.total = row.number(1);
      return customer;
    });
    if (!top_customers) return fail(top_customers.error());
    balances.top_customers = std::move(*top_customers);
    return balances;
  });
}

void register_parties_commands(CommandTable& table) {
  table.add("parties_create", parties_create, {"data"});
  table.add("parties_update", parties_update, {"id", "data"});
  table.add("parties_delete", parties_delete, {"id"});
  table.add("parties_get_all", parties_get_all, {"search", "partyType", "limit", "offset"});
  table.add("parties_get_balances", parties_get_balances);
  table.add("parties_get_by_id", parties_get_by_id, {"id"});
}

}  // namespace ostrivel::commands
