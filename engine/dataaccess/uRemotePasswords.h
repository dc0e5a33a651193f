#pragma once
// Passwords of users of additional databases as the users layer keeps them. Every workplace reads
// that layer, so a password is kept sealed there: "aes256gcm:" followed by the Base64 of a random
// 12-byte nonce, the AES-256-GCM ciphertext and its 16-byte tag. The key is no part of the
// database: it is the workplace's own setting, "PasswordKey" of the section "Databases" of the
// host's initialisation file, 64 hexadecimal digits, the same on every workplace that opens
// additional databases.
//
// Errors (EBaseException): a key that is not 64 hexadecimal digits; a sealed password without a
// key, or one that the key does not open (another key, a damaged text). No message carries a
// password or the key.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace mv {

inline constexpr const char* kPasswordKeySection = "Databases";
inline constexpr const char* kPasswordKeyName = "PasswordKey";

using TPasswordKey = std::array<unsigned char, 32>;

// The key of this workplace's initialisation file; none when the file names none.
std::optional<TPasswordKey> WorkplacePasswordKey();

bool IsSealedPassword(std::string_view stored);
// The stored form of `password` under `key`, with a fresh nonce.
std::string SealPassword(std::string_view password, const TPasswordKey& key);
// The password a stored text holds: a sealed one opened with `key`, any other text as it is.
// `owner` names the user record in messages.
std::string OpenStoredPassword(const std::string& stored, const std::optional<TPasswordKey>& key,
                               const std::string& owner);

}  // namespace mv
