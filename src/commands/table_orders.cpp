#include "commands/table_orders.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <algorithm>
#include <charconv>

#include "commands/numbering.hpp"
#include "commands/sales.hpp"
#include "core/local_days.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"

namespace ostrivel::commands {
namespace {

// The order lists read only the date of a bound; one that is not a date keeps every order out.
constexpr UnreadableDay kOrderDays = UnreadableDay::keeps_rows_out;

// The daily series of order numbers and of kitchen tickets, shared by all tables, and the
// series the bill's invoice number is reserved from.
constexpr const char* kOrderSeries = "table_order";
constexpr const char* kKotSeries = "kot";
constexpr const char* kSalesSeries = "sales";

// A void reason or a cancelling reason needs at least this many bytes once trimmed.
constexpr std::size_t kMinReasonBytes = 3;

constexpr const char* kSelectLines =
    "SELECT id, product_id, name, code, price, quantity, gst_rate, is_bar, tax_regime, kot_number, sent_at, "
    "voided_at, void_reason FROM table_order_items WHERE order_id = ?1 ORDER BY id";

constexpr const char* kOrderColumns = "SELECT id, table_id, status, opened_at, order_no FROM table_orders";

TableOrderItem item_from_row(RowReader& row) {
  TableOrderItem item;
  item.id = row.integer(0);
  item.product_id = row.integer(1);
  item.name = row.text(2);
  item.code = row.optional_text(3);
  item.price = row.number(4);
  item.quantity = row.number(5);
  item.gst_rate = row.number(6);
  item.is_bar = row.flag(7);
  item.tax_regime = row.text(8);
  item.kot_number = row.optional_integer(9);
  item.sent_at = row.optional_text(10);
  item.voided_at = row.optional_text(11);
  item.void_reason = row.optional_text(12);
  return item;
}

TableOrder order_from_row(RowReader& row) {
  TableOrder order;
  order.id = row.integer(0);
  order.table_id = row.integer(1);
  order.status = row.text(2);
  order.opened_at = row.text(3);
  order.order_no = row.optional_integer(4);
  return order;
}

// The order's lines for a command that must not go on without them: a statement that
// cannot be prepared answers the engine's message too.
Result<std::vector<TableOrderItem>> read_order_items(SQLite::Database& conn, std::int64_t order_id) {
  SQLite::Statement query(conn, kSelectLines);
  query.bind(1, order_id);
  return read_rows<TableOrderItem>(query, item_from_row);
}

// A count over one order's lines; throws the engine's error.
std::int64_t count_lines(SQLite::Database& conn, const char* sql, std::int64_t order_id) {
  SQLite::Statement query(conn, sql);
  query.bind(1, order_id);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

std::int64_t count_live_order_lines(SQLite::Database& conn, std::int64_t order_id) {
  return count_lines(conn, "SELECT COUNT(*) FROM table_order_items WHERE order_id = ?1 AND voided_at IS NULL",
                     order_id);
}

std::int64_t count_pending_lines(SQLite::Database& conn, std::int64_t order_id) {
  return count_lines(conn,
                     "SELECT COUNT(*) FROM table_order_items WHERE order_id = ?1 AND kot_number IS NULL "
                     "AND voided_at IS NULL",
                     order_id);
}

// Lines that went to the kitchen, voided ones included.
std::int64_t count_sent_lines(SQLite::Database& conn, std::int64_t order_id) {
  return count_lines(conn, "SELECT COUNT(*) FROM table_order_items WHERE order_id = ?1 AND kot_number IS NOT NULL",
                     order_id);
}

// Sales carrying the number, and other orders holding it; exact comparison. Throws the
// engine's error.
std::int64_t count_invoice_number_uses(SQLite::Database& conn, const std::string& number, std::int64_t order_id) {
  SQLite::Statement query(conn,
                          "SELECT (SELECT COUNT(*) FROM sales WHERE invoice_number = ?1) + "
                          "(SELECT COUNT(*) FROM table_orders WHERE invoice_number = ?1 AND id <> ?2)");
  SQLite::bind(query, number, order_id);
  query.executeStep();
  return query.getColumn(0).getInt64();
}

// One text column of the order's row ("" for null); none when no order has that id.
// Throws the engine's error, or the reader's when the column is not text.
std::optional<std::string> order_text(SQLite::Database& conn, const char* sql, std::int64_t order_id) {
  SQLite::Statement query(conn, sql);
  query.bind(1, order_id);
  auto value =
      or_throw(read_first<std::string>(query, [](RowReader& row) { return row.optional_text(0).value_or(""); }));
  return value;
}

Result<std::int64_t> order_table_id(SQLite::Database& conn, std::int64_t order_id) {
  SQLite::Statement query(conn, "SELECT table_id FROM table_orders WHERE id = ?1");
  query.bind(1, order_id);
  auto table_id = read_first<std::int64_t>(query, [](RowReader& row) { return row.integer(0); });
  if (!table_id) return fail(table_id.error());
  if (!*table_id) return fail(kNoRows);
  return **table_id;
}

// The table's open order; none when it has none.
Result<std::optional<std::int64_t>> open_order_of_table(SQLite::Database& conn, std::int64_t table_id) {
  return first_integer(conn, "SELECT id FROM table_orders WHERE table_id = ?1 AND status = 'open'",
                       [&](SQLite::Statement& query) { query.bind(1, table_id); });
}

// The one order `query` selects (the five order columns, its parameters bound), with its
// lines read by `lines`; none when there is no such row.
template <class Lines>
Result<std::optional<TableOrder>> one_order(SQLite::Database& conn, SQLite::Statement& query, Lines&& lines) {
  auto order = read_first<TableOrder>(query, order_from_row);
  if (!order || !*order) return order;
  auto items = lines(conn, (*order)->id);
  if (!items) return fail(items.error());
  (*order)->items = std::move(*items);
  return order;
}

bool is_invoice_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-';
}

// The distinct ticket numbers of an order as the list query joins them ("4,2,10"): each
// piece read as a signed decimal, pieces that do not read dropped, ascending.
std::vector<std::int64_t> ticket_numbers(const std::string& joined) {
  std::vector<std::int64_t> numbers;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t comma = joined.find(',', start);
    if (comma == std::string::npos) comma = joined.size();
    std::string piece = text::trim(std::string_view(joined).substr(start, comma - start));
    if (!piece.empty() && piece[0] == '+') piece.erase(0, 1);
    std::int64_t n = 0;
    const char* end = piece.data() + piece.size();
    auto [ptr, ec] = std::from_chars(piece.data(), end, n);
    if (!piece.empty() && ec == std::errc() && ptr == end) numbers.push_back(n);
    start = comma + 1;
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// A line's quantity and value as the sums read them: a figure the reader refuses fails
// the list rather than counting as nothing.
const std::string kLineQuantity = "readable_number(i.quantity, 'quantity')";
const std::string kLineValue = "readable_number(i.price, 'price') * " + kLineQuantity;

std::string list_sql() {
  return "SELECT o.id, o.order_no, o.table_id, COALESCE(t.name, CAST(o.table_id AS TEXT)), o.status, o.opened_at, "
         "o.closed_at, o.notes, "
         "COUNT(CASE WHEN i.id IS NOT NULL AND i.voided_at IS NULL THEN 1 END), "
         "COALESCE(SUM(readable_number(CASE WHEN i.voided_at IS NULL THEN " +
         kLineQuantity +
         " END, 'quantity')), 0), "
         "COALESCE(SUM(readable_number(CASE WHEN i.voided_at IS NULL THEN " +
         kLineValue +
         " END, 'price')), 0), "
         "COUNT(CASE WHEN i.id IS NOT NULL AND i.voided_at IS NULL AND i.kot_number IS NULL THEN 1 END), "
         "COALESCE(SUM(readable_number(CASE WHEN i.voided_at IS NOT NULL THEN " +
         kLineValue +
         " END, 'price')), 0), "
         "COALESCE(s.invoice_number, o.invoice_number), s.total, s.payment_status, s.payment_method, "
         "(SELECT GROUP_CONCAT(DISTINCT k.kot_number) FROM table_order_items k "
         "WHERE k.order_id = o.id AND k.kot_number IS NOT NULL), "
         "o.sale_id, "
         "CASE WHEN o.sale_id IS NULL THEN NULL ELSE " +
         sale_owed_sql("s") +
         " END "
         "FROM table_orders o LEFT JOIN table_order_items i ON i.order_id = o.id "
         "LEFT JOIN tables_restaurant t ON t.id = o.table_id LEFT JOIN sales s ON s.id = o.sale_id "
         "WHERE o.status = 'open' OR " +
         in_local_days("o.opened_at", 1, 2, kOrderDays) +
         " GROUP BY o.id ORDER BY o.status = 'open' DESC, o.opened_at DESC";
}

TableOrderSummary summary_from_row(RowReader& row) {
  TableOrderSummary s;
  s.id = row.integer(0);
  s.order_no = row.optional_integer(1);
  s.table_id = row.integer(2);
  s.table_name = row.text(3);
  s.status = row.text(4);
  s.opened_at = row.text(5);
  s.closed_at = row.optional_text(6);
  s.notes = row.optional_text(7);
  s.items = row.integer(8);
  s.plates = row.number(9);
  s.value = row.number(10);
  s.pending = row.integer(11);
  s.voided_value = row.number(12);
  s.invoice_number = row.optional_text(13);
  s.sale_total = row.optional_number(14);
  s.payment_status = row.optional_text(15);
  s.payment_method = row.optional_text(16);
  s.kot_numbers = ticket_numbers(row.optional_text(17).value_or(""));
  s.sale_id = row.optional_integer(18);
  s.due = row.optional_number(19);
  return s;
}

std::string reconciliation_orders_sql() {
  return "SELECT o.id, COALESCE(t.name, '?'), o.status, o.opened_at, "
         "COUNT(DISTINCT readable_integer(i.kot_number, 'kot_number')), "
         "COALESCE(SUM(readable_number(CASE WHEN i.kot_number IS NOT NULL THEN " +
         kLineValue +
         " ELSE 0 END, 'price')), 0), "
         "COALESCE(SUM(readable_number(CASE WHEN i.kot_number IS NOT NULL AND i.voided_at IS NOT NULL THEN " +
         kLineValue +
         " ELSE 0 END, 'price')), 0), "
         "s.invoice_number, s.total, s.payment_status "
         "FROM table_orders o LEFT JOIN table_order_items i ON i.order_id = o.id "
         "LEFT JOIN tables_restaurant t ON t.id = o.table_id LEFT JOIN sales s ON s.id = o.sale_id "
         "WHERE " +
         in_local_days("o.opened_at", 1, 2, kOrderDays) + " GROUP BY o.id ORDER BY o.opened_at DESC";
}

std::string reconciliation_voids_sql() {
  return "SELECT i.order_id, COALESCE(t.name, '?'), i.name, i.quantity, i.price * i.quantity, "
         "COALESCE(i.void_reason, ''), COALESCE(i.voided_at, '') "
         "FROM table_order_items i JOIN table_orders o ON o.id = i.order_id "
         "LEFT JOIN tables_restaurant t ON t.id = o.table_id "
         "WHERE i.voided_at IS NOT NULL AND " +
         in_local_days("o.opened_at", 1, 2, kOrderDays) + " ORDER BY i.voided_at DESC";
}

void bind_range(SQLite::Statement& query, const std::string& from, const std::string& to) {
  SQLite::bind(query, from, to);
}

}  // namespace

Result<std::vector<TableOrderItem>> load_order_items(SQLite::Database& conn, std::int64_t order_id) {
  return list_rows_or_empty<TableOrderItem>(
      log::kTableOrders, conn, kSelectLines, [&](SQLite::Statement& query) { query.bind(1, order_id); }, item_from_row);
}

// ---- writes -----------------------------------------------------------------------------

Result<std::int64_t> table_orders_save(DbState& db, std::int64_t table_id, std::optional<std::int64_t> user_id,
                                       std::vector<IncomingItem> items) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    // The header, the line replacement, the cancelling and the order number stand or fall together.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    auto open_order = open_order_of_table(conn, table_id);
    if (!open_order) return fail(open_order.error());
    std::optional<std::int64_t> order_id = *open_order;
    if (!order_id) {
      auto number = next_document_counter(conn, kOrderSeries);
      if (!number) return fail(number.error());
      SQLite::Statement insert(conn,
                               "INSERT INTO table_orders (table_id, status, opened_by, order_no) "
                               "VALUES (?1, 'open', ?2, ?3)");
      bind_each(insert, table_id, user_id, *number);
      insert.exec();
      order_id = conn.getLastInsertRowid();
    }

