/*
 * Reads SQLite values by their storage type and refuses a mismatch instead of letting the engine
 * convert it. RowReader does this for result columns and ValueReader for the arguments of SQL
 * functions; each remembers its first refusal and lets reading go on, so ok() must be asked after
 * the last read and before the values are used. The SQL functions registered here apply the same
 * rule inside a statement, where a refusal fails the statement. They belong to one connection and
 * must be added before a statement naming them is prepared.
 */
#include "core/rows.hpp"

#include "core/log.hpp"
#include "core/money.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <utility>

namespace ostrivel {

namespace {

const char* held(int type) {
  switch (type) {
    case SQLITE_NULL: return "no value";
    case SQLITE_INTEGER: return "a whole number";
    case SQLITE_FLOAT: return "a number with a fraction";
    case SQLITE_TEXT: return "text";
    default: return "a blob";
  }
}

constexpr const char* kWholeNumber = "a whole number";
constexpr const char* kNumber = "a number";
constexpr const char* kText = "text";
// Not a type of the engine's: text whose bytes are not UTF-8.
constexpr int kNotUtf8 = -1;

}  // namespace

void note_passed_over(const char* target, std::string_view why) {
  // The reason is passed as an argument, not as the format text, so braces in an engine message
  // are logged as they stand.
  log::target(target)->debug("Passed over on purpose: {}", why);
}

// For column "price", SQLITE_TEXT and kNumber this gives "A stored row cannot be read: column
// price holds text where a number belongs". kNotUtf8 has to be handled before `held`, whose
// default would call it a blob.
std::string unreadable_column(std::string_view column, int found_type, const char* wanted) {
  const std::string where = "A stored row cannot be read: column " + std::string(column);
  if (found_type == kNotUtf8) return where + " holds text that is not UTF-8";
  return where + " holds " + held(found_type) + " where " + wanted + " belongs";
}

// ---- the reader's SQL functions ------------------------------------------------------------

namespace {

// Told apart from the engine's own failures by its code.
constexpr int kUnreadableValueCode = SQLITE_MISMATCH;

// `whole` picks the rule at compile time: 2.5 passes through readable_number but fails a statement
// using readable_integer. The text '12' is refused by both, because the storage type decides and
// not whether the text looks like a number.
template <bool whole>
void pass_readable(sqlite3_context* context, int, sqlite3_value** values) {
  const int type = sqlite3_value_type(values[0]);
  if (type == SQLITE_NULL || type == SQLITE_INTEGER || (!whole && type == SQLITE_FLOAT)) {
    sqlite3_result_value(context, values[0]);
    return;
  }
  const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
  const std::string text = unreadable_column(name ? name : "?", type, whole ? kWholeNumber : kNumber);
  sqlite3_result_error(context, text.data(), static_cast<int>(text.size()));
  // Set after the message, because sqlite3_result_error resets the code to SQLITE_ERROR and
  // is_unreadable_value would then not recognise the refusal.
  sqlite3_result_error_code(context, kUnreadableValueCode);
}

// paise(value): a number in whole paise as it prints; null stays null. It takes what a
// reader function handed on, so anything else is refused with the reader's words.
void pass_paise(sqlite3_context* context, int, sqlite3_value** values) {
  const int type = sqlite3_value_type(values[0]);
  if (type == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
    // This function is given no column name, so its refusal says "?".
    const std::string text = unreadable_column("?", type, kNumber);
    sqlite3_result_error(context, text.data(), static_cast<int>(text.size()));
    sqlite3_result_error_code(context, kUnreadableValueCode);
    return;
  }
  // A whole number is widened first, so 12 becomes 12.0 and answers 1200. Infinite values and
  // magnitudes from 1e15 up answer 0.
  sqlite3_result_int64(context, money::printed_paise(sqlite3_value_double(values[0])));
}

}  // namespace

void add_reader_functions(SQLite::Database& conn) {
  // SQLITE_DETERMINISTIC promises the same answer for the same arguments, and SQLITE_INNOCUOUS
  // lets views and triggers call the functions even when the schema is not trusted. A function
  // added here must keep both promises.
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (const auto& [name, function] :
       {std::pair{"readable_number", &pass_readable<false>}, std::pair{"readable_integer", &pass_readable<true>}}) {
    const int rc =
        sqlite3_create_function_v2(conn.getHandle(), name, 2, kFlags, nullptr, function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw SQLite::Exception(conn.getHandle(), rc);
  }
  const int rc =
      sqlite3_create_function_v2(conn.getHandle(), "paise", 1, kFlags, nullptr, &pass_paise, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw SQLite::Exception(conn.getHandle(), rc);
}

// Goes by the code alone. An exception built from a text only, as or_throw does, does not carry it
// and answers false.
bool is_unreadable_value(const SQLite::Exception& e) { return e.getErrorCode() == kUnreadableValueCode; }

// ---- RowReader ------------------------------------------------------------------------------

void RowReader::refuse(int column, int found_type, const char* wanted) {
  if (failure_) return;  // the first refusal is the one told
  // Without a name the column is numbered from one, so index 0 is told as "column 1".
  const char* name = query_.getColumnName(column);
  failure_ = unreadable_column(name ? name : std::to_string(column + 1), found_type, wanted);
}

// Each read asks the column its type once.
std::optional<std::int64_t> RowReader::read_integer(int column, bool required) {
  const auto c = query_.getColumn(column);
  const int type = c.getType();
  // A null in an optional read is not a refusal and leaves failure_ unset, so an empty answer
  // alone does not tell a null from a refused value; ok() does.
  if (type == SQLITE_NULL && !required) return std::nullopt;
  if (type != SQLITE_INTEGER) {
    refuse(column, type, kWholeNumber);
    return std::nullopt;
  }
  return c.getInt64();
}

std::optional<double> RowReader::read_number(int column, bool required) {
  const auto c = query_.getColumn(column);
  const int type = c.getType();
  if (type == SQLITE_NULL && !required) return std::nullopt;
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
    refuse(column, type, kNumber);
    return std::nullopt;
  }
  // Whole numbers are widened to double, which is exact only up to 2^53 in magnitude.
  return c.getDouble();
}

std::optional<std::string> RowReader::read_text(int column, bool required) {
  const auto c = query_.getColumn(column);
  const int type = c.getType();
  if (type == SQLITE_NULL && !required) return std::nullopt;
  if (type != SQLITE_TEXT) {
    refuse(column, type, kText);
    return std::nullopt;
  }
  // Pointer and length are used rather than a C string, so a NUL byte inside the text does not cut
  // it short. An empty text may come with a null pointer, which a view must not be built from.
  const char* bytes = static_cast<const char*>(c.getBlob());
  std::string_view value(bytes ? bytes : "", static_cast<std::size_t>(c.getBytes()));
  if (!is_valid_utf8(value)) {
    refuse(column, kNotUtf8, kText);
    return std::nullopt;
  }
  // Copied, because the column's bytes do not outlive the next step of the statement.
  return std::string(value);
}

// A refused column answers 0, 0.0 or the empty text here, which a good column may hold too.
std::int64_t RowReader::integer(int column) { return read_integer(column, true).value_or(0); }
double RowReader::number(int column) { return read_number(column, true).value_or(0.0); }
std::string RowReader::text(int column) { return read_text(column, true).value_or(std::string()); }
bool RowReader::flag(int column) { return integer(column) != 0; }

bool RowReader::flag32(int column) {
  const std::int64_t value = integer(column);
  // 2147483647 still reads as true, while 2147483648 is refused. If `integer` has already refused
  // the column, its 0 passes this test and the answer is false.
  if (value < INT32_MIN || value > INT32_MAX) {
    // This refusal has its own wording and does not go through `refuse`, so it must keep the rule
    // of the first refusal itself.
    if (!failure_) {
      const char* name = query_.getColumnName(column);
      failure_ = "A stored row cannot be read: column " + std::string(name ? name : std::to_string(column + 1)) +
                 " holds a whole number too large for a flag";
    }
    return false;
  }
  return value != 0;
}

std::optional<std::int64_t> RowReader::optional_integer(int column) { return read_integer(column, false); }
std::optional<double> RowReader::optional_number(int column) { return read_number(column, false); }
std::optional<std::string> RowReader::optional_text(int column) { return read_text(column, false); }

std::optional<bool> RowReader::optional_flag(int column) {
  auto value = optional_integer(column);
  if (!value) return std::nullopt;
  return *value != 0;
}

// ---- ValueReader ----------------------------------------------------------------------------

void ValueReader::refuse(int index, int found_type, const char* wanted) {
  if (failure_) return;
  // When `names_` is given it needs an entry for every index read; without it index 0 is told as
  // "argument 1".
  const std::string name = names_ ? std::string(names_[index]) : "argument " + std::to_string(index + 1);
  failure_ = unreadable_column(name, found_type, wanted);
}

std::optional<std::int64_t> ValueReader::read_integer(int index, bool required) {
  // The reader is not told how many arguments there are, so the caller must keep `index` within
  // the count its function was registered with.
  sqlite3_value* value = values_[index];
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL && !required) return std::nullopt;
  if (type != SQLITE_INTEGER) {
    refuse(index, type, kWholeNumber);
    return std::nullopt;
  }
  return sqlite3_value_int64(value);
}

std::optional<double> ValueReader::read_number(int index, bool required) {
  sqlite3_value* value = values_[index];
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL && !required) return std::nullopt;
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
    refuse(index, type, kNumber);
    return std::nullopt;
  }
  return sqlite3_value_double(value);
}

std::optional<std::string_view> ValueReader::read_text(int index, bool required) {
  sqlite3_value* value = values_[index];
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL && !required) return std::nullopt;
  if (type != SQLITE_TEXT) {
    refuse(index, type, kText);
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  // The length is asked after sqlite3_value_text, since that call may convert the value to UTF-8
  // and change its byte count.
  std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
  if (!is_valid_utf8(text)) {
    refuse(index, kNotUtf8, kText);
    return std::nullopt;
  }
  return text;
}

std::int64_t ValueReader::integer(int index) { return read_integer(index, true).value_or(0); }
double ValueReader::number(int index) { return read_number(index, true).value_or(0.0); }
std::string_view ValueReader::text(int index) { return read_text(index, true).value_or(std::string_view()); }

// As with RowReader, none stands for a null argument and for a refused one alike.
std::optional<std::int64_t> ValueReader::optional_integer(int index) { return read_integer(index, false); }
std::optional<double> ValueReader::optional_number(int index) { return read_number(index, false); }
std::optional<std::string_view> ValueReader::optional_text(int index) { return read_text(index, false); }

}  // namespace ostrivel
