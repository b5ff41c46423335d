#pragma once
// Purchase orders: requests to a vendor for goods, moved from draft through sent and
// confirmed, and received by turning them into a purchase. Also the dated numbers that
// purchasing documents carry (purchase orders, purchases made from them, purchase returns).
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/purchases.hpp"
#include "core/command_table.hpp"

namespace ostrivel::commands {

// The kinds of document numbered by date, with the table and column holding the number.
struct DatedNumberTarget {
  const char* table;
  const char* column;
  const char* prefix;
};
inline constexpr DatedNumberTarget kPurchaseOrderNumbers{"purchase_orders", "po_number", "PO"};
inline constexpr DatedNumberTarget kConvertedPurchaseNumbers{"purchases", "purchase_number", "PUR"};
inline constexpr DatedNumberTarget kPurchaseReturnNumbers{"purchase_returns", "return_number", "DN"};

// The next dated number, PREFIX-YYYYMMDD-0001 by today's local date: the sequence goes on
// from the newest number of the same day stored in the same table. Writes nothing and
// never fails: when the newest number cannot be read the sequence is 1.
// Table and column must be one of the pairs above: they are written into the query, so
// any other name is never looked up (and the sequence is 1).
std::string next_dated_number(SQLite::Database& conn, std::string_view table, std::string_view column,
                              std::string_view prefix);
inline std::string next_dated_number(SQLite::Database& conn, const DatedNumberTarget& target) {
  return next_dated_number(conn, target.table, target.column, target.prefix);
}

// ---- purchase orders ------------------------------------------------------------------------

inline constexpr const char* kOrderNotFound = "Purchase order not found";

// One line of an order as the page sends it; amounts are stored as sent.
struct PurchaseOrderItemIn : PurchasingLineIn {
  static constexpr const char* record_name = "PurchaseOrderItemIn";
  double gst_rate = 0;
  double gst_amount = 0;
  double line_total = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    PurchasingLineIn::fields(s, v);
    v("gst_rate", s.gst_rate);
    v("gst_amount", s.gst_amount);
    v("line_total", s.line_total);
  }
};

// An order to raise, or the new content of one. `party_id` is the vendor (none: no vendor);
// `status` is read by the create only (none: draft).
struct CreatePurchaseOrder {
  static constexpr const char* record_name = "CreatePurchaseOrder";
  std::optional<std::int64_t> party_id;
  std::int64_t user_id = 0;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::optional<std::string> status;
  std::optional<std::string> notes;
  std::optional<std::string> expected_date;
  std::vector<PurchaseOrderItemIn> items;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("party_id", s.party_id);
    v("user_id", s.user_id);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("status", s.status);
    v("notes", s.notes);
    v("expected_date", s.expected_date);
    v("items", s.items);
  }
};

using PurchaseOrderItem = PurchaseLine;

struct PurchaseOrder {
  static constexpr const char* record_name = "PurchaseOrder";
  std::int64_t id = 0;
  std::string po_number;
  std::int64_t party_id = 0;  // 0: no vendor
  std::string party_name;  // "" without a vendor or when the party row is gone
  std::int64_t user_id = 0;
  std::vector<PurchaseOrderItem> items;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::string status;
  std::string notes;
  std::optional<std::string> expected_date;
  std::string purchase_date;
  std::string created_at;
  std::string updated_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("po_number", s.po_number);
    v("party_id", s.party_id);
    v("party_name", s.party_name);
    v("user_id", s.user_id);
    v("items", s.items);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("status", s.status);
    v("notes", s.notes);
    v("expected_date", s.expected_date);
    v("purchase_date", s.purchase_date);
    v("created_at", s.created_at);
    v("updated_at", s.updated_at);
  }
};

// The lines of an order in the order they were written; empty when their statement cannot
// be prepared, the failure when one cannot be read.
Result<std::vector<PurchaseOrderItem>> load_po_items(SQLite::Database& conn, std::int64_t order_id);
// Writes the lines of an order. Throws the engine's error of the first line that fails.
void insert_po_items(SQLite::Database& conn, std::int64_t order_id, const std::vector<PurchaseOrderItemIn>& items);

Result<std::int64_t> purchase_orders_create(DbState& db, CreatePurchaseOrder data);
Result<Null> purchase_orders_update(DbState& db, std::int64_t id, CreatePurchaseOrder data);
Result<Null> purchase_orders_delete(DbState& db, std::int64_t id);
Result<std::vector<PurchaseOrder>> purchase_orders_get_all(DbState& db, std::optional<std::string> status);
Result<std::optional<PurchaseOrder>> purchase_orders_get_by_id(DbState& db, std::int64_t id);
Result<Null> purchase_orders_update_status(DbState& db, std::int64_t id, std::string status);
// Receives the order's goods as a new purchase; answers the purchase's id.
Result<std::int64_t> purchase_orders_convert_to_purchase(DbState& db, std::int64_t id, std::int64_t user_id);

void register_purchase_orders_commands(CommandTable& table);

}  // namespace ostrivel::commands
