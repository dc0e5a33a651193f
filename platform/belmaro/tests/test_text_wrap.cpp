/*
 * Checks WrapText with small exact cases and one text of 100000 words, whose result is cut again
 * at each CRLF to count and measure its lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/belmaro/uTextWrap.h"

using namespace mv;

TEST(TextWrap, LongTextsWrapAtBlanks) {
  EXPECT_EQ(WrapText("short text", 100), "short text");
  EXPECT_EQ(WrapText("aa bb cc", 5), "aa bb\r\ncc");
  EXPECT_EQ(WrapText("абвгд еж", 5), "абвгд\r\nеж") << "characters, not bytes";
  EXPECT_EQ(WrapText("longerword x", 4), "longerword\r\nx");
  EXPECT_EQ(WrapText("a\r\nb", 100), "a\r\nb");
  EXPECT_EQ(WrapText(std::string(1000000, 'x'), 100).size(), 1000000u) << "one word stays whole";
  std::string words;
  for (int i = 0; i < 100000; ++i) words += "ab ";
  const std::string wrapped = WrapText(words, 100);
  size_t lines = 0, longest = 0;
  // The bound includes the size, so an empty line after a final break would count too.
  for (size_t start = 0; start <= wrapped.size(); ++lines) {
    size_t end = wrapped.find("\r\n", start);
    if (end == std::string::npos) end = wrapped.size();
    longest = std::max(longest, end - start);
    start = end + 2;
  }
  // 33 words take 33 * 3 - 1 = 98 characters and a 34th would make 101; 100000 words fill 3030
  // such lines and leave 10 words for the last.
  EXPECT_EQ(lines, 3031u) << "lines of 33 words";
  EXPECT_LE(longest, 100u);
}
