/*
 * Writes a bill with its lines in one transaction, lists bills between two local days, and adds,
 * updates and lists suppliers. purchases_create first turns the chosen party into a supplier row,
 * then takes a number, writes the bill and hands each line to a PurchaseReceiver, which also moves
 * the stock. The line receiver, the row reader, the date conditions and the party lookup are
 * shared with other purchasing code. They take an open connection or build SQL text, while the
 * commands get their connection through with_connection.
 */
#include "commands/purchases.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include "commands/inventory.hpp"
#include "commands/numbering.hpp"
#include "core/clock.hpp"
#include "core/filters.hpp"
#include "core/gstin.hpp"
#include "core/local_days.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

// The series a recorded bill takes its number from.
constexpr const char* kPurchaseSeries = "purchase";

struct PartyDetails {
  std::string name;
  std::optional<std::string> mobile;
  std::optional<std::string> email;
  std::optional<std::string> gstin;
  std::optional<std::string> billing_address;
};

Result<std::optional<PartyDetails>> read_party(SQLite::Database& conn, std::int64_t party_id) {
  SQLite::Statement query(conn, "SELECT name, mobile, email, gstin, billing_address FROM parties WHERE id = ?1");
  query.bind(1, party_id);
  return read_first<PartyDetails>(query, [](RowReader& row) {
    return PartyDetails{row.text(0), row.optional_text(1), row.optional_text(2), row.optional_text(3),
                        row.optional_text(4)};
  });
}

// Does not filter on is_active, so a supplier that suppliers_get_all leaves out is still found and
// reused instead of being added again.
Result<std::optional<std::int64_t>> supplier_named(SQLite::Database& conn, const std::string& name) {
  return first_integer(conn, "SELECT id FROM suppliers WHERE name = ?1 LIMIT 1",
                       [&](SQLite::Statement& query) { query.bind(1, name); });
}

// The five fields a supplier row is written from, by `suppliers_create` and `supplier_for_party` alike.
void bind_supplier(SQLite::Statement& statement, const CreateSupplier& s) {
  // The order here is the order of ?1 to ?5 in both the INSERT and the UPDATE, so a change must be
  // made in all three places. Both writers pass the GSTIN through gstin::as_stored, which keeps
  // one stored form.
  bind_each(statement, s.name, s.phone, s.email, gstin::as_stored(s.gstin), s.address);
}

std::int64_t insert_supplier(SQLite::Database& conn, const CreateSupplier& supplier) {
  SQLite::Statement insert(conn,
                           "INSERT INTO suppliers (name, phone, email, gstin, address) VALUES (?1, ?2, ?3, ?4, ?5)");
  bind_supplier(insert, supplier);
  insert.exec();
  return conn.getLastInsertRowid();
}

// The LEFT JOIN keeps bills without a supplier, whose name then reads as null. WHERE 1 holds for
// every row and gives the date conditions a clause to extend.
constexpr const char* kPurchaseList =
    "SELECT p.id, p.purchase_number, p.supplier_id, s.name, p.user_id, p.subtotal, p.tax_amount, p.total, "
    "p.status, p.notes, p.purchase_date FROM purchases p LEFT JOIN suppliers s ON p.supplier_id = s.id WHERE 1";

}  // namespace

// A day of the date filter is a local calendar day. A bill recorded here carries the
// shop's local time; a purchase made from a purchase order is dated in UTC. A bound that
// is not a date is compared as it is.
const char* const kPurchaseMadeFromOrder =
    "EXISTS (SELECT 1 FROM purchase_orders po WHERE po.converted_purchase_id = p.id)";

