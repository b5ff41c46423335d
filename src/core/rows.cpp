#include "core/rows.hpp"

#include <sqlite3.h>

namespace ostrivel {

bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    std::uint32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      c = b & 0x07;
    } else {
      return false;
    }
    if (i + extra >= n) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

bool RowReader::is_null(int column) { return query_.getColumn(column).isNull(); }

std::int64_t RowReader::integer(int column) {
  auto value = optional_integer(column);
  if (!value) ok_ = false;
  return value.value_or(0);
}

double RowReader::number(int column) {
  auto value = optional_number(column);
  if (!value) ok_ = false;
  return value.value_or(0.0);
}

std::string RowReader::text(int column) {
  auto value = optional_text(column);
  if (!value) ok_ = false;
  return std::move(value).value_or(std::string());
}

bool RowReader::flag(int column) {
  auto value = optional_flag(column);
  if (!value) ok_ = false;
  return value.value_or(false);
}

// Each read asks the column its type once.
std::optional<std::int64_t> RowReader::optional_integer(int column) {
  const auto c = query_.getColumn(column);
  const int type = c.getType();
  if (type == SQLITE_NULL) return std::nullopt;
  if (type != SQLITE_INTEGER) {
    ok_ = false;
    return std::nullopt;
  }
  return c.getInt64();
}

std::optional<double> RowReader::optional_number(int column) {
  const auto c = query_.getColumn(column);
  const int type = c.getType();
  if (type == SQLITE_NULL) return std::nullopt;
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
    ok_ = false;
    return std::nullopt;
  }
  return c.getDouble();
}

std::optional<std::string> RowReader::optional_text(int column) {
  const auto c = query_.getColumn(column);
  const int type = c.getType();
  if (type == SQLITE_NULL) return std::nullopt;
  if (type != SQLITE_TEXT) {
    ok_ = false;
    return std::nullopt;
  }
  const char* bytes = static_cast<const char*>(c.getBlob());
  std::string_view value(bytes ? bytes : "", static_cast<std::size_t>(c.getBytes()));
  if (!is_valid_utf8(value)) {
    ok_ = false;
    return std::nullopt;
  }
  return std::string(value);
}

std::optional<bool> RowReader::optional_flag(int column) {
  auto value = optional_integer(column);
  if (!value) return std::nullopt;
  return *value != 0;
}

std::optional<std::int64_t> ValueReader::optional_integer(int index) {
  sqlite3_value* value = values_[index];
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL) return std::nullopt;
  if (type != SQLITE_INTEGER) {
    ok_ = false;
    return std::nullopt;
  }
  return sqlite3_value_int64(value);
}

std::optional<double> ValueReader::optional_number(int index) {
  sqlite3_value* value = values_[index];
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL) return std::nullopt;
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
    ok_ = false;
    return std::nullopt;
  }
  return sqlite3_value_double(value);
}

std::optional<std::string_view> ValueReader::optional_text(int index) {
  sqlite3_value* value = values_[index];
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL) return std::nullopt;
  if (type != SQLITE_TEXT) {
    ok_ = false;
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
  if (!is_valid_utf8(text)) {
    ok_ = false;
    return std::nullopt;
  }
  return text;
}

std::int64_t ValueReader::integer(int index) {
  auto value = optional_integer(index);
  if (!value) ok_ = false;
  return value.value_or(0);
}

double ValueReader::number(int index) {
  auto value = optional_number(index);
  if (!value) ok_ = false;
  return value.value_or(0.0);
}

std::string_view ValueReader::text(int index) {
  auto value = optional_text(index);
  if (!value) ok_ = false;
  return value.value_or(std::string_view());
}

}  // namespace ostrivel
