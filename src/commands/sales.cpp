/*
 * Writes bills and their payments to SQLite and reads them back as summaries, lists, details and
 * export rows. Creating a bill and taking a payment each check the money first, then do their
 * writes in one immediate transaction that is rolled back on an early return. What a bill still
 * owes is worked out in paise in two places, owed_paise for values in hand and sale_owed_sql
 * inside queries, and the two must keep the same rule. Rows are turned into records by column
 * position, so a SELECT and the function that reads it have to change together.
 */
#include "commands/sales.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "commands/inventory.hpp"
#include "commands/numbering.hpp"
#include "commands/recipes.hpp"
#include "core/filters.hpp"
#include "core/gstin.hpp"
#include "core/local_days.hpp"
#include "core/log.hpp"
#include "core/money.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"

namespace ostrivel::commands {

// Rounds each amount to paise by itself before subtracting, so fractions left by floating-point
// sums cannot keep a settled bill open. With a total of 100.00, 60.00 paid and 15.00 credited,
// 10000 - 6000 - 1500 leaves 2500. When payments and credit notes exceed the total the answer is
// 0, never a negative debt.
std::int64_t owed_paise(double total, double paid, double credited) {
  const money::Paise rest = money::printed_paise(total) - money::printed_paise(paid) - money::printed_paise(credited);
  return rest > 0 ? rest : 0;
}

// The test for nothing owed comes first, so a bill of zero, or one cleared by credit notes alone,
// is "completed" without any payment. Credit notes do not make a bill "partial": a total of 100
// with 40 credited and nothing paid stays "pending".
const char* payment_status_for(double total, double paid, double credited) {
  if (owed_paise(total, paid, credited) == 0) return "completed";
  if (money::printed_paise(paid) > 0) return "partial";
  return "pending";
}

namespace {
// The sum of the payments of the sale of alias `sale`, as a column.
std::string paid_sql(const std::string& sale) {
  // The alias is pasted into the SQL text, so it must be a name fixed in the code and not input.
  // The inner alias differs from the ones the callers use, which keeps the reference to the outer
  // sale unambiguous. A sale without payments has a null sum, turned into 0 here.
  return "(SELECT COALESCE(SUM(readable_number(paid_p.amount, 'amount')), 0) FROM sale_payments paid_p "
         "WHERE paid_p.sale_id = " +
         sale + ".id)";
}
}  // namespace

// The rule of owed_paise as an SQL expression for the sale of the given alias. A sum over no rows
// is null and would make the whole subtraction null, so payments and credit notes each fall back
// to 0. MAX with two arguments is SQLite's scalar form and holds the result at 0 or above. The
// division by 100.0 brings paise back to rupees without integer division: 2500 becomes 25.0, where
// 2550 / 100 would lose the half.
std::string sale_owed_sql(const std::string& sale) {
  return "(MAX(0, paise(readable_number(" + sale + ".total, 'total')) - COALESCE(paise((SELECT " +
         "SUM(readable_number(owed_p.amount, 'amount')) FROM sale_payments owed_p WHERE owed_p.sale_id = " + sale +
         ".id)), 0) - COALESCE(paise((SELECT SUM(readable_number(owed_r.total, 'total')) FROM sales_returns owed_r "
         "WHERE owed_r.sale_id = " +
         sale + ".id)), 0)) / 100.0)";
}

namespace {

// Shared by the drawing of a number and its preview, so both look at the same series.
constexpr const char* kSalesSeries = "sales";
// The sales lists compare a bound that is not a date as text.
constexpr UnreadableDay kDayAsText = UnreadableDay::compared_as_text;

// ---- recording a sale -------------------------------------------------------------------

// What the bill comes to before its discount: its goods with their taxes and service
// charge. Goods priced with GST inside may come to a paisa more than their taxable value
// and tax as rounded, so the lines' own amounts count too.
double bill_before_discount(const CreateSale& s) {
  // For a single item at 100.00 with tax inside, rounding may give a subtotal of 95.23 and tax of
  // 4.76, which is 99.99. The larger of the two sums, 100.00, is taken, so a discount of the full
  // price is not refused over one paisa. The service charge is added after that choice, since
  // neither sum includes it.
  double goods = 0;
  for (const SaleItem& item : s.items) goods += item.quantity * item.unit_price - item.discount;
  return std::max(s.subtotal + s.tax_amount, goods) + s.service_charge.value_or(0.0);
}

// Why the bill's money is not sound, or none: its discount is no more than the bill, and
// what it charges and first takes is whole paise, as every door that takes money decides.
std::optional<std::string> unsound_money(const CreateSale& s) {
  // A missing discount counts as 0. The checks run in a fixed order and the first one that fails
  // gives the answer, so a bill with several faults reports only one.
  const double discount = s.discount_amount.value_or(0.0);
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // together with negative values. The total is tested the same way below.
  if (!(discount >= 0)) return kDiscountBelowZero;
  // Infinity passes the test above, so it is stopped here before it is turned into paise. The
  // comparison is in paise as printed, so a discount equal to the bill passes even when the two
  // doubles differ in their last digits.
  if (!std::isfinite(discount) || money::printed_paise(discount) > money::printed_paise(bill_before_discount(s)))
    return kDiscountOverBill;
  if (!(s.total >= 0)) return kTotalBelowZero;
  if (!money::is_whole_paise(s.total)) return kTotalNotWholePaise;
  // A first payment of nothing or less is a bill on credit and takes no payment.
  if (s.amount_received && *s.amount_received > 0 && !money::is_whole_paise(*s.amount_received))
    return kPaymentNotWholePaise;
  return std::nullopt;
}

// Inserts the sale's own row and returns its id, which the lines, stock movements and first
// payment then refer to. It opens no transaction and relies on the caller's.
std::int64_t insert_header(SQLite::Database& conn, const CreateSale& s, const std::string& number,
                           const std::string& status) {
  // The last column, customer_as_billed, is a literal 1 and has no parameter. It marks the row as
  // holding its own customer details, which kept_or later relies on to tell an empty GSTIN from
  // one that was not kept.
  SQLite::Statement insert(
      conn,
      "INSERT INTO sales (invoice_number, order_type, table_id, customer_id, customer_gstin, customer_state_code, "
      "is_interstate, user_id, shift_id, subtotal, cgst_amount, sgst_amount, igst_amount, cess_amount, vat_amount, "
      "service_charge, tax_amount, discount_amount, discount_type, total, payment_method, payment_status, status, "
      "notes, round_off_amount, customer_as_billed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
      "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, 1)");
  // The 25 values follow the order of the column list, and many neighbours share a type, so a
  // swapped pair would still compile and land in the wrong column. Absent tax amounts and charges
  // are stored as 0.
  bind_each(insert, number, s.order_type.value_or("standard"), s.table_id, s.customer_id, s.customer_gstin,
            s.customer_state_code, s.is_interstate.value_or(false) ? 1 : 0, s.user_id, s.shift_id, s.subtotal,
            s.cgst_amount.value_or(0.0), s.sgst_amount.value_or(0.0), s.igst_amount.value_or(0.0),
            s.cess_amount.value_or(0.0), s.vat_amount.value_or(0.0), s.service_charge.value_or(0.0), s.tax_amount,
            s.discount_amount.value_or(0.0), s.discount_type, s.total, s.payment_method,
            s.payment_status.value_or("completed"), status, s.notes, s.round_off_amount);
  insert.exec();
  // Reads the id of the latest insert on this connection, so no other insert may come between it
  // and the exec above.
  return conn.getLastInsertRowid();
}

// The caller prepares the statement once and passes it in for each line of the bill.
void insert_line(SQLite::Statement& insert, std::int64_t sale_id, const SaleItem& item) {
  // SQLite refuses new values on a statement that has run and was not reset. A reset keeps the old
  // values, so all 19 parameters are bound again for each line.
  insert.reset();
  // A line without a taxable amount gets its price times quantity less its discount: 3 at 50 with
  // 10 off gives 140.
  bind_each(insert, sale_id, item.product_id, item.item_code, item.product_name, item.hsn_code, item.quantity,
            item.unit_price, item.gst_rate.value_or(0.0), item.cess_rate.value_or(0.0), item.cgst_amount.value_or(0.0),
            item.sgst_amount.value_or(0.0), item.igst_amount.value_or(0.0), item.cess_amount.value_or(0.0),
            item.vat_amount.value_or(0.0), item.tax_regime.value_or("gst"), item.discount,
            item.taxable_amount.value_or(item.unit_price * item.quantity - item.discount), item.line_total, item.notes);
  insert.exec();
}

// The payment takes over the method, notes and user of the bill itself. The caller has already
// made sure that the amount is above zero.
void insert_first_payment(SQLite::Database& conn, std::int64_t sale_id, double amount, const CreateSale& s) {
  SQLite::Statement insert(conn,
                           "INSERT INTO sale_payments (sale_id, amount, method, notes, user_id) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)");
  bind_each(insert, sale_id, amount, s.payment_method, s.notes, s.user_id);
  insert.exec();
}

// ---- payments -----------------------------------------------------------------------------

struct SaleTotal {
  std::string invoice_number;
  double total = 0;
};

// The sale's number and total; none when there is no such sale. A row that cannot be read
// answers the reader's text: that bill is in the ledger, its figures are not readable.
Result<std::optional<SaleTotal>> sale_total(SQLite::Database& conn, std::int64_t sale_id) {
  // The answer has two layers: a failed Result for a row that cannot be read, and an empty
  // optional for a sale that does not exist. Callers have to test both before using the figures.
  SQLite::Statement query(conn, "SELECT invoice_number, total FROM sales WHERE id = ?1");
  query.bind(1, sale_id);
  return read_first<SaleTotal>(query, [](RowReader& row) { return SaleTotal{row.text(0), row.number(1)}; });
}

// The sum of the sale's payments. Throws the engine's error, and the reader's text when a
// stored amount cannot be read (an unreadable payment is never counted as nothing).
double paid_so_far(SQLite::Database& conn, std::int64_t sale_id) {
  SQLite::Statement query(conn,
                          "SELECT COALESCE(SUM(readable_number(amount, 'amount')), 0) FROM sale_payments "
                          "WHERE sale_id = ?1");
  query.bind(1, sale_id);
  // A sum without grouping yields one row even when there are no payments, so a sale without
  // payments comes back as 0 through the COALESCE.
  const auto paid = or_throw(read_first<double>(query, [](RowReader& row) { return row.number(0); }));
  return paid.value_or(0.0);
}

}  // namespace

namespace {
// A sale made since sales keep their customer as billed reads what it kept, none included;
// an older one that kept neither reads its customer as it is now.
std::string kept_or(const std::string& sale, const std::string& kept, const std::string& now) {
  // The choice depends on the sale as a whole, not on the one column asked for. A flagged sale
  // with an empty GSTIN gives null, even if the customer has one today. An unflagged sale that
  // kept only a state code also gives null for its GSTIN, so kept and present details are not
  // mixed on one bill. Only a sale with no flag and both columns empty reads the customer's row.
  return "(CASE WHEN " + sale + ".customer_as_billed = 1 OR NULLIF(" + sale +
         ".customer_gstin, '') IS NOT NULL OR NULLIF(" + sale + ".customer_state_code, '') IS NOT NULL THEN NULLIF(" +
         sale + "." + kept + ", '') ELSE " + now + " END)";
}
}  // namespace

// The query must join the customers table under the given alias. With a left join, an older sale
// without a customer yields null.
std::string sale_customer_gstin_sql(const std::string& sale, const std::string& customer) {
  return kept_or(sale, "customer_gstin", customer + ".gstin");
}

std::string sale_customer_state_sql(const std::string& sale, const std::string& customer) {
  return kept_or(sale, "customer_state_code", customer + ".state_code");
}

double credited_so_far(SQLite::Database& conn, std::int64_t sale_id) {
  // Counts every credit note row of the sale, with no condition beyond the sale's id, as
  // sale_owed_sql does.
  SQLite::Statement query(
      conn, "SELECT COALESCE(SUM(readable_number(total, 'total')), 0) FROM sales_returns WHERE sale_id = ?1");
  query.bind(1, sale_id);
  const auto credited = or_throw(read_first<double>(query, [](RowReader& row) { return row.number(0); }));
  return credited.value_or(0.0);
}

// Works the status out afresh from the stored total, payments and credit notes, so it has to run
// after the change it should reflect. It opens no transaction, so inside a caller's it stands or
// falls with the rest. An unknown sale is left without an error, while unreadable figures throw.
void restate_payment_status(SQLite::Database& conn, std::int64_t sale_id) {
  const auto sale = or_throw(sale_total(conn, sale_id));
  if (!sale) return;
  // Only the three statuses that payment_status_for can give are replaced; a sale carrying some
  // other payment status keeps it.
  SQLite::Statement update(conn,
                           "UPDATE sales SET payment_status = ?1, updated_at = datetime('now') WHERE id = ?2 "
                           "AND payment_status IN ('pending', 'partial', 'completed')");
  // With a total of 500, 200 paid and 300 credited nothing is owed, so the status becomes
  // "completed".
  SQLite::bind(update, payment_status_for(sale->total, paid_so_far(conn, sale_id), credited_so_far(conn, sale_id)),
               sale_id);
  update.exec();
}

namespace {

// Answers a failure for an unknown bill or an unreadable payment row, while paid_so_far and
// credited_so_far throw theirs. The due amount and status are computed from the stored rows here;
// the payment_status column is not read.
Result<PaymentSummary> load_payment_summary(SQLite::Database& conn, std::int64_t sale_id) {
  auto found = sale_total(conn, sale_id);
  if (!found) return fail(found.error());
  const auto& sale = *found;
  if (!sale) return fail(kBillNotInLedger);
  const double paid = paid_so_far(conn, sale_id);
  const double credited = credited_so_far(conn, sale_id);

  // Payments can share a creation time, so the id settles their order. The columns stand in the
  // order in which SalePayment is filled below.
  SQLite::Statement query(conn,
                          "SELECT amount, created_at, id, method, notes, reference FROM sale_payments "
                          "WHERE sale_id = ?1 ORDER BY created_at, id");
  query.bind(1, sale_id);
  PaymentSummary summary;
  auto payments = read_rows<SalePayment>(query, [](RowReader& row) {
    return SalePayment{row.number(0), row.text(1),          row.integer(2),
                       row.text(3),   row.optional_text(4), row.optional_text(5)};
  });
  if (!payments) return fail(payments.error());
  summary.payments = std::move(*payments);
  summary.sale_id = sale_id;
  summary.invoice_number = sale->invoice_number;
  summary.total = sale->total;
  summary.paid = paid;
  summary.credited = credited;
  // Goes through whole paise, so the due shown is the same figure against which record_payment
  // checks a new payment.
  summary.due = money::of_paise(owed_paise(sale->total, paid, credited));
  summary.payment_status = payment_status_for(sale->total, paid, credited);
  return summary;
}

Result<PaymentSummary> record_payment(SQLite::Database& conn, std::int64_t sale_id, double amount,
                                      const std::string& method, const std::optional<std::string>& reference,
                                      const std::optional<std::string>& notes,
                                      const std::optional<std::int64_t>& user_id) {
  // Refuses NaN as well as zero and negative amounts, before any lock is taken.
  if (!(amount > 0)) return fail(kPaymentTooSmall);
  if (!money::is_whole_paise(amount)) return fail(kPaymentNotWholePaise);
  {
    // The check, the payment and the new status see one state and stand or fall together.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    // The immediate transaction already holds SQLite's write lock here, so no other connection can
    // add a payment between this reading and the insert. Every return before the commit destroys
    // the transaction object, which rolls back.
    auto found = sale_total(conn, sale_id);
    if (!found) return fail(found.error());
    const auto& sale = *found;
    if (!sale) return fail(kBillNotInLedger);
    const double paid = paid_so_far(conn, sale_id);
    const double credited = credited_so_far(conn, sale_id);
    // Compared in paise, against the total as printed: a bill paid as printed is settled.
    const money::Paise owed = owed_paise(sale->total, paid, credited);
    // Tested before the comparison below, so a settled bill gets its own message instead of being
    // told that only 0 is owed.
    if (owed == 0) return fail(kNothingOwed);
    // With a total of 500, 300 paid and 50 credited, 15000 paise are owed: 150.00 is accepted and
    // 150.01 is refused.
    if (money::printed_paise(amount) > owed)
      return fail("Only " + text::amount(money::of_paise(owed)) + " is owed on this bill and " + text::amount(paid) +
                  " has already been paid" +
                  (credited > 0 ? "; " + text::amount(credited) + " came back on credit notes." : std::string(".")));

    SQLite::Statement insert(conn,
                             "INSERT INTO sale_payments (sale_id, amount, method, reference, notes, user_id) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    bind_each(insert, sale_id, amount, method, reference, notes, user_id);
    insert.exec();

    SQLite::Statement update(conn, "UPDATE sales SET payment_status = ?1, updated_at = datetime('now') WHERE id = ?2");
    // The earlier sum does not hold the new payment, so it is added by hand. In the example above,
    // 300 + 150 paid and 50 credited leave nothing of 500, and the status becomes "completed".
    SQLite::bind(update, payment_status_for(sale->total, paid + amount, credited), sale_id);
    update.exec();
    transaction.commit();
  }
  // Runs after the commit and reads the stored rows back, so the answer includes the payment just
  // made with its id and time.
  return load_payment_summary(conn, sale_id);
}

// ---- reading ------------------------------------------------------------------------------

// The columns of a sale in detail, in the order of its record (the lines aside). The
// customer's GSTIN and state are the sale's own, as it was billed.
const std::string kDetailHeader =
    "SELECT s.cess_amount, s.cgst_amount, s.created_at, " + sale_customer_gstin_sql("s", "c") +
    ", s.customer_id, c.name, " + sale_customer_state_sql("s", "c") +
    ", s.discount_amount, s.discount_type, s.id, "
    "s.igst_amount, s.invoice_number, s.is_interstate, s.notes, s.order_type, s.payment_method, s.payment_status, "
    "s.round_off_amount, s.service_charge, s.sgst_amount, s.status, s.subtotal, s.tax_amount, s.total, u.full_name, "
    "s.vat_amount, " +
    paid_sql("s") + ", " + sale_owed_sql("s") +
    " FROM sales s LEFT JOIN customers c ON s.customer_id = c.id LEFT JOIN users u ON s.user_id = u.id "
    "WHERE s.id = ?1";

// The subquery adds up what has been returned of each line over all its return rows, 0 when there
// are none. Ordering by id gives the lines back in the order in which they were inserted.
const char* const kDetailLines =
    "SELECT si.cess_amount, si.cess_rate, si.cgst_amount, si.discount, si.gst_rate, si.hsn_code, si.id, "
    "si.igst_amount, si.item_code, si.line_total, si.notes, si.product_id, si.product_name, si.quantity, "
    "COALESCE((SELECT SUM(readable_number(ri.quantity, 'quantity')) FROM return_items ri "
    "WHERE ri.sale_item_id = si.id), 0), "
    "si.sgst_amount, si.tax_regime, si.taxable_amount, si.unit_price, si.vat_amount "
    "FROM sale_items si WHERE si.sale_id = ?1 ORDER BY si.id";

// The header of one sale, in the columns of kDetailHeader (its flag must fit in 32 bits).
SaleDetail sale_from_row(RowReader& row) {
  // The numbers are positions in the SELECT, so a column added in its middle shifts every index
  // after it. Positions 26 and 27 are the computed sums of payments and of what is owed. The names
  // of customer and user are optional because both tables are left joined. The lines stay empty
  // here and are filled by load_sale_detail.
  SaleDetail d;
  d.cess_amount = row.number(0);
  d.cgst_amount = row.number(1);
  d.created_at = row.text(2);
  d.customer_gstin = row.optional_text(3);
  d.customer_id = row.optional_integer(4);
  d.customer_name = row.optional_text(5);
  d.customer_state_code = row.optional_text(6);
  d.discount_amount = row.number(7);
  d.discount_type = row.optional_text(8);
  d.id = row.integer(9);
  d.igst_amount = row.number(10);
  d.invoice_number = row.text(11);
  d.is_interstate = row.flag32(12);
  d.notes = row.optional_text(13);
  d.order_type = row.text(14);
  d.payment_method = row.text(15);
  d.payment_status = row.text(16);
  d.round_off_amount = row.optional_number(17);
  d.service_charge = row.number(18);
  d.sgst_amount = row.number(19);
  d.status = row.text(20);
  d.subtotal = row.number(21);
  d.tax_amount = row.number(22);
  d.total = row.number(23);
  d.user_name = row.optional_text(24);
  d.vat_amount = row.number(25);
  d.paid = row.number(26);
  d.due = row.number(27);
  return d;
}

// One line of a sale, in the columns of kDetailLines.
SaleDetailItem item_from_row(RowReader& row) {
  // Filled by position on both sides: the columns must match the member order of SaleDetailItem as
  // well. Most values are plain numbers, so a mix-up would not fail to compile. Position 14 is the
  // returned quantity, next to the quantity sold at 13.
  return SaleDetailItem{row.number(0),         row.number(1),   row.number(2),  row.number(3),        row.number(4),
                        row.optional_text(5),  row.integer(6),  row.number(7),  row.optional_text(8), row.number(9),
                        row.optional_text(10), row.integer(11), row.text(12),   row.number(13),       row.number(14),
                        row.number(15),        row.text(16),    row.number(17), row.number(18),       row.number(19)};
}

// The sale with its lines; none when there is no such sale, or when a statement cannot be
// prepared (the detail answers null then). A row of either that cannot be read, or a
// failed step, answers the failure: never a bill with fewer lines.
Result<std::optional<SaleDetail>> load_sale_detail(SQLite::Database& conn, std::int64_t id) {
  // Both queries take the sale's id as their only parameter, so one binder serves them.
  auto by_id = [&](SQLite::Statement& query) { query.bind(1, id); };
  auto sale = first_row_or_none<SaleDetail>(log::kSales, conn, kDetailHeader, by_id, sale_from_row);
  // Passes on both a failure and a missing sale unchanged, without querying the lines.
  if (!sale || !*sale) return sale;
  auto items = unless_unprepared(log::kSales, conn, kDetailLines, by_id, [](SQLite::Statement& lines) {
    return read_rows<SaleDetailItem>(lines, item_from_row);
  });
  // The outer layer is empty when the statement could not be prepared, and the whole detail is
  // then none. The inner layer, tested next, holds a failure met while reading rows. Their order
  // matters, since the inner one exists only if the outer one does.
  if (!items) return std::optional<SaleDetail>();
  if (!*items) return fail(items->error());
  (*sale)->items = std::move(**items);
  return sale;
}

SalesExportRow export_row(RowReader& row) {
  // Positions follow the SELECT in sales_export_data. The user's name and the customer's details
  // are optional, as a sale may have no matching row in either table.
  return SalesExportRow{row.optional_text(0), row.number(1),  row.number(2), row.optional_text(3), row.optional_text(4),
                        row.optional_text(5), row.text(6),    row.number(7), row.integer(8),       row.number(9),
                        row.text(10),         row.text(11),   row.text(12),  row.number(13),       row.text(14),
                        row.number(15),       row.number(16), row.number(17)};
}

}  // namespace

// ---- commands -------------------------------------------------------------------------------

Result<SaleCreated> sales_create(DbState& db, CreateSale data) {
  // Runs before the connection is asked for, so a refused bill touches no data and draws no
  // number.
  if (auto refused = unsound_money(data)) return fail(*refused);
  data.customer_gstin = gstin::as_stored(data.customer_gstin);  // kept as every GSTIN is
  return db.with_connection([&](SQLite::Database& conn) -> Result<SaleCreated> {
    // The whole bill, its number included, stands or falls together: a failing step
    // leaves nothing behind and spends no number.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);

    // A typed number made of blanks only is trimmed to nothing and treated like a missing one.
    std::string number = data.invoice_number ? text::trim(*data.invoice_number) : std::string();
    // The draw moves past any number a typed bill or a table order already holds.
    if (number.empty()) {
      auto issued = next_document_number(conn, kSalesSeries);
      if (!issued) return fail(issued.error());
      number = std::move(issued.value());
    }
    const std::string status = data.status.value_or("completed");
    // The header goes in first because the lines, movements and payment below need its id.
    const std::int64_t sale_id = insert_header(conn, data, number, status);

    SQLite::Statement line(conn,
                           "INSERT INTO sale_items (sale_id, product_id, item_code, product_name, hsn_code, quantity, "
                           "unit_price, gst_rate, cess_rate, cgst_amount, sgst_amount, igst_amount, cess_amount, "
                           "vat_amount, tax_regime, discount, taxable_amount, line_total, notes) VALUES (?1, ?2, ?3, "
                           "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)");
    for (const auto& item : data.items) {
      insert_line(line, sale_id, item);
      // A dish with a recipe gives up its ingredients; anything else leaves stock itself.
      auto deducted = deduct_recipe_ingredients(conn, item.product_id, item.quantity, sale_id, data.user_id);
      // Returning here rolls back the header, the lines and the stock already changed for earlier
      // items.
      if (!deducted) return fail(deducted.error());
      // True means that the recipe's ingredients were taken, so the dish's own stock must not be
      // reduced as well.
      if (*deducted) continue;
      // Stock and movement get the same negative quantity, so selling 2 lowers the stock by 2 and
      // records -2 against this sale.
      change_tracked_stock(conn, item.product_id, -item.quantity);
      record_movement(conn, item.product_id, "sale", -item.quantity, sale_id, std::nullopt, data.user_id);
    }

    // A missing amount means paid in full, which is not the same as 0. For a bill of 250, no
    // amount records a payment of 250, 100 records 100, and 0 records none and leaves the bill on
    // credit.
    const double first_payment = data.amount_received.value_or(data.total);
    if (first_payment > 0) insert_first_payment(conn, sale_id, first_payment, data);

    if (data.customer_id) {
      SQLite::Statement update(conn,
                               "UPDATE customers SET total_purchases = "
                               "readable_number(total_purchases, 'total_purchases') + ?1, "
                               "updated_at = datetime('now') WHERE id = ?2");
      // Adds the full total of the bill, whether or not it has been paid yet.
      SQLite::bind(update, data.total, *data.customer_id);
      update.exec();
    }
    // A completed bill frees its table.
    if (data.table_id && status == "completed") {
      // A bill stored with another status leaves its table as it is.
      SQLite::Statement update(conn, "UPDATE tables_restaurant SET status = ?1 WHERE id = ?2");
      SQLite::bind(update, "vacant", *data.table_id);
      update.exec();
    }
    transaction.commit();
    // Returns the number along with the id, since the caller does not know a number that was drawn
    // here.
    return SaleCreated{sale_id, number};
  });
}

Result<PaymentSummary> sales_record_payment(DbState& db, std::int64_t sale_id, double amount, std::string method,
                                            std::optional<std::string> reference, std::optional<std::string> notes,
                                            std::optional<std::int64_t> user_id) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<PaymentSummary> {
    return record_payment(conn, sale_id, amount, method, reference, notes, user_id);
  });
}

