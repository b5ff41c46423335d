#include "commands/parties.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/VariadicBind.h>

#include <tuple>
#include <utility>

#include "commands/customers.hpp"
#include "commands/products.hpp"
#include "commands/purchases.hpp"
#include "core/filters.hpp"
#include "core/gstin.hpp"
#include "core/local_days.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/search_text.hpp"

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
  bind_each(statement, data.name, data.mobile, data.email, gstin::as_stored(data.gstin), data.pan,
            data.type.value_or("customer"), data.billing_address, data.shipping_address, data.state_code,
            data.opening_balance.value_or(0.0), data.notes);
}

// The condition of the listed parties: the active ones matching a search in the name,
// mobile or GSTIN and of a type (a party of type 'both' passes every type filter). The
// values are bound through `filter`.
std::string listed_parties(SqlFilter& filter, const std::optional<std::string>& search,
                           const std::optional<std::string>& party_type) {
  const std::string pattern = filter.parameter("%" + search.value_or("") + "%");
  const std::string type = filter.parameter(party_type.value_or(""));
  return "is_active = 1 AND (" + pattern + " = '%%' OR name LIKE " + pattern + " OR mobile LIKE " + pattern +
         " OR gstin LIKE " + pattern + ") AND (" + type + " = '' OR type = " + type + " OR type = 'both')";
}

// The table a list reads. A search looks at every party's name, mobile and GSTIN whatever
// the plan, so it reads the table once and sorts what it found: walking the list's index
// in name order instead reads each party through the index, slowest when the text is
// matched late or not at all. The index serves the list unsearched.
std::string listed_from(const std::optional<std::string>& search) {
  return search && !search->empty() ? "parties NOT INDEXED" : "parties";
}

}  // namespace

Result<std::int64_t> parties_create(DbState& db, CreateParty data) {
  if (auto refused = state_code_refusal(data.state_code)) return fail(*refused);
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
  if (auto refused = state_code_refusal(data.state_code)) return fail(*refused);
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
  if (auto refusal = search_refusal(search)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<Party>> {
    SqlFilter filter;
    // Equal names keep the order of their ids, so pages neither overlap nor skip.
    const std::string sql = std::string("SELECT ") + PARTY_COLUMNS + " FROM " + listed_from(search) + " WHERE " +
                            listed_parties(filter, search, party_type) + " ORDER BY name, id" + page.sql(filter);
    return list_rows_or_empty<Party>(
        log::kParties, conn, sql, [&](SQLite::Statement& query) { filter.bind(query); }, party_from_row);
  });
}

