#pragma once
// Stock: the stock columns of `products` and the movement ledger `inventory_movements`
// that every stock change by a document or an adjustment writes one row into.
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/command_table.hpp"

namespace ostrivel::commands {

// ---- for the document commands of other groups (caller holds the lock) --------------

// Adds `change` (signed) to the product's stock and renews its `updated_at`.
// Throws the engine's error.
void change_stock(SQLite::Database& conn, std::int64_t product_id, double change);

// Writes one movement row. `type` is one of the ledger's eight types; `reference_id` is
// the document's row id (none for a manual adjustment). Throws the engine's error, which
// names a type outside the list or an unknown product or user.
void record_movement(SQLite::Database& conn, std::int64_t product_id, const std::string& type,
                     double quantity_change, std::optional<std::int64_t> reference_id,
                     const std::optional<std::string>& reason, std::int64_t user_id);

}  // namespace ostrivel::commands
