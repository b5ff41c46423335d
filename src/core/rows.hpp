#pragma once
// Strict reading of result rows. A column that does not hold what the record expects
// (null where a value is required, text where a number belongs, text that is not UTF-8)
// makes the row unreadable: lists leave such a row out, one-row reads answer as for a
// failed read. Whole numbers read as numbers; numbers with a fraction never read as
// whole numbers.
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

struct sqlite3_value;

namespace ostrivel {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view bytes);

class RowReader {
 public:
  explicit RowReader(SQLite::Statement& query) : query_(query) {}

  std::int64_t integer(int column);
  double number(int column);
  std::string text(int column);
  bool flag(int column);

  std::optional<std::int64_t> optional_integer(int column);
  std::optional<double> optional_number(int column);
  std::optional<std::string> optional_text(int column);
  std::optional<bool> optional_flag(int column);

  // False once any column read so far did not hold what was asked of it.
  bool ok() const { return ok_; }

 private:
  bool is_null(int column);
  SQLite::Statement& query_;
  bool ok_ = true;
};

// The arguments the engine hands an application-defined SQL function (an aggregate that
// adds up rows inside the engine), read by the same rules as result rows. Texts are read
// in place: they stay valid while the function runs.
class ValueReader {
 public:
  explicit ValueReader(sqlite3_value** values) : values_(values) {}

  std::int64_t integer(int index);
  double number(int index);
  std::string_view text(int index);

  std::optional<std::int64_t> optional_integer(int index);
  std::optional<double> optional_number(int index);
  std::optional<std::string_view> optional_text(int index);

  bool ok() const { return ok_; }

 private:
  sqlite3_value** values_;
  bool ok_ = true;
};

// Steps through a prepared query and keeps every row `map(statement)` can read (it
// answers none for a row it cannot). A failure while stepping ends the list with the
// rows read so far; a failure to prepare is the caller's, before this runs.
template <class Map>
auto read_list(SQLite::Statement& query, Map&& map) {
  using Row = typename std::invoke_result_t<Map&, SQLite::Statement&>::value_type;
  std::vector<Row> rows;
  try {
    while (query.executeStep()) {
      if (auto row = map(query)) rows.push_back(std::move(*row));
    }
  } catch (const SQLite::Exception&) {}
  return rows;
}

// The same, each row turned into a T by `read(RowReader&)`: a row with a column the
// strict reader refuses is left out.
template <class T, class Read>
std::vector<T> readable_rows(SQLite::Statement& query, Read&& read) {
  return read_list(query, [&](SQLite::Statement& row_query) -> std::optional<T> {
    RowReader row(row_query);
    T value = read(row);
    if (!row.ok()) return std::nullopt;
    return value;
  });
}

// Lists that answer no error of their own: `sql` is prepared and bound with
// `bind(statement)`, each row turned into a T by `read(RowReader&)`. A statement that
// cannot be prepared, bound or run answers the empty list, a failure while stepping ends
// the list with the rows read so far, and a row the strict reader refuses is left out.
template <class T, class Bind, class Read>
std::vector<T> list_rows(SQLite::Database& conn, const char* sql, Bind&& bind, Read&& read) {
  try {
    SQLite::Statement query(conn, sql);
    bind(query);
    return readable_rows<T>(query, read);
  } catch (const SQLite::Exception&) {
    return {};
  }
}

// The whole number in the first column of a query's first row (`sql` bound with
// `bind(statement)`); none when there is no row, it cannot be read, or the statement fails.
template <class Bind>
std::optional<std::int64_t> first_integer(SQLite::Database& conn, const char* sql, Bind&& bind) {
  try {
    SQLite::Statement query(conn, sql);
    bind(query);
    if (!query.executeStep()) return std::nullopt;
    RowReader row(query);
    const std::int64_t value = row.integer(0);
    if (!row.ok()) return std::nullopt;
    return value;
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

// Binds the value, or NULL when there is none.
template <class T>
void bind_optional(SQLite::Statement& statement, int index, const std::optional<T>& value) {
  if (value)
    statement.bind(index, *value);
  else
    statement.bind(index);
}

// Binds the values to ?1, ?2, … in order as SQLite::bind does, and an empty optional as
// NULL, which the library's bind does not know.
template <class... Values>
void bind_each(SQLite::Statement& statement, const Values&... values) {
  int index = 0;
  auto one = [&](const auto& value) {
    ++index;
    if constexpr (requires { value.has_value(); })
      bind_optional(statement, index, value);
    else
      statement.bind(index, value);
  };
  (one(values), ...);
}

}  // namespace ostrivel
