#pragma once
// Stored passwords: a salted PBKDF2 (HMAC-SHA-256) hash in a self-describing text
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt of 16 random bytes and hash of 32 bytes, both
// Base64), so a stored record never holds the password and the work factor can grow later
// without breaking older records.

#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

inline constexpr int32_t kPasswordHashIterations = 600000;

// The stored form of `password` with a fresh random salt. Raises EBaseException when the
// system's random source or the hash fails.
std::string HashPassword(std::string_view password, int32_t iterations = kPasswordHashIterations);

// Whether `password` is the one `stored` was made from. A text that is not a stored form of this
// kind (another scheme, a broken field, an iteration count outside 1 to 10,000,000) answers
// false, never raises.
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace mv