namespace {
// The condition of one bound, `on_day(column, parameter, mode, stored time)`, for both kinds of purchase.
template <class OnDay>
std::string either_clock(OnDay on_day, int n) {
  // Both branches use the same parameter number, so one bound value serves either clock. For n = 2
  // the text tests parameter 2 against a UTC time when an order made the purchase, and against a
  // local time otherwise. The enclosing statement must call the purchases table p.
  constexpr auto as_text = UnreadableDay::compared_as_text;
  return std::string("CASE WHEN ") + kPurchaseMadeFromOrder + " THEN " +
         on_day("p.purchase_date", n, as_text, StoredTime::utc) + " ELSE " +
         on_day("p.purchase_date", n, as_text, StoredTime::local) + " END";
}
}  // namespace

std::string purchase_on_or_after(int n) { return either_clock(local_days_from, n); }
std::string purchase_on_or_before(int n) { return either_clock(local_days_to, n); }

std::optional<std::int64_t> supplier_for_party(SQLite::Database& conn, std::int64_t party_id) {
  // A step that fails leaves the document without a supplier, as a party that is gone does.
  auto supplier = ignoring_failure(log::kPurchases, [&]() -> Result<std::optional<std::int64_t>> {
    auto party = read_party(conn, party_id);
    if (!party) return fail(party.error());
    if (!*party) return std::optional<std::int64_t>();
    const PartyDetails& found = **party;
    auto named = supplier_named(conn, found.name);
    // Leaves on a failed read as well as on a match; only a successful read that found nothing
    // goes on to insert.
    if (!named || *named) return named;
    return std::optional<std::int64_t>(insert_supplier(
        conn, CreateSupplier{found.name, found.mobile, found.email, found.gstin, found.billing_address}));
  });
  // Two levels of absence fold into one here: no outer value means a step failed, an empty inner
  // one that the party is missing.
  return supplier ? *supplier : std::nullopt;
}

// Keeps a reference to the connection, which must outlive the receiver. It opens no transaction,
// so the caller must hold one for a line, its stock and its movement to be undone together.
PurchaseReceiver::PurchaseReceiver(SQLite::Database& conn, std::int64_t purchase_id, std::int64_t user_id)
    : conn_(conn),
      purchase_id_(purchase_id),
      user_id_(user_id),
      insert_line_(conn,
                   "INSERT INTO purchase_items (purchase_id, product_id, product_name, hsn_code, quantity, unit_price, "
                   "gst_rate, tax_amount, line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
      set_cost_(conn, "UPDATE products SET cost_price = ?1 WHERE id = ?2") {}

void PurchaseReceiver::receive(const PurchaseItem& line) {
  // SQLite refuses new bindings on a statement that has run and not been reset, so the second line
  // would fail without this.
  insert_line_.reset();
  bind_each(insert_line_, purchase_id_, line.product_id, line.product_name, line.hsn_code, line.quantity,
            line.unit_price, line.gst_rate, line.tax_amount, line.line_total);
  insert_line_.exec();

  change_stock(conn_, line.product_id, line.quantity);
  set_cost_.reset();
  // The last line of a product decides its cost: 2 at 10 followed by 3 at 12 adds 5 to stock and
  // leaves a cost price of 12, not an average.
  SQLite::bind(set_cost_, line.unit_price, line.product_id);
  set_cost_.exec();
  record_movement(conn_, line.product_id, "purchase", line.quantity, purchase_id_, std::nullopt, user_id_);
}

// Columns are read by position, so each query using this must keep the order. Column 6 is
// tax_amount in purchase_items and gst_amount in purchase_return_items; both land in gst_amount.
PurchaseLine purchase_line_from_row(RowReader& row) {
  return PurchaseLine{row.integer(0), row.text(1),   row.text(2),   row.number(3),
                      row.number(4),  row.number(5), row.number(6), row.number(7)};
}

Result<std::int64_t> purchases_create(DbState& db, CreatePurchase data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    // The incoming supplier_id is an id in parties, while the one stored with the bill is an id in
    // suppliers; the two must not be swapped.
    const std::optional<std::int64_t> supplier_id =
        data.supplier_id ? supplier_for_party(conn, *data.supplier_id) : std::nullopt;
    // Local time, because purchases_get_all reads the date of a bill without an order as local. A
    // date the caller sends is stored unchanged.
    const std::string purchase_date =
        data.purchase_date ? *data.purchase_date : clock::format_local("%Y-%m-%d %H:%M:%S");

    // The bill, its lines, their stock and the number stand or fall together.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    auto number = next_document_number(conn, kPurchaseSeries);
    // Leaving before commit, here or by an exception below, destroys the transaction and rolls
    // everything back.
    if (!number) return fail(number.error());
    SQLite::Statement insert(conn,
                             "INSERT INTO purchases (purchase_number, supplier_id, user_id, subtotal, tax_amount, "
                             "total, notes, purchase_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    bind_each(insert, *number, supplier_id, data.user_id, data.subtotal, data.tax_amount, data.total, data.notes,
              purchase_date);
    insert.exec();
    // Read before any line is received, since each further insert on this connection replaces the
    // last row id.
    const std::int64_t purchase_id = conn.getLastInsertRowid();
    PurchaseReceiver receiver(conn, purchase_id, data.user_id);
    for (const auto& line : data.items) receiver.receive(line);
    transaction.commit();
    return purchase_id;
  });
}

