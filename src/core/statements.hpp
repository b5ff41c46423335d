#pragma once
// Small helpers around statements: binding a value that may be absent, stepping
// through a list whose unreadable rows are left out, and the list read that never
// answers an error.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ostrivel {

// Binds the value, or SQL NULL when there is none.
template <class T>
void bind_or_null(SQLite::Statement& statement, int index, const std::optional<T>& value) {
  if (value) statement.bind(index, *value);
  else statement.bind(index);
}

// Steps through a prepared query and keeps every row `map` can read (`map` answers
// none for a row it cannot). An engine error while stepping ends the list with the
// rows read so far; a failure to prepare is the caller's, before this runs.
template <class Map>
auto read_list(SQLite::Statement& query, Map&& map) {
  using Row = typename std::invoke_result_t<Map&, SQLite::Statement&>::value_type;
  std::vector<Row> rows;
  try {
    while (query.executeStep()) {
      if (auto row = map(query)) rows.push_back(std::move(*row));
    }
  } catch (const SQLite::Exception&) {
  }
  return rows;
}

// Prepares `sql`, binds it with `bind(statement)` and reads each row with `read(statement)`
// (an optional row: none leaves the row out). A statement that cannot be prepared, bound
// or run gives an empty list; a failure while stepping ends the list with the rows read
// so far.
template <class Bind, class Read>
auto quiet_list(SQLite::Database& conn, const char* sql, Bind&& bind, Read&& read)
    -> std::vector<typename std::invoke_result_t<Read, SQLite::Statement&>::value_type> {
  try {
    SQLite::Statement query(conn, sql);
    bind(query);
    return read_list(query, read);
  } catch (const SQLite::Exception&) {
    return {};
  }
}

}  // namespace ostrivel
