#include "commands/sales_returns.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <cmath>
#include <limits>
#include <map>

#include "commands/inventory.hpp"
#include "commands/numbering.hpp"
#include "commands/sales.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"

namespace ostrivel::commands {
namespace {

constexpr const char* kCreditNoteSeries = "credit_note";

// Money to the paisa: halves go up, as on the page.
double to_paise(double amount) { return std::floor(amount * 100.0 + 0.5) / 100.0; }

// ---- one element of `items`, read key by key; anything else gives the default ----------

std::int64_t integer_member(const json& element, const char* key) {
  if (!element.is_object()) return 0;
  auto it = element.find(key);
  if (it == element.end()) return 0;
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(u) : 0;
  }
  return it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

double number_member(const json& element, const char* key) {
  if (!element.is_object()) return 0.0;
  auto it = element.find(key);
  return it != element.end() && it->is_number() ? it->get<double>() : 0.0;
}

// ---- the sale returned against -----------------------------------------------------------

struct SaleHeader {
  std::string invoice_number;
  std::string status;
  double discount_amount = 0;
};

struct SoldLine {
  std::int64_t id = 0;
  std::int64_t product_id = 0;
  std::string product_name;
  double quantity = 0;
  double taxable_amount = 0;
  double taxes[5] = {};  // CGST, SGST, IGST, cess, VAT
  double line_total = 0;
  double discount = 0;  // the line's share of the bill discount, in paise
  // By earlier returns, and by earlier elements of this one.
  double returned = 0;
  double refunded_net = 0;  // before tax, net of the discounts
  double refunded_tax = 0;
};

std::map<std::int64_t, SoldLine> sold_lines(SQLite::Database& conn, std::int64_t sale_id) {
  SQLite::Statement query(
      conn,
      "SELECT si.id, si.product_id, si.product_name, si.quantity, si.taxable_amount, si.cgst_amount, "
      "si.sgst_amount, si.igst_amount, si.cess_amount, si.vat_amount, si.line_total, "
      "COALESCE((SELECT SUM(ri.quantity) FROM return_items ri WHERE ri.sale_item_id = si.id), 0), "
      "COALESCE((SELECT SUM(ri.line_total) FROM return_items ri WHERE ri.sale_item_id = si.id), 0), "
      "COALESCE((SELECT SUM(ri.tax_amount) FROM return_items ri WHERE ri.sale_item_id = si.id), 0) "
      "FROM sale_items si WHERE si.sale_id = ?1");
  query.bind(1, sale_id);
  std::map<std::int64_t, SoldLine> lines;
  while (query.executeStep()) {
    RowReader row(query);
    SoldLine line;
    line.id = row.integer(0);
    line.product_id = row.integer(1);
    line.product_name = row.text(2);
    line.quantity = row.number(3);
    line.taxable_amount = row.number(4);
    for (int t = 0; t < 5; ++t) line.taxes[t] = row.number(5 + t);
    line.line_total = row.number(10);
    line.returned = row.number(11);
    line.refunded_net = row.number(12);
    line.refunded_tax = row.number(13);
    if (row.ok()) lines.emplace(line.id, std::move(line));
  }
  return lines;
}

// The bill discount spread over the lines by their totals, in line order, each share in
// paise and the shares adding up to the discount: a line's share is the rounded discount
// up to its running total less the same up to the line before.
void share_bill_discount(std::map<std::int64_t, SoldLine>& lines, double discount) {
  double sum_of_totals = 0;
  for (const auto& [id, line] : lines) sum_of_totals += line.line_total;
  if (!(sum_of_totals > 0)) return;
  double running = 0, given = 0;
  for (auto& [id, line] : lines) {
    running += line.line_total;
    const double upto = to_paise(discount * running / sum_of_totals);
    line.discount = to_paise(upto - given);
    given = upto;
  }
}

// ---- one returned line, valued from its sale line ----------------------------------------

struct ReturnLine {
  std::int64_t sale_item_id = 0;
  std::int64_t product_id = 0;
  std::string product_name;
  double quantity = 0;
  double unit_price = 0;  // net of discounts, before tax: line_total / quantity
  double tax_amount = 0;
  double line_total = 0;  // before tax
};

// What `returned` of the sold line is worth, part by part: each part (the taxable amount,
// the discount share, each tax) in proportion and rounded to the paisa; all of the line is
// worth exactly its parts.
struct Worth {
  double net = 0;
  double tax = 0;
};
Worth worth_of(const SoldLine& sold, double returned) {
  const bool all = returned + kQuantityTolerance >= sold.quantity;
  auto part = [&](double amount) { return to_paise(all ? amount : amount * returned / sold.quantity); };
  Worth worth;
  worth.net = part(sold.taxable_amount) - part(sold.discount);
  for (double tax : sold.taxes) worth.tax += part(tax);
  return worth;
}

// Checks one element against what its sale line still has to return and values it: what
// everything returned of the line so far, this element included, is worth, less what
// earlier returns of the line already refunded. So the returns of a line, in any parts,
// add up to exactly the line.
Result<ReturnLine> value_element(const json& element, std::map<std::int64_t, SoldLine>& lines) {
  const std::int64_t sale_item_id = integer_member(element, "sale_item_id");
  const std::int64_t product_id = integer_member(element, "product_id");
  const double quantity = number_member(element, "quantity");

  auto it = lines.find(sale_item_id);
  if (it == lines.end()) return fail("Line #" + std::to_string(sale_item_id) + " is not a line of this bill.");
  SoldLine& sold = it->second;
  if (product_id != sold.product_id)
    return fail("Line #" + std::to_string(sale_item_id) + " of this bill is " + sold.product_name + ", not product #" +
                std::to_string(product_id) + ".");
  if (!(quantity > 0)) return fail("The quantity of " + sold.product_name + " to return has to be more than nothing.");
  const double left = sold.quantity - sold.returned;
  if (sold.quantity <= 0 || quantity > left + kQuantityTolerance)
    return fail("Only " + text::quantity(left > 0 ? left : 0.0) + " of " + sold.product_name +
                " can still be returned on this bill.");
  sold.returned += quantity;

  const Worth worth = worth_of(sold, sold.returned);
  ReturnLine line;
  line.sale_item_id = sale_item_id;
  line.product_id = sold.product_id;
  line.product_name = sold.product_name;
  line.quantity = quantity;
  line.line_total = to_paise(worth.net - sold.refunded_net);
  line.tax_amount = to_paise(worth.tax - sold.refunded_tax);
  line.unit_price = line.line_total / quantity;
  sold.refunded_net += line.line_total;
  sold.refunded_tax += line.tax_amount;
  return line;
}

std::int64_t insert_return(SQLite::Database& conn, const std::string& number, std::int64_t sale_id,
                           const SaleHeader& sale, std::int64_t user_id, double subtotal, double tax,
                           const std::optional<std::string>& reason) {
  SQLite::Statement insert(conn,
                           "INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, "
                           "tax_amount, total, reason) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  bind_each(insert, number, sale_id, sale.invoice_number, user_id, subtotal, tax, to_paise(subtotal + tax), reason);
  insert.exec();
  return conn.getLastInsertRowid();
}

void insert_return_line(SQLite::Statement& insert, std::int64_t return_id, const ReturnLine& line) {
  insert.reset();
  SQLite::bind(insert, return_id, line.sale_item_id, line.product_id, line.product_name, line.quantity, line.unit_price,
               line.tax_amount, line.line_total);
  insert.exec();
}

// The lines of every return, by return.
std::map<std::int64_t, std::vector<SalesReturnItem>> returned_lines(SQLite::Database& conn) {
  SQLite::Statement query(conn,
                          "SELECT ri.return_id, si.hsn_code, ri.id, ri.line_total, ri.product_id, ri.product_name, "
                          "ri.quantity, ri.sale_item_id, ri.tax_amount, ri.unit_price FROM return_items ri "
                          "LEFT JOIN sale_items si ON si.id = ri.sale_item_id ORDER BY ri.return_id, ri.id");
  using Line = std::pair<std::int64_t, SalesReturnItem>;
  std::map<std::int64_t, std::vector<SalesReturnItem>> by_return;
  for (auto& [return_id, item] : readable_rows<Line>(query, [](RowReader& row) {
         return Line{row.integer(0),
                     SalesReturnItem{row.optional_text(1), row.integer(2), row.number(3), row.integer(4), row.text(5),
                                     row.number(6), row.integer(7), row.number(8), row.number(9)}};
       }))
    by_return[return_id].push_back(std::move(item));
  return by_return;
}

}  // namespace

Result<SalesReturnCreated> sales_returns_create(DbState& db, std::int64_t sale_id, std::int64_t user_id,
                                                std::optional<std::string> reason, JsonList items) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<SalesReturnCreated> {
    // The credit note, its number, its lines and their stock stand or fall together.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);

    SaleHeader sale;
    {
      SQLite::Statement query(conn, "SELECT invoice_number, status, discount_amount FROM sales WHERE id = ?1");
      query.bind(1, sale_id);
      if (!query.executeStep()) return fail(kNoSuchSale);
      RowReader row(query);
      sale = SaleHeader{row.text(0), row.text(1), row.number(2)};
      if (!row.ok()) return fail(kBillNotInLedger);
    }
    if (sale.status == "cancelled") return fail(kCancelledSale);
    if (items.items.empty()) return fail(kNothingChosen);

    auto lines = sold_lines(conn, sale_id);
    share_bill_discount(lines, sale.discount_amount);

    std::vector<ReturnLine> valued;
    double subtotal = 0;
    double tax = 0;
    for (const auto& element : items.items) {
      auto line = value_element(element, lines);
      if (!line) return fail(line.error());
      subtotal += line->line_total;
      tax += line->tax_amount;
      valued.push_back(std::move(line.value()));
    }
    subtotal = to_paise(subtotal);
    tax = to_paise(tax);

    auto number = next_document_number(conn, kCreditNoteSeries);
    if (!number) return fail(number.error());
    const std::int64_t return_id = insert_return(conn, *number, sale_id, sale, user_id, subtotal, tax, reason);

    SQLite::Statement insert(conn,
                             "INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, "
                             "unit_price, tax_amount, line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (const auto& line : valued) {
      insert_return_line(insert, return_id, line);
      change_tracked_stock(conn, line.product_id, line.quantity);
      record_movement(conn, line.product_id, "return", line.quantity, return_id, std::nullopt, user_id);
    }
    transaction.commit();

    return SalesReturnCreated{return_id, sale.invoice_number, *number, subtotal, tax, to_paise(subtotal + tax)};
  });
}

