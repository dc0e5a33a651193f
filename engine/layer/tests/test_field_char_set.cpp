#include <gtest/gtest.h>

#include <string>

#include "engine/layer/uFieldCharSet.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

using namespace mv;

namespace {

TEST(FieldCharSet, ListsAndRangesOfTheCharacterListForm) {
  struct Row {
    std::string expression;
    std::string allowed;
  };
  const Row rows[] = {
      {"Символы[[0..9]]", "0912345678"},
      {"Символы[[0..9]]\\d{3}", "0912345678"},
      {"Символы[[abc]]", "abc"},
      {"Символы[[а..г-]]", "аг-бв"},
      {"Символы[[..a]]", "a"},            // a range mark at the start names nothing
      {"Символы[[a..]]", "a"},            // nor at the end
      {"Символы[[z..a]]", "za"},          // a backwards range adds only its ends
      {"Символы[[a.b]]", "a.b"},          // a single point is a character
      {"^\\d+$", ""},                     // no list
      {"Символы[[]]", ""},
      {"", ""},
      {"Символы[[xy", "xy"},              // an unclosed list runs to the end
  };
  for (const auto& row : rows)
    EXPECT_EQ(FromCodePoints(GetAllowedCharSet(row.expression)), row.allowed) << row.expression;
}

TEST(FieldCharSet, ARangeOverEverythingIsRefused) {
  EXPECT_THROW(GetAllowedCharSet("Символы[[\x01..\xF4\x8F\xBF\xBF]]"), EBaseException);
  const std::string many(100000, '.');
  EXPECT_EQ(FromCodePoints(GetAllowedCharSet("Символы[[" + many + "]]")), ".") << "points between points";
}

}  // namespace
