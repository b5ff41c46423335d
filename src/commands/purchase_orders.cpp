/*
 * Stores purchase orders with their lines, guards which status changes are allowed, and turns an
 * order into a purchase that takes the goods into stock. Each command runs its work inside
 * `with_connection`, and the ones that touch several rows add an immediate transaction, so a
 * failure part way leaves nothing behind. Reads go through one shared header query and then load
 * the lines order by order. Creating and converting draw their document numbers from
 * `next_dated_number`, which reads the newest stored number, so the draw and the insert have to
 * share one transaction. Converting reads the order and its lines first, then writes the purchase,
 * receives each line and marks the order received.
 */
#include "commands/purchase_orders.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#include "commands/purchases.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {
namespace {

// The newest number of the day in each numbered table. Names come from these constants
// only, never from a caller's text.
struct NewestNumberQuery {
  // Points at one of the shared target constants, so the table and column compared in the lookup
  // are the same ones callers pass.
  const DatedNumberTarget* target;
  // Takes one parameter, the LIKE pattern of the day, and answers at most one row with the number
  // in column 0.
  const char* sql;
};
// A new kind of numbered document needs its row here as well as its target constant; without one
// the lookup finds no query and each of its numbers would end in 0001. Newest means the highest
// id, not the greatest text: as text a number ending in 9999 sorts above one ending in 10000, and
// the sequence would stick.
const NewestNumberQuery kNewestNumber[] = {
    {&kPurchaseOrderNumbers, "SELECT po_number FROM purchase_orders WHERE po_number LIKE ?1 ORDER BY id DESC LIMIT 1"},
    {&kConvertedPurchaseNumbers,
     "SELECT purchase_number FROM purchases WHERE purchase_number LIKE ?1 ORDER BY id DESC LIMIT 1"},
    {&kPurchaseReturnNumbers,
     "SELECT return_number FROM purchase_returns WHERE return_number LIKE ?1 ORDER BY id DESC LIMIT 1"},
};

// Compares by content, not by pointer, so a caller may pass any text equal to a known pair. Both
// table and column must match.
const char* newest_number_sql(std::string_view table, std::string_view column) {
  for (const auto& q : kNewestNumber)
    if (table == q.target->table && column == q.target->column) return q.sql;
  // Null makes `next_sequence` start at 1 without running a query.
  return nullptr;
}

// A 64-bit signed decimal: digits only, leading zeros allowed, one optional leading "+".
std::optional<std::int64_t> read_sequence(std::string_view text) {
  // Only one sign is dropped; a second "+" then fails the digit test below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Catches both an empty text and a lone "+", which would otherwise be read as 0.
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The builtins report overflow instead of wrapping. For 9223372036854775808 the multiplication
    // still fits, giving 9223372036854775800, and adding the last 8 overflows, so the text counts
    // as unreadable.
    if (__builtin_mul_overflow(value, std::int64_t{10}, &value) ||
        __builtin_add_overflow(value, std::int64_t{c - '0'}, &value))
      return std::nullopt;
  }
  return value;
}

// The sequence after the newest number of the day; 1 when there is none, or when it
// cannot be read (the number's own unique index then refuses a repeat).
std::int64_t next_sequence(SQLite::Database& conn, const char* sql, const std::string& base) {
  if (!sql) return 1;
  // A failing query ends up the same as no number at all, so numbering alone does not stop a
  // document from being written.
  const auto newest = ignoring_failure(log::kPurchaseOrders, [&] {
    SQLite::Statement query(conn, sql);
    // The base ends in "-", so the pattern matches only numbers with this prefix and this day; a
    // new day finds none and restarts at 1.
    query.bind(1, base + "%");
    // No row and a null number both come back as the empty string, which the check below turns
    // into 1.
    if (!query.executeStep() || query.getColumn(0).isNull()) return std::string();
    return query.getColumn(0).getString();
  });
  if (!newest || newest->empty()) return 1;
  const auto dash = newest->rfind('-');
  // Reads what follows the last dash: PO-YYYYMMDD-0041 gives "0041", read as 41, and the next
  // sequence is 42. A number without a dash is read whole.
  const auto sequence = read_sequence(dash == std::string::npos ? *newest : std::string_view(*newest).substr(dash + 1));
  std::int64_t next = 0;
  // The addition is checked too, so a stored sequence at the 64-bit maximum falls back to 1
  // instead of overflowing.
  if (!sequence || __builtin_add_overflow(*sequence, std::int64_t{1}, &next)) return 1;
  return next;
}

}  // namespace

