#pragma once
// Globally unique identifiers: the identity of interfaces, classes and records.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mv {

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};

  constexpr bool operator==(const GUID&) const = default;
  constexpr auto operator<=>(const GUID&) const = default;
  constexpr bool IsNull() const { return *this == GUID{}; }
};

namespace guid_detail {
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional); false on any other shape.
constexpr bool Parse(std::string_view text, GUID& out) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return false;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return false;
  uint8_t bytes[16] = {};
  int nibble = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      continue;
    }
    const int d = HexDigit(text[i]);
    if (d < 0) return false;
    bytes[nibble / 2] = static_cast<uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? d << 4 : d));
    ++nibble;
  }
  out.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  out.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  out.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) out.Data4[i] = bytes[8 + i];
  return true;
}
}  // namespace guid_detail

// Compile-time parse for interface and class IDs; a malformed literal fails the build.
consteval GUID GuidLiteral(std::string_view text) {
  GUID g;
  if (!guid_detail::Parse(text, g)) throw std::invalid_argument("malformed GUID literal");
  return g;
}

std::optional<GUID> TryParseGuid(std::string_view text);
// Raises EComError(E_INVALIDARG) on a malformed text.
GUID ParseGuid(std::string_view text);
// Upper-case "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GuidToString(const GUID& g);
// A new random (version 4) identifier.
GUID NewGuid();

}  // namespace mv

template <>
struct std::hash<mv::GUID> {
  size_t operator()(const mv::GUID& g) const noexcept {
    uint64_t lo = 0, hi = 0;
    for (int i = 0; i < 8; ++i) lo = (lo << 8) | g.Data4[i];
    hi = (uint64_t(g.Data1) << 32) | (uint64_t(g.Data2) << 16) | g.Data3;
    return std::hash<uint64_t>{}(hi ^ (lo * 0x9E3779B97F4A7C15ull));
  }
};
