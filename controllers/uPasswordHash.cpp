#include "controllers/uPasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// Bounds a stored text from outside so verifying it cannot run for minutes.
constexpr int32_t kMaxIterations = 10000000;

using Bytes = std::vector<unsigned char>;

std::string ToBase64(const Bytes& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(written));
  return text;
}

// The bytes of a Base64 text of `expected` bytes; nothing for any other text.
std::optional<Bytes> FromBase64(std::string_view text, size_t expected) {
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4 * ((expected + 2) / 3)) return std::nullopt;
  Bytes bytes(text.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (decoded < 0) return std::nullopt;
  // EVP_DecodeBlock keeps the zero bytes the padding stands for.
  const size_t padding = static_cast<size_t>(text.end()[-1] == '=') + static_cast<size_t>(text.end()[-2] == '=');
  if (static_cast<size_t>(decoded) - padding != expected) return std::nullopt;
  bytes.resize(expected);
  return bytes;
}

Bytes Derive(std::string_view password, const Bytes& salt, int32_t iterations) {
  Bytes hash(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data()) != 1)
    throw EBaseException("uPasswordHash", "Не удалось вычислить хеш пароля", "HashPassword");
  return hash;
}

}  // namespace

std::string HashPassword(std::string_view password, int32_t iterations) {
  if (iterations < 1 || iterations > kMaxIterations)
    throw EIllegalArgumentException("uPasswordHash", "Недопустимое число итераций хеша пароля", "HashPassword");
  Bytes salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw EBaseException("uPasswordHash", "Не удалось получить случайную соль пароля", "HashPassword");
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + ToBase64(salt) + "$" +
         ToBase64(Derive(password, salt, iterations));
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  const std::vector<std::string> parts = SplitText(stored, '$');
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  int32_t iterations = 0;
  const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  if (error != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 || iterations > kMaxIterations)
    return false;
  const std::optional<Bytes> salt = FromBase64(parts[2], kSaltBytes);
  const std::optional<Bytes> hash = FromBase64(parts[3], kHashBytes);
  if (!salt || !hash) return false;
  const Bytes derived = Derive(password, *salt, iterations);
  return CRYPTO_memcmp(derived.data(), hash->data(), kHashBytes) == 0;
}

}  // namespace mv
