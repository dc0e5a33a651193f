// The memory stream: reads and writes at the position, seeking, sizes.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/com/uStream.h"

using namespace mv;

TEST(MemoryStream, ReadsAndWritesAtThePositionAndTellsTheEnd) {
  auto stream = MakeCom<TMemoryStream>("абв");  // six bytes
  char buffer[8] = {};
  uint32_t read = 0;
  EXPECT_EQ(stream->Read(buffer, 4, &read), S_OK);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(stream->Read(buffer, 4, &read), S_FALSE) << "fewer bytes than asked: the end";
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(stream->Read(buffer, 4, &read), S_FALSE);
  EXPECT_EQ(read, 0u);

  uint64_t position = 0;
  // Two bytes back from the end of six is position 4, where the two-byte "в" starts.
  ASSERT_EQ(stream->Seek(-2, soFromEnd, &position), S_OK);
  EXPECT_EQ(position, 4u);
  uint32_t written = 0;
  // Writes bytes 4 to 9: two replace the old "в", four extend the stream to ten bytes.
  ASSERT_EQ(stream->Write("вгд", 6, &written), S_OK);
  EXPECT_EQ(written, 6u);
  EXPECT_EQ(stream->Bytes(), "абвгд") << "overwrites from the position and grows";

  ASSERT_EQ(stream->Seek(3, soFromEnd, nullptr), S_OK);
  ASSERT_EQ(stream->Write("!", 1, nullptr), S_OK);
  // Position 13 is three past the end, so three zeros and "!" make 14 bytes. The explicit length
  // keeps the string from stopping at the first zero.
  EXPECT_EQ(stream->Bytes(), std::string("абвгд\0\0\0!", 14)) << "a gap beyond the end is filled with zeros";
}

TEST(MemoryStream, RefusesPositionsOutsideWhatItCanHold) {
  auto stream = MakeCom<TMemoryStream>("abc");
  uint64_t position = 7;
  EXPECT_EQ(stream->Seek(-4, soFromEnd, &position), E_INVALIDARG);
  EXPECT_EQ(position, 7u) << "a refused seek moves nothing";
  // Adding the size of 3 to this offset would overflow a signed 64-bit position.
  EXPECT_EQ(stream->Seek(INT64_MAX, soFromEnd, nullptr), E_INVALIDARG);
  // 7 is not one of the seek origins.
  EXPECT_EQ(stream->Seek(0, 7, nullptr), E_INVALIDARG);
  // Seeking far beyond the end is allowed because it reserves nothing; the write is what fails.
  EXPECT_EQ(stream->Seek(INT64_MAX - 3, soFromBeginning, nullptr), S_OK);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer aborts on such a request instead of refusing it
  EXPECT_EQ(stream->Write("x", 1, nullptr), E_OUTOFMEMORY) << "no write that cannot be held";
  EXPECT_EQ(stream->Bytes(), "abc");
#endif

  ASSERT_EQ(stream->SetSize(1), S_OK);
  EXPECT_EQ(stream->Bytes(), "a");
  EXPECT_EQ(stream->SetSize(UINT64_MAX), E_OUTOFMEMORY);
}