Result<std::int64_t> parties_count(DbState& db, std::optional<std::string> search,
                                   std::optional<std::string> party_type) {
  if (auto refusal = search_refusal(search)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    SqlFilter filter;
    SQLite::Statement query(conn, "SELECT COUNT(*) FROM parties WHERE " + listed_parties(filter, search, party_type));
    filter.bind(query);
    auto count = read_first<std::int64_t>(query, [](RowReader& row) { return row.integer(0); });
    if (!count) return fail(count.error());
    return count->value_or(0);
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

namespace {

// A document's local time "YYYY-MM-DD HH:MM:SS" from its stored UTC time; a text that is
// no time stays as it is, and none reads as "".
std::string local_stamp(const std::string& column) {
  return "COALESCE(datetime(" + column + ", 'localtime'), " + column + ", '')";
}

// A reference: the document's number, or the prefix and its id when it has none.
std::string number_or(const std::string& column, const std::string& id, const char* prefix) {
  return "COALESCE(NULLIF(" + column + ", ''), '" + prefix + "' || " + id + ")";
}

// The number of a parameter the filter took ("?7" gives 7).
int parameter_number(SqlFilter& filter, const std::string& value) {
  return std::stoi(filter.parameter(value).substr(1));
}

// The ledger's order: by date, then sales, purchases, sales returns, purchase returns,
// each kind newest first as the lists give them; the id makes it whole, so the balances
// and the pages come out the same at every read.
constexpr const char* kLedgerOrder = "date, kind, listed DESC, id DESC";

// "WITH party, opening, customer, entries": the party's documents of the range, each by
// its own date, as rows (date, kind, type, ref, debit, credit, listed, id), and the
// party's opening balance. Its values are bound through `filter`.
//
// The party's sales are those of its customers row: the oldest with the same name, phone
// and GSTIN (an empty one counting as none), as the till picks it. Its purchases are those
// of a supplier named exactly as the party, and its purchase returns those of such a
// supplier's purchases; its sales returns are those of its sales, whatever the sale's
// date. A cancelled sale is no debit, and a return of it no credit.
std::string ledger_entries(SqlFilter& filter, std::int64_t party_id, const std::optional<std::string>& from,
                           const std::optional<std::string>& to) {
  constexpr auto as_text = UnreadableDay::compared_as_text;
  const std::string party = filter.parameter(party_id);
  const std::optional<int> first = from ? std::optional(parameter_number(filter, *from)) : std::nullopt;
  const std::optional<int> last = to ? std::optional(parameter_number(filter, *to)) : std::nullopt;
  // A document stamped in UTC on a day of the range.
  const auto in_range = [&](const std::string& column) {
    std::string condition;
    if (first) condition += " AND " + local_days_from(column, *first, as_text);
    if (last) condition += " AND " + local_days_to(column, *last, as_text);
    return condition;
  };
  std::string purchase_range;
  if (first) purchase_range += " AND " + purchase_on_or_after(*first);
  if (last) purchase_range += " AND " + purchase_on_or_before(*last);

  return "WITH party AS (SELECT name, COALESCE(mobile, '') AS mobile, COALESCE(gstin, '') AS gstin, "
         "COALESCE(readable_number(opening_balance, 'opening_balance'), 0) AS opening FROM parties WHERE id = " +
         party +
         "), customer AS (SELECT MIN(c.id) AS id FROM customers c, party WHERE c.name = party.name "
         "AND COALESCE(c.phone, '') = party.mobile AND COALESCE(c.gstin, '') = party.gstin), "
         "entries AS (SELECT " +
         local_stamp("s.created_at") + " AS date, 0 AS kind, 'Sale' AS type, " +
         number_or("s.invoice_number", "s.id", "INV-") +
         " AS ref, COALESCE(s.total, 0) AS debit, 0.0 AS credit, s.created_at AS listed, s.id AS id FROM sales s "
         "WHERE s.customer_id = (SELECT id FROM customer) AND s.status <> 'cancelled'" +
         in_range("s.created_at") + " UNION ALL SELECT CASE WHEN " + kPurchaseMadeFromOrder + " THEN " +
         local_stamp("p.purchase_date") + " ELSE COALESCE(p.purchase_date, '') END, 1, 'Purchase', " +
         number_or("p.purchase_number", "p.id", "PO-") +
         ", 0.0, COALESCE(p.total, 0), p.purchase_date, p.id FROM suppliers sup JOIN purchases p "
         "ON p.supplier_id = sup.id WHERE sup.name = (SELECT name FROM party)" +
         purchase_range + " UNION ALL SELECT " + local_stamp("r.created_at") + ", 2, 'Sales Return', " +
         number_or("r.return_number", "r.id", "SR-") +
         ", 0.0, COALESCE(r.total, 0), r.created_at, r.id FROM sales sold JOIN sales_returns r "
         "ON r.sale_id = sold.id WHERE sold.customer_id = (SELECT id FROM customer) AND sold.status <> 'cancelled'" +
         in_range("r.created_at") + " UNION ALL SELECT " + local_stamp("pr.created_at") + ", 3, 'Purchase Return', " +
         number_or("pr.return_number", "pr.id", "PR-") +
         ", COALESCE(pr.total, 0), 0.0, pr.created_at, pr.id FROM suppliers sold_by JOIN purchases bought "
         "ON bought.supplier_id = sold_by.id JOIN purchase_returns pr ON pr.purchase_id = bought.id "
         "WHERE sold_by.name = (SELECT name FROM party)" +
         in_range("pr.created_at") + ")";
}

// The entries in whole paise as the documents print them, with the balance after each:
// the opening balance and every debit less every credit up to it, summed in paise in the
// ledger's order over the whole range, so a page carries on from the rows before it and
// the ledger closes at the sum of its printed figures (a settled party reads 0.00).
std::string ledger_with_balances(SqlFilter& filter, std::int64_t party_id, const std::optional<std::string>& from,
                                 const std::optional<std::string>& to) {
  return ledger_entries(filter, party_id, from, to) +
         ", priced AS (SELECT date, kind, type, ref, listed, id, "
         "paise(readable_number(debit, 'debit')) AS debit_paise, "
         "paise(readable_number(credit, 'credit')) AS credit_paise FROM entries), "
         "ledger AS (SELECT date, kind, type, ref, debit_paise / 100.0 AS debit, credit_paise / 100.0 AS credit, "
         "debit_paise, credit_paise, listed, id, ((SELECT paise(opening) FROM party) + "
         "SUM(readable_integer(debit_paise - credit_paise, 'balance')) OVER (ORDER BY " +
         kLedgerOrder + " ROWS UNBOUNDED PRECEDING)) / 100.0 AS balance FROM priced)";
}

PartyLedgerEntry ledger_entry_from_row(RowReader& row) {
  return PartyLedgerEntry{row.text(0), row.text(1), row.text(2), row.number(3), row.number(4), row.number(5)};
}

// Whether the party is there (a deleted one keeps its ledger); the refusal when it is not.
std::optional<std::string> unknown_party(SQLite::Database& conn, std::int64_t party_id) {
  auto found = first_integer(conn, "SELECT id FROM parties WHERE id = ?1",
                             [&](SQLite::Statement& query) { query.bind(1, party_id); });
  if (!found) return found.error();
  if (!*found) return "No party with id " + std::to_string(party_id);
  return std::nullopt;
}

}  // namespace

Result<std::vector<PartyLedgerEntry>> parties_get_ledger(DbState& db, std::int64_t party_id,
                                                         std::optional<std::string> from, std::optional<std::string> to,
                                                         std::optional<std::int64_t> limit,
                                                         std::optional<std::int64_t> offset) {
  const ListPage page{limit, offset};
  if (auto refusal = page.refusal("parties_get_ledger", std::nullopt)) return fail(*refusal);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<PartyLedgerEntry>> {
    if (auto refusal = unknown_party(conn, party_id)) return fail(*refusal);
    SqlFilter filter;
    std::string sql = ledger_with_balances(filter, party_id, from, to) +
                      " SELECT date, type, ref, debit, credit, balance FROM ledger ORDER BY " + kLedgerOrder;
    sql += page.sql(filter);
    SQLite::Statement query(conn, sql);
    filter.bind(query);
    return read_rows<PartyLedgerEntry>(query, ledger_entry_from_row);
  });
}

Result<PartyLedgerSummary> parties_get_ledger_summary(DbState& db, std::int64_t party_id,
                                                      std::optional<std::string> from, std::optional<std::string> to) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<PartyLedgerSummary> {
    if (auto refusal = unknown_party(conn, party_id)) return fail(*refusal);
    SqlFilter filter;
    // The closing balance is the last entry's, summed in the same order as the rows'.
    const std::string sql = ledger_with_balances(filter, party_id, from, to) +
                            " SELECT COUNT(*), (SELECT paise(opening) FROM party) / 100.0, "
                            "TOTAL(readable_integer(debit_paise, 'debit')) / 100.0, "
                            "TOTAL(readable_integer(credit_paise, 'credit')) / 100.0, "
                            "COALESCE((SELECT balance FROM ledger ORDER BY date DESC, kind DESC, listed, id LIMIT 1), "
                            "(SELECT paise(opening) FROM party) / 100.0) FROM ledger";
    SQLite::Statement query(conn, sql);
    filter.bind(query);
    auto summary = read_first<PartyLedgerSummary>(query, [](RowReader& row) {
      return PartyLedgerSummary{row.integer(0), row.number(1), row.number(2), row.number(3), row.number(4)};
    });
    if (!summary) return fail(summary.error());
    return summary->value_or(PartyLedgerSummary{});
  });
}

Result<PartyBalances> parties_get_balances(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<PartyBalances> {
    PartyBalances balances;
    // A figure the reader refuses fails the sums rather than counting as nothing.
    SQLite::Statement sums(
        conn,
        "SELECT TOTAL(readable_number(CASE WHEN b > 0 THEN b END, 'balance')), "
        "TOTAL(readable_number(CASE WHEN b < 0 THEN -b END, 'balance')) FROM "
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
  table.add("parties_count", parties_count, {"search", "partyType"});
  table.add("parties_get_ledger", parties_get_ledger, {"partyId", "from", "to", "limit", "offset"});
  table.add("parties_get_ledger_summary", parties_get_ledger_summary, {"partyId", "from", "to"});
}

}  // namespace ostrivel::commands
