// The BLOB text codec: its fixed examples, every byte value, the choice of the default high bit,
// the length formulas, lenient markers and the refusal of dangling ones.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "sync/uBlobTextCodec.h"

using namespace mv;

namespace {

// The temporary stream lives until the end of the full expression, so the raw pointer stays valid
// throughout the call.
std::string Encode(const std::string& bytes) { return BlobToText(MakeCom<TMemoryStream>(bytes).Get()); }

// The target starts empty, which is what makes its final size comparable with the returned count.
// Failures of the decoder pass through to the caller.
std::string Decode(const std::string& text, int64_t* count = nullptr) {
  auto target = MakeCom<TMemoryStream>();
  const int64_t written = TextToBlobStream(text, target.Get());
  if (count) *count = written;
  EXPECT_EQ(static_cast<uint64_t>(written), target->Bytes().size()) << "the count is the bytes written";
  return target->Bytes();
}

// Takes int values so that bytes above 0x7F can be listed without a narrowing error.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

// When high bytes outnumber low ones, a leading colon makes high the default and each low byte
// costs a marker. For 00 80 FF that is 1 + 2 + 2 * 1 = 5. A tie keeps low as the default: two of
// each give 2 * 2 + 2 = 6.
size_t ExpectedLength(const std::string& bytes) {
  size_t high = 0;
  for (unsigned char c : bytes) high += c >= 0x80;
  const size_t low = bytes.size() - high;
  return bytes.empty() ? 0 : high > low ? 1 + high + 2 * low : 2 * high + low;
}

// The fixed seed yields the same bytes on every run, so a failure can be repeated.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(BlobTextCodec, EncodesAndDecodesTheTableOfCases) {
  std::string all;
  for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;  // windows-1251; empty: only the round trip and the length are checked
  };
  // In ":!00." the colon sets the high default, "!0" is the exception 00, and the plain "0" and
  // "." are 80 and FF. In "1!12!2" low is the default, so the markers stand before 81 and 82.
  const Case cases[] = {
      {"abc", "abc", Utf8ToCp1251("где")},
      {"00 80 FF", Bytes({0x00, 0x80, 0xFF}), ":!00."},
      {"equal high and low", Bytes({0x01, 0x81, 0x02, 0x82}), "1!12!2"},
      {"only high", Bytes({0x80, 0xFF, 0xC1}), Utf8ToCp1251(":0.Г")},
      {"only low", Bytes({0x7E, 0x7F, 0x3E}), Utf8ToCp1251("_.А")},
      {"all 256 in order", all, ""},
      {"1 MB random", RandomBytes(1 << 20, 7), ""},
  };
  for (const Case& c : cases) {
    const std::string text = Encode(c.bytes);
    if (!c.text.empty()) EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(text.size(), ExpectedLength(c.bytes)) << c.what;
    EXPECT_EQ(Decode(text), c.bytes) << c.what;
  }
  // A lone byte below 0x80 takes one character; from 0x80 up it takes two, the colon and its
  // letter.
  for (int value = 0; value < 256; ++value) {
    const std::string one(1, static_cast<char>(value));
    const std::string text = Encode(one);
    EXPECT_EQ(text.size(), ExpectedLength(one)) << value;
    EXPECT_EQ(Decode(text), one) << value;
  }
}

TEST(BlobTextCodec, EveryLetterReadsAsItsValueAndOtherCharactersAs127) {
  for (int value = 0; value < 256; ++value) {
    // The letter carries only the low seven bits, so 0x41 and 0xC1 share one; the flag alone tells
    // them apart.
    bool high = false;
    const char letter = BlobValueLetter(static_cast<uint8_t>(value), high);
    EXPECT_EQ(high, value >= 128);
    EXPECT_EQ(BlobLetterValue(letter), value & 0x7F) << value;
  }
  // 127 is also the value of ".", so the result does not reveal that a character was unknown.
  for (char other : {':', '!', ' ', '\xA8' /* Ё */, '\xB8' /* ё */, '-', '\0'}) EXPECT_EQ(BlobLetterValue(other), 127);
}

TEST(BlobTextCodec, ASpaceIsAMarkerAndNothingIsReadPastTheText) {
  EXPECT_EQ(Decode(":!00."), Decode(": 00."));
  EXPECT_EQ(Decode("1 12 2"), Bytes({0x01, 0x81, 0x02, 0x82}));
  for (const char* empty : {"", ":"}) {
    int64_t count = -1;
    EXPECT_EQ(Decode(empty, &count), "");
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(TextToBlob(empty));
  }
  // In each text some marker is followed by the end or by another marker instead of a letter, and
  // a space counts as a marker here too.
  for (const char* dangling : {"ab!", "!", "a!!b", ": !b", "a !"})
    EXPECT_THROW(Decode(dangling), EBaseException) << dangling;
  // Seeking to the end puts the position behind "xy". The expected count of 3 covers just the
  // bytes this call adds, not the five the target then holds.
  auto target = MakeCom<TMemoryStream>(std::string("xy"));
  target->Seek(0, soFromEnd, nullptr);
  EXPECT_EQ(TextToBlobStream(Utf8ToCp1251("где"), target.Get()), 3);
  EXPECT_EQ(target->Bytes(), "xyabc") << "written at the target's position";
  EXPECT_TRUE(TextToBlob(Utf8ToCp1251("где")));
}

TEST(BlobTextCodec, NullAndEmptyStreamsEncodeAsTheEmptyText) {
  EXPECT_EQ(BlobToText(nullptr), "");
  EXPECT_EQ(Encode(""), "");
}

// A stream that grows between the encoder's two passes.
class TGrowingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // The second seek appends two bytes before it is carried out, so "abc" has become "abczz" by
  // then. The qualified base call keeps the inner seek from being counted or recursing.
  HRESULT Seek(int64_t move, uint32_t origin, uint64_t* position) override {
    if (++seeks_ == 2) {
      TMemoryStream::Seek(0, soFromEnd, nullptr);
      Write("zz", 2, nullptr);
    }
    return TMemoryStream::Seek(move, origin, position);
  }

 private:
  int seeks_ = 0;
};

TEST(BlobTextCodec, AStreamThatChangesBetweenThePassesFailsTheSizeCheck) {
  try {
    // Returning normally is the failure here; ADD_FAILURE records it without relying on the catch
    // block.
    BlobToText(MakeCom<TGrowingStream>(std::string("abc")).Get());
    ADD_FAILURE() << "no failure";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Ошибка в расчетах размера");
  }
}

}  // namespace
