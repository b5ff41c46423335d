#pragma once
// Password hashes (bcrypt "$2b$", cost 10, a fresh 16-byte salt per hash) and the random
// session tokens (UUID version 4, 36 lowercase characters).
#include <string>

#include "core/result.hpp"

namespace ostrivel::passwords {

inline constexpr int kBcryptCost = 10;

// The bcrypt text of `password` (only its first 72 bytes count), or the hasher's message.
Result<std::string> hash(const std::string& password);

// Whether `password` matches `stored`; false as well when `stored` is not a bcrypt text.
bool verify(const std::string& password, const std::string& stored);

// A random UUID v4 from the system's secure random source.
std::string new_session_token();

}  // namespace ostrivel::passwords
