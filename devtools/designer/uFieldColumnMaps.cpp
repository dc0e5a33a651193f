/*
 * Converts the texts that name a field's columns between their comma and "+" forms, and maps of
 * fields to columns between text and items. Splitting goes through one helper that trims each
 * item, and joining through another, so a round trip also tidies spaces and drops empty items.
 */
#include "devtools/designer/uFieldColumnMaps.h"

#include <cctype>

#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// Each character of `separators` splits on its own, so "A, B+C" cut at ",+" gives A, B and C. The
// loop runs while start <= size so that the empty item after a trailing separator is seen too;
// dropEmpty then discards it.
std::vector<std::string> SplitAt(std::string_view text, std::string_view separators, bool dropEmpty) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    std::string item = Trim(text.substr(start, end - start));
    if (!item.empty() || !dropEmpty) items.push_back(std::move(item));
    start = end + 1;
  }
  return items;
}

// The separator depends on the text so far being non-empty, so the items should not be empty:
// split lists have no empty ones, and a map item holds at least "=".
std::string Joined(const std::vector<std::string>& items, char separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

}  // namespace

std::vector<std::string> SplitColumnList(std::string_view list) { return SplitAt(list, ",+", true); }

std::string ToPlusForm(std::string_view commaList) { return Joined(SplitColumnList(commaList), '+'); }

std::string ToCommaForm(std::string_view plusList) { return Joined(SplitColumnList(plusList), ','); }

bool IsBlobColumnList(std::string_view list) {
  const std::string trimmed = Trim(list);
  // The size test keeps index 4 in range, so "BLOB" alone answers false and "blob1" true. The cast
  // is needed because isdigit is undefined for negative char values.
  return trimmed.size() > 4 && StartsText("BLOB", trimmed) && std::isdigit(static_cast<unsigned char>(trimmed[4]));
}

// Cuts at commas only, which keeps the "+" of a column list inside its item: "name=A+B,name2"
// gives name with A+B, and name2 with empty columns.
std::vector<TFieldMapItem> SplitFieldMap(std::string_view map) {
  std::vector<TFieldMapItem> items;
  for (const std::string& text : SplitAt(map, ",", true)) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
      items.push_back({text, {}});
    else
      items.push_back({Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))});
  }
  return items;
}

std::string MapItemText(const TFieldMapItem& item) { return item.field + "=" + item.columns; }

std::string JoinFieldMap(const std::vector<TFieldMapItem>& items) {
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const TFieldMapItem& item : items) texts.push_back(MapItemText(item));
  return Joined(texts, ',');
}

// The "=" belongs to the compared prefix, so "Name" does not match the item "Name2=A".
int IndexOfMapItem(const std::vector<std::string>& items, std::string_view field) {
  const std::string prefix = std::string(field) + "=";
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> MapItemTexts(std::string_view map) { return SplitAt(map, ",", true); }

}  // namespace mv
