#pragma once
// Purchase returns: goods sent back to the supplier of a recorded purchase under a debit
// note, never more of a product than the purchase still holds; and the purchase with its
// lines as the return dialog offers them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/purchases.hpp"
#include "core/command_table.hpp"

namespace ostrivel::commands {

inline constexpr const char* kNothingToReturn = "Select at least one item to return";
inline constexpr const char* kPurchaseNotFound = "Purchase not found";

using PurchaseDetailItem = PurchaseLine;

// A purchase with its lines. The supplier comes twice, as supplier and as party: both
// pairs name the row of `suppliers`.
struct PurchaseDetail {
  static constexpr const char* record_name = "PurchaseDetail";
  std::int64_t id = 0;
  std::string purchase_number;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::int64_t> party_id;
  std::string supplier_name;
  std::string party_name;
  std::int64_t user_id = 0;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::string status;
  std::string notes;
  std::string purchase_date;
  std::vector<PurchaseDetailItem> items;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("purchase_number", s.purchase_number);
    v("supplier_id", s.supplier_id);
    v("party_id", s.party_id);
    v("supplier_name", s.supplier_name);
    v("party_name", s.party_name);
    v("user_id", s.user_id);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("status", s.status);
    v("notes", s.notes);
    v("purchase_date", s.purchase_date);
    v("items", s.items);
  }
};

// One line to send back. Without a tax amount the tax is worked out from the rate.
struct PurchaseReturnItemIn : PurchasingLineIn {
  static constexpr const char* record_name = "PurchaseReturnItemIn";
  std::optional<double> gst_rate;
  std::optional<double> gst_amount;
  template <class S, class V>
  static void fields(S& s, V& v) {
    PurchasingLineIn::fields(s, v);
    v("gst_rate", s.gst_rate);
    v("gst_amount", s.gst_amount);
  }
};

using PurchaseReturnItem = PurchaseLine;

struct PurchaseReturn {
  static constexpr const char* record_name = "PurchaseReturn";
  std::int64_t id = 0;
  std::string return_number;
  std::int64_t purchase_id = 0;
  std::string purchase_number;
  std::int64_t party_id = 0;  // the purchase's supplier; 0 for a walk-in purchase
  std::string party_name;
  std::int64_t user_id = 0;
  std::string user_name;
  std::string reason;
  std::vector<PurchaseReturnItem> items;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  std::string status;
  std::string created_at;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("return_number", s.return_number);
    v("purchase_id", s.purchase_id);
    v("purchase_number", s.purchase_number);
    v("party_id", s.party_id);
    v("party_name", s.party_name);
    v("user_id", s.user_id);
    v("user_name", s.user_name);
    v("reason", s.reason);
    v("items", s.items);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
    v("status", s.status);
    v("created_at", s.created_at);
  }
};

struct PurchaseReturnCreated {
  static constexpr const char* record_name = "PurchaseReturnCreated";
  std::int64_t id = 0;
  std::string return_number;
  std::string purchase_number;
  double subtotal = 0;
  double tax_amount = 0;
  double total = 0;
  template <class S, class V>
  static void fields(S& s, V& v) {
    v("id", s.id);
    v("return_number", s.return_number);
    v("purchase_number", s.purchase_number);
    v("subtotal", s.subtotal);
    v("tax_amount", s.tax_amount);
    v("total", s.total);
  }
};

Result<std::optional<PurchaseDetail>> purchases_get_by_id(DbState& db, std::int64_t id);
Result<PurchaseReturnCreated> purchase_returns_create(DbState& db, std::int64_t purchase_id, std::int64_t user_id,
                                                      std::optional<std::string> reason,
                                                      std::vector<PurchaseReturnItemIn> items);
Result<std::vector<PurchaseReturn>> purchase_returns_get_all(DbState& db);
// How many returns the whole list holds, for a screen that only shows the number.
Result<std::int64_t> purchase_returns_count(DbState& db);
Result<std::optional<PurchaseReturn>> purchase_returns_get_by_id(DbState& db, std::int64_t id);

void register_purchase_returns_commands(CommandTable& table);

}  // namespace ostrivel::commands
