/*
 * Turns a password into one line of text for storage and checks a password against such a text.
 * Both directions go through Derive, so a check repeats the hashing computation with the salt and
 * iteration count read back from the text and then compares the two hashes. A text that does not
 * parse is answered with false, while a failing hash computation throws.
 */
#include "controllers/uPasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <vector>

#include "platform/belmaro/uBase64.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// Bounds a stored text from outside so verifying it cannot run for minutes.
constexpr int32_t kMaxIterations = 10000000;

TBytes Derive(std::string_view password, const TBytes& salt, int32_t iterations) {
  TBytes hash(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data()) != 1)
    throw EBaseException("uPasswordHash", "Не удалось вычислить хеш пароля", "HashPassword");
  return hash;
}

}  // namespace

std::string HashPassword(std::string_view password, int32_t iterations) {
  // The same range is tested in VerifyPassword, so a count accepted here is also accepted when the
  // text is read back.
  if (iterations < 1 || iterations > kMaxIterations)
    throw EIllegalArgumentException("uPasswordHash", "Недопустимое число итераций хеша пароля", "HashPassword");
  TBytes salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw EBaseException("uPasswordHash", "Не удалось получить случайную соль пароля", "HashPassword");
  // Base64 text holds no "$", so the result splits back into exactly four fields.
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + ToBase64(salt) + "$" +
         ToBase64(Derive(password, salt, iterations));
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  const std::vector<std::string> parts = SplitText(stored, '$');
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  int32_t iterations = 0;
  const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  // from_chars stops at the first character that is not part of a number, so the end position is
  // compared too: "600000x" parses as 600000 but is refused.
  if (error != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 || iterations > kMaxIterations)
    return false;
  const std::optional<TBytes> salt = FromBase64(parts[2], kSaltBytes);
  const std::optional<TBytes> hash = FromBase64(parts[3], kHashBytes);
  if (!salt || !hash) return false;
  const TBytes derived = Derive(password, *salt, iterations);
  // CRYPTO_memcmp takes the same time wherever the bytes differ, so the duration does not tell how
  // much of the hash matched.
  return CRYPTO_memcmp(derived.data(), hash->data(), kHashBytes) == 0;
}

}  // namespace mv
