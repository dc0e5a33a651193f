/*
 * Seals database passwords with AES-256-GCM through OpenSSL's EVP calls, opens them again, and
 * reads the key for both from the host's initialisation file. SealPassword lays nonce, ciphertext
 * and tag out in one buffer and stores its Base64 behind a prefix; OpenStoredPassword recognises
 * the prefix and cuts the same three parts by the same sizes. The key travels as an argument, so
 * no state is kept between calls.
 */
#include "engine/dataaccess/uRemotePasswords.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <memory>

#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBase64.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kSender = "TRemotePasswords";
constexpr std::string_view kPrefix = "aes256gcm:";
// Both directions cut the buffer by these two sizes, so a change makes texts sealed earlier
// unreadable. Twelve bytes is the nonce length OpenSSL assumes for GCM, which is why no call sets
// it.
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// Bounds the text a stored value may make us decode.
constexpr size_t kMaxPasswordBytes = 4096;

using TCipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The deleter frees the context on the callers' throws as well.
TCipher NewCipher(const char* method) {
  TCipher cipher(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!cipher) throw EBaseException(kSender, "Не удалось подготовить шифрование пароля", method);
  return cipher;
}

}  // namespace

std::optional<TPasswordKey> WorkplacePasswordKey() {
  const std::unique_ptr<THostIniFile> ini = OpenHostIniFile();
  if (!ini || !ini->HasKey(kPasswordKeySection, kPasswordKeyName)) return std::nullopt;
  const std::string text = ini->ReadString(kPasswordKeySection, kPasswordKeyName, "");
  TPasswordKey key{};
  // The length is settled first because the loop reads two characters for each of the 32 key
  // bytes.
  bool valid = text.size() == 2 * key.size();
  for (size_t i = 0; valid && i < key.size(); ++i) {
    // Each pair is one base-16 byte, so "1F" gives 31. The end test catches a pair like "1G",
    // which parses as 1 without an error but stops one character early.
    const auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, key[i], 16);
    valid = error == std::errc() && end == text.data() + 2 * i + 2;
  }
  if (!valid)
    throw EBaseException(kSender,
                         std::string("Ключ паролей баз данных (") + kPasswordKeySection + "/" + kPasswordKeyName +
                             ") в настройках рабочего места должен состоять из 64 шестнадцатеричных цифр",
                         "WorkplacePasswordKey");
  return key;
}

bool IsSealedPassword(std::string_view stored) { return stored.starts_with(kPrefix); }

std::string SealPassword(std::string_view password, const TPasswordKey& key) {
  constexpr const char* kMethod = "SealPassword";
  // GCM ciphertext is as long as its plain text, so a 10-byte password takes 12 + 10 + 16 = 38
  // bytes.
  TBytes sealed(kNonceBytes + password.size() + kTagBytes);
  unsigned char* nonce = sealed.data();
  unsigned char* body = nonce + kNonceBytes;
  unsigned char* tag = body + password.size();
  // GCM must not meet one nonce twice under the same key, so each call draws a new one; sealing
  // the same password again gives a different text.
  if (RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1)
    throw EBaseException(kSender, "Не удалось получить случайные данные для шифрования пароля", kMethod);
  TCipher cipher = NewCipher(kMethod);
  int written = 0, closing = 0;
  // The tag can be fetched only after the final step, which completes it.
  if (EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(cipher.get(), body, &written, reinterpret_cast<const unsigned char*>(password.data()),
                        static_cast<int>(password.size())) != 1 ||
      EVP_EncryptFinal_ex(cipher.get(), body + written, &closing) != 1 ||
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) != 1)
    throw EBaseException(kSender, "Не удалось зашифровать пароль", kMethod);
  return std::string(kPrefix) + ToBase64(sealed);
}

std::string OpenStoredPassword(const std::string& stored, const std::optional<TPasswordKey>& key,
                               const std::string& owner) {
  constexpr const char* kMethod = "OpenStoredPassword";
  if (!IsSealedPassword(stored)) return stored;
  if (!key)
    throw EBaseException(kSender,
                         "Пароль " + owner + " зашифрован, а ключ паролей баз данных в настройках рабочего места не задан",
                         kMethod);
  const std::string_view text = std::string_view(stored).substr(kPrefix.size());
  // The text's length tells the length of what it holds; FromBase64 then checks it exactly.
  const size_t length = text.size() / 4 * 3 - (text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0);
  // 52 characters ending in one "=" give 52 / 4 * 3 - 1 = 38 bytes. The lower bound keeps the
  // subtraction for bodyBytes from wrapping; a text of just "==" wraps the unsigned length itself
  // and is turned away by the upper bound.
  const std::optional<TBytes> sealed =
      length >= kNonceBytes + kTagBytes && length <= kNonceBytes + kTagBytes + kMaxPasswordBytes
          ? FromBase64(text, length)
          : std::nullopt;
  const auto refuse = [&] {
    return EBaseException(kSender, "Пароль " + owner + " не расшифровывается ключом паролей этого рабочего места",
                          kMethod);
  };
  if (!sealed) throw refuse();
  const size_t bodyBytes = sealed->size() - kNonceBytes - kTagBytes;
  const unsigned char* nonce = sealed->data();
  const unsigned char* body = nonce + kNonceBytes;
  // The control call takes a non-const pointer, while `sealed` is const, hence the copy.
  TBytes tag(body + bodyBytes, body + bodyBytes + kTagBytes);
  std::string password(bodyBytes, '\0');
  TCipher cipher = NewCipher(kMethod);
  int written = 0, closing = 0;
  // The tag has to be set before the final step, which compares it. Until that succeeds the
  // decrypted bytes are unverified, so a failure throws instead of returning them.
  if (EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) != 1 ||
      EVP_DecryptUpdate(cipher.get(), reinterpret_cast<unsigned char*>(password.data()), &written, body,
                        static_cast<int>(bodyBytes)) != 1 ||
      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(cipher.get(), reinterpret_cast<unsigned char*>(password.data()) + written, &closing) != 1)
    throw refuse();
  return password;
}

}  // namespace mv
