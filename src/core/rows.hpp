#pragma once
// Strict reading of result rows. A column that does not hold what the record expects
// (null where a value is required, text where a number belongs, text that is not UTF-8)
// makes the row unreadable: lists leave such a row out, one-row reads answer as for a
// failed read. Whole numbers read as numbers; numbers with a fraction never read as
// whole numbers.
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace ostrivel
