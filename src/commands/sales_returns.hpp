#pragma once
// Sales returns: goods taken back against one recorded sale, kept as a credit note with
// its lines, each worth its share of what was paid for the sale, and put back into stock.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

inline constexpr const char* kNoSuchSale = "Query returned no rows";
inline constexpr const char* kCancelledSale = "This bill was cancelled; nothing can be returned against it.";
inline constexpr const char* kNothingChosen = "Choose at least one line to return.";
// A returned quantity may exceed what is left by this much (floating-point noise).
inline constexpr double kQuantityTolerance = 1e-9;

// A credit note as recorded. Its keys, like those of the records below, come out in
// ascending byte order. The total is the subtotal, the tax, a table's service charge with
// its GST, the round-off (the share of the bill's own rounding to the rupee, below nothing
// for a bill rounded down; 0 for a bill not rounded) and the paise its printed pieces
// miss it by beside those, which its lines keep as their rounding difference.
struct SalesReturnCreated {
  static constexpr const char* record_name = "SalesReturnCreated";
  double adjusted = 0;  // of the total, what was set against what was owed on the bill
  std::int64_t id = 0;
  std::string invoice_number;
  std::string return_number;
  double round_off = 0;
  double service_charge = 0;
  double service_charge_gst = 0;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("adjusted", s.adjusted);
    v("id", s.id);
    v("invoice_number", s.invoice_number);
    v("return_number", s.return_number);
    v("round_off", s.round_off);
    v("service_charge", s.service_charge);
    v("service_charge_gst", s.service_charge_gst);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
  }
};

// One returned line of a credit note: its taxable value (`line_total`) is its share of
// the taxable value its sale line was invoiced with, less its share of a bill discount;
// `discount` is what came off it (never below nothing), so its quantity at the rate it was
// sold at (before tax, to the paisa) less the discount misses the taxable value by no
// more than the rate's rounding. Beside it its taxes (`tax_amount` is their sum), its
// share of a table's service charge and of that charge's GST, and its round-off. Each
// figure is to the paisa.
struct SalesReturnItem {
  static constexpr const char* record_name = "SalesReturnItem";
  double cess_amount = 0;
  double cgst_amount = 0;
  double discount = 0;
  std::optional<std::string> hsn_code;
  std::int64_t id = 0;
  double igst_amount = 0;
  double line_total = 0;
  std::int64_t product_id = 0;
  std::string product_name;
  double quantity = 0;
  double round_off = 0;  // its share of the bill's own rounding to the rupee
  // Its share of the paise the bill's printed pieces miss its total by, beside that rounding.
  double rounding_difference = 0;
  std::int64_t sale_item_id = 0;
  double service_charge = 0;
  double service_charge_gst = 0;
  double sgst_amount = 0;
  double tax_amount = 0;
  double unit_price = 0;
  double vat_amount = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("cess_amount", s.cess_amount);
    v("cgst_amount", s.cgst_amount);
    v("discount", s.discount);
    v("hsn_code", s.hsn_code);
    v("id", s.id);
    v("igst_amount", s.igst_amount);
    v("line_total", s.line_total);
    v("product_id", s.product_id);
    v("product_name", s.product_name);
    v("quantity", s.quantity);
    v("round_off", s.round_off);
    v("rounding_difference", s.rounding_difference);
    v("sale_item_id", s.sale_item_id);
    v("service_charge", s.service_charge);
    v("service_charge_gst", s.service_charge_gst);
    v("sgst_amount", s.sgst_amount);
    v("tax_amount", s.tax_amount);
    v("unit_price", s.unit_price);
    v("vat_amount", s.vat_amount);
  }
};

// One credit note of the list, with the sale's customer and its lines.
struct SalesReturn {
  static constexpr const char* record_name = "SalesReturn";
  double adjusted = 0;
  std::string created_at;
  std::optional<std::string> customer_gstin;
  std::optional<std::string> customer_name;
  std::int64_t id = 0;
  std::string invoice_number;
  std::vector<SalesReturnItem> items;
  std::optional<std::string> reason;
  std::string return_number;
  double round_off = 0;
  std::int64_t sale_id = 0;
  // Whether the sale was rounded to the rupee: the round-off prints as "Round Off", else
  // as "Rounding difference".
  bool sale_rounded = false;
  double service_charge = 0;
  double service_charge_gst = 0;
  std::string status;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::optional<std::string> user_name;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("adjusted", s.adjusted);
    v("created_at", s.created_at);
    v("customer_gstin", s.customer_gstin);
    v("customer_name", s.customer_name);
    v("id", s.id);
    v("invoice_number", s.invoice_number);
    v("items", s.items);
    v("reason", s.reason);
    v("return_number", s.return_number);
    v("round_off", s.round_off);
    v("sale_id", s.sale_id);
    v("sale_rounded", s.sale_rounded);
    v("service_charge", s.service_charge);
    v("service_charge_gst", s.service_charge_gst);
    v("status", s.status);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("user_name", s.user_name);
  }
};

// What a return would refund, line by line and in sum, exactly as recording it books it;
// nothing is written. The return dialog's review shows it.
struct SalesReturnPreview {
  static constexpr const char* record_name = "SalesReturnPreview";
  // Of the total, what cancels what is still owed on the bill; the rest is handed back.
  double adjusted = 0;
  double cess_amount = 0;
  double cgst_amount = 0;
  double igst_amount = 0;
  std::vector<SalesReturnItem> items;
  double round_off = 0;
  bool sale_rounded = false;  // as in `SalesReturn`
  double service_charge = 0;
  double service_charge_gst = 0;
  double sgst_amount = 0;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  double vat_amount = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("adjusted", s.adjusted);
    v("cess_amount", s.cess_amount);
    v("cgst_amount", s.cgst_amount);
    v("igst_amount", s.igst_amount);
    v("items", s.items);
    v("round_off", s.round_off);
    v("sale_rounded", s.sale_rounded);
    v("service_charge", s.service_charge);
    v("service_charge_gst", s.service_charge_gst);
    v("sgst_amount", s.sgst_amount);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("vat_amount", s.vat_amount);
  }
};

Result<SalesReturnCreated> sales_returns_create(DbState& db, std::int64_t sale_id, std::int64_t user_id,
                                                std::optional<std::string> reason, JsonList items);
Result<SalesReturnPreview> sales_returns_preview(DbState& db, std::int64_t sale_id, JsonList items);
// The returns made on a range of local days (an absent bound leaves that end open),
// newest first, at most `limit` of them, each with its lines.
Result<std::vector<SalesReturn>> sales_returns_get_all(DbState& db, std::optional<std::string> from,
                                                       std::optional<std::string> to,
                                                       std::optional<std::int64_t> limit);
// How many returns the whole list holds, for a screen that only shows the number.
Result<std::int64_t> sales_returns_count(DbState& db);

// How many returns were made on a range of local days (an absent bound leaves that end
// open) and what they gave back together, whatever a list of them shows.
struct SalesReturnTotals {
  static constexpr const char* record_name = "SalesReturnTotals";
  std::int64_t count = 0;
  double total = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("count", s.count);
    v("total", s.total);
  }
};
Result<SalesReturnTotals> sales_returns_get_totals(DbState& db, std::optional<std::string> from,
                                                   std::optional<std::string> to);

void register_sales_returns_commands(CommandTable& table);

}  // namespace ostrivel::commands
