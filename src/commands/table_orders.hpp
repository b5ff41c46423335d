#pragma once
// Table orders: one open order per restaurant table, its lines sent to the kitchen on
// numbered tickets or taken off the bill with a reason, an invoice number reserved for its
// bill, closing against the sale it became; the reads of orders and the kitchen-ticket
// reconciliation.
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace ostrivel::commands {

inline constexpr const char* kNoRows = "Query returned no rows";
inline constexpr const char* kNothingToSend = "Everything on this table has already gone to the kitchen.";
inline constexpr const char* kVoidNeedsReason = "Say why this item is being taken off the bill.";
inline constexpr const char* kAlreadyVoided = "That item is already off the bill.";
inline constexpr const char* kBlankInvoiceNumber = "An invoice number cannot be blank.";
inline constexpr const char* kInvoiceNumberTooLong = "GST allows at most 16 characters in an invoice number.";
inline constexpr const char* kInvoiceNumberCharacters = "An invoice number may use letters, digits, / and - only.";
inline constexpr const char* kInvoiceNumberFixed =
    "This bill has been closed — its number is fixed once a decision is recorded against it.";
inline constexpr const char* kCloseStatus = "An order is closed or cancelled.";
inline constexpr const char* kCloseNeedsSale = "Closing an order needs the sale it became.";
inline constexpr const char* kCancelNeedsReason =
    "This table's food has already gone to the kitchen — say why it is being cancelled.";

// One line of an order. Pending: no ticket number and not voided; sent: a ticket number;
// voided: `voided_at` set (a line voided while pending never gets a number).
struct TableOrderItem {
  static constexpr const char* record_name = "TableOrderItem";
  std::int64_t id = 0;
  std::int64_t product_id = 0;
  std::string name;
  std::optional<std::string> code;
  double price = 0;
  double quantity = 0;
  double gst_rate = 0;
  bool is_bar = false;
  std::string tax_regime;
  std::optional<std::int64_t> kot_number;
  std::optional<std::string> sent_at;
  std::optional<std::string> voided_at;
  std::optional<std::string> void_reason;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("product_id", s.product_id);
    v("name", s.name);
    v("code", s.code);
    v("price", s.price);
    v("quantity", s.quantity);
    v("gst_rate", s.gst_rate);
    v("is_bar", s.is_bar);
    v("tax_regime", s.tax_regime);
    v("kot_number", s.kot_number);
    v("sent_at", s.sent_at);
    v("voided_at", s.voided_at);
    v("void_reason", s.void_reason);
  }
};

// An order with every line, voided ones included, in line id order.
struct TableOrder {
  static constexpr const char* record_name = "TableOrder";
  std::int64_t id = 0;
  std::optional<std::int64_t> order_no;
  std::int64_t table_id = 0;
  std::string status;
  std::string opened_at;
  std::vector<TableOrderItem> items;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("order_no", s.order_no);
    v("table_id", s.table_id);
    v("status", s.status);
    v("opened_at", s.opened_at);
    v("items", s.items);
  }
};

// A pending line as the order-taking dialog sends it: a copy of the dish as it is now.
// Values are stored as given.
struct IncomingItem {
  static constexpr const char* record_name = "IncomingItem";
  std::int64_t product_id = 0;
  std::string name;
  std::optional<std::string> code;
  double price = 0;
  double quantity = 0;
  std::optional<double> gst_rate;  // none: 0
  std::optional<bool> is_bar;  // none: false
  std::optional<std::string> tax_regime;  // none: "gst"
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("product_id", s.product_id);
    v("name", s.name);
    v("code", s.code);
    v("price", s.price);
    v("quantity", s.quantity);
    v("gst_rate", s.gst_rate);
    v("is_bar", s.is_bar);
    v("tax_regime", s.tax_regime);
  }
};

// A kitchen ticket just issued, for printing.
struct SentKot {
  static constexpr const char* record_name = "SentKot";
  std::int64_t kot_number = 0;
  std::int64_t table_id = 0;
  std::vector<TableOrderItem> items;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("kot_number", s.kot_number);
    v("table_id", s.table_id);
    v("items", s.items);
  }
};

