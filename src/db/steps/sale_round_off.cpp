#include "db/steps/recorded.hpp"

#include "db/steps/step_tools.hpp"

namespace ostrivel::db::steps {

// A sale keeps what its total was rounded to the rupee by, so its prints say "Round Off"
// only for a bill that was rounded; a sale made before keeps none (NULL), and its prints
// read the rounding from its figures as they did.
std::optional<std::string> keep_sale_round_off(SQLite::Database& conn) {
  if (!column_missing(conn, "sales", "round_off_amount")) return std::nullopt;  // a file whose record was set back
  return run(conn, "ALTER TABLE sales ADD COLUMN round_off_amount REAL");
}

}  // namespace ostrivel::db::steps
