#pragma once
// Password hashes (bcrypt "$2b$", cost 10, a fresh 16-byte salt per hash) and the random
// session tokens (UUID version 4, 36 lowercase characters).
#include <string>

#include "core/result.hpp"

namespace ostrivel::passwords {

inline constexpr int kBcryptCost = 10;

// The hasher stops at a NUL byte, so "secret\0tail" would hash as "secret": such a
// password is refused wherever one is set.
inline constexpr const char* kPasswordHasNul = "A password cannot contain the NUL character.";
bool has_nul(const std::string& password);

// The bcrypt text of `password` (only its first 72 bytes count), or the hasher's message;
// a password with a NUL character is refused with kPasswordHasNul.
Result<std::string> hash(const std::string& password);

// Whether `password` matches `stored`; false as well when `stored` is not a bcrypt text
// or the password holds a NUL character (no stored password can).
bool verify(const std::string& password, const std::string& stored);

// A random UUID v4 from the system's secure random source.
std::string new_session_token();

}  // namespace ostrivel::passwords
