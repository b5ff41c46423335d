#pragma once
// Purchase orders. For now this holds the dated numbers that purchasing documents carry
// (purchase orders, purchases converted from them, purchase returns); the purchase-order
// commands join it here later.
#include <SQLiteCpp/Database.h>

#include <string>
#include <string_view>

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

}  // namespace ostrivel::commands
