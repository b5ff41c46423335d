#pragma once
// Lists that answer no error of their own: a statement that cannot be prepared, bound or
// run answers the empty list, a failure while stepping ends the list with the rows read
// so far, and a row the strict reader refuses is left out.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <vector>

#include "core/rows.hpp"

namespace ostrivel {

// `bind(statement)` binds the parameters; `read(reader)` builds one element.
template <class T, class Bind, class Read>
std::vector<T> list_rows(SQLite::Database& conn, const char* sql, Bind&& bind, Read&& read) {
  std::vector<T> rows;
  try {
    SQLite::Statement query(conn, sql);
    bind(query);
    while (query.executeStep()) {
      RowReader reader(query);
      T row = read(reader);
      if (reader.ok()) rows.push_back(std::move(row));
    }
  } catch (const SQLite::Exception&) {
    // What was read before the failure stands.
  }
  return rows;
}

}  // namespace ostrivel
