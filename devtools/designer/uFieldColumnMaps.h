#pragma once
// Column lists and field maps of layer field descriptions.
//
// A field keeps its value in one column or in several: its description names them as a comma
// list ("A,B"). Between the steps of a data move a field's columns are written with "+"
// ("A+B"), and a map of fields to columns is a comma list of items "name=A+B". A list that begins
// with "BLOB" and a digit names the blob table, whose values never move with the columns.
// Pure functions; any thread.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv {

// The columns of a list written with "," or "+", each trimmed; empty items are dropped.
std::vector<std::string> SplitColumnList(std::string_view list);
// "A,B" as "A+B", and back.
std::string ToPlusForm(std::string_view commaList);
std::string ToCommaForm(std::string_view plusList);
// Whether the list begins with "BLOB" (any case) followed by a digit.
bool IsBlobColumnList(std::string_view list);

// One item of a map: the field's name and its columns (in the "+" form the map holds them).
struct TFieldMapItem {
  std::string field;
  std::string columns;
};
// The items of a map ("name=A+B,name2=C"); an item without "=" names a field without columns.
std::vector<TFieldMapItem> SplitFieldMap(std::string_view map);
std::string JoinFieldMap(const std::vector<TFieldMapItem>& items);
// The item text "name=columns".
std::string MapItemText(const TFieldMapItem& item);
// The index of the first item text that begins with `field` and "=" (case-sensitive), or -1.
int IndexOfMapItem(const std::vector<std::string>& items, std::string_view field);
// The items of a map as texts (the map split at its commas).
std::vector<std::string> MapItemTexts(std::string_view map);

}  // namespace mv
