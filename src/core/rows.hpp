#pragma once
// Strict reading of result rows. A column that does not hold what the record expects
// (null where a value is required, text where a number belongs, text that is not UTF-8)
// makes the row unreadable, and the reader tells which column and why. Whole numbers
// read as numbers; numbers with a fraction never read as whole numbers.
//
// A failed read is an error, never an empty or shortened list: the helpers below answer
// the whole list, or the engine's message of a failed step, or the reader's refusal of a
// row. A failure meant to be passed over goes through `ignoring_failure`, the one helper
// that does so.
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

#include "core/result.hpp"
#include "core/text.hpp"

struct sqlite3_value;

namespace ostrivel {

using text::is_valid_utf8;

class RowReader {
 public:
  explicit RowReader(SQLite::Statement& query) : query_(query) {}

  std::int64_t integer(int column);
  double number(int column);
  std::string text(int column);
  bool flag(int column);
  // A flag whose stored value must also fit in 32 bits.
  bool flag32(int column);

  std::optional<std::int64_t> optional_integer(int column);
  std::optional<double> optional_number(int column);
  std::optional<std::string> optional_text(int column);
  std::optional<bool> optional_flag(int column);

  // False once any column read so far did not hold what was asked of it.
  bool ok() const { return !failure_; }
  // Why the row cannot be read (its first refused column, by name); empty while it can.
  std::string failure() const { return failure_.value_or(std::string()); }

 private:
  std::optional<std::int64_t> read_integer(int column, bool required);
  std::optional<double> read_number(int column, bool required);
  std::optional<std::string> read_text(int column, bool required);
  void refuse(int column, int found_type, const char* wanted);
  SQLite::Statement& query_;
  std::optional<std::string> failure_;
};

// The arguments the engine hands an application-defined SQL function (an aggregate that
// adds up rows inside the engine), read by the same rules as result rows. Texts are read
// in place: they stay valid while the function runs. `names` names the arguments in the
// reader's refusal (argument numbers without it).
class ValueReader {
 public:
  explicit ValueReader(sqlite3_value** values, const char* const* names = nullptr) : values_(values), names_(names) {}

  std::int64_t integer(int index);
  double number(int index);
  std::string_view text(int index);

  std::optional<std::int64_t> optional_integer(int index);
  std::optional<double> optional_number(int index);
  std::optional<std::string_view> optional_text(int index);

  bool ok() const { return !failure_; }
  std::string failure() const { return failure_.value_or(std::string()); }

