#include "commands/purchase_orders.hpp"

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/clock.hpp"

namespace ostrivel::commands {
namespace {

// The newest number of the day in each numbered table. Names come from these constants
// only, never from a caller's text.
struct NewestNumberQuery {
  const DatedNumberTarget* target;
  const char* sql;
};
const NewestNumberQuery kNewestNumber[] = {
    {&kPurchaseOrderNumbers,
     "SELECT po_number FROM purchase_orders WHERE po_number LIKE ?1 ORDER BY id DESC LIMIT 1"},
    {&kConvertedPurchaseNumbers,
     "SELECT purchase_number FROM purchases WHERE purchase_number LIKE ?1 ORDER BY id DESC LIMIT 1"},
    {&kPurchaseReturnNumbers,
     "SELECT return_number FROM purchase_returns WHERE return_number LIKE ?1 ORDER BY id DESC LIMIT 1"},
};

const char* newest_number_sql(std::string_view table, std::string_view column) {
  for (const auto& q : kNewestNumber)
    if (table == q.target->table && column == q.target->column) return q.sql;
  return nullptr;
}

// A 64-bit signed decimal: digits only, leading zeros allowed, one optional leading "+".
std::optional<std::int64_t> read_sequence(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (__builtin_mul_overflow(value, std::int64_t{10}, &value) ||
        __builtin_add_overflow(value, std::int64_t{c - '0'}, &value))
      return std::nullopt;
  }
  return value;
}

std::int64_t next_sequence(SQLite::Database& conn, const char* sql, const std::string& base) {
  if (!sql) return 1;
  try {
    SQLite::Statement query(conn, sql);
    query.bind(1, base + "%");
    if (!query.executeStep() || query.getColumn(0).isNull()) return 1;
    const std::string newest = query.getColumn(0).getString();
    const auto dash = newest.rfind('-');
    const auto sequence = read_sequence(dash == std::string::npos ? newest : std::string_view(newest).substr(dash + 1));
    std::int64_t next = 0;
    if (!sequence || __builtin_add_overflow(*sequence, std::int64_t{1}, &next)) return 1;
    return next;
  } catch (const SQLite::Exception&) {
    return 1;
  }
}

}  // namespace

std::string next_dated_number(SQLite::Database& conn, std::string_view table, std::string_view column,
                              std::string_view prefix) {
  const std::string base = std::string(prefix) + "-" + clock::format_local("%Y%m%d") + "-";
  const std::int64_t sequence = next_sequence(conn, newest_number_sql(table, column), base);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(sequence));
  return base + digits;
}

}  // namespace ostrivel::commands