// Builds the day's base once and uses it both to search for the newest number and to start the new
// one, so the two cannot disagree if midnight passes in between. Nothing is reserved: two calls
// without an insert between them answer the same number.
std::string next_dated_number(SQLite::Database& conn, std::string_view table, std::string_view column,
                              std::string_view prefix) {
  const std::string base = std::string(prefix) + "-" + clock::format_local("%Y%m%d") + "-";
  const std::int64_t sequence = next_sequence(conn, newest_number_sql(table, column), base);
  // Ample for any 64-bit value, which needs at most 20 characters and the terminator.
  char digits[32];
  // Four digits is a minimum width, not a limit: 42 becomes 0042, while 10000 is written in full
  // and is still read back correctly next time.
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(sequence));
  return base + digits;
}

// ---- purchase orders ------------------------------------------------------------------------

namespace {

// "received" is listed although a status update may not set it, so that asking for it gets its own
// explanation instead of the unknown-status message.
constexpr const char* kOrderStatuses[] = {"draft", "sent", "confirmed", "received", "cancelled"};
constexpr const char* kReceivedByConversionOnly =
    "A purchase order is marked received by converting it into a purchase";
constexpr const char* kReceivedStaysReceived = "A received purchase order cannot change its status";

// Column order is a contract with `purchase_order_from_row`, which reads by position. The left
// join keeps orders with no vendor or whose party row is gone; COALESCE turns their nulls into 0
// and "", as the record's plain fields need. Callers append their own WHERE clause.
constexpr const char* kOrderQuery =
    "SELECT po.id, po.po_number, COALESCE(po.party_id, 0), COALESCE(p.name, ''), po.user_id, po.subtotal, "
    "po.tax_amount, po.total, po.status, COALESCE(po.notes, ''), po.expected_date, po.purchase_date, "
    "po.created_at, po.updated_at FROM purchase_orders po LEFT JOIN parties p ON po.party_id = p.id";

bool is_order_status(const std::string& status) {
  for (const char* known : kOrderStatuses)
    if (status == known) return true;
  return false;
}

// One row of the order query, without its lines.
PurchaseOrder purchase_order_from_row(RowReader& row) {
  // `items` stays empty here; the two read commands fill it afterwards from `load_po_items`.
  PurchaseOrder order;
  order.id = row.integer(0);
  order.po_number = row.text(1);
  order.party_id = row.integer(2);
  order.party_name = row.text(3);
  order.user_id = row.integer(4);
  order.subtotal = row.number(5);
  order.tax_amount = row.number(6);
  order.total = row.number(7);
  order.status = row.text(8);
  order.notes = row.text(9);
  order.expected_date = row.optional_text(10);
  order.purchase_date = row.text(11);
  order.created_at = row.text(12);
  order.updated_at = row.text(13);
  return order;
}

// The stored status of an order: none when it is missing. Throws the engine's error, or
// the reader's when the status cannot be read.
std::optional<std::string> stored_status(SQLite::Database& conn, std::int64_t id) {
  // Reads just the status, so the guards in update, delete and status change need not load the
  // whole order.
  SQLite::Statement query(conn, "SELECT status FROM purchase_orders WHERE id = ?1");
  query.bind(1, id);
  return or_throw(read_first<std::string>(query, [](RowReader& row) { return row.text(0); }));
}

// What the conversion takes from the order's header.
struct OrderToReceive {
  // Filled by position from the query in `order_to_receive`, so fields and selected columns must
  // change together. Unlike the listing query, this one keeps a null party and null notes as none,
  // so the purchase does not get 0 or "" in their place.
  std::string status;
  std::optional<std::int64_t> party_id;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::optional<std::string> notes;
};

// None when there is no such order. Throws the engine's error, or the reader's.
std::optional<OrderToReceive> order_to_receive(SQLite::Database& conn, std::int64_t id) {
  SQLite::Statement query(conn,
                          "SELECT status, party_id, subtotal, tax_amount, total, notes FROM purchase_orders "
                          "WHERE id = ?1");
  query.bind(1, id);
  return or_throw(read_first<OrderToReceive>(query, [](RowReader& row) {
    return OrderToReceive{row.text(0),   row.optional_integer(1), row.number(2),
                          row.number(3), row.number(4),           row.optional_text(5)};
  }));
}

// An order line as the purchase line it is received as.
PurchaseItem as_purchase_line(const PurchaseOrderItem& line) {
  // The inner braces fill the base part shared by purchasing lines, the rest the tax and total.
  // Values are taken by position and copied as stored, so nothing is recalculated on receipt.
  return PurchaseItem{{line.product_id, line.product_name, line.hsn_code, line.quantity, line.unit_price},
                      line.gst_rate,
                      line.gst_amount,
                      line.line_total};
}

}  // namespace