 private:
  std::optional<std::int64_t> read_integer(int index, bool required);
  std::optional<double> read_number(int index, bool required);
  std::optional<std::string_view> read_text(int index, bool required);
  void refuse(int index, int found_type, const char* wanted);
  sqlite3_value** values_;
  const char* const* names_;
  std::optional<std::string> failure_;
};

// Why a column cannot be read as what `wanted` names, as an error text.
std::string unreadable_column(std::string_view column, int found_type, const char* wanted);

// SQL functions of every connection the program opens, for sums, counts and minimums taken
// inside the engine, which would otherwise count a value the reader refuses (a blob, a
// text in a number column) as nothing: each hands its first argument through unchanged
// (null stays null) when the reader would read it, and otherwise fails its statement with
// the reader's text, the column named by its second argument.
//   readable_number(value, 'column')    a number, whole or with a fraction
//   readable_integer(value, 'column')   a whole number
// and one for money as it is owed:
//   paise(value)                        a number in whole paise as it prints (11.235 is 1123)
void add_reader_functions(SQLite::Database& conn);

// Whether an engine failure is a reader function's refusal of a stored value, rather than
// a failure of the engine's own.
bool is_unreadable_value(const SQLite::Exception& e);

// Every row of a prepared query, each read into a T by `read(RowReader&)`: the whole
// list, or the engine's message when a step fails, or the reader's refusal of a row.
template <class T, class Read>
Result<std::vector<T>> read_rows(SQLite::Statement& query, Read&& read) {
  std::vector<T> rows;
  try {
    while (query.executeStep()) {
      RowReader row(query);
      T value = read(row);
      if (!row.ok()) return fail(row.failure());
      rows.push_back(std::move(value));
    }
  } catch (const SQLite::Exception& e) {
    return fail(e.what());
  }
  return rows;
}

// The first row of a prepared query read into a T, or none when there is no row; a
// failed step or an unreadable row as read_rows answers them.
template <class T, class Read>
Result<std::optional<T>> read_first(SQLite::Statement& query, Read&& read) {
  try {
    if (!query.executeStep()) return std::optional<T>();
    RowReader row(query);
    T value = read(row);
    if (!row.ok()) return fail(row.failure());
    return std::optional<T>(std::move(value));
  } catch (const SQLite::Exception& e) {
    return fail(e.what());
  }
}

// The whole number in the first column of the first row of `sql` (bound with
// `bind(statement)`), or none when there is no row (or it holds null); a statement that
// fails or a column that is not a whole number answers the failure.
template <class Bind>
Result<std::optional<std::int64_t>> first_integer(SQLite::Database& conn, const char* sql, Bind&& bind) {
  try {
    SQLite::Statement query(conn, sql);
    bind(query);
    auto first = read_first<std::optional<std::int64_t>>(query, [](RowReader& row) { return row.optional_integer(0); });
    if (!first) return fail(first.error());
    if (!*first) return std::optional<std::int64_t>();
    return **first;
  } catch (const SQLite::Exception& e) {
    return fail(e.what());
  }
}

// A read's value, or its failure thrown as an engine error: for routines that let engine
// errors through to the command's reply (DbState::with_connection answers them).
template <class T>
T or_throw(Result<T> result) {
  if (!result) throw SQLite::Exception(result.error());
  return std::move(result.value());
}

// Writes the debug record of a failure passed over on purpose, under `target`.
void note_passed_over(const char* target, std::string_view why);

// The one way a failure is passed over on purpose: runs `step` and answers what it
// answers, or none (false for a step that answers nothing) when the engine refused it or
// it answered an error. Used only where what the program does says that a failure there
// changes nothing the caller must be told. The failure still leaves a debug record under
// the caller's log target, so that it can be found when a sink is attached.
template <class Step>
auto ignoring_failure(const char* target, Step&& step) {
  using R = std::invoke_result_t<Step&>;
  if constexpr (std::is_void_v<R>) {
    try {
      step();
      return true;
    } catch (const SQLite::Exception& e) {
      note_passed_over(target, e.what());
      return false;
    }
  } else if constexpr (requires(R r) {
                         r.ok();
                         r.value();
                         r.error();
                       }) {
    using V = std::decay_t<decltype(std::declval<R&>().value())>;
    try {
      R result = step();
      if (!result) {
        note_passed_over(target, result.error());
        return std::optional<V>();
      }
      return std::optional<V>(std::move(result.value()));
    } catch (const SQLite::Exception& e) {
      note_passed_over(target, e.what());
      return std::optional<V>();
    }
  } else {
    try {
      return std::optional<R>(step());
    } catch (const SQLite::Exception& e) {
      note_passed_over(target, e.what());
      return std::optional<R>();
    }
  }
}

// For a command whose own rule answers empty (an empty list, null) when its statement
// cannot be prepared (a damaged schema): `read(statement)` on `sql` prepared and bound by
// `bind`, or none when the statement cannot be prepared. A schema changed by another
// connection shows only when the statement first runs, so a read that failed counts as
// such when its statement then no longer prepares; any other failure is `read`'s answer.
template <class Bind, class Read>
auto unless_unprepared(const char* target, SQLite::Database& conn, const std::string& sql, Bind&& bind, Read&& read)
    -> std::optional<std::invoke_result_t<Read&, SQLite::Statement&>> {
  auto prepare = [&] {
    SQLite::Statement statement(conn, sql);
    bind(statement);
    return statement;
  };
  auto query = ignoring_failure(target, prepare);
  if (!query) return std::nullopt;
  auto answer = read(*query);
  if (!answer && !ignoring_failure(target, prepare)) return std::nullopt;
  return answer;
}

// A list that answers the empty list when its statement cannot be prepared, as its
// command's own rule says; once the statement runs, a failed step or an unreadable row is
// an error, never a shorter list.
template <class T, class Bind, class Read>
Result<std::vector<T>> list_rows_or_empty(const char* target, SQLite::Database& conn, const std::string& sql,
                                          Bind&& bind, Read&& read) {
  auto rows =
      unless_unprepared(target, conn, sql, bind, [&](SQLite::Statement& query) { return read_rows<T>(query, read); });
  if (!rows) return std::vector<T>();
  return std::move(*rows);
}

// One row read the same way: none when there is no row or when the statement cannot be
// prepared.
template <class T, class Bind, class Read>
Result<std::optional<T>> first_row_or_none(const char* target, SQLite::Database& conn, const std::string& sql,
                                           Bind&& bind, Read&& read) {
  auto row =
      unless_unprepared(target, conn, sql, bind, [&](SQLite::Statement& query) { return read_first<T>(query, read); });
  if (!row) return std::optional<T>();
  return std::move(*row);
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
