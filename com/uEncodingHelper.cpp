#include "com/uEncodingHelper.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "com/uExternStream.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// A multiple of 3: only the last chunk of a stream can need fill characters.
constexpr size_t kEncodeChunk = 510;
constexpr size_t kDecodeChunk = 76;
constexpr size_t kLineLength = 76;
constexpr std::string_view kLineBreak = "\r\n";

[[noreturn]] void RaiseBadText(const std::string& detail) {
  throw EBaseException("TEncodingHelper", "Неверный текст Base64: " + detail, "DecodeStream");
}

TExternStream Wrap(IStream* stream) { return TExternStream(ComPtr<IStream>(stream)); }

// Encoded characters cut into lines of kLineLength, continuing the line `column` stands in.
class TLineBreaker {
 public:
  std::string Lines(std::string_view encoded) {
    std::string text;
    text.reserve(encoded.size() + encoded.size() / kLineLength * kLineBreak.size() + kLineBreak.size());
    while (!encoded.empty()) {
      const size_t take = std::min(kLineLength - column_, encoded.size());
      text.append(encoded.substr(0, take));
      encoded.remove_prefix(take);
      column_ += take;
      if (column_ == kLineLength) {
        text.append(kLineBreak);
        column_ = 0;
      }
    }
    return text;
  }

 private:
  size_t column_ = 0;
};

void Encode(TExternStream& source, TExternStream& target) {
  std::array<unsigned char, kEncodeChunk> chunk;
  std::array<unsigned char, kEncodeChunk / 3 * 4 + 1> encoded;  // with the codec's closing zero
  TLineBreaker lines;
  for (;;) {
    const size_t read = source.Read(chunk.data(), chunk.size());
    if (read == 0) return;
    const int length = EVP_EncodeBlock(encoded.data(), chunk.data(), static_cast<int>(read));
    const std::string text =
        lines.Lines(std::string_view(reinterpret_cast<const char*>(encoded.data()), static_cast<size_t>(length)));
    target.Write(text.data(), text.size());
    if (read < chunk.size()) return;
  }
}

bool IsBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// How many bytes the group of four characters lacks ("=" at its end); raises for a "=" elsewhere.
size_t FillOf(std::string_view group) {
  if (group[0] == '=' || group[1] == '=' || (group[2] == '=' && group[3] != '='))
    RaiseBadText("символ \"=\" внутри группы \"" + std::string(group) + "\"");
  return group[3] != '=' ? 0 : group[2] == '=' ? 2 : 1;
}

// Decodes the whole groups of `text` into bytes and leaves the characters of an unfinished
// group in it. A run of groups goes to the codec at once; a filled group closes its run, as
// the codec counts fill characters as zero bits.
std::string DecodeGroups(std::string& text) {
  const size_t whole = text.size() / 4 * 4;
  std::string bytes;
  bytes.reserve(whole / 4 * 3);
  std::array<unsigned char, kDecodeChunk / 4 * 3 + 3> decoded;
  size_t runStart = 0;
  for (size_t group = 0; group < whole; group += 4) {
    const size_t fill = FillOf(std::string_view(text).substr(group, 4));
    const size_t runEnd = group + 4;
    if (fill == 0 && runEnd < whole && runEnd - runStart < kDecodeChunk) continue;
    const int length = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(text.data() + runStart),
                                       static_cast<int>(runEnd - runStart));
    if (length < 0) RaiseBadText("кодек отверг группу");
    bytes.append(reinterpret_cast<const char*>(decoded.data()), static_cast<size_t>(length) - fill);
    runStart = runEnd;
  }
  text.erase(0, whole);
  return bytes;
}

void Decode(TExternStream& source, TExternStream& target) {
  std::array<char, kDecodeChunk> chunk;
  std::string pending;
  for (;;) {
    const size_t read = source.Read(chunk.data(), chunk.size());
    for (size_t i = 0; i < read; ++i)
      if (IsBase64Character(chunk[i])) pending.push_back(chunk[i]);
    const std::string bytes = DecodeGroups(pending);
    target.Write(bytes.data(), bytes.size());
    if (read < chunk.size()) break;
  }
  if (pending.empty()) return;
  if (pending.size() == 1) RaiseBadText("текст обрывается на одиночном символе \"" + pending + "\"");
  pending.append(4 - pending.size(), '=');
  const std::string bytes = DecodeGroups(pending);
  target.Write(bytes.data(), bytes.size());
}

}  // namespace

void TEncodingHelper::EncodeStream(IStream* source, IStream* target) {
  TExternStream in = Wrap(source), out = Wrap(target);
  Encode(in, out);
}

void TEncodingHelper::DecodeStream(IStream* source, IStream* target) {
  TExternStream in = Wrap(source), out = Wrap(target);
  Decode(in, out);
}

std::string TEncodingHelper::EncodeString(const std::string& text) {
  auto source = MakeCom<TMemoryStream>(Utf8ToCp1251(text));
  auto target = MakeCom<TMemoryStream>();
  EncodeStream(source.Get(), target.Get());
  return target->Bytes();
}

std::string TEncodingHelper::DecodeString(const std::string& text) {
  auto source = MakeCom<TMemoryStream>(text);
  auto target = MakeCom<TMemoryStream>();
  DecodeStream(source.Get(), target.Get());
  return Cp1251ToUtf8(target->Bytes());
}

}  // namespace mv
