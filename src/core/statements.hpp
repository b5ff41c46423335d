#pragma once
// Small helpers around statements: binding a value that may be absent, and the list
// read that never answers an error.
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

// Prepares `sql`, binds it with `bind(statement)` and reads each row with `read(statement)`
// (an optional row: none leaves the row out). A statement that cannot be prepared, bound
// or run gives an empty list; a failure while stepping ends the list with the rows read
// so far.
template <class Bind, class Read>
auto quiet_list(SQLite::Database& conn, const char* sql, Bind&& bind, Read&& read)
    -> std::vector<typename std::invoke_result_t<Read, SQLite::Statement&>::value_type> {
  std::vector<typename std::invoke_result_t<Read, SQLite::Statement&>::value_type> rows;
  try {
    SQLite::Statement query(conn, sql);
    bind(query);
    while (query.executeStep()) {
      if (auto row = read(query)) rows.push_back(std::move(*row));
    }
  } catch (const SQLite::Exception&) {
  }
  return rows;
}

}  // namespace ostrivel
