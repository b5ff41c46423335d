#pragma once
// Small text helpers shared by the command groups.
#include <charconv>
#include <cmath>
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

// ---- numbers as the screens write them ---------------------------------------------------
// Refusals and other texts people read write a number as the page does, so the error
// under a field never shows what the field itself does not (0.8500000000000001).

namespace detail {
// `value` with exactly `places` decimals, rounded from its exact binary value; an exact
// tie goes away from zero, as the page's toFixed has it (0.125 gives 0.13), and only a
// negative value keeps a minus sign (-0.001 gives -0.00, -0 gives 0.00).
inline std::string fixed_decimals(double value, int places) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const double magnitude = std::abs(value);
  char buffer[400];  // the fixed form of any double with a few decimals fits
  // A tie at `places` decimals is a value whose 2 × 10^places multiple is odd: exactly when
  // magnitude × 2^(places + 1) is an odd integer, 5^places being odd.
  const double doubled = std::ldexp(magnitude, places + 1);
  const bool tie = std::isfinite(doubled) && std::trunc(doubled) == doubled && std::fmod(doubled, 2.0) == 1.0;
  // A tie has an exact form with one decimal more, ending in 5: written so and rounded up here.
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, tie ? places + 1 : places);
  std::string digits(buffer, written.ptr);
  if (tie) {
    digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
    std::size_t at = digits.size();
    while (at > 0) {
      char& d = digits[--at];
      if (d == '.') continue;
      if (d != '9') {
        ++d;
        break;
      }
      d = '0';
      if (at == 0) digits.insert(digits.begin(), '1');
    }
  }
  return (value < 0 ? "-" : "") + digits;
}
}  // namespace detail

// A quantity as the screens write it: at most three decimals, trailing zeros dropped,
// never "-0" or an exponent (0.8500000000000001 gives 0.85, 2.50 gives 2.5).
inline std::string quantity(double value) {
  if (!std::isfinite(value)) return detail::fixed_decimals(value, 0);
  if (std::abs(value) >= 1e15) return detail::fixed_decimals(std::floor(value + 0.5), 0);  // whole already
  std::string written = detail::fixed_decimals(value, 3);
  while (written.back() == '0') written.pop_back();
  if (written.back() == '.') written.pop_back();
  return written == "-0" ? "0" : written;
}

// An amount of money as the screens write it: exactly two decimals, no grouping, no
// symbol (1234.5 gives 1234.50).
inline std::string amount(double value) { return detail::fixed_decimals(value, 2); }

}  // namespace ostrivel::text