// Selected columns must stay in the order `purchase_line_from_row` expects. Sorting by id gives
// back the order in which `insert_po_items` wrote the lines.
Result<std::vector<PurchaseOrderItem>> load_po_items(SQLite::Database& conn, std::int64_t order_id) {
  return list_rows_or_empty<PurchaseOrderItem>(
      log::kPurchaseOrders, conn,
      "SELECT product_id, product_name, COALESCE(hsn_code, ''), quantity, unit_price, gst_rate, gst_amount, "
      "line_total FROM purchase_order_items WHERE po_id = ?1 ORDER BY id",
      [&](SQLite::Statement& query) { query.bind(1, order_id); }, purchase_line_from_row);
}

// Opens no transaction of its own: the caller must hold one, or a failing line would leave the
// earlier ones stored. An empty list writes nothing.
void insert_po_items(SQLite::Database& conn, std::int64_t order_id, const std::vector<PurchaseOrderItemIn>& items) {
  SQLite::Statement insert(conn,
                           "INSERT INTO purchase_order_items (po_id, product_id, product_name, hsn_code, quantity, "
                           "unit_price, gst_rate, gst_amount, line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  for (const auto& item : items) {
    // One prepared statement serves all lines. SQLite refuses new bindings on a statement that has
    // been stepped and not reset, so the reset must come before the binding.
    insert.reset();
    bind_each(insert, order_id, item.product_id, item.product_name, item.hsn_code, item.quantity, item.unit_price,
              item.gst_rate, item.gst_amount, item.line_total);
    insert.exec();
  }
}

Result<std::int64_t> purchase_orders_create(DbState& db, CreatePurchaseOrder data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    // The number is drawn inside the transaction, from the orders it sees.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement insert(conn,
                             "INSERT INTO purchase_orders (po_number, party_id, user_id, subtotal, tax_amount, total, "
                             "status, notes, expected_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    // Taking the write lock at the start of the transaction keeps another connection from drawing
    // the same number before this insert lands.
    bind_each(insert, next_dated_number(conn, kPurchaseOrderNumbers), data.party_id, data.user_id, data.subtotal,
              data.tax_amount, data.total, data.status.value_or("draft"), data.notes, data.expected_date);
    insert.exec();
    // Must be read before the lines are written, since each line's insert replaces the
    // connection's last row id.
    const std::int64_t id = conn.getLastInsertRowid();
    insert_po_items(conn, id, data.items);
    transaction.commit();
    return id;
  });
}

