#pragma once
// A GSTIN as the back end keeps it, whichever door it came through.
#include <optional>
#include <string>

#include "core/text.hpp"

namespace ostrivel::gstin {

// Without the white space around it and with its letters in capitals, the only form in
// which a GSTIN names its state ("07aadcs0472n1z4" is kept as "07AADCS0472N1Z4"); any
// other text is kept so too, as the screens check what is typed.
inline std::string as_stored(const std::string& typed) {
  std::string kept = text::trim(typed);
  for (char& c : kept)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return kept;
}

// None stays none.
inline std::optional<std::string> as_stored(const std::optional<std::string>& typed) {
  if (!typed) return std::nullopt;
  return as_stored(*typed);
}

}  // namespace ostrivel::gstin
