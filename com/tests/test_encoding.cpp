// "Encoding": Base64 of texts and streams, its line layout, what decoding forgives and refuses,
// broken streams, and the library's calls.

#include <gmock/gmock.h>

#include <random>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uEncodingHelper.h"
#include "com/uEncodingImpl.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using namespace mv::scripttest;
using ::testing::HasSubstr;

namespace {

// Returns the text of the exception, or an empty one when nothing was raised. The checks look for
// a non-empty part of the message, so an action that wrongly succeeds fails them.
std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// A stream whose reads or writes fail, or that takes only part of a write.
class TBrokenStream : public ComImplements<ComObjectRoot, IStream> {
 public:
  enum TFault { ReadFails, WriteFails, WriteShort } fault;
  explicit TBrokenStream(TFault f) : fault(f) {}

  // Apart from ReadFails the stream reports its end at once, with no bytes read.
  HRESULT Read(void*, uint32_t, uint32_t* read) override {
    if (read) *read = 0;
    return fault == ReadFails ? E_ACCESSDENIED : S_FALSE;
  }
  // WriteShort is the subtle case: it reports success but takes only half the bytes, so a caller
  // notices only by comparing the written count with what it asked for.
  HRESULT Write(const void*, uint32_t count, uint32_t* written) override {
    if (written) *written = fault == WriteShort ? count / 2 : 0;
    return fault == WriteFails ? E_FAIL : S_OK;
  }
  // A coder that tried to move or resize the stream would get an error, so these tests also rely
  // on plain reading and writing.
  HRESULT Seek(int64_t, uint32_t, uint64_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint64_t) override { return E_NOTIMPL; }
};

// The fixed seed gives the same bytes on every run, so a failure can be repeated. All byte values
// may occur, zero included.
std::string Bytes(size_t count) {
  std::string bytes(count, '\0');
  std::mt19937 random(42);
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

}  // namespace

TEST(Encoding, TextsAreEncodedAsWindows1251InLinesOf76Characters) {
  TEncodingHelper coder;
  struct Case {
    std::string text;
    std::string encoded;
  };
  const std::string line76(76, 'Q');  // 57 bytes of "A" (0x41 0x41 0x41 -> QUFB)
  // 19 groups of 4 characters make one full line of 76, which stands for 19 × 3 = 57 bytes.
  std::string fullLine;
  for (int i = 0; i < 19; ++i) fullLine += "QUFB";
  // A line break follows every full line, even the last: 57 bytes end in a break with nothing
  // after it, and 58 bytes put the remaining one on a new line as "QQ==".
  const std::vector<Case> cases = {
      {"abc", "YWJj"},
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"Привет", "z/Do4uXy"},  // CF F0 E8 E2 E5 F2 in Windows-1251
      {std::string(57, 'A'), fullLine + "\r\n"},
      {std::string(58, 'A'), fullLine + "\r\nQQ=="},
      {std::string(114, 'A'), fullLine + "\r\n" + fullLine + "\r\n"},
  };
  // Each case is checked in both directions, so decoding must also skip the breaks that encoding
  // puts in.
  for (const Case& c : cases) {
    EXPECT_EQ(coder.EncodeString(c.text), c.encoded) << c.text.size() << " characters";
    EXPECT_EQ(coder.DecodeString(c.encoded), c.text);
  }
}

TEST(Encoding, DecodingIgnoresWhatIsNoBase64AndRefusesBrokenGroups) {
  TEncodingHelper coder;
  const std::pair<std::string, std::string> forgiven[] = {
      {"YW\r\nJj", "abc"},
      {" Y W J j ", "abc"},
      {"z/Do\t4uXy!", "Привет"},
      {"YQ==YWJj", "aabc"},  // two encodings one after the other
      {"YWI", "ab"},         // the last group without its fill
      {"", ""},
      {"\r\n", ""},
  };
  for (const auto& [text, decoded] : forgiven) EXPECT_EQ(coder.DecodeString(text), decoded) << text;

  // One character left over carries 6 bits, too few for a byte, so "Y" and the tail of "YWJjY" are
  // refused, while the three characters of "YWI" above still give two bytes. In the other cases
  // "=" stands before a data character of the same group.
  const std::pair<std::string, std::string> refused[] = {
      {"Y", "одиночном символе"},
      {"YWJjY", "одиночном символе"},
      {"Y=Q=", "внутри группы"},
      {"=WJj", "внутри группы"},
      {"YW=j", "внутри группы"},
  };
  for (const auto& [text, detail] : refused)
    EXPECT_THAT(Message([&] { coder.DecodeString(text); }), HasSubstr(detail)) << text;
}

