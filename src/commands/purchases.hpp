#pragma once
// Purchases: bills of goods bought, each receiving its goods into stock at the price paid,
// and the suppliers that purchases point to (a vendor party becomes the supplier of its
// exact name).
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {

// What every line of a purchasing document the page sends begins with (a bill's, an
// order's, a return's): the product, its name and HSN code as shown, the quantity and the
// unit price. Each line record adds its tax fields after these.
struct PurchasingLineIn {
  std::int64_t product_id = 0;
  std::string product_name;
  std::optional<std::string> hsn_code;
  double quantity = 0;
  double unit_price = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("product_id", s.product_id);
    v("product_name", s.product_name);
    v("hsn_code", s.hsn_code);
    v("quantity", s.quantity);
    v("unit_price", s.unit_price);
  }
};

// One line of a bill as the page sends it; amounts are stored as sent.
struct PurchaseItem : PurchasingLineIn {
  static constexpr const char* record_name = "PurchaseItem";
  double gst_rate = 0;
  double tax_amount = 0;
  double line_total = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    PurchasingLineIn::fields(s, v);
    v("gst_rate", s.gst_rate);
    v("tax_amount", s.tax_amount);
    v("line_total", s.line_total);
  }
};

// A line of a purchasing document as it reads back (order, purchase or return line):
// `hsn_code` is "" when the line has none, `gst_amount` the line's stored tax.
struct PurchaseLine {
  static constexpr const char* record_name = "PurchaseLine";
  std::int64_t product_id = 0;
  std::string product_name;
  std::string hsn_code;
  double quantity = 0;
  double unit_price = 0;
  double gst_rate = 0;
  double gst_amount = 0;
  double line_total = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("product_id", s.product_id);
    v("product_name", s.product_name);
    v("hsn_code", s.hsn_code);
    v("quantity", s.quantity);
    v("unit_price", s.unit_price);
    v("gst_rate", s.gst_rate);
    v("gst_amount", s.gst_amount);
    v("line_total", s.line_total);
  }
};

// A bill to record. `supplier_id` names the vendor party chosen (none: a walk-in purchase).
struct CreatePurchase {
  static constexpr const char* record_name = "CreatePurchase";
  std::optional<std::int64_t> supplier_id;
  std::int64_t user_id = 0;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::optional<std::string> notes;
  std::optional<std::string> purchase_date;  // none: the local time now
  std::vector<PurchaseItem> items;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("supplier_id", s.supplier_id);
    v("user_id", s.user_id);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("notes", s.notes);
    v("purchase_date", s.purchase_date);
    v("items", s.items);
  }
};

struct PurchaseListRow {
  static constexpr const char* record_name = "PurchaseListRow";
  std::int64_t id = 0;
  std::string purchase_number;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> supplier_name;
  std::int64_t user_id = 0;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::string status;
  std::optional<std::string> notes;
  std::string purchase_date;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("purchase_number", s.purchase_number);
    v("supplier_id", s.supplier_id);
    v("supplier_name", s.supplier_name);
    v("user_id", s.user_id);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("status", s.status);
    v("notes", s.notes);
    v("purchase_date", s.purchase_date);
  }
};

struct CreateSupplier {
  static constexpr const char* record_name = "CreateSupplier";
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> gstin;
  std::optional<std::string> address;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("name", s.name);
    v("phone", s.phone);
    v("email", s.email);
    v("gstin", s.gstin);
    v("address", s.address);
  }
};

struct Supplier {
  static constexpr const char* record_name = "Supplier";
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> gstin;
  std::optional<std::string> address;
  bool is_active = false;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("name", s.name);
    v("phone", s.phone);
    v("email", s.email);
    v("gstin", s.gstin);
    v("address", s.address);
    v("is_active", s.is_active);
  }
};

// ---- for purchase orders (caller holds the lock) ----------------------------------------

// The supplier row standing for a party: the one carrying the party's exact name (active
// or not), else a new one made from the party's name, mobile, email, GSTIN and billing
// address. None when the party is missing or a step fails. Called before the document's
// transaction, so a row it adds stays even when the document that follows fails.
std::optional<std::int64_t> supplier_for_party(SQLite::Database& conn, std::int64_t party_id);

// Of a purchase `p` in a statement: whether it was made from a purchase order (its date
// is then UTC; a bill recorded directly carries the shop's local time).
extern const char* const kPurchaseMadeFromOrder;
// "`p` falls on or after / on or before the local day bound to parameter `n`", for both
// kinds of purchase.
std::string purchase_on_or_after(int n);
std::string purchase_on_or_before(int n);

// Receives the lines of one purchase, one by one: writes the line, raises the product's
// stock by the quantity (whether or not it counts stock), sets its cost price to the price
// paid and writes a 'purchase' movement. Its statements are prepared once per purchase.
// Throws the engine's error.
class PurchaseReceiver {
 public:
  PurchaseReceiver(SQLite::Database& conn, std::int64_t purchase_id, std::int64_t user_id);
  void receive(const PurchaseItem& line);

 private:
  SQLite::Database& conn_;
  std::int64_t purchase_id_;
  std::int64_t user_id_;
  SQLite::Statement insert_line_;
  SQLite::Statement set_cost_;
};

// One line as a query selects it: product id, name, HSN code (never null), quantity, unit
// price, GST rate, tax and line total.
PurchaseLine purchase_line_from_row(RowReader& row);

// ---- commands ---------------------------------------------------------------------------

Result<std::int64_t> purchases_create(DbState& db, CreatePurchase data);
Result<std::vector<PurchaseListRow>> purchases_get_all(DbState& db, std::optional<std::string> from,
                                                       std::optional<std::string> to);
Result<std::int64_t> suppliers_create(DbState& db, CreateSupplier data);
Result<Null> suppliers_update(DbState& db, std::int64_t id, CreateSupplier data);
Result<std::vector<Supplier>> suppliers_get_all(DbState& db);

void register_purchases_commands(CommandTable& table);

}  // namespace ostrivel::commands
