/*
 * Turns bytes into single-byte text and back: one letter for the low seven bits, with a marker
 * before it where the high bit departs from the text's default. One table serves both directions.
 * Encoding reads the stream twice, first to count high and low bytes and fix the exact length,
 * then to fill the text. Decoding checks the whole text before it touches the target, then writes
 * through a block buffer.
 */
#include "sync/uBlobTextCodec.h"

#include <array>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uHResult.h"

namespace mv {

namespace {

constexpr const char* kSender = "uBlobTextCodec";
constexpr uint32_t kBlockSize = 2048;
constexpr char kColon = ':';
constexpr char kMarker = '!';

// 1 for a marker, else 0: the loops add it instead of branching on data as random as the bytes.
constexpr size_t IsMarker(char c) { return static_cast<size_t>(c == kMarker) | static_cast<size_t>(c == ' '); }

struct TAlphabet {
  std::array<char, 128> letters{};
  std::array<uint8_t, 256> values{};

  constexpr TAlphabet() {
    struct Range {
      int first, last, letter;
    };
    constexpr Range ranges[] = {{0, 9, 0x30}, {10, 35, 0x41}, {36, 61, 0x61}, {62, 93, 0xC0}, {94, 125, 0xE0}, {126, 126, 0x5F}};
    // Filled before the ranges are applied, so a character that no range covers reads as 127.
    for (uint8_t& value : values) value = 127;
    letters[127] = 0x2E;
    for (const Range& range : ranges)
      for (int value = range.first; value <= range.last; ++value) {
        // Value 37 lies in the range that starts at 36, so its letter is 0x61 + 37 - 36 = 0x62,
        // "b".
        const int letter = range.letter + value - range.first;
        letters[value] = static_cast<char>(letter);
        values[letter] = static_cast<uint8_t>(value);
      }
  }
};

constexpr TAlphabet kAlphabet;

// Reads the stream from its start in blocks, handing each block to `take`.
template <class Take>
void ReadBlocks(IStream& stream, Take take) {
  CheckHResult(stream.Seek(0, soFromBeginning, nullptr));
  uint8_t block[kBlockSize];
  for (;;) {
    uint32_t read = 0;
    CheckHResult(stream.Read(block, kBlockSize, &read));
    take(block, read);
    // A short read ends the stream. A length that is a multiple of 2048 costs one more call with a
    // count of 0, which `take` must accept.
    if (read < kBlockSize) return;
  }
}

[[noreturn]] void RefuseText(size_t position) {
  throw EBaseException(kSender,
                       "Неверный текст значения BLOB: за знаком-разделителем в позиции " + std::to_string(position + 1) +
                           " нет буквы",
                       "TextToBlobStream");
}

}  // namespace

// Where char is signed, a Cyrillic letter would index below the table without the cast.
uint8_t BlobLetterValue(char letter) { return kAlphabet.values[static_cast<uint8_t>(letter)]; }

char BlobValueLetter(uint8_t byte, bool& high) {
  high = (byte & 0x80) != 0;
  return kAlphabet.letters[byte & 0x7F];
}

std::string BlobToText(IStream* stream) {
  std::string text;
  if (!stream) return text;
  uint64_t high = 0, total = 0;
  ReadBlocks(*stream, [&](const uint8_t* block, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) high += block[i] >> 7;
    total += count;
  });
  if (total == 0) return text;
  const uint64_t low = total - high;
  const bool defaultHigh = high > low;
  // Bytes 0x81 0x82 0x01 give high 2 and low 1, so 1 + 2 + 2 = 5 characters: ":12!1". On a tie the
  // colon would only add a character.
  const uint64_t length = defaultHigh ? 1 + high + 2 * low : 2 * high + low;
  text.resize(length);
  char* out = text.data();
  size_t at = 0;
  if (defaultHigh) out[at++] = kColon;
  const size_t defaultBit = defaultHigh ? 1 : 0;
  auto sizeError = [] { return EBaseException(kSender, "Ошибка в расчетах размера", "BlobToText"); };
  ReadBlocks(*stream, [&](const uint8_t* block, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t byte = block[i];
      const size_t marked = (byte >> 7) ^ defaultBit;
      // Checked before the write, so a stream that grew between the passes cannot run past the
      // text.
      if (at + 1 + marked > length) throw sizeError();
      out[at] = kMarker;  // kept only when the byte is marked, else the letter takes its place
      at += marked;
      out[at++] = kAlphabet.letters[byte & 0x7F];
    }
  });
  if (at != length) throw sizeError();
  return text;
}

int64_t TextToBlobStream(std::string_view text, IStream* target) {
  if (text.empty()) return 0;
  const bool defaultHigh = text.front() == kColon;
  const size_t start = defaultHigh ? 1 : 0;
  // Well-formed when no marker is the last character or follows another one.
  size_t markers = 0, doubled = 0, previous = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const size_t marker = IsMarker(text[i]);
    markers += marker;
    doubled |= marker & previous;
    previous = marker;
  }
  if (doubled || previous) {
    // Steps group by group to the first faulty marker: in "1!!2" it stops at index 1, reported as
    // position 2.
    size_t at = start;
    while (at + 1 < text.size() && !(IsMarker(text[at]) && IsMarker(text[at + 1]))) at += 1 + IsMarker(text[at]);
    RefuseText(at);
  }
  const int64_t count = static_cast<int64_t>(text.size() - start - markers);
  if (count == 0) return 0;

  uint64_t position = 0;
  // The size counts from the start of the stream, so the bytes before the current position must be
  // added in.
  CheckHResult(target->Seek(0, soFromCurrent, &position));
  CheckHResult(target->SetSize(position + static_cast<uint64_t>(count)));
  const uint8_t defaultBit = defaultHigh ? 0x80 : 0;
  uint8_t block[kBlockSize];
  uint32_t filled = 0;
  auto flush = [&] {
    CheckHResult(target->Write(block, filled, nullptr));
    filled = 0;
  };
  for (size_t i = start; i < text.size(); ++i) {
    const size_t marker = IsMarker(text[i]);
    // Moves from the marker to its letter; the check above guarantees that there is one.
    i += marker;
    // After a leading ":" a marked "1" gives 0x80 ^ 0x80 = 0 for the high bit, so the byte is
    // 0x01.
    block[filled++] = static_cast<uint8_t>(BlobLetterValue(text[i]) | (defaultBit ^ (marker << 7)));
    if (filled == kBlockSize) flush();
  }
  if (filled > 0) flush();
  return count;
}

ComPtr<IStream> TextToBlob(std::string_view text) {
  auto stream = MakeCom<TMemoryStream>();
  if (TextToBlobStream(text, stream.Get()) == 0) return {};
  return stream;
}

}  // namespace mv
