#pragma once
// Opening the one database: the per-user data folder, the file, its pragmas, the schema
// and the default settings, in that order, at every start.
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>

#include "core/result.hpp"

namespace ostrivel::db {

inline constexpr const char* kDatabaseFileName = "tillora.db";

// The platform's per-user data folder for this application: $XDG_DATA_HOME (or
// ~/.local/share) joined with the application identifier. An error when neither is known.
Result<std::filesystem::path> app_data_dir();

// The full path of the database file inside `data_dir`, creating the folder and every
// missing parent.
Result<std::filesystem::path> database_path(const std::filesystem::path& data_dir);

// What every use of the file relies on, set on an open connection: extended result codes,
// the write-ahead log, foreign keys, and the SQL functions the statements call (the reader's
// guard, `paise`). The program's connection is made so, and so is any connection a test
// runs the schema's steps on, so a step meets there what it meets at a start. The fatal
// start-up text when one cannot be set.
Result<Null> prepare_connection(SQLite::Database& conn);

// The open, prepared connection, or the fatal start-up text.
Result<std::unique_ptr<SQLite::Database>> init_database(const std::filesystem::path& data_dir);

}  // namespace ostrivel::db
