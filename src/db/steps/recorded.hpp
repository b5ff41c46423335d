#pragma once
// The recorded steps, in their order in recorded.cpp, each in a file of its own beside this
// one (the first two renew derived tables and live with them in derived/). A step runs
// inside the transaction that also moves the file's record past it, so it opens none of its
// own; it answers the engine's message when it fails. A step that adds to a file whose
// record was set back checks first that its work is missing.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace ostrivel::db::steps {

std::optional<std::string> index_counts_and_shortages(SQLite::Database& conn);
std::optional<std::string> keep_sale_round_off(SQLite::Database& conn);
std::optional<std::string> keep_refund_pieces(SQLite::Database& conn);
std::optional<std::string> keep_refund_round_off(SQLite::Database& conn);
std::optional<std::string> keep_customer_as_billed(SQLite::Database& conn);
std::optional<std::string> index_ledgers_and_lists(SQLite::Database& conn);
std::optional<std::string> reckon_older_adjustments(SQLite::Database& conn);
std::optional<std::string> index_return_lines(SQLite::Database& conn);
std::optional<std::string> keep_refund_rounding_difference(SQLite::Database& conn);

}  // namespace ostrivel::db::steps