    // Lines already sent, and voided lines, are never touched by a save.
    SQLite::Statement remove(conn,
                             "DELETE FROM table_order_items WHERE order_id = ?1 AND kot_number IS NULL "
                             "AND voided_at IS NULL");
    remove.bind(1, *order_id);
    remove.exec();

    SQLite::Statement insert(conn,
                             "INSERT INTO table_order_items (order_id, product_id, name, code, price, quantity, "
                             "gst_rate, is_bar, tax_regime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    for (const IncomingItem& item : items) {
      insert.reset();
      bind_each(insert, *order_id, item.product_id, item.name, item.code, item.price, item.quantity,
                item.gst_rate.value_or(0.0), item.is_bar.value_or(false) ? 1 : 0, item.tax_regime.value_or("gst"));
      insert.exec();
    }

    // An order with nothing live left is abandoned. A count that cannot be run fails the
    // save: the order may still hold live lines.
    if (count_live_order_lines(conn, *order_id) == 0) {
      SQLite::Statement cancel(conn,
                               "UPDATE table_orders SET status = 'cancelled', closed_at = datetime('now') "
                               "WHERE id = ?1");
      cancel.bind(1, *order_id);
      cancel.exec();
    }
    transaction.commit();
    return *order_id;
  });
}

Result<SentKot> table_orders_send_kot(DbState& db, std::int64_t order_id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<SentKot> {
    // The ticket number, the marked lines and the ticket read back stand or fall together.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    if (count_pending_lines(conn, order_id) == 0) return fail(kNothingToSend);
    auto number = next_document_counter(conn, kKotSeries);
    if (!number) return fail(number.error());

    // A line voided while pending is never sent.
    SQLite::Statement mark(conn,
                           "UPDATE table_order_items SET kot_number = ?1, sent_at = datetime('now') "
                           "WHERE order_id = ?2 AND kot_number IS NULL AND voided_at IS NULL");
    SQLite::bind(mark, *number, order_id);
    mark.exec();

    auto table_id = order_table_id(conn, order_id);
    if (!table_id) return fail(table_id.error());
    SentKot ticket{*number, *table_id, {}};
    auto items = read_order_items(conn, order_id);
    if (!items) return fail(items.error());
    for (TableOrderItem& item : *items)
      if (item.kot_number == *number) ticket.items.push_back(std::move(item));
    transaction.commit();
    return ticket;
  });
}

