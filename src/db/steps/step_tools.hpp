#pragma once
// What the schema's steps share: a statement run for the engine's message, a count that may
// fail, whether a column is still missing, and columns added where a file lacks them. Table
// and column names here are fixed names of the steps, never outside input.
#include <SQLiteCpp/Database.h>
#include <spdlog/logger.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrivel::db::steps {

// The schema's log target.
std::shared_ptr<spdlog::logger> logger();

// Runs one statement; the engine's message when it fails.
std::optional<std::string> run(SQLite::Database& conn, const char* sql);

// A count; none when the query fails.
std::optional<std::int64_t> count(SQLite::Database& conn, const char* sql, const std::vector<std::string>& binds = {});

// A test holds when its query succeeds and counts above 0.
bool holds(SQLite::Database& conn, const char* sql, const std::vector<std::string>& binds = {});

// A column counts as missing when its test fails or finds nothing.
bool column_missing(SQLite::Database& conn, const char* table, const char* column);

// A column a step adds, with the statement that adds it.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* alter_sql;
};

// Adds each column the file lacks; the first failure is the answer.
std::optional<std::string> add_missing_columns(SQLite::Database& conn, std::span<const AddedColumn> columns);

}  // namespace ostrivel::db::steps