TEST(Encoding, StreamsAreReadAndWrittenFromTheirPositionsAcrossChunkBoundaries) {
  TEncodingHelper coder;
  // 100,003 leaves 1 when divided by 3 and 25 when divided by 57, so both the last group and the
  // last line are incomplete.
  const std::string payload = Bytes(100'003);
  auto source = MakeCom<TMemoryStream>("skip" + payload);
  // Starting after "skip" shows that the coder does not rewind its source; those four bytes would
  // otherwise be in the result.
  ASSERT_EQ(source->Seek(4, soFromBeginning, nullptr), S_OK);
  auto encoded = MakeCom<TMemoryStream>("keep");
  // Writing has to begin at the end, or "keep" would be overwritten.
  ASSERT_EQ(encoded->Seek(0, soFromEnd, nullptr), S_OK);
  coder.EncodeStream(source.Get(), encoded.Get());

  const std::string text = encoded->Bytes().substr(4);
  EXPECT_EQ(encoded->Bytes().substr(0, 4), "keep");
  // Breaks stand at 76 and then every 78 characters, 76 of text and 2 of the break itself.
  for (size_t at = 76; at < text.size(); at += 78) ASSERT_EQ(text.substr(at, 2), "\r\n") << at;
  // 33,335 groups give 133,340 characters with 1,754 full lines, so the size is 133,340 + 3,508 =
  // 136,848. The integer divisions must stay in this order.
  EXPECT_EQ(text.size(), (payload.size() + 2) / 3 * 4 + (payload.size() + 2) / 3 * 4 / 76 * 2);

  auto back = MakeCom<TMemoryStream>(text);
  auto decoded = MakeCom<TMemoryStream>();
  coder.DecodeStream(back.Get(), decoded.Get());
  // Compared as a plain condition, so a mismatch does not print both payloads.
  EXPECT_TRUE(decoded->Bytes() == payload);
}

TEST(Encoding, AFailedReadOrWriteOfAStreamRaises) {
  TEncodingHelper coder;
  auto text = MakeCom<TMemoryStream>("YWJj");
  auto bytes = MakeCom<TMemoryStream>("abc");
  struct Case {
    const char* what;
    bool encode;
    ComPtr<IStream> source, target;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"encode, read", true, MakeCom<TBrokenStream>(TBrokenStream::ReadFails), bytes, "Ошибка чтения из потока"},
      {"decode, read", false, MakeCom<TBrokenStream>(TBrokenStream::ReadFails), text, "Ошибка чтения из потока"},
      {"encode, write", true, bytes, MakeCom<TBrokenStream>(TBrokenStream::WriteFails), "Ошибка записи в поток"},
      {"decode, short write", false, text, MakeCom<TBrokenStream>(TBrokenStream::WriteShort), "Ошибка записи в поток"},
  };
  for (const Case& c : cases) {
    // The two good streams are shared by the cases and may have been moved by an earlier one, so
    // both go back to the start before each.
    text->Seek(0, soFromBeginning, nullptr);
    bytes->Seek(0, soFromBeginning, nullptr);
    EXPECT_THAT(Message([&] {
                  if (c.encode)
                    coder.EncodeStream(c.source.Get(), c.target.Get());
                  else
                    coder.DecodeStream(c.source.Get(), c.target.Get());
                }),
                HasSubstr(c.message))
        << c.what;
  }
}

TEST(Encoding, TheLibraryHandsOutACoderAndCallsItWithStreamsAndTexts) {
  auto library = MakeCom<TEncodingImpl>().As<IScriptLibrary>();
  TTestCallContext made;
  // Member 1 of class 0, the library's own functions, makes the coder and leaves it in the slot. A
  // `handled` of -1 means the call was served, 0 that it was not.
  ASSERT_EQ(CallLibrary(*library, made, 1, 0).handled, -1);
  const ComPtr<IUnknown> coder = made.slot.AsUnknown();
  ASSERT_TRUE(coder.As<IEncodingHelper>());

  // Every call gets a context of its own, so no result or error is carried over from the one
  // before.
  TTestCallContext encodeText;
  encodeText.self = coder;
  encodeText.args = {Variant("Привет")};
  ASSERT_EQ(CallLibrary(*library, encodeText, 3, TEncodingImpl::kCoderClass).code, S_OK);
  EXPECT_EQ(encodeText.slot.AsString(), "z/Do4uXy");

  auto source = MakeCom<TMemoryStream>("z/Do4uXy");
  auto target = MakeCom<TMemoryStream>();
  TTestCallContext decodeStream;
  decodeStream.self = coder;
  decodeStream.args = {Variant(source.As<IUnknown>()), Variant(target.As<IUnknown>())};
  ASSERT_EQ(CallLibrary(*library, decodeStream, 2, TEncodingImpl::kCoderClass).code, S_OK);
  EXPECT_EQ(target->Bytes(), "\xCF\xF0\xE8\xE2\xE5\xF2") << "streams carry bytes as they are";
  EXPECT_TRUE(decodeStream.slot.IsEmpty()) << "no result";

  // The coder stands in as an object that is no stream, which must give an error code and not a
  // crash.
  TTestCallContext notAStream;
  notAStream.self = coder;
  notAStream.args = {Variant(coder), Variant(target.As<IUnknown>())};
  EXPECT_EQ(CallLibrary(*library, notAStream, 1, TEncodingImpl::kCoderClass).code, E_NOINTERFACE);

  // Member 9 does not exist on the coder and still counts as served, while an unknown function of
  // class 0 does not.
  TTestCallContext unknownMember;
  unknownMember.self = coder;
  EXPECT_EQ(CallLibrary(*library, unknownMember, 9, TEncodingImpl::kCoderClass).handled, -1)
      << "every member of the coder counts as served";
  EXPECT_EQ(CallLibrary(*library, unknownMember, 2, 0).handled, 0);

  // `self` stays unset here, and the message names the class and method as a script would write
  // them.
  TTestCallContext onNothing;
  onNothing.args = {Variant("abc")};
  EXPECT_EQ(CallLibrary(*library, onNothing, 3, TEncodingImpl::kCoderClass).error,
            "АБЛ: попытка вызвать метод у несуществующего объекта [Кодировщик.КодироватьСтроку]");
}