Result<PaymentSummary> sales_payment_summary(DbState& db, std::int64_t sale_id) {
  return db.with_connection(
      [&](SQLite::Database& conn) -> Result<PaymentSummary> { return load_payment_summary(conn, sale_id); });
}

Result<std::vector<SaleListRow>> sales_get_all(DbState& db, std::optional<std::string> from,
                                               std::optional<std::string> to, std::optional<std::string> status,
                                               std::optional<std::int64_t> limit,
                                               std::optional<std::string> invoice_number) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<SaleListRow>> {
    // The condition 1=1 gives the optional filters something to follow, so the query is also valid
    // when none is given.
    const std::string sql =
        "SELECT s.id, s.invoice_number, s.order_type, s.table_id, s.customer_id, c.name, s.user_id, u.full_name, "
        "s.subtotal, s.tax_amount, s.total, s.payment_method, s.payment_status, s.status, s.notes, s.created_at, " +
        paid_sql("s") + ", " + sale_owed_sql("s") +
        " FROM sales s LEFT JOIN customers c ON s.customer_id = c.id LEFT JOIN users u ON s.user_id = u.id "
        "WHERE 1=1";
    SqlFilter filter;
    // Each filter builds its condition around the placeholder number handed to it, so the
    // numbering holds whichever of the four are present.
    filter.when(from, [](int n) { return local_days_from("s.created_at", n, kDayAsText); })
        .when(to, [](int n) { return local_days_to("s.created_at", n, kDayAsText); })
        .when(status, [](int n) { return "s.status = ?" + std::to_string(n); })
        .when(invoice_number, [](int n) { return "s.invoice_number = ?" + std::to_string(n); });
    // SQLite reads a negative LIMIT as no limit, so a missing one becomes -1. The limit is a
    // parameter of the filter too, so it must be added before the filter binds its values.
    const std::string rows_wanted = filter.parameter(limit.value_or(-1));
    SQLite::Statement query(conn, sql + filter.conditions() + " ORDER BY s.created_at DESC LIMIT " + rows_wanted);
    filter.bind(query);
    return read_rows<SaleListRow>(query, [](RowReader& row) {
      // The columns follow the SELECT above; the last two are the computed sums of payments and of
      // what is owed.
      return SaleListRow{row.integer(0),
                         row.text(1),
                         row.text(2),
                         row.optional_integer(3),
                         row.optional_integer(4),
                         row.optional_text(5),
                         row.integer(6),
                         row.optional_text(7),
                         row.number(8),
                         row.number(9),
                         row.number(10),
                         row.text(11),
                         row.text(12),
                         row.text(13),
                         row.optional_text(14),
                         row.text(15),
                         row.number(16),
                         row.number(17)};
    });
  });
}

