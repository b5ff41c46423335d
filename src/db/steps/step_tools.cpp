/*
 * Turns engine errors into return values for the schema steps, with column_missing built on holds
 * and count, and add_missing_columns on column_missing and run.
 */
#include "db/steps/step_tools.hpp"

#include <SQLiteCpp/Statement.h>

#include "core/log.hpp"
#include "core/rows.hpp"

namespace ostrivel::db::steps {

std::shared_ptr<spdlog::logger> logger() { return log::target(log::kSchema); }

std::optional<std::string> run(SQLite::Database& conn, const char* sql) {
  try {
    conn.exec(sql);
    return std::nullopt;
  } catch (const SQLite::Exception& e) {
    return std::string(e.what());
  }
}

std::optional<std::int64_t> count(SQLite::Database& conn, const char* sql, const std::vector<std::string>& binds) {
  auto counted = ignoring_failure(log::kSchema, [&]() -> std::optional<std::int64_t> {
    SQLite::Statement query(conn, sql);
    for (std::size_t i = 0; i < binds.size(); ++i) query.bind(static_cast<int>(i + 1), binds[i]);
    if (!query.executeStep()) return std::nullopt;
    return query.getColumn(0).getInt64();
  });
  // Two cases become one here: the outer optional is empty when the query failed, the inner one
  // when it gave no row.
  return counted ? *counted : std::nullopt;
}

bool holds(SQLite::Database& conn, const char* sql, const std::vector<std::string>& binds) {
  auto n = count(conn, sql, binds);
  return n && *n > 0;
}

bool column_missing(SQLite::Database& conn, const char* table, const char* column) {
  return !holds(conn, "SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2", {table, column});
}

std::optional<std::string> add_missing_columns(SQLite::Database& conn, std::span<const AddedColumn> columns) {
  for (const auto& c : columns) {
    // A failed test also counts as missing, so the ALTER is still tried and its error reported.
    if (!column_missing(conn, c.table, c.column)) continue;
    // Columns added before the failure are undone only by the caller's transaction.
    if (auto error = run(conn, c.alter_sql)) return error;
  }
  return std::nullopt;
}

}  // namespace ostrivel::db::steps
