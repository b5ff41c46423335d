#pragma once
// The bound of every search text a command takes: what a person types or a scanner sends
// fits in it, and a longer text is refused before it reaches a query (the search index
// and LIKE patterns cost time that grows with the text).
#include <cstddef>
#include <optional>
#include <string>

#include "core/text.hpp"

namespace ostrivel {

// In characters (code points), not bytes: a search in Devanagari gets as far as one in Latin.
inline constexpr std::size_t kSearchTextLimit = 200;
inline constexpr const char* kSearchTooLong = "A search can be at most 200 characters.";

// The refusal of a search text over the limit; none when it fits or is absent.
inline std::optional<std::string> search_refusal(const std::optional<std::string>& search) {
  if (search && text::char_count(*search) > kSearchTextLimit) return std::string(kSearchTooLong);
  return std::nullopt;
}

}  // namespace ostrivel
