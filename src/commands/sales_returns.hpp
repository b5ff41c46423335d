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

Result<json> sales_returns_create(DbState& db, std::int64_t sale_id, std::int64_t user_id,
                                  std::optional<std::string> reason, JsonList items);
Result<std::vector<json>> sales_returns_get_all(DbState& db);
// How many returns the whole list holds, for a screen that only shows the number.
Result<std::int64_t> sales_returns_count(DbState& db);

void register_sales_returns_commands(CommandTable& table);

}  // namespace ostrivel::commands