Result<std::optional<SaleDetail>> sales_get_by_id(DbState& db, std::int64_t id) {
  return db.with_connection(
      [&](SQLite::Database& conn) -> Result<std::optional<SaleDetail>> { return load_sale_detail(conn, id); });
}

Result<std::string> sales_get_next_invoice(DbState& db) {
  return db.with_connection(
      [&](SQLite::Database& conn) -> Result<std::string> { return preview_document_number(conn, kSalesSeries); });
}

Result<std::vector<SalesExportRow>> sales_export_data(DbState& db, std::string from, std::string to) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<SalesExportRow>> {
    // The date range is the only condition, so sales of every status are exported, with the status
    // as a column. Rows run from oldest to newest, the reverse of sales_get_all.
    SQLite::Statement query(
        conn, "SELECT u.full_name, s.cess_amount, s.cgst_amount, " + sale_customer_gstin_sql("s", "c") + ", c.name, " +
                  sale_customer_state_sql("s", "c") +
                  ", s.created_at, s.discount_amount, s.id, s.igst_amount, s.invoice_number, s.order_type, "
                  "s.payment_method, s.sgst_amount, s.status, s.subtotal, s.tax_amount, s.total "
                  "FROM sales s LEFT JOIN customers c ON s.customer_id = c.id "
                  "LEFT JOIN users u ON s.user_id = u.id WHERE " +
                  in_local_days("s.created_at", 1, 2, kDayAsText) + " ORDER BY s.created_at");
    // The first value fills ?1 and the second ?2, the parameter numbers given to in_local_days
    // above.
    SQLite::bind(query, from, to);
    return read_rows<SalesExportRow>(query, export_row);
  });
}

void register_sales_commands(CommandTable& table) {
  // The names stand in the order of the function's parameters after the database, one for each.
  // Changing a parameter list means changing its names here as well.
  table.add("sales_create", sales_create, {"data"});
  table.add("sales_record_payment", sales_record_payment,
            {"saleId", "amount", "method", "reference", "notes", "userId"});
  table.add("sales_payment_summary", sales_payment_summary, {"saleId"});
  table.add("sales_get_all", sales_get_all, {"from", "to", "status", "limit", "invoiceNumber"});
  table.add("sales_get_by_id", sales_get_by_id, {"id"});
  table.add("sales_get_next_invoice", sales_get_next_invoice);
  table.add("sales_export_data", sales_export_data, {"from", "to"});
}

}  // namespace ostrivel::commands
