#include "db/steps/recorded.hpp"

#include "db/steps/step_tools.hpp"

namespace ostrivel::db::steps {

// A party's ledger reads its customers row's sales (and their returns) and the purchases
// of the supplier with its name, from their indexes, so what it costs is the party's own;
// the parties list walks its order (name, then id) in an index that also tells whether a
// party is listed, so a page far down steps over the rows before it without sorting them;
// the returns of a range are found, newest first, and added up from their index.
const char* const kLedgerIndexes[][2] = {
    {"idx_sales_customer", "CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales(customer_id, created_at)"},
    {"idx_customers_name", "CREATE INDEX IF NOT EXISTS idx_customers_name ON customers(name)"},
    {"idx_suppliers_name", "CREATE INDEX IF NOT EXISTS idx_suppliers_name ON suppliers(name)"},
    {"idx_parties_list", "CREATE INDEX IF NOT EXISTS idx_parties_list ON parties(name, id, is_active, type)"},
    {"idx_sales_returns_created",
     "CREATE INDEX IF NOT EXISTS idx_sales_returns_created ON sales_returns(created_at, total)"},
};

std::optional<std::string> index_ledgers_and_lists(SQLite::Database& conn) {
  for (const auto& [name, sql] : kLedgerIndexes)
    if (auto error = run(conn, sql)) return std::string(name) + ": " + *error;
  return std::nullopt;
}

}  // namespace ostrivel::db::steps