Result<Null> purchase_orders_update(DbState& db, std::int64_t id, CreatePurchaseOrder data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    const auto status = stored_status(conn, id);
    if (!status) return fail(kOrderNotFound);
    // Draft, sent and confirmed orders stay editable. These refusals come before the transaction
    // opens, so there is nothing to undo.
    if (*status == "received" || *status == "cancelled")
      return fail("A " + *status + " purchase order cannot be edited");

    // Header and lines are replaced together; number, user and status stay.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(conn,
                             "UPDATE purchase_orders SET party_id = ?1, subtotal = ?2, tax_amount = ?3, total = ?4, "
                             "notes = ?5, expected_date = ?6, updated_at = datetime('now') WHERE id = ?7");
    bind_each(update, data.party_id, data.subtotal, data.tax_amount, data.total, data.notes, data.expected_date, id);
    update.exec();
    // The old lines are dropped and written anew, so their row ids change with each edit. An empty
    // item list leaves the order with no lines, and conversion then refuses it.
    SQLite::Statement clear(conn, "DELETE FROM purchase_order_items WHERE po_id = ?1");
    clear.bind(1, id);
    clear.exec();
    insert_po_items(conn, id, data.items);
    transaction.commit();
    return nullptr;
  });
}

Result<Null> purchase_orders_delete(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    const auto status = stored_status(conn, id);
    if (!status) return fail(kOrderNotFound);
    // A cancelled order can be deleted although it cannot be edited; only a received one must
    // stay, as its purchase was made from it.
    if (*status == "received") return fail("A received purchase order cannot be deleted");

    // The order goes with its lines or not at all.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement lines(conn, "DELETE FROM purchase_order_items WHERE po_id = ?1");
    lines.bind(1, id);
    lines.exec();
    SQLite::Statement header(conn, "DELETE FROM purchase_orders WHERE id = ?1");
    header.bind(1, id);
    header.exec();
    transaction.commit();
    return nullptr;
  });
}

// No status and an empty one both bind "", which makes the first half of the condition true and
// lists every order. Any other text must equal the stored status exactly, so an unknown one gives
// an empty list.
Result<std::vector<PurchaseOrder>> purchase_orders_get_all(DbState& db, std::optional<std::string> status) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<PurchaseOrder>> {
    // A query that cannot be prepared lists nothing; a row or a line that cannot be read
    // answers the failure.
    auto orders = list_rows_or_empty<PurchaseOrder>(
        log::kPurchaseOrders, conn,
        std::string(kOrderQuery) + " WHERE (?1 = '' OR po.status = ?1) ORDER BY po.created_at DESC",
        [&](SQLite::Statement& query) { query.bind(1, status.value_or("")); }, purchase_order_from_row);
    if (!orders) return orders;
    // One more query runs per order, and the first unreadable line fails the whole list instead of
    // showing an order with lines left out.
    for (auto& order : *orders) {
      auto items = load_po_items(conn, order.id);
      if (!items) return fail(items.error());
      order.items = std::move(*items);
    }
    return orders;
  });
}

Result<std::optional<PurchaseOrder>> purchase_orders_get_by_id(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<PurchaseOrder>> {
    // A missing order, and a statement that cannot be prepared, answer null; a row or a
    // line that cannot be read answers the failure.
    auto order = first_row_or_none<PurchaseOrder>(
        log::kPurchaseOrders, conn, std::string(kOrderQuery) + " WHERE po.id = ?1",
        [&](SQLite::Statement& query) { query.bind(1, id); }, purchase_order_from_row);
    // Two cases leave here unchanged: a failed read, and a successful read that found no order.
    // Only after both tests may the order be dereferenced.
    if (!order || !*order) return order;
    auto items = load_po_items(conn, id);
    if (!items) return fail(items.error());
    (*order)->items = std::move(*items);
    return order;
  });
}

