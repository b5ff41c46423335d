#pragma once
// Money as it is printed and owed: whole paise.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/text.hpp"

namespace ostrivel::money {

using Paise = std::int64_t;

// An amount in whole paise as the documents print it (two decimals of its exact value, an
// exact tie away from zero): a total stored as 11.235, just below the half, prints 11.23 and is 1123.
inline Paise printed_paise(double value) {
  if (!std::isfinite(value) || std::abs(value) >= 1e15) return 0;
  const std::string printed = text::amount(value);
  Paise paise = 0;
  bool negative = false;
  for (char c : printed) {
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9') paise = paise * 10 + (c - '0');
  }
  return negative ? -paise : paise;
}

inline double of_paise(Paise paise) { return static_cast<double>(paise) / 100.0; }

// Whether an amount is a whole number of paise (what a typed "11.23" reads as; 277.201 is not).
inline bool is_whole_paise(double value) {
  if (!std::isfinite(value) || std::abs(value) >= 1e15) return false;
  const long double hundredths = static_cast<long double>(value) * 100.0L;
  return std::abs(hundredths - static_cast<long double>(printed_paise(value))) <= 1e-6L;
}

}  // namespace ostrivel::money
