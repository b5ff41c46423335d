#include "commands/settings.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include "core/gstin.hpp"
#include "core/log.hpp"
#include "core/rows.hpp"

namespace ostrivel::commands {

int set_setting(SQLite::Database& conn, const std::string& key, const std::string& value) {
  SQLite::Statement upsert(conn, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
  // A value is kept as sent; the shop's GSTIN is kept as every GSTIN is.
  SQLite::bind(upsert, key, key == "business_gstin" ? gstin::as_stored(value) : value);
  return upsert.exec();
}

Result<std::optional<std::string>> settings_get(DbState& db, std::string key) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::optional<std::string>> {
    // A missing key and a failed read both answer null: this command has no error of its
    // own (a value that cannot be read reads as absent).
    auto value = ignoring_failure(log::kSettings, [&] {
      SQLite::Statement query(conn, "SELECT value FROM settings WHERE key = ?1");
      query.bind(1, key);
      return read_first<std::optional<std::string>>(query, [](RowReader& row) { return row.optional_text(0); });
    });
    if (!value || !*value) return std::optional<std::string>();
    return **value;
  });
}

Result<Null> settings_set(DbState& db, std::string key, std::string value) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    set_setting(conn, key, value);
    return nullptr;
  });
}

Result<TextMap> settings_get_all(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<TextMap> {
    SQLite::Statement query(conn, "SELECT key, value FROM settings");
    // A failure while stepping answers the engine's message, and so does a row that cannot
    // be read (a null, or text that is not UTF-8): never a partial map.
    auto rows = read_rows<std::pair<std::string, std::string>>(query, [](RowReader& row) {
      return std::pair<std::string, std::string>{row.text(0), row.text(1)};
    });
    if (!rows) return fail(rows.error());
    TextMap all;
    for (auto& [key, value] : *rows) all[std::move(key)] = std::move(value);
    return all;
  });
}

Result<Null> settings_set_multiple(DbState& db, TextMap settings) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<Null> {
    // All pairs or none.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);
    for (const auto& [key, value] : settings) set_setting(conn, key, value);
    transaction.commit();
    return nullptr;
  });
}

void register_settings_commands(CommandTable& table) {
  table.add("settings_get", settings_get, {"key"});
  table.add("settings_set", settings_set, {"key", "value"});
  table.add("settings_get_all", settings_get_all);
  table.add("settings_set_multiple", settings_set_multiple, {"settings"});
}

}  // namespace ostrivel::commands