Result<Null> table_order_items_void(DbState& db, std::int64_t item_id, std::string reason,
                                    std::optional<std::int64_t> user_id) {
  const std::string trimmed = text::trim(reason);
  if (trimmed.size() < kMinReasonBytes) return fail(kVoidNeedsReason);
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // A void keeps the line's ticket number: it stays on its ticket as a record.
    SQLite::Statement update(conn,
                             "UPDATE table_order_items SET voided_at = datetime('now'), void_reason = ?1, "
                             "voided_by = ?2 WHERE id = ?3 AND voided_at IS NULL");
    bind_each(update, trimmed, user_id, item_id);
    if (update.exec() == 0) return fail(kAlreadyVoided);
    return nullptr;
  });
}

Result<std::string> table_orders_assign_invoice(DbState& db, std::int64_t order_id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::string> {
    // A number that cannot be read counts as none.
    auto stored = order_text(conn, "SELECT invoice_number FROM table_orders WHERE id = ?1", order_id);
    if (!stored) return fail(kNoRows);
    if (!text::trim(*stored).empty()) return *stored;

    // Reserved once: the series advances only when the number is written to the order, and
    // the draw moves past any number a sale or another order already holds.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    auto number = next_document_number(conn, kSalesSeries);
    if (!number) return fail(number.error());
    SQLite::Statement update(conn, "UPDATE table_orders SET invoice_number = ?1 WHERE id = ?2");
    SQLite::bind(update, *number, order_id);
    update.exec();
    transaction.commit();
    return *number;
  });
}