// The text of the request is judged before the connection is taken; the stored status needs the
// connection and is checked inside.
Result<Null> purchase_orders_update_status(DbState& db, std::int64_t id, std::string status) {
  if (!is_order_status(status)) return fail("Unknown status '" + status + "'");
  // Only the conversion receives an order, together with its stock; once received it stays so.
  if (status == "received") return fail(kReceivedByConversionOnly);
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // Moving a received order back would let it be converted again, adding its goods to stock a
    // second time.
    if (stored_status(conn, id) == std::optional<std::string>("received")) return fail(kReceivedStaysReceived);
    SQLite::Statement update(conn,
                             "UPDATE purchase_orders SET status = ?1, updated_at = datetime('now') WHERE id = ?2");
    SQLite::bind(update, status, id);
    update.exec();
    return nullptr;
  });
}

// `user_id` is whoever receives the goods and is recorded on the purchase; it may differ from the
// user who raised the order.
Result<std::int64_t> purchase_orders_convert_to_purchase(DbState& db, std::int64_t id, std::int64_t user_id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    const auto order = order_to_receive(conn, id);
    if (!order) return fail(kOrderNotFound);
    if (order->status == "cancelled") return fail("A cancelled purchase order cannot be received");
    if (order->status == "received") return fail("This purchase order has already been received");
    const auto lines = load_po_items(conn, id);
    // An unreadable line stops the conversion, so goods are never received from a partial list.
    // The separate empty check keeps a purchase without goods from being made.
    if (!lines) return fail(lines.error());
    if (lines->empty()) return fail("This purchase order has no line items");
    // An order without a party is received as a purchase with no supplier.
    const std::optional<std::int64_t> supplier_id =
        order->party_id ? supplier_for_party(conn, *order->party_id) : std::nullopt;

    // The purchase, its lines, their stock and the order's new status stand or fall together.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement insert(conn,
                             "INSERT INTO purchases (purchase_number, supplier_id, user_id, subtotal, tax_amount, "
                             "total, notes, purchase_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, datetime('now'))");
    // Totals and notes are carried over from the order header as stored, not summed again from the
    // lines. The number comes from the purchases table's own sequence, so it need not resemble the
    // order's number.
    bind_each(insert, next_dated_number(conn, kConvertedPurchaseNumbers), supplier_id, user_id, order->subtotal,
              order->tax_amount, order->total, order->notes);
    insert.exec();
    // Taken before any line is received, while the last inserted row is still the purchase header;
    // the receiver and the order's link both need this id.
    const std::int64_t purchase_id = conn.getLastInsertRowid();
    PurchaseReceiver receiver(conn, purchase_id, user_id);
    for (const auto& line : *lines) receiver.receive(as_purchase_line(line));
    // Writes "received" directly, since `purchase_orders_update_status` refuses that value. The
    // status and the link to the purchase are set in one statement, and the status is what blocks
    // a second conversion.
    SQLite::Statement mark(conn,
                           "UPDATE purchase_orders SET status = 'received', converted_purchase_id = ?1, "
                           "updated_at = datetime('now') WHERE id = ?2");
    SQLite::bind(mark, purchase_id, id);
    mark.exec();
    transaction.commit();
    return purchase_id;
  });
}

// The listed keys line up, in order, with each command's parameters after `db`, so reordering a
// signature means reordering its keys. Callers depend on the exact spelling, including the
// camel-case "userId".
void register_purchase_orders_commands(CommandTable& table) {
  table.add("purchase_orders_create", purchase_orders_create, {"data"});
  table.add("purchase_orders_update", purchase_orders_update, {"id", "data"});
  table.add("purchase_orders_delete", purchase_orders_delete, {"id"});
  table.add("purchase_orders_get_all", purchase_orders_get_all, {"status"});
  table.add("purchase_orders_get_by_id", purchase_orders_get_by_id, {"id"});
  table.add("purchase_orders_update_status", purchase_orders_update_status, {"id", "status"});
  table.add("purchase_orders_convert_to_purchase", purchase_orders_convert_to_purchase, {"id", "userId"});
}

}  // namespace ostrivel::commands
