#include "commands/purchase_returns.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <cmath>
#include <map>

#include "commands/inventory.hpp"
#include "commands/purchase_orders.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"

namespace ostrivel::commands {
namespace {

// How far the quantities of a return may pass what remains before it counts as more:
// only the rounding of adding decimals (0.1 + 0.2 of a line of 0.3).
constexpr double kQuantityTolerance = 1e-9;

// ---- the purchase as a return reads it ----------------------------------------------------

struct PurchaseToReturnFrom {
  std::string purchase_number;
  std::optional<std::int64_t> supplier_id;
};

// None when there is no such purchase. Throws the engine's error, or the reader's.
std::optional<PurchaseToReturnFrom> purchase_to_return_from(SQLite::Database& conn, std::int64_t purchase_id) {
  SQLite::Statement query(conn, "SELECT purchase_number, supplier_id FROM purchases WHERE id = ?1");
  query.bind(1, purchase_id);
  return or_throw(read_first<PurchaseToReturnFrom>(query, [](RowReader& row) {
    return PurchaseToReturnFrom{row.text(0), row.optional_integer(1)};
  }));
}

// The sum's quantity; a quantity the reader refuses fails the sum. Throws the engine's
// error, or the reader's.
double sum_of(SQLite::Statement& query, std::int64_t purchase_id, std::int64_t product_id) {
  SQLite::bind(query, purchase_id, product_id);
  return or_throw(read_first<double>(query, [](RowReader& row) { return row.number(0); })).value_or(0.0);
}

// How much of the product the purchase received.
double purchased_quantity(SQLite::Database& conn, std::int64_t purchase_id, std::int64_t product_id) {
  SQLite::Statement query(conn,
                          "SELECT COALESCE(SUM(readable_number(quantity, 'quantity')), 0) FROM purchase_items "
                          "WHERE purchase_id = ?1 AND product_id = ?2");
  return sum_of(query, purchase_id, product_id);
}

// How much of the product earlier returns of the purchase sent back: counting a failed
// read as nothing would let more go back than came in.
double returned_quantity(SQLite::Database& conn, std::int64_t purchase_id, std::int64_t product_id) {
  SQLite::Statement query(conn,
                          "SELECT COALESCE(SUM(readable_number(pri.quantity, 'quantity')), 0) "
                          "FROM purchase_return_items pri "
                          "JOIN purchase_returns pr ON pri.return_id = pr.id "
                          "WHERE pr.purchase_id = ?1 AND pri.product_id = ?2");
  return sum_of(query, purchase_id, product_id);
}

// The refusal of the first line that cannot go back, or none.
std::optional<std::string> line_refusal(SQLite::Database& conn, std::int64_t purchase_id,
                                        const std::vector<PurchaseReturnItemIn>& items) {
  std::map<std::int64_t, double> asked_before;  // earlier lines of this request, by product
  for (const auto& line : items) {
    if (line.quantity <= 0) return "Quantity for " + line.product_name + " must be positive";
    const double purchased = purchased_quantity(conn, purchase_id, line.product_id);
    const double returned = returned_quantity(conn, purchase_id, line.product_id) + asked_before[line.product_id];
    if (line.quantity + returned > purchased + kQuantityTolerance) {
      // What is left within the tolerance of nothing is nothing (not -0.00000000000000005).
      const double remaining = std::abs(purchased - returned) <= kQuantityTolerance ? 0.0 : purchased - returned;
      return "Cannot return " + text::quantity(line.quantity) + " of " + line.product_name + " \u2014 only " +
             text::quantity(remaining) + " remain on this purchase";
    }
    asked_before[line.product_id] += line.quantity;
  }
  return std::nullopt;
}

// ---- writing a return --------------------------------------------------------------------

struct ReturnTotals {
  double subtotal = 0;
  double tax = 0;
};

// Writes one line, takes it out of stock when the product counts stock, and writes its
// 'purchase_return' movement (for every product). Throws the engine's error.
void send_back(SQLite::Database& conn, std::int64_t return_id, const PurchaseReturnItemIn& line, std::int64_t user_id,
               ReturnTotals& totals) {
  const double line_total = line.unit_price * line.quantity;
  const double gst_rate = line.gst_rate.value_or(0.0);
  const double gst_amount = line.gst_amount ? *line.gst_amount : gst_rate * line_total / 100;
  totals.subtotal += line_total;
  totals.tax += gst_amount;

  SQLite::Statement insert(conn,
                           "INSERT INTO purchase_return_items (return_id, product_id, product_name, hsn_code, "
                           "quantity, unit_price, gst_rate, gst_amount, line_total) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  bind_each(insert, return_id, line.product_id, line.product_name, line.hsn_code, line.quantity, line.unit_price,
            gst_rate, gst_amount, line_total);
  insert.exec();

  SQLite::Statement counted(conn, "SELECT 1 FROM products WHERE id = ?1 AND track_inventory = 1");
  counted.bind(1, line.product_id);
  if (counted.executeStep()) change_stock(conn, line.product_id, -line.quantity);
  record_movement(conn, line.product_id, "purchase_return", -line.quantity, return_id, std::nullopt, user_id);
}

// ---- reading returns ---------------------------------------------------------------------

constexpr const char* kReturnQuery =
    "SELECT pr.id, pr.return_number, pr.purchase_id, COALESCE(pr.purchase_number, ''), COALESCE(pr.party_id, 0), "
    "COALESCE(s.name, ''), pr.user_id, COALESCE(u.full_name, ''), COALESCE(pr.reason, ''), pr.subtotal, "
    "pr.tax_amount, pr.total, pr.status, pr.created_at FROM purchase_returns pr "
    "LEFT JOIN users u ON pr.user_id = u.id LEFT JOIN purchases p ON pr.purchase_id = p.id "
    "LEFT JOIN suppliers s ON p.supplier_id = s.id";

// One row of the return query, without its lines.
PurchaseReturn purchase_return_from_row(RowReader& row) {
  PurchaseReturn r;
  r.id = row.integer(0);
  r.return_number = row.text(1);
  r.purchase_id = row.integer(2);
  r.purchase_number = row.text(3);
  r.party_id = row.integer(4);
  r.party_name = row.text(5);
  r.user_id = row.integer(6);
  r.user_name = row.text(7);
  r.reason = row.text(8);
  r.subtotal = row.number(9);
  r.tax_amount = row.number(10);
  r.total = row.number(11);
  r.status = row.text(12);
  r.created_at = row.text(13);
  return r;
}

// The lines of a return in the order they were written; empty when their statement cannot
// be prepared, the failure when one cannot be read.
Result<std::vector<PurchaseReturnItem>> load_purchase_return_items(SQLite::Database& conn, std::int64_t return_id) {
  return list_rows_or_empty<PurchaseReturnItem>(
      log::kPurchaseReturns, conn,
      "SELECT product_id, product_name, COALESCE(hsn_code, ''), quantity, unit_price, gst_rate, gst_amount, "
      "line_total FROM purchase_return_items WHERE return_id = ?1 ORDER BY id",
      [&](SQLite::Statement& query) { query.bind(1, return_id); }, purchase_line_from_row);
}

}  // namespace

Result<std::optional<PurchaseDetail>> purchases_get_by_id(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<PurchaseDetail>> {
    // A missing purchase, and a statement that cannot be prepared, answer null; a row or a
    // line that cannot be read answers the failure.
    auto by_id = [&](SQLite::Statement& query) { query.bind(1, id); };
    auto found = first_row_or_none<PurchaseDetail>(
        log::kPurchaseReturns, conn,
        "SELECT p.id, p.purchase_number, p.supplier_id, COALESCE(s.name, ''), p.user_id, p.subtotal, p.tax_amount, "
        "p.total, p.status, COALESCE(p.notes, ''), p.purchase_date "
        "FROM purchases p LEFT JOIN suppliers s ON p.supplier_id = s.id WHERE p.id = ?1",
        by_id, [](RowReader& row) {
          PurchaseDetail detail;
          detail.id = row.integer(0);
          detail.purchase_number = row.text(1);
          detail.supplier_id = detail.party_id = row.optional_integer(2);
          detail.supplier_name = detail.party_name = row.text(3);
          detail.user_id = row.integer(4);
          detail.subtotal = row.number(5);
          detail.tax_amount = row.number(6);
          detail.total = row.number(7);
          detail.status = row.text(8);
          detail.notes = row.text(9);
          detail.purchase_date = row.text(10);
          return detail;
        });
    if (!found || !*found) return found;

    auto items = unless_unprepared(
        log::kPurchaseReturns, conn,
        "SELECT product_id, product_name, COALESCE(hsn_code, ''), quantity, unit_price, "
        "gst_rate, tax_amount, line_total FROM purchase_items WHERE purchase_id = ?1 "
        "ORDER BY id",
        by_id, [](SQLite::Statement& lines) { return read_rows<PurchaseLine>(lines, purchase_line_from_row); });
    if (!items) return std::optional<PurchaseDetail>();
    if (!*items) return fail(items->error());
    (*found)->items = std::move(**items);
    return found;
  });
}

