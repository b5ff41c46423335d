#pragma once
// Bringing any database, fresh or written by an earlier version, to the current shape.
// The steps written before the file kept a record look at the shape or content they find
// and do their work only where it is missing, so they repeat at every start and mend a
// file whatever wrote it. The steps after them are recorded: the file's user_version
// counts those that ran, and a start runs only the ones past it.
#include <SQLiteCpp/Database.h>

#include <optional>
#include <span>
#include <string>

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

// A recorded step: what it does (for the log) and its work. It runs inside the transaction
// that also moves the record past it, so it opens none of its own. The engine's message
// when it fails.
struct RecordedStep {
  const char* what;
  std::optional<std::string> (*run)(SQLite::Database& conn);
};

// The recorded steps in their order (steps/recorded.cpp, each step in a file of its own in
// steps/); a new step goes at the end. A derived table whose triggers change gets a step at
// the end that renews them.
std::span<const RecordedStep> recorded_steps();

// Runs the steps of `steps` past the file's record, in order, each in one transaction with
// the record's move past it. A failing step is logged and rolled back, the record stays
// where it was, and it and the steps after it wait for the next start. A record past the
// list (a file of a later version) runs nothing.
void run_recorded_steps(SQLite::Database& conn, std::span<const RecordedStep> steps);

// Adds `definition` (the column name, its type and constraints) to `table` unless the
// column is there. Table and column are fixed names of this code, never outside input;
// anything but a plain identifier is refused. A failure is logged, never raised.
void add_column_if_missing(SQLite::Database& conn, const char* table, const char* column, const char* definition);

// The first day of the financial year holding `date`, as "YYYY-04-01".
std::string financial_year_start(const clock::LocalDate& date);

}  // namespace ostrivel::db
