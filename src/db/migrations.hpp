#pragma once
// Bringing any database, fresh or written by an earlier version, to the current shape.
// There is no schema version: every step looks at the shape or content it finds and
// does its work only where it is missing, so the whole run can repeat at every start.
#include <SQLiteCpp/Database.h>

#include "core/clock.hpp"
#include "core/result.hpp"

namespace ostrivel::db {

// The later tables (parties, services, contracts, purchase orders and returns, tasks,
// chat, integrations) and their indexes, all IF NOT EXISTS.
extern const char* const V2_SCHEMA;

// Runs every step in order. A failing step is logged and skipped; only the second schema
// batch (step 14) fails outward, with "Failed to run v2 migrations: …", and the steps
// after it then wait for the next start.
Result<Null> migrate(SQLite::Database& conn);

// Adds `definition` (the column name, its type and constraints) to `table` unless the
// column is there. Table and column are fixed names of this code, never outside input;
// anything but a plain identifier is refused. A failure is logged, never raised.
void add_column_if_missing(SQLite::Database& conn, const char* table, const char* column, const char* definition);

// The first day of the financial year holding `date`, as "YYYY-04-01".
std::string financial_year_start(const clock::LocalDate& date);

}  // namespace ostrivel::db
