/*
 * Converts between bytes and Base64 text with OpenSSL's one-shot block functions, sizing each
 * output buffer beforehand because those functions are given no limit for it.
 */
#include "platform/belmaro/uBase64.h"

#include <openssl/evp.h>

namespace mv {

std::string ToBase64(const TBytes& bytes) {
  // Every started group of 3 bytes takes 4 characters: 16 bytes give 4 * (18 / 3) = 24.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(written));
  return text;
}

std::optional<TBytes> FromBase64(std::string_view text, size_t expected) {
  // Bounds the buffer before decoding, and guarantees the two last characters read below.
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4 * ((expected + 2) / 3)) return std::nullopt;
  TBytes bytes(text.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (decoded < 0) return std::nullopt;
  // EVP_DecodeBlock keeps the zero bytes the padding stands for.
  const size_t padding = static_cast<size_t>(text.end()[-1] == '=') + static_cast<size_t>(text.end()[-2] == '=');
  // For 16 bytes, 24 characters decode to 18, and two "=" bring that down to 16.
  if (static_cast<size_t>(decoded) - padding != expected) return std::nullopt;
  bytes.resize(expected);
  return bytes;
}

}  // namespace mv
