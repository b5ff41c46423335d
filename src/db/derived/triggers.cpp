/*
 * Tells stored triggers from wanted ones by exact text and rebuilds them by name, leaving any
 * transaction to the caller.
 */
#include "db/derived/triggers.hpp"

#include <SQLiteCpp/Statement.h>

namespace ostrivel::db {

bool triggers_current(SQLite::Database& conn, const std::vector<Trigger>& triggers) {
  SQLite::Statement stored(conn, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?1");
  for (const auto& t : triggers) {
    // SQLite refuses to bind to a statement that has been stepped and not reset.
    stored.reset();
    stored.bind(1, t.name);
    if (!stored.executeStep() || !stored.getColumn(0).isText() ||
        stored.getColumn(0).getString() != std::string("CREATE TRIGGER ") + t.name + " " + t.body)
      return false;
  }
  return true;
}

void recreate_triggers(SQLite::Database& conn, const std::vector<Trigger>& triggers) {
  for (const auto& t : triggers) {
    conn.exec(std::string("DROP TRIGGER IF EXISTS ") + t.name);
    // Spacing here must match the text triggers_current compares, or fresh triggers would count as
    // outdated.
    conn.exec(std::string("CREATE TRIGGER ") + t.name + " " + t.body);
  }
}

}  // namespace ostrivel::db
