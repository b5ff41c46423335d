#include "db/steps/recorded.hpp"

#include "db/steps/step_tools.hpp"

namespace ostrivel::db::steps {

// A returned line and its credit note keep apart what they give back of the bill's
// rounding up, so that no line's taxable value exceeds what it was sold for (a note
// printed a negative discount for it); a credit note also keeps how much of it was set
// against what was still owed on the bill rather than handed back. One booked before
// keeps 0 for both.
const AddedColumn kRoundOffColumns[] = {
    {"return_items", "round_off", "ALTER TABLE return_items ADD COLUMN round_off REAL NOT NULL DEFAULT 0"},
    {"sales_returns", "round_off", "ALTER TABLE sales_returns ADD COLUMN round_off REAL NOT NULL DEFAULT 0"},
    {"sales_returns", "adjusted", "ALTER TABLE sales_returns ADD COLUMN adjusted REAL NOT NULL DEFAULT 0"},
};

std::optional<std::string> keep_refund_round_off(SQLite::Database& conn) {
  return add_missing_columns(conn, kRoundOffColumns);
}

}  // namespace ostrivel::db::steps
