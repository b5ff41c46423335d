#include "commands/sales.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <climits>
#include <cstdio>

#include "commands/inventory.hpp"
#include "commands/numbering.hpp"
#include "commands/recipes.hpp"
#include "core/local_days.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"

namespace ostrivel::commands {

const char* payment_status_for(double total, double paid) {
  if (paid + kSettledWithin >= total) return "completed";
  if (paid > 0) return "partial";
  return "pending";
}

std::optional<json> keyed_row(SQLite::Statement& query, std::initializer_list<KeyedColumn> columns, int first_column) {
  RowReader row(query);
  json out = json::object();
  int column = first_column;
  for (const auto& [key, kind] : columns) {
    switch (kind) {
      case ColumnKind::integer: out[key] = row.integer(column); break;
      case ColumnKind::optional_integer: out[key] = or_null(row.optional_integer(column)); break;
      case ColumnKind::number: out[key] = row.number(column); break;
      case ColumnKind::text: out[key] = row.text(column); break;
      case ColumnKind::optional_text: out[key] = or_null(row.optional_text(column)); break;
      case ColumnKind::flag: {
        const std::int64_t value = row.integer(column);
        if (value < INT_MIN || value > INT_MAX) return std::nullopt;
        out[key] = value != 0;
        break;
      }
    }
    ++column;
  }
  if (!row.ok()) return std::nullopt;
  return out;
}

namespace {

constexpr const char* kSalesSeries = "sales";
// The sales lists compare a bound that is not a date as text.
constexpr UnreadableDay kDayAsText = UnreadableDay::compared_as_text;

// The amount still owed, never below nothing (and never a negative zero).
double owed(double total, double paid) {
  const double rest = total - paid;
  return rest > 0 ? rest : 0.0;
}

// ---- recording a sale -------------------------------------------------------------------

std::int64_t insert_header(SQLite::Database& conn, const CreateSale& s, const std::string& number,
                           const std::string& status) {
  SQLite::Statement insert(
      conn,
      "INSERT INTO sales (invoice_number, order_type, table_id, customer_id, customer_gstin, customer_state_code, "
      "is_interstate, user_id, shift_id, subtotal, cgst_amount, sgst_amount, igst_amount, cess_amount, vat_amount, "
      "service_charge, tax_amount, discount_amount, discount_type, total, payment_method, payment_status, status, "
      "notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, "
      "?22, ?23, ?24)");
  insert.bind(1, number);
  insert.bind(2, s.order_type.value_or("standard"));
  bind_optional(insert, 3, s.table_id);
  bind_optional(insert, 4, s.customer_id);
  bind_optional(insert, 5, s.customer_gstin);
  bind_optional(insert, 6, s.customer_state_code);
  insert.bind(7, s.is_interstate.value_or(false) ? 1 : 0);
  insert.bind(8, s.user_id);
  bind_optional(insert, 9, s.shift_id);
  insert.bind(10, s.subtotal);
  insert.bind(11, s.cgst_amount.value_or(0.0));
  insert.bind(12, s.sgst_amount.value_or(0.0));
  insert.bind(13, s.igst_amount.value_or(0.0));
  insert.bind(14, s.cess_amount.value_or(0.0));
  insert.bind(15, s.vat_amount.value_or(0.0));
  insert.bind(16, s.service_charge.value_or(0.0));
  insert.bind(17, s.tax_amount);
  insert.bind(18, s.discount_amount.value_or(0.0));
  bind_optional(insert, 19, s.discount_type);
  insert.bind(20, s.total);
  insert.bind(21, s.payment_method);
  insert.bind(22, s.payment_status.value_or("completed"));
  insert.bind(23, status);
  bind_optional(insert, 24, s.notes);
  insert.exec();
  return conn.getLastInsertRowid();
}

void insert_line(SQLite::Statement& insert, std::int64_t sale_id, const SaleItem& item) {
  insert.reset();
  insert.bind(1, sale_id);
  insert.bind(2, item.product_id);
  bind_optional(insert, 3, item.item_code);
  insert.bind(4, item.product_name);
  bind_optional(insert, 5, item.hsn_code);
  insert.bind(6, item.quantity);
  insert.bind(7, item.unit_price);
  insert.bind(8, item.gst_rate.value_or(0.0));
  insert.bind(9, item.cess_rate.value_or(0.0));
  insert.bind(10, item.cgst_amount.value_or(0.0));
  insert.bind(11, item.sgst_amount.value_or(0.0));
  insert.bind(12, item.igst_amount.value_or(0.0));
  insert.bind(13, item.cess_amount.value_or(0.0));
  insert.bind(14, item.vat_amount.value_or(0.0));
  insert.bind(15, item.tax_regime.value_or("gst"));
  insert.bind(16, item.discount);
  insert.bind(17, item.taxable_amount.value_or(item.unit_price * item.quantity - item.discount));
  insert.bind(18, item.line_total);
  bind_optional(insert, 19, item.notes);
  insert.exec();
}

void insert_first_payment(SQLite::Database& conn, std::int64_t sale_id, double amount, const CreateSale& s) {
  SQLite::Statement insert(conn,
                           "INSERT INTO sale_payments (sale_id, amount, method, notes, user_id) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.bind(1, sale_id);
  insert.bind(2, amount);
  insert.bind(3, s.payment_method);
  bind_optional(insert, 4, s.notes);
  insert.bind(5, s.user_id);
  insert.exec();
}

// ---- payments -----------------------------------------------------------------------------

struct SaleTotal {
  std::string invoice_number;
  double total = 0;
};

// The sale's number and total; none when there is no such sale or it cannot be read.
std::optional<SaleTotal> sale_total(SQLite::Database& conn, std::int64_t sale_id) {
  try {
    SQLite::Statement query(conn, "SELECT invoice_number, total FROM sales WHERE id = ?1");
    query.bind(1, sale_id);
    if (!query.executeStep()) return std::nullopt;
    RowReader row(query);
    SaleTotal out{row.text(0), row.number(1)};
    if (!row.ok()) return std::nullopt;
    return out;
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

// The sum of the sale's payments. Throws the engine's error.
double paid_so_far(SQLite::Database& conn, std::int64_t sale_id) {
  SQLite::Statement query(conn, "SELECT COALESCE(SUM(amount), 0) FROM sale_payments WHERE sale_id = ?1");
  query.bind(1, sale_id);
  if (!query.executeStep()) return 0.0;
  RowReader row(query);
  const double paid = row.number(0);
  if (!row.ok()) throw SQLite::Exception("The payments of this bill cannot be read.");
  return paid;
}

std::string money2(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

Result<PaymentSummary> load_payment_summary(SQLite::Database& conn, std::int64_t sale_id) {
  auto sale = sale_total(conn, sale_id);
  if (!sale) return fail(kBillNotInLedger);
  double paid = 0.0;
  try {
    paid = paid_so_far(conn, sale_id);
  } catch (const SQLite::Exception&) {
    paid = 0.0;  // the summary still shows the bill
  }

  SQLite::Statement query(conn,
                          "SELECT id, amount, method, reference, notes, created_at FROM sale_payments "
                          "WHERE sale_id = ?1 ORDER BY created_at, id");
  query.bind(1, sale_id);
  PaymentSummary summary;
  try {
    while (query.executeStep()) {
      using enum ColumnKind;
      if (auto payment = keyed_row(query, {{"id", integer},
                                           {"amount", number},
                                           {"method", text},
                                           {"reference", optional_text},
                                           {"notes", optional_text},
                                           {"created_at", text}}))
        summary.payments.push_back(std::move(*payment));
    }
  } catch (const SQLite::Exception&) {
    // A failure while stepping ends the list where it stands.
  }
  summary.sale_id = sale_id;
  summary.invoice_number = sale->invoice_number;
  summary.total = sale->total;
  summary.paid = paid;
  summary.due = owed(sale->total, paid);
  summary.payment_status = payment_status_for(sale->total, paid);
  return summary;
}

Result<PaymentSummary> record_payment(SQLite::Database& conn, std::int64_t sale_id, double amount,
                                      const std::string& method, const std::optional<std::string>& reference,
                                      const std::optional<std::string>& notes,
                                      const std::optional<std::int64_t>& user_id) {
  if (!(amount > 0)) return fail(kPaymentTooSmall);
  {
    // The check, the payment and the new status see one state and stand or fall together.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    auto sale = sale_total(conn, sale_id);
    if (!sale) return fail(kBillNotInLedger);
    const double paid = paid_so_far(conn, sale_id);
    if (paid + amount > sale->total + kSettledWithin)
      return fail("Only " + money2(owed(sale->total, paid)) + " is owed on this bill and " + money2(paid) +
                  " has already been paid.");

    SQLite::Statement insert(conn,
                             "INSERT INTO sale_payments (sale_id, amount, method, reference, notes, user_id) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, sale_id);
    insert.bind(2, amount);
    insert.bind(3, method);
    bind_optional(insert, 4, reference);
    bind_optional(insert, 5, notes);
    bind_optional(insert, 6, user_id);
    insert.exec();

    SQLite::Statement update(conn,
                             "UPDATE sales SET payment_status = ?1, updated_at = datetime('now') WHERE id = ?2");
    update.bind(1, payment_status_for(sale->total, paid + amount));
    update.bind(2, sale_id);
    update.exec();
    transaction.commit();
  }
  return load_payment_summary(conn, sale_id);
}

// ---- reading ------------------------------------------------------------------------------

const char* const kDetailHeader =
    "SELECT s.id, s.invoice_number, s.order_type, s.customer_id, c.name, c.gstin, s.is_interstate, s.subtotal, "
    "s.cgst_amount, s.sgst_amount, s.igst_amount, s.cess_amount, s.tax_amount, s.discount_amount, s.discount_type, "
    "s.total, s.payment_method, s.payment_status, s.status, s.notes, s.created_at, u.full_name, s.vat_amount, "
    "s.service_charge FROM sales s LEFT JOIN customers c ON s.customer_id = c.id "
    "LEFT JOIN users u ON s.user_id = u.id WHERE s.id = ?1";

const char* const kDetailLines =
    "SELECT si.id, si.product_id, si.item_code, si.product_name, si.hsn_code, si.quantity, si.unit_price, "
    "si.gst_rate, si.cess_rate, si.cgst_amount, si.sgst_amount, si.igst_amount, si.cess_amount, si.discount, "
    "si.taxable_amount, si.line_total, si.notes, si.vat_amount, si.tax_regime, "
    "COALESCE((SELECT SUM(ri.quantity) FROM return_items ri WHERE ri.sale_item_id = si.id), 0) "
    "FROM sale_items si WHERE si.sale_id = ?1 ORDER BY si.id";

// The header of one sale, in the columns of kDetailHeader; none when it cannot be read.
std::optional<json> sale_from_row(SQLite::Statement& query) {
  using enum ColumnKind;
  return keyed_row(query, {{"id", integer},
                           {"invoice_number", text},
                           {"order_type", text},
                           {"customer_id", optional_integer},
                           {"customer_name", optional_text},
                           {"customer_gstin", optional_text},
                           {"is_interstate", flag},
                           {"subtotal", number},
                           {"cgst_amount", number},
                           {"sgst_amount", number},
                           {"igst_amount", number},
                           {"cess_amount", number},
                           {"tax_amount", number},
                           {"discount_amount", number},
                           {"discount_type", optional_text},
                           {"total", number},
                           {"payment_method", text},
                           {"payment_status", text},
                           {"status", text},
                           {"notes", optional_text},
                           {"created_at", text},
                           {"user_name", optional_text},
                           {"vat_amount", number},
                           {"service_charge", number}});
}

// One line of a sale, in the columns of kDetailLines.
std::optional<json> item_from_row(SQLite::Statement& query) {
  using enum ColumnKind;
  return keyed_row(query, {{"id", integer},
                           {"product_id", integer},
                           {"item_code", optional_text},
                           {"product_name", text},
                           {"hsn_code", optional_text},
                           {"quantity", number},
                           {"unit_price", number},
                           {"gst_rate", number},
                           {"cess_rate", number},
                           {"cgst_amount", number},
                           {"sgst_amount", number},
                           {"igst_amount", number},
                           {"cess_amount", number},
                           {"discount", number},
                           {"taxable_amount", number},
                           {"line_total", number},
                           {"notes", optional_text},
                           {"vat_amount", number},
                           {"tax_regime", text},
                           {"returned_qty", number}});
}

std::optional<json> load_sale_detail(SQLite::Database& conn, std::int64_t id) {
  try {
    SQLite::Statement header(conn, kDetailHeader);
    header.bind(1, id);
    if (!header.executeStep()) return std::nullopt;
    auto sale = sale_from_row(header);
    if (!sale) return std::nullopt;

    SQLite::Statement lines(conn, kDetailLines);
    lines.bind(1, id);
    json items = json::array();
    try {
      while (lines.executeStep())
        if (auto item = item_from_row(lines)) items.push_back(std::move(*item));
    } catch (const SQLite::Exception&) {
      // A failure while stepping ends the lines where they stand.
    }
    (*sale)["items"] = std::move(items);
    return sale;
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

std::optional<json> export_row(SQLite::Statement& query) {
  using enum ColumnKind;
  return keyed_row(query, {{"id", integer},
                           {"invoice_number", text},
                           {"order_type", text},
                           {"date", text},
                           {"customer_name", optional_text},
                           {"customer_gstin", optional_text},
                           {"billed_by", optional_text},
                           {"subtotal", number},
                           {"cgst", number},
                           {"sgst", number},
                           {"igst", number},
                           {"cess", number},
                           {"tax_amount", number},
                           {"discount", number},
                           {"total", number},
                           {"payment_method", text},
                           {"status", text}});
}

}  // namespace

// ---- commands -------------------------------------------------------------------------------

Result<SaleCreated> sales_create(DbState& db, CreateSale data) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<SaleCreated> {
    // The whole bill, its number included, stands or falls together: a failing step
    // leaves nothing behind and spends no number.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);

    std::string number = data.invoice_number ? text::trim(*data.invoice_number) : std::string();
    // The draw moves past any number a typed bill or a table order already holds.
    if (number.empty()) {
      auto issued = next_document_number(conn, kSalesSeries);
      if (!issued) return fail(issued.error());
      number = std::move(issued.value());
    }
    const std::string status = data.status.value_or("completed");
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
      if (!deducted) return fail(deducted.error());
      if (*deducted) continue;
      change_tracked_stock(conn, item.product_id, -item.quantity);
      record_movement(conn, item.product_id, "sale", -item.quantity, sale_id, std::nullopt, data.user_id);
    }

    const double first_payment = data.amount_received.value_or(data.total);
    if (first_payment > 0) insert_first_payment(conn, sale_id, first_payment, data);

    if (data.customer_id) {
      SQLite::Statement update(conn,
                               "UPDATE customers SET total_purchases = total_purchases + ?1, "
                               "updated_at = datetime('now') WHERE id = ?2");
      update.bind(1, data.total);
      update.bind(2, *data.customer_id);
      update.exec();
    }
    // A completed bill frees its table.
    if (data.table_id && status == "completed") {
      SQLite::Statement update(conn, "UPDATE tables_restaurant SET status = ?1 WHERE id = ?2");
      update.bind(1, "vacant");
      update.bind(2, *data.table_id);
      update.exec();
    }
    transaction.commit();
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
                                               std::optional<std::int64_t> limit) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<SaleListRow>> {
    std::string sql =
        "SELECT s.id, s.invoice_number, s.order_type, s.table_id, s.customer_id, c.name, s.user_id, u.full_name, "
        "s.subtotal, s.tax_amount, s.total, s.payment_method, s.payment_status, s.status, s.notes, s.created_at "
        "FROM sales s LEFT JOIN customers c ON s.customer_id = c.id LEFT JOIN users u ON s.user_id = u.id "
        "WHERE 1=1";
    std::vector<std::string> values;
    if (from) {
      values.push_back(*from);
      sql += " AND " + local_days_from("s.created_at", static_cast<int>(values.size()), kDayAsText);
    }
    if (to) {
      values.push_back(*to);
      sql += " AND " + local_days_to("s.created_at", static_cast<int>(values.size()), kDayAsText);
    }
    if (status) {
      values.push_back(*status);
      sql += " AND s.status = ?" + std::to_string(values.size());
    }
    sql += " ORDER BY s.created_at DESC LIMIT ?" + std::to_string(values.size() + 1);

    SQLite::Statement query(conn, sql);
    for (std::size_t i = 0; i < values.size(); ++i) query.bind(static_cast<int>(i + 1), values[i]);
    query.bind(static_cast<int>(values.size() + 1), limit.value_or(-1));

    std::vector<SaleListRow> rows;
    try {
      while (query.executeStep()) {
        RowReader row(query);
        SaleListRow r;
        r.id = row.integer(0);
        r.invoice_number = row.text(1);
        r.order_type = row.text(2);
        r.table_id = row.optional_integer(3);
        r.customer_id = row.optional_integer(4);
        r.customer_name = row.optional_text(5);
        r.user_id = row.integer(6);
        r.user_name = row.optional_text(7);
        r.subtotal = row.number(8);
        r.tax_amount = row.number(9);
        r.total = row.number(10);
        r.payment_method = row.text(11);
        r.payment_status = row.text(12);
        r.status = row.text(13);
        r.notes = row.optional_text(14);
        r.created_at = row.text(15);
        if (row.ok()) rows.push_back(std::move(r));
      }
    } catch (const SQLite::Exception&) {
      // A failure while stepping ends the list where it stands.
    }
    return rows;
  });
}

Result<std::optional<json>> sales_get_by_id(DbState& db, std::int64_t id) {
  return db.with_connection(
      [&](SQLite::Database& conn) -> Result<std::optional<json>> { return load_sale_detail(conn, id); });
}

Result<std::string> sales_get_next_invoice(DbState& db) {
  return db.with_connection(
      [&](SQLite::Database& conn) -> Result<std::string> { return preview_document_number(conn, kSalesSeries); });
}

Result<std::vector<json>> sales_export_data(DbState& db, std::string from, std::string to) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<json>> {
    SQLite::Statement query(
        conn,
        "SELECT s.id, s.invoice_number, s.order_type, s.created_at, c.name, c.gstin, u.full_name, s.subtotal, "
        "s.cgst_amount, s.sgst_amount, s.igst_amount, s.cess_amount, s.tax_amount, s.discount_amount, s.total, "
        "s.payment_method, s.status FROM sales s LEFT JOIN customers c ON s.customer_id = c.id "
        "LEFT JOIN users u ON s.user_id = u.id WHERE " +
            in_local_days("s.created_at", 1, 2, kDayAsText) + " ORDER BY s.created_at");
    query.bind(1, from);
    query.bind(2, to);
    std::vector<json> rows;
    try {
      while (query.executeStep())
        if (auto row = export_row(query)) rows.push_back(std::move(*row));
    } catch (const SQLite::Exception&) {
      // A failure while stepping ends the list where it stands.
    }
    return rows;
  });
}

void register_sales_commands(CommandTable& table) {
  table.add("sales_create", sales_create, {"data"});
  table.add("sales_record_payment", sales_record_payment,
            {"saleId", "amount", "method", "reference", "notes", "userId"});
  table.add("sales_payment_summary", sales_payment_summary, {"saleId"});
  table.add("sales_get_all", sales_get_all, {"from", "to", "status", "limit"});
  table.add("sales_get_by_id", sales_get_by_id, {"id"});
  table.add("sales_get_next_invoice", sales_get_next_invoice);
  table.add("sales_export_data", sales_export_data, {"from", "to"});
}

}  // namespace ostrivel::commands