Result<std::vector<PurchaseListRow>> purchases_get_all(DbState& db, std::optional<std::string> from,
                                                       std::optional<std::string> to) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<PurchaseListRow>> {
    SqlFilter filter;
    filter.when(from, purchase_on_or_after).when(to, purchase_on_or_before);
    // The filter assigns the parameter numbers, so the same filter must supply both the text and
    // the values bound next.
    SQLite::Statement query(conn, kPurchaseList + filter.conditions() + " ORDER BY p.purchase_date DESC");
    filter.bind(query);
    return read_rows<PurchaseListRow>(query, [](RowReader& row) {
      return PurchaseListRow{row.integer(0),       row.text(1),    row.optional_integer(2),
                             row.optional_text(3), row.integer(4), row.number(5),
                             row.number(6),        row.number(7),  row.text(8),
                             row.optional_text(9), row.text(10)};
    });
  });
}

Result<std::int64_t> suppliers_create(DbState& db, CreateSupplier data) {
  return db.with_connection(
      [&](SQLite::Database& conn) -> Result<std::int64_t> { return insert_supplier(conn, data); });
}

// Replaces all five fields, so the caller sends the whole supplier and not only what changed. An
// id that matches no row changes nothing and still answers success.
Result<Null> suppliers_update(DbState& db, std::int64_t id, CreateSupplier data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    SQLite::Statement update(conn,
                             "UPDATE suppliers SET name = ?1, phone = ?2, email = ?3, gstin = ?4, address = ?5 "
                             "WHERE id = ?6");
    bind_supplier(update, data);
    update.bind(6, id);
    update.exec();
    return nullptr;
  });
}

Result<std::vector<Supplier>> suppliers_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<Supplier>> {
    SQLite::Statement query(conn,
                            "SELECT id, name, phone, email, gstin, address, is_active FROM suppliers "
                            "WHERE is_active = 1 ORDER BY name");
    return read_rows<Supplier>(query, [](RowReader& row) {
      return Supplier{row.integer(0),       row.text(1),          row.optional_text(2), row.optional_text(3),
                      row.optional_text(4), row.optional_text(5), row.flag(6)};
    });
  });
}

// Argument names are listed in the order of each function's parameters after db.
void register_purchases_commands(CommandTable& table) {
  table.add("purchases_create", purchases_create, {"data"});
  table.add("purchases_get_all", purchases_get_all, {"from", "to"});
  table.add("suppliers_create", suppliers_create, {"data"});
  table.add("suppliers_update", suppliers_update, {"id", "data"});
  table.add("suppliers_get_all", suppliers_get_all);
}

}  // namespace ostrivel::commands
