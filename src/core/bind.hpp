#pragma once
// Binding a value that may be absent: none binds SQL NULL.
#include <SQLiteCpp/Statement.h>

#include <optional>

namespace ostrivel {

template <class T>
void bind_optional(SQLite::Statement& statement, int index, const std::optional<T>& value) {
  if (value) statement.bind(index, *value);
  else statement.bind(index);
}

}  // namespace ostrivel