// One order of the orders page with its running figures and the state of its sale.
struct TableOrderSummary {
  static constexpr const char* record_name = "TableOrderSummary";
  std::int64_t id = 0;
  std::optional<std::int64_t> order_no;
  std::vector<std::int64_t> kot_numbers;
  std::int64_t table_id = 0;
  std::string table_name;
  std::string status;
  std::string opened_at;
  std::optional<std::string> closed_at;
  std::optional<std::string> notes;
  std::int64_t items = 0;
  double plates = 0;
  double value = 0;
  std::int64_t pending = 0;
  double voided_value = 0;
  std::optional<std::string> invoice_number;
  std::optional<double> sale_total;
  std::optional<std::string> payment_status;
  std::optional<std::string> payment_method;
  std::optional<std::int64_t> sale_id;
  std::optional<double> due;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("order_no", s.order_no);
    v("kot_numbers", s.kot_numbers);
    v("table_id", s.table_id);
    v("table_name", s.table_name);
    v("status", s.status);
    v("opened_at", s.opened_at);
    v("closed_at", s.closed_at);
    v("notes", s.notes);
    v("items", s.items);
    v("plates", s.plates);
    v("value", s.value);
    v("pending", s.pending);
    v("voided_value", s.voided_value);
    v("invoice_number", s.invoice_number);
    v("sale_total", s.sale_total);
    v("payment_status", s.payment_status);
    v("payment_method", s.payment_method);
    v("sale_id", s.sale_id);
    v("due", s.due);
  }
};

struct KotReconciliationRow {
  static constexpr const char* record_name = "KotReconciliationRow";
  std::int64_t order_id = 0;
  std::string table_name;
  std::string status;
  std::string opened_at;
  std::int64_t rounds = 0;
  double sent_value = 0;
  double voided_value = 0;
  std::optional<std::string> invoice_number;
  std::optional<double> sale_total;
  std::optional<std::string> payment_status;
  double unaccounted_value = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("order_id", s.order_id);
    v("table_name", s.table_name);
    v("status", s.status);
    v("opened_at", s.opened_at);
    v("rounds", s.rounds);
    v("sent_value", s.sent_value);
    v("voided_value", s.voided_value);
    v("invoice_number", s.invoice_number);
    v("sale_total", s.sale_total);
    v("payment_status", s.payment_status);
    v("unaccounted_value", s.unaccounted_value);
  }
};

struct VoidedLine {
  static constexpr const char* record_name = "VoidedLine";
  std::int64_t order_id = 0;
  std::string table_name;
  std::string name;
  double quantity = 0;
  double value = 0;
  std::string reason;
  std::string voided_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("order_id", s.order_id);
    v("table_name", s.table_name);
    v("name", s.name);
    v("quantity", s.quantity);
    v("value", s.value);
    v("reason", s.reason);
    v("voided_at", s.voided_at);
  }
};

// What went to the kitchen on the orders opened in a range, against what was sent back
// and what was billed.
struct KotReconciliation {
  static constexpr const char* record_name = "KotReconciliation";
  std::vector<KotReconciliationRow> rows;
  std::vector<VoidedLine> voids;
  double sent_value = 0;
  double billed_value = 0;
  double voided_value = 0;
  double unaccounted_value = 0;
  std::int64_t open_orders = 0;
  double credit_value = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("rows", s.rows);
    v("voids", s.voids);
    v("sent_value", s.sent_value);
    v("billed_value", s.billed_value);
    v("voided_value", s.voided_value);
    v("unaccounted_value", s.unaccounted_value);
    v("open_orders", s.open_orders);
    v("credit_value", s.credit_value);
  }
};

// ---- for the commands of this group (caller holds the lock) ------------------------------

// Every line of the order in id order: a statement that cannot be prepared gives the
// empty list; a failure while stepping or an unreadable line answers the failure.
Result<std::vector<TableOrderItem>> load_order_items(SQLite::Database& conn, std::int64_t order_id);

// ---- commands ---------------------------------------------------------------------------

Result<std::int64_t> table_orders_save(DbState& db, std::int64_t table_id, std::optional<std::int64_t> user_id,
                                       std::vector<IncomingItem> items);
Result<SentKot> table_orders_send_kot(DbState& db, std::int64_t order_id);
Result<Null> table_order_items_void(DbState& db, std::int64_t item_id, std::string reason,
                                    std::optional<std::int64_t> user_id);
Result<std::string> table_orders_assign_invoice(DbState& db, std::int64_t order_id);
Result<std::string> table_orders_set_invoice(DbState& db, std::int64_t order_id, std::string invoice_number);
Result<Null> table_orders_close(DbState& db, std::int64_t order_id, std::string status,
                                std::optional<std::int64_t> sale_id, std::optional<std::string> reason);
Result<std::optional<TableOrder>> table_orders_get(DbState& db, std::int64_t order_id);
Result<std::optional<TableOrder>> table_orders_for_table(DbState& db, std::int64_t table_id);
Result<std::vector<TableOrder>> table_orders_get_open(DbState& db);
Result<std::vector<TableOrderSummary>> table_orders_list(DbState& db, std::string from, std::string to);
Result<KotReconciliation> table_orders_kot_reconciliation(DbState& db, std::string from, std::string to);

void register_table_orders_commands(CommandTable& table);

}  // namespace ostrivel::commands
