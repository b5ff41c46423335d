#pragma once
// Small text helpers shared by the command groups.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrivel::text {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut short. The one check of stored text and of paths.
bool is_valid_utf8(std::string_view bytes);

// Whether the code point is Unicode white space (line breaks included).
inline bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace detail {
// Decodes the UTF-8 sequence starting at `i`; its length goes to `length`. Malformed
// bytes decode as themselves (never white space), one byte long.
inline char32_t decode_at(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 99;
  if (extra == 99 || i + extra >= s.size()) {
    length = 1;
    return 0xFFFD;
  }
  char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next >> 6) != 0x2) {
      length = 1;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  length = extra + 1;
  return c;
}
}  // namespace detail

// `s` without Unicode white space at either end.
inline std::string trim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t length = 0;
    if (!is_unicode_space(detail::decode_at(s, begin, length))) break;
    begin += length;
  }
  // Walk forward to find where the trailing white space starts.
  std::size_t end = begin;
  std::size_t i = begin;
  while (i < s.size()) {
    std::size_t length = 0;
    const bool space = is_unicode_space(detail::decode_at(s, i, length));
    i += length;
    if (!space) end = i;
  }
  return std::string(s.substr(begin, end - begin));
}

// The number of Unicode characters in UTF-8 text (continuation bytes are not counted).
inline std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// `value` in plain decimal notation, never with an exponent, in the fewest digits that
// read back as the same double: 2 → "2", 0.5 → "0.5", 1e-7 → "0.0000001".
inline std::string plain_decimal(double value) {
  char buffer[400];  // the longest fixed form of a double fits
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (written.ec != std::errc()) return std::to_string(value);
  return std::string(buffer, written.ptr);
}

}  // namespace ostrivel::text
