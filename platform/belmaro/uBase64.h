#pragma once
// Base64 (the standard alphabet, "=" padding, no line breaks) of byte strings that stored texts
// carry: hashes, salts, sealed secrets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

using TBytes = std::vector<unsigned char>;

std::string ToBase64(const TBytes& bytes);

// The bytes of a Base64 text of exactly `expected` bytes; nothing for any other text.
std::optional<TBytes> FromBase64(std::string_view text, size_t expected);

}  // namespace mv
