#include "db/steps/recorded.hpp"

#include "db/steps/step_tools.hpp"

namespace ostrivel::db::steps {

// Sales & Returns reads the lines of the returns it lists by their return: without an index
// on it, every line ever returned was read for each list, however short its range.
std::optional<std::string> index_return_lines(SQLite::Database& conn) {
  return run(conn, "CREATE INDEX IF NOT EXISTS idx_return_items_return ON return_items(return_id)");
}

}  // namespace ostrivel::db::steps
