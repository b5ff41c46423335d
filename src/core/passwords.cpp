/*
 * Hashes and checks passwords with bcrypt through crypt_rn, and makes random session tokens.
 * `hash` turns fresh random bytes into a setting text and hashes with it; `verify` hashes the
 * given password again with the stored text as the setting and compares the two texts. Both cut
 * the password to the same 72 bytes, and a change to one cut must be made to the other.
 */
#include "core/passwords.hpp"

#include <crypt.h>
#include <sys/random.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace ostrivel::passwords {
namespace {

// getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop resumes at
// `got`. On false the buffer may be partly filled.
bool fill_random(unsigned char* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = getrandom(out + got, size - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// A check of shape only; the size is tested first so that the indexing stays in range.
bool is_bcrypt_text(const std::string& text) {
  return text.size() == 60 && text[0] == '$' && text[1] == '2' &&
         (text[2] == 'a' || text[2] == 'b' || text[2] == 'y') && text[3] == '$';
}

}  // namespace

bool has_nul(const std::string& password) { return password.find('\0') != std::string::npos; }

Result<std::string> hash(const std::string& password) {
  if (has_nul(password)) return fail(kPasswordHasNul);
  unsigned char salt_bytes[16];
  if (!fill_random(salt_bytes, sizeof salt_bytes)) return fail("Could not read random bytes for the password salt");
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!crypt_gensalt_rn("$2b$", kBcryptCost, reinterpret_cast<const char*>(salt_bytes), sizeof salt_bytes, setting,
                        sizeof setting))
    return fail(std::string("Could not make a password salt: ") + std::strerror(errno));
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  // bcrypt reads at most 72 bytes; pass no more so longer passwords hash alike.
  const std::string counted = password.substr(0, 72);
  const char* out = crypt_rn(counted.c_str(), setting, data.get(), sizeof(crypt_data));
  // A failure shows as null or as a text starting with '*', which cannot be a bcrypt text since
  // those start with '$'.
  if (!out || out[0] == '*') return fail("Could not hash the password");
  return std::string(out);
}

bool verify(const std::string& password, const std::string& stored) {
  if (!is_bcrypt_text(stored) || has_nul(password)) return false;
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  const std::string counted = password.substr(0, 72);
  // Salt and cost come from `stored`, so a hash made at another cost than kBcryptCost still
  // verifies.
  const char* out = crypt_rn(counted.c_str(), stored.c_str(), data.get(), sizeof(crypt_data));
  if (!out || out[0] == '*') return false;
  // Compare in constant time: the hash is secret-dependent.
  const std::size_t n = std::strlen(out);
  if (n != stored.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(out[i] ^ stored[i]);
  return diff == 0;
}

std::string new_session_token() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text);
}

}  // namespace ostrivel::passwords
