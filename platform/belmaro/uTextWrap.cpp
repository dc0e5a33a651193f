/*
 * Fills lines greedily, one paragraph at a time: a word joins the current line while the sum still
 * fits the width, counted in characters, not bytes.
 */
#include "platform/belmaro/uTextWrap.h"

#include "platform/belmaro/uText.h"

namespace mv {

std::string WrapText(const std::string& text, size_t width) {
  std::string wrapped, line;
  auto flush = [&] {
    if (!wrapped.empty()) wrapped += "\r\n";
    wrapped += line;
    line.clear();
  };
  for (const auto& paragraph : SplitText(text, '\n')) {
    std::string rest = paragraph;
    if (!rest.empty() && rest.back() == '\r') rest.pop_back();
    for (const auto& word : SplitText(rest, ' ')) {
      // The 1 is the joining blank: at width 5, "ab" and "cd" stay together.
      if (!line.empty() && CharacterCount(line) + 1 + CharacterCount(word) > width) flush();
      line += (line.empty() ? "" : " ") + word;
    }
    flush();
  }
  return wrapped;
}

}  // namespace mv
