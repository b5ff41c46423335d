#pragma once
// Settings: a flat map of text keys to text values in the table `settings`.
#include <optional>
#include <string>

#include "core/command_table.hpp"

namespace ostrivel::commands {

// The one upsert of the settings: number of rows changed; throws the engine's error.
int set_setting(SQLite::Database& conn, const std::string& key, const std::string& value);

Result<std::optional<std::string>> settings_get(DbState& db, std::string key);
Result<Null> settings_set(DbState& db, std::string key, std::string value);
Result<TextMap> settings_get_all(DbState& db);
Result<Null> settings_set_multiple(DbState& db, TextMap settings);

void register_settings_commands(CommandTable& table);

}  // namespace ostrivel::commands