Result<std::vector<SalesReturn>> sales_returns_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<SalesReturn>> {
    SQLite::Statement query(
        conn,
        "SELECT r.created_at, c.gstin, c.name, r.id, r.invoice_number, r.reason, r.return_number, r.sale_id, "
        "r.status, r.subtotal, r.tax_amount, r.total, u.full_name FROM sales_returns r "
        "LEFT JOIN users u ON r.user_id = u.id LEFT JOIN sales s ON r.sale_id = s.id "
        "LEFT JOIN customers c ON s.customer_id = c.id ORDER BY r.created_at DESC");
    auto lines = returned_lines(conn);
    auto rows = readable_rows<SalesReturn>(query, [](RowReader& row) {
      return SalesReturn{row.text(0),          row.optional_text(1), row.optional_text(2),
                         row.integer(3),       row.text(4),          {},
                         row.optional_text(5), row.text(6),          row.integer(7),
                         row.text(8),          row.number(9),        row.number(10),
                         row.number(11),       row.optional_text(12)};
    });
    for (auto& row : rows)
      if (auto found = lines.find(row.id); found != lines.end()) row.items = std::move(found->second);
    return rows;
  });
}

Result<std::int64_t> sales_returns_count(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    return conn.execAndGet("SELECT COUNT(*) FROM sales_returns").getInt64();
  });
}

void register_sales_returns_commands(CommandTable& table) {
  table.add("sales_returns_create", sales_returns_create, {"saleId", "userId", "reason", "items"});
  table.add("sales_returns_get_all", sales_returns_get_all);
  table.add("sales_returns_count", sales_returns_count);
}

}  // namespace ostrivel::commands
