#pragma once
#include <SQLiteCpp/Database.h>

#include "core/result.hpp"

namespace ostrivel::db {

// The core tables and indexes, all IF NOT EXISTS: a fresh file gets everything, an
// existing one is left as it is.
extern const char* const BASE_SCHEMA;

// Runs the base schema, then the migrations (which end with the second schema batch), then the
// recorded steps past the file's record.
// An error is the fatal start-up text.
Result<Null> init_schema(SQLite::Database& conn);

}  // namespace ostrivel::db
