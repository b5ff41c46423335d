#pragma once
// Sales: recording a bill with its lines, stock effects and first payment, later
// payments and the payment status, the sales list and one sale in detail, the next
// invoice number, and the sales of a date range for export.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace SQLite {
class Database;
}

namespace ostrivel::commands {

inline constexpr const char* kPaymentTooSmall = "A payment has to be more than nothing.";
inline constexpr const char* kBillNotInLedger = "That bill is not in the ledger.";
inline constexpr const char* kPaymentNotWholePaise =
    "A payment is a whole number of paise: at most two decimals, as 11.25.";
inline constexpr const char* kNothingOwed = "Nothing is owed on this bill.";
inline constexpr const char* kDiscountBelowZero = "A discount cannot be less than 0.";
inline constexpr const char* kDiscountOverBill = "A discount cannot be more than the bill.";
inline constexpr const char* kTotalBelowZero = "A bill's total cannot be less than 0.";
inline constexpr const char* kTotalNotWholePaise =
    "A bill's total is a whole number of paise: at most two decimals, as 11.25.";

// One line of a bill as the page sends it.
struct SaleItem {
  static constexpr const char* record_name = "SaleItem";
  std::int64_t product_id = 0;
  std::optional<std::string> item_code;
  std::string product_name;
  std::optional<std::string> hsn_code;
  double quantity = 0;
  double unit_price = 0;
  std::optional<double> gst_rate;
  std::optional<double> cess_rate;
  std::optional<double> cgst_amount;
  std::optional<double> sgst_amount;
  std::optional<double> igst_amount;
  std::optional<double> cess_amount;
  std::optional<double> vat_amount;
  std::optional<std::string> tax_regime;
  double discount = 0;
  std::optional<double> taxable_amount;  // none: unit_price × quantity − discount
  double line_total = 0;
  std::optional<std::string> notes;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("product_id", s.product_id);
    v("item_code", s.item_code);
    v("product_name", s.product_name);
    v("hsn_code", s.hsn_code);
    v("quantity", s.quantity);
    v("unit_price", s.unit_price);
    v("gst_rate", s.gst_rate);
    v("cess_rate", s.cess_rate);
    v("cgst_amount", s.cgst_amount);
    v("sgst_amount", s.sgst_amount);
    v("igst_amount", s.igst_amount);
    v("cess_amount", s.cess_amount);
    v("vat_amount", s.vat_amount);
    v("tax_regime", s.tax_regime);
    v("discount", s.discount);
    v("taxable_amount", s.taxable_amount);
    v("line_total", s.line_total);
    v("notes", s.notes);
  }
};

// A billed cart. Every figure is the page's; the command stores them as sent once its
// money is sound (see `sales_create`).
struct CreateSale {
  static constexpr const char* record_name = "CreateSale";
  std::optional<std::string> order_type;
  std::optional<std::int64_t> table_id;
  std::optional<std::int64_t> customer_id;
  std::optional<std::string> customer_gstin;
  std::optional<std::string> customer_state_code;
  std::optional<bool> is_interstate;
  std::int64_t user_id = 0;
  std::optional<std::int64_t> shift_id;
  double subtotal = 0;
  double tax_amount = 0;
  std::optional<double> cgst_amount;
  std::optional<double> sgst_amount;
  std::optional<double> igst_amount;
  std::optional<double> cess_amount;
  std::optional<double> vat_amount;
  std::optional<double> service_charge;
  std::optional<double> amount_received;  // sizes the first payment; none: the total
  std::optional<double> discount_amount;
  std::optional<std::string> discount_type;
  double total = 0;
  std::optional<std::string> invoice_number;  // none or blank: the next number of the series
  std::string payment_method;
  std::optional<std::string> payment_status;
  std::optional<std::string> status;
  std::optional<std::string> notes;
  std::vector<SaleItem> items;
  // What the total was rounded to the rupee by (0: not rounded); none: not said, as by
  // callers that came before it (last, so the array form of those keeps its places).
  std::optional<double> round_off_amount;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("order_type", s.order_type);
    v("table_id", s.table_id);
    v("customer_id", s.customer_id);
    v("customer_gstin", s.customer_gstin);
    v("customer_state_code", s.customer_state_code);
    v("is_interstate", s.is_interstate);
    v("user_id", s.user_id);
    v("shift_id", s.shift_id);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("cgst_amount", s.cgst_amount);
    v("sgst_amount", s.sgst_amount);
    v("igst_amount", s.igst_amount);
    v("cess_amount", s.cess_amount);
    v("vat_amount", s.vat_amount);
    v("service_charge", s.service_charge);
    v("amount_received", s.amount_received);
    v("discount_amount", s.discount_amount);
    v("discount_type", s.discount_type);
    v("total", s.total);
    v("invoice_number", s.invoice_number);
    v("payment_method", s.payment_method);
    v("payment_status", s.payment_status);
    v("status", s.status);
    v("notes", s.notes);
    v("items", s.items);
    v("round_off_amount", s.round_off_amount);
  }
};

