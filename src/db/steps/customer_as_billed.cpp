#include "db/steps/recorded.hpp"

#include "db/steps/step_tools.hpp"

namespace ostrivel::db::steps {

// A sale keeps its customer's GSTIN and state as billed, empty for none. Sales made before
// this step may have kept neither while their customer had them, so only those read the
// customer as it is now; the column says which is which (1 for a sale made since, NULL
// before). A sale of a file upgraded here that kept both empty cannot be told from an
// older one that never filled them, so it reads its customer as before: the careful side.
std::optional<std::string> keep_customer_as_billed(SQLite::Database& conn) {
  if (!column_missing(conn, "sales", "customer_as_billed")) return std::nullopt;
  return run(conn, "ALTER TABLE sales ADD COLUMN customer_as_billed INTEGER");
}

}  // namespace ostrivel::db::steps
