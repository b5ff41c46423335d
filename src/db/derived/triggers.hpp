#pragma once
// The triggers of a derived table, as data: a name and everything after it, so a start can
// tell a file's triggers from today's by their stored text.
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace ostrivel::db {

struct Trigger {
  const char* name;
  std::string body;  // everything after the name
};

// Whether the file holds every one of `triggers` with today's text (the engine keeps a
// trigger's text as written, less any IF NOT EXISTS). Raises the engine's failure.
bool triggers_current(SQLite::Database& conn, const std::vector<Trigger>& triggers);

// Drops each of `triggers` and creates it again with today's text. Raises the engine's failure.
void recreate_triggers(SQLite::Database& conn, const std::vector<Trigger>& triggers);

}  // namespace ostrivel::db