struct SaleCreated {
  static constexpr const char* record_name = "SaleCreated";
  std::int64_t id = 0;
  std::string invoice_number;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("invoice_number", s.invoice_number);
  }
};

// One payment of a bill. Its keys come out in ascending byte order, as do those of the
// detail and the export rows below.
struct SalePayment {
  static constexpr const char* record_name = "SalePayment";
  double amount = 0;
  std::string created_at;
  std::int64_t id = 0;
  std::string method;
  std::optional<std::string> notes;
  std::optional<std::string> reference;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("amount", s.amount);
    v("created_at", s.created_at);
    v("id", s.id);
    v("method", s.method);
    v("notes", s.notes);
    v("reference", s.reference);
  }
};

// Where a bill stands: what it comes to, what has been paid, and each payment.
struct PaymentSummary {
  static constexpr const char* record_name = "PaymentSummary";
  std::int64_t sale_id = 0;
  std::string invoice_number;
  double total = 0;
  double paid = 0;
  double credited = 0;  // what the sale's credit notes gave back
  double due = 0;
  std::string payment_status;
  std::vector<SalePayment> payments;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("sale_id", s.sale_id);
    v("invoice_number", s.invoice_number);
    v("total", s.total);
    v("paid", s.paid);
    v("credited", s.credited);
    v("due", s.due);
    v("payment_status", s.payment_status);
    v("payments", s.payments);
  }
};

// One sale header of the sales list.
struct SaleListRow {
  static constexpr const char* record_name = "SaleListRow";
  std::int64_t id = 0;
  std::string invoice_number;
  std::string order_type;
  std::optional<std::int64_t> table_id;
  std::optional<std::int64_t> customer_id;
  std::optional<std::string> customer_name;
  std::int64_t user_id = 0;
  std::optional<std::string> user_name;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::string payment_method;
  std::string payment_status;
  std::string status;
  std::optional<std::string> notes;
  std::string created_at;
  double paid = 0;  // the sum of its payments
  double due = 0;  // what is still owed on it (owed_paise)
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("invoice_number", s.invoice_number);
    v("order_type", s.order_type);
    v("table_id", s.table_id);
    v("customer_id", s.customer_id);
    v("customer_name", s.customer_name);
    v("user_id", s.user_id);
    v("user_name", s.user_name);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("payment_method", s.payment_method);
    v("payment_status", s.payment_status);
    v("status", s.status);
    v("notes", s.notes);
    v("created_at", s.created_at);
    v("paid", s.paid);
    v("due", s.due);
  }
};

// One line of a sale in detail, with how much of it has been returned.
struct SaleDetailItem {
  static constexpr const char* record_name = "SaleDetailItem";
  double cess_amount = 0;
  double cess_rate = 0;
  double cgst_amount = 0;
  double discount = 0;
  double gst_rate = 0;
  std::optional<std::string> hsn_code;
  std::int64_t id = 0;
  double igst_amount = 0;
  std::optional<std::string> item_code;
  double line_total = 0;
  std::optional<std::string> notes;
  std::int64_t product_id = 0;
  std::string product_name;
  double quantity = 0;
  double returned_qty = 0;
  double sgst_amount = 0;
  std::string tax_regime;
  double taxable_amount = 0;
  double unit_price = 0;
  double vat_amount = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("cess_amount", s.cess_amount);
    v("cess_rate", s.cess_rate);
    v("cgst_amount", s.cgst_amount);
    v("discount", s.discount);
    v("gst_rate", s.gst_rate);
    v("hsn_code", s.hsn_code);
    v("id", s.id);
    v("igst_amount", s.igst_amount);
    v("item_code", s.item_code);
    v("line_total", s.line_total);
    v("notes", s.notes);
    v("product_id", s.product_id);
    v("product_name", s.product_name);
    v("quantity", s.quantity);
    v("returned_qty", s.returned_qty);
    v("sgst_amount", s.sgst_amount);
    v("tax_regime", s.tax_regime);
    v("taxable_amount", s.taxable_amount);
    v("unit_price", s.unit_price);
    v("vat_amount", s.vat_amount);
  }
};