Result<PurchaseReturnCreated> purchase_returns_create(DbState& db, std::int64_t purchase_id, std::int64_t user_id,
                                                      std::optional<std::string> reason,
                                                      std::vector<PurchaseReturnItemIn> items) {
  if (items.empty()) return fail(kNothingToReturn);
  return db.with_connection([&](SQLite::Database& conn) -> Result<PurchaseReturnCreated> {
    const auto purchase = purchase_to_return_from(conn, purchase_id);
    if (!purchase) return fail(kPurchaseNotFound);
    // Checked under the same lock as the writes, so nothing changes the sums in between.
    if (auto refusal = line_refusal(conn, purchase_id, items)) return fail(*refusal);

    // The note, its lines, their stock and the number stand or fall together.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    PurchaseReturnCreated created;
    created.return_number = next_dated_number(conn, kPurchaseReturnNumbers);
    created.purchase_number = purchase->purchase_number;
    SQLite::Statement insert(conn,
                             "INSERT INTO purchase_returns (return_number, purchase_id, purchase_number, party_id, "
                             "user_id, reason, subtotal, tax_amount, total, status) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 0, 0, 'completed')");
    bind_each(insert, created.return_number, purchase_id, purchase->purchase_number, purchase->supplier_id, user_id,
              reason);
    insert.exec();
    created.id = conn.getLastInsertRowid();

    ReturnTotals totals;
    for (const auto& line : items) send_back(conn, created.id, line, user_id, totals);
    created.subtotal = totals.subtotal;
    created.tax_amount = totals.tax;
    created.total = totals.subtotal + totals.tax;
    SQLite::Statement total(conn,
                            "UPDATE purchase_returns SET subtotal = ?1, tax_amount = ?2, total = ?3 WHERE id = ?4");
    SQLite::bind(total, created.subtotal, created.tax_amount, created.total, created.id);
    total.exec();
    transaction.commit();
    return created;
  });
}