Result<std::string> table_orders_set_invoice(DbState& db, std::int64_t order_id, std::string invoice_number) {
  const std::string number = text::trim(invoice_number);
  if (number.empty()) return fail(kBlankInvoiceNumber);
  if (text::char_count(number) > kMaxInvoiceNumberLength) return fail(kInvoiceNumberTooLong);
  if (!std::all_of(number.begin(), number.end(), is_invoice_character)) return fail(kInvoiceNumberCharacters);
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::string> {
    auto status = order_text(conn, "SELECT status FROM table_orders WHERE id = ?1", order_id);
    if (!status) return fail(kNoRows);
    if (*status != "open") return fail(kInvoiceNumberFixed);
    // A count that cannot be run answers the engine's error rather than passing the number.
    if (count_invoice_number_uses(conn, number, order_id) > 0) return fail(number + " is already in use.");
    SQLite::Statement update(conn, "UPDATE table_orders SET invoice_number = ?1 WHERE id = ?2");
    SQLite::bind(update, number, order_id);
    update.exec();
    return number;
  });
}

Result<Null> table_orders_close(DbState& db, std::int64_t order_id, std::string status,
                                std::optional<std::int64_t> sale_id, std::optional<std::string> reason) {
  if (status != "closed" && status != "cancelled") return fail(kCloseStatus);
  if (status == "closed" && !sale_id) return fail(kCloseNeedsSale);
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // Only an open order is closed or cancelled: an ended one keeps its decision and its sale.
    auto current = order_text(conn, "SELECT status FROM table_orders WHERE id = ?1", order_id);
    if (!current) return fail(kNoRows);
    if (*current != "open") return fail("This order is already " + *current + ".");
    if (status == "cancelled" && count_sent_lines(conn, order_id) > 0 &&
        (!reason || text::trim(*reason).size() < kMinReasonBytes))
      return fail(kCancelNeedsReason);
    // The reason is kept as sent; none keeps the old notes.
    SQLite::Statement update(conn,
                             "UPDATE table_orders SET status = ?1, sale_id = ?2, notes = COALESCE(?3, notes), "
                             "closed_at = datetime('now') WHERE id = ?4");
    bind_each(update, status, sale_id, reason, order_id);
    update.exec();
    return nullptr;
  });
}