// One sale in detail with its lines.
struct SaleDetail {
  static constexpr const char* record_name = "SaleDetail";
  double cess_amount = 0;
  double cgst_amount = 0;
  std::string created_at;
  std::optional<std::string> customer_gstin;
  std::optional<std::int64_t> customer_id;
  std::optional<std::string> customer_name;
  // The customer's state as the sale kept it, else (a sale kept none) as its customers row has it.
  std::optional<std::string> customer_state_code;
  double discount_amount = 0;
  std::optional<std::string> discount_type;
  double due = 0;  // what is still owed on it (owed_paise)
  std::int64_t id = 0;
  double igst_amount = 0;
  std::string invoice_number;
  bool is_interstate = false;
  std::vector<SaleDetailItem> items;
  std::optional<std::string> notes;
  std::string order_type;
  double paid = 0;  // the sum of its payments
  std::string payment_method;
  std::string payment_status;
  std::optional<double> round_off_amount;  // none for a sale made before sales kept it
  double service_charge = 0;
  double sgst_amount = 0;
  std::string status;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::optional<std::string> user_name;
  double vat_amount = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("cess_amount", s.cess_amount);
    v("cgst_amount", s.cgst_amount);
    v("created_at", s.created_at);
    v("customer_gstin", s.customer_gstin);
    v("customer_id", s.customer_id);
    v("customer_name", s.customer_name);
    v("customer_state_code", s.customer_state_code);
    v("discount_amount", s.discount_amount);
    v("discount_type", s.discount_type);
    v("due", s.due);
    v("id", s.id);
    v("igst_amount", s.igst_amount);
    v("invoice_number", s.invoice_number);
    v("is_interstate", s.is_interstate);
    v("items", s.items);
    v("notes", s.notes);
    v("order_type", s.order_type);
    v("paid", s.paid);
    v("payment_method", s.payment_method);
    v("payment_status", s.payment_status);
    v("round_off_amount", s.round_off_amount);
    v("service_charge", s.service_charge);
    v("sgst_amount", s.sgst_amount);
    v("status", s.status);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("user_name", s.user_name);
    v("vat_amount", s.vat_amount);
  }
};

// One sale of a date range as the export writes it.
struct SalesExportRow {
  static constexpr const char* record_name = "SalesExportRow";
  std::optional<std::string> billed_by;
  double cess = 0;
  double cgst = 0;
  std::optional<std::string> customer_gstin;
  std::optional<std::string> customer_name;
  std::optional<std::string> customer_state_code;
  std::string date;
  double discount = 0;
  std::int64_t id = 0;
  double igst = 0;
  std::string invoice_number;
  std::string order_type;
  std::string payment_method;
  double sgst = 0;
  std::string status;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("billed_by", s.billed_by);
    v("cess", s.cess);
    v("cgst", s.cgst);
    v("customer_gstin", s.customer_gstin);
    v("customer_name", s.customer_name);
    v("customer_state_code", s.customer_state_code);
    v("date", s.date);
    v("discount", s.discount);
    v("id", s.id);
    v("igst", s.igst);
    v("invoice_number", s.invoice_number);
    v("order_type", s.order_type);
    v("payment_method", s.payment_method);
    v("sgst", s.sgst);
    v("status", s.status);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
  }
};

// ---- shared by the sales group's commands (caller holds the lock) -------------------

// What is owed on a bill, in paise: its total as printed less what was paid less what its
// credit notes gave back, each to the paisa as printed, never below nothing. A total of
// 11.235 prints 11.23, so a payment of 11.23 settles it.
std::int64_t owed_paise(double total, double paid, double credited = 0);

// "completed" once nothing is owed (owed_paise), "partial" with anything paid, else "pending".
const char* payment_status_for(double total, double paid, double credited = 0);

// The SQL of what is owed on the sale of alias `sale` (a number, in rupees), by the rule of
// owed_paise: every screen and report that shows what is owed reads it through this.
std::string sale_owed_sql(const std::string& sale);

// Sets the sale's stored payment status from its total, its payments and its credit notes
// (a status other than these three, 'refunded', is left as it is). Throws the engine's error.
void restate_payment_status(SQLite::Database& conn, std::int64_t sale_id);

// The SQL of a sale's customer GSTIN and state as the sale kept them when it was made (its
// prints read as issued); a sale that kept neither, made before sales kept them, reads its
// customers row as it is now. `sale` and `customer` are the statement's aliases.
std::string sale_customer_gstin_sql(const std::string& sale, const std::string& customer);
std::string sale_customer_state_sql(const std::string& sale, const std::string& customer);

// What a sale's credit notes gave back. Throws the engine's error.
double credited_so_far(SQLite::Database& conn, std::int64_t sale_id);

// ---- commands ---------------------------------------------------------------------------

Result<SaleCreated> sales_create(DbState& db, CreateSale data);
Result<PaymentSummary> sales_record_payment(DbState& db, std::int64_t sale_id, double amount, std::string method,
                                            std::optional<std::string> reference, std::optional<std::string> notes,
                                            std::optional<std::int64_t> user_id);
Result<PaymentSummary> sales_payment_summary(DbState& db, std::int64_t sale_id);
// The sales of a range of local days, newest first, narrowed by a status and by one
// invoice number when given.
Result<std::vector<SaleListRow>> sales_get_all(DbState& db, std::optional<std::string> from,
                                               std::optional<std::string> to, std::optional<std::string> status,
                                               std::optional<std::int64_t> limit,
                                               std::optional<std::string> invoice_number);
Result<std::optional<SaleDetail>> sales_get_by_id(DbState& db, std::int64_t id);
Result<std::string> sales_get_next_invoice(DbState& db);
Result<std::vector<SalesExportRow>> sales_export_data(DbState& db, std::string from, std::string to);

void register_sales_commands(CommandTable& table);

}  // namespace ostrivel::commands
