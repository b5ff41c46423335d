#include "db/mod.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "core/identity.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"
#include "db/schema.hpp"
#include "db/seed.hpp"

namespace ostrivel::db {
namespace {

// The path as a quoted string with its backslashes doubled, for the log.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

Result<std::filesystem::path> app_data_dir() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_DATA_HOME is passed over for HOME, as the XDG rules ask; otherwise the folder
  // would depend on the working directory.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else if (home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return fail("Could not get app data dir: neither XDG_DATA_HOME nor HOME is set");
  }
  return base / kAppIdentifier;
}

Result<std::filesystem::path> database_path(const std::filesystem::path& data_dir) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  // create_directories returns false for a folder that already exists, so success is judged by the
  // error code and the folder itself.
  if (ec || !std::filesystem::is_directory(data_dir))
    return fail("Could not create app data dir: " + (ec ? ec.message() : std::string("not a folder")));
  return data_dir / kDatabaseFileName;
}

Result<Null> prepare_connection(SQLite::Database& conn) {
  sqlite3_extended_result_codes(conn.getHandle(), 1);
  try {
    conn.exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
  } catch (const SQLite::Exception& e) {
    return fail(std::string("Could not set pragmas: ") + e.what());
  }
  try {
    add_reader_functions(conn);
  } catch (const SQLite::Exception& e) {
    return fail(std::string("Could not open database: ") + e.what());
  }
  return nullptr;
}

Result<std::unique_ptr<SQLite::Database>> init_database(const std::filesystem::path& data_dir) {
  auto path = database_path(data_dir);
  if (!path) return fail(path.error());
  const std::string text = path->string();
  log::target(log::kDb)->info("Database path: {}", quoted(text));

  // SQLite takes the name as UTF-8 ending at the first NUL, so an embedded NUL would open a
  // different, shorter path.
  if (!ostrivel::text::is_valid_utf8(text) || text.find('\0') != std::string::npos)
    return fail("Could not open database: the path is not valid Unicode text");

  std::unique_ptr<SQLite::Database> conn;
  try {
    // read-write, create, URI names, no engine mutex (our own lock serialises all use)
    conn = std::make_unique<SQLite::Database>(
        text, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, 5000);
  } catch (const SQLite::Exception& e) {
    return fail(std::string("Could not open database: ") + e.what());
  }
  if (auto prepared = prepare_connection(*conn); !prepared) return fail(prepared.error());
  if (auto schema = init_schema(*conn); !schema) return fail(schema.error());
  // Comes after init_schema, which creates the settings table.
  write_default_settings(*conn);
  return conn;
}

}  // namespace ostrivel::db
