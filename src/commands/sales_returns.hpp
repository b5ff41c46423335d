#pragma once
// Sales returns: goods taken back against one recorded sale, kept as a credit note with
// its lines, each valued from the sale line it comes from and put back into stock.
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

// A credit note as recorded. Its keys, like those of the two records below, come out in
// ascending byte order.
struct SalesReturnCreated {
  static constexpr const char* record_name = "SalesReturnCreated";
  std::int64_t id = 0;
  std::string invoice_number;
  std::string return_number;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("invoice_number", s.invoice_number);
    v("return_number", s.return_number);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
  }
};

// One returned line of a credit note.
struct SalesReturnItem {
  static constexpr const char* record_name = "SalesReturnItem";
  std::optional<std::string> hsn_code;
  std::int64_t id = 0;
  double line_total = 0;
  std::int64_t product_id = 0;
  std::string product_name;
  double quantity = 0;
  std::int64_t sale_item_id = 0;
  double tax_amount = 0;
  double unit_price = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("hsn_code", s.hsn_code);
    v("id", s.id);
    v("line_total", s.line_total);
    v("product_id", s.product_id);
    v("product_name", s.product_name);
    v("quantity", s.quantity);
    v("sale_item_id", s.sale_item_id);
    v("tax_amount", s.tax_amount);
    v("unit_price", s.unit_price);
  }
};

// One credit note of the list, with the sale's customer and its lines.
struct SalesReturn {
  static constexpr const char* record_name = "SalesReturn";
  std::string created_at;
  std::optional<std::string> customer_gstin;
  std::optional<std::string> customer_name;
  std::int64_t id = 0;
  std::string invoice_number;
  std::vector<SalesReturnItem> items;
  std::optional<std::string> reason;
  std::string return_number;
  std::int64_t sale_id = 0;
  std::string status;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::optional<std::string> user_name;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("created_at", s.created_at);
    v("customer_gstin", s.customer_gstin);
    v("customer_name", s.customer_name);
    v("id", s.id);
    v("invoice_number", s.invoice_number);
    v("items", s.items);
    v("reason", s.reason);
    v("return_number", s.return_number);
    v("sale_id", s.sale_id);
    v("status", s.status);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("user_name", s.user_name);
  }
};

Result<SalesReturnCreated> sales_returns_create(DbState& db, std::int64_t sale_id, std::int64_t user_id,
                                                std::optional<std::string> reason, JsonList items);
Result<std::vector<SalesReturn>> sales_returns_get_all(DbState& db);
// How many returns the whole list holds, for a screen that only shows the number.
Result<std::int64_t> sales_returns_count(DbState& db);

void register_sales_returns_commands(CommandTable& table);

}  // namespace ostrivel::commands