// ---- reads ------------------------------------------------------------------------------

Result<std::optional<TableOrder>> table_orders_get(DbState& db, std::int64_t order_id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<TableOrder>> {
    // A failed read answers the engine's error: the bill is settled from this answer.
    SQLite::Statement query(conn, std::string(kOrderColumns) + " WHERE id = ?1");
    query.bind(1, order_id);
    return one_order(conn, query, read_order_items);
  });
}

Result<std::optional<TableOrder>> table_orders_for_table(DbState& db, std::int64_t table_id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<TableOrder>> {
    // A statement that cannot be prepared answers null, as for a table without an order.
    auto order = unless_unprepared(
        log::kTableOrders, conn, std::string(kOrderColumns) + " WHERE table_id = ?1 AND status = 'open'",
        [&](SQLite::Statement& query) { query.bind(1, table_id); },
        [&](SQLite::Statement& query) { return one_order(conn, query, load_order_items); });
    if (!order) return std::optional<TableOrder>();
    return std::move(*order);
  });
}

Result<std::vector<TableOrder>> table_orders_get_open(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<TableOrder>> {
    auto orders = list_rows_or_empty<TableOrder>(
        log::kTableOrders, conn, (std::string(kOrderColumns) + " WHERE status = 'open'").c_str(),
        [](SQLite::Statement&) {}, order_from_row);
    if (!orders) return orders;
    for (TableOrder& order : *orders) {
      auto items = load_order_items(conn, order.id);
      if (!items) return fail(items.error());
      order.items = std::move(*items);
    }
    return orders;
  });
}