Result<std::vector<PurchaseReturn>> purchase_returns_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<PurchaseReturn>> {
    // A query that cannot be prepared lists nothing; a row or a line that cannot be read
    // answers the failure.
    auto returns = list_rows_or_empty<PurchaseReturn>(
        log::kPurchaseReturns, conn, std::string(kReturnQuery) + " ORDER BY pr.created_at DESC",
        [](SQLite::Statement&) {}, purchase_return_from_row);
    if (!returns) return returns;
    for (auto& r : *returns) {
      auto items = load_purchase_return_items(conn, r.id);
      if (!items) return fail(items.error());
      r.items = std::move(*items);
    }
    return returns;
  });
}

Result<std::optional<PurchaseReturn>> purchase_returns_get_by_id(DbState& db, std::int64_t id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<PurchaseReturn>> {
    // A missing return, and a statement that cannot be prepared, answer null.
    auto found = first_row_or_none<PurchaseReturn>(
        log::kPurchaseReturns, conn, std::string(kReturnQuery) + " WHERE pr.id = ?1",
        [&](SQLite::Statement& query) { query.bind(1, id); }, purchase_return_from_row);
    if (!found || !*found) return found;
    auto items = load_purchase_return_items(conn, id);
    if (!items) return fail(items.error());
    (*found)->items = std::move(*items);
    return found;
  });
}

Result<std::int64_t> purchase_returns_count(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    return conn.execAndGet("SELECT COUNT(*) FROM purchase_returns").getInt64();
  });
}

void register_purchase_returns_commands(CommandTable& table) {
  table.add("purchases_get_by_id", purchases_get_by_id, {"id"});
  table.add("purchase_returns_create", purchase_returns_create, {"purchaseId", "userId", "reason", "items"});
  table.add("purchase_returns_get_all", purchase_returns_get_all);
  table.add("purchase_returns_count", purchase_returns_count);
  table.add("purchase_returns_get_by_id", purchase_returns_get_by_id, {"id"});
}

}  // namespace ostrivel::commands
