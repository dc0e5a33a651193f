/*
 * Parses, prints and generates GUIDs. Both runtime parsers share guid_detail::Parse with the
 * compile-time literals, so they accept the same shapes.
 */
#include "platform/com/uGuid.h"

#include <cstdio>
#include <random>

#include "platform/com/uHResult.h"

namespace mv {

std::optional<GUID> TryParseGuid(std::string_view text) {
  GUID g;
  if (!guid_detail::Parse(text, g)) return std::nullopt;
  return g;
}

GUID ParseGuid(std::string_view text) {
  if (auto g = TryParseGuid(text)) return *g;
  throw EComError(E_INVALIDARG, "Неверный формат идентификатора GUID: " + std::string(text));
}

std::string GuidToString(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

GUID NewGuid() {
  // One engine per thread, seeded on first use, needs no lock.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  const uint64_t a = engine(), b = engine();
  GUID g;
  g.Data1 = static_cast<uint32_t>(a >> 32);
  g.Data2 = static_cast<uint16_t>(a >> 16);
  // Keeps 12 random bits and sets the top digit to 4, the version.
  g.Data3 = static_cast<uint16_t>((a & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(b >> (56 - 8 * i));
  // The top two bits become binary 10, the variant: 0xFF turns into 0xBF.
  g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  return g;
}

}  // namespace mv
