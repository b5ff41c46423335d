#include "db/steps/recorded.hpp"

#include "db/steps/step_tools.hpp"

namespace ostrivel::db::steps {

// A returned line keeps the paise the bill's printed pieces missed its total by apart from
// its share of the bill's own rounding, so that a credit note's "Round Off" is only that
// share. A line booked before keeps 0 and its round-off as it was.
const AddedColumn kRoundingDifferenceColumns[] = {
    {"return_items", "rounding_difference",
     "ALTER TABLE return_items ADD COLUMN rounding_difference REAL NOT NULL DEFAULT 0"},
};

std::optional<std::string> keep_refund_rounding_difference(SQLite::Database& conn) {
  return add_missing_columns(conn, kRoundingDifferenceColumns);
}

}  // namespace ostrivel::db::steps