Result<std::vector<TableOrderSummary>> table_orders_list(DbState& db, std::string from, std::string to) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<TableOrderSummary>> {
    SQLite::Statement query(conn, list_sql());
    bind_range(query, from, to);
    return read_rows<TableOrderSummary>(query, summary_from_row);
  });
}

Result<KotReconciliation> table_orders_kot_reconciliation(DbState& db, std::string from, std::string to) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<KotReconciliation> {
    KotReconciliation reply;
    SQLite::Statement orders(conn, reconciliation_orders_sql());
    bind_range(orders, from, to);
    auto rows = read_rows<KotReconciliationRow>(orders, [](RowReader& row) {
      KotReconciliationRow r;
      r.order_id = row.integer(0);
      r.table_name = row.text(1);
      r.status = row.text(2);
      r.opened_at = row.text(3);
      r.rounds = row.integer(4);
      r.sent_value = row.number(5);
      r.voided_value = row.number(6);
      r.invoice_number = row.optional_text(7);
      r.sale_total = row.optional_number(8);
      r.payment_status = row.optional_text(9);
      // Only a closed order's bill accounts for what went to the kitchen.
      const double billed = r.status == "closed" && r.sale_total ? *r.sale_total : 0.0;
      r.unaccounted_value = std::max(0.0, r.sent_value - r.voided_value - billed);
      return r;
    });
    if (!rows) return fail(rows.error());
    reply.rows = std::move(*rows);

    SQLite::Statement voids(conn, reconciliation_voids_sql());
    bind_range(voids, from, to);
    auto voided = read_rows<VoidedLine>(voids, [](RowReader& row) {
      return VoidedLine{row.integer(0), row.text(1), row.text(2), row.number(3),
                        row.number(4),  row.text(5), row.text(6)};
    });
    if (!voided) return fail(voided.error());
    reply.voids = std::move(*voided);

    for (const KotReconciliationRow& r : reply.rows) {
      reply.sent_value += r.sent_value;
      reply.voided_value += r.voided_value;
      reply.unaccounted_value += r.unaccounted_value;
      if (r.sale_total) {
        reply.billed_value += *r.sale_total;
        if (r.payment_status == "pending" || r.payment_status == "partial") reply.credit_value += *r.sale_total;
      }
      if (r.status == "open") ++reply.open_orders;
    }
    return reply;
  });
}

void register_table_orders_commands(CommandTable& table) {
  table.add("table_orders_save", table_orders_save, {"tableId", "userId", "items"});
  table.add("table_orders_send_kot", table_orders_send_kot, {"orderId"});
  table.add("table_order_items_void", table_order_items_void, {"itemId", "reason", "userId"});
  table.add("table_orders_assign_invoice", table_orders_assign_invoice, {"orderId"});
  table.add("table_orders_set_invoice", table_orders_set_invoice, {"orderId", "invoiceNumber"});
  table.add("table_orders_close", table_orders_close, {"orderId", "status", "saleId", "reason"});
  table.add("table_orders_get", table_orders_get, {"orderId"});
  table.add("table_orders_for_table", table_orders_for_table, {"tableId"});
  table.add("table_orders_get_open", table_orders_get_open);
  table.add("table_orders_list", table_orders_list, {"from", "to"});
  table.add("table_orders_kot_reconciliation", table_orders_kot_reconciliation, {"from", "to"});
}

}  // namespace ostrivel::commands
