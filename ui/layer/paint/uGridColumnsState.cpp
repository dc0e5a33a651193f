/*
 * Saves the look of a grid's columns as one text and applies such a text again. The text is a
 * comma list of name=state items, the first one holding the grouping. Each state is a row of
 * key:value entries separated by backslashes. GetGridColumnsState builds it with ColumnState and
 * SavedNames, while SetGridColumnsState cuts it up with SplitEntries and hands each entry to
 * ApplyEntry. Keys written by ColumnState have to be known to ApplyEntry, or the setting is
 * silently lost on loading.
 */
#include "ui/layer/paint/uGridColumnsState.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/qt/uCoolGridLayout.h"

namespace mv {

namespace {

// The grouping shares the list with the columns, so its item is named by a single backslash to
// keep it apart from field names.
constexpr const char* kGroupingItemName = "\\";
constexpr const char* kGroupingKey = "Группировка";
constexpr const char* kPickListKey = "СписокВозможныхЗначений";
constexpr int kPickListOption = 3;  // a column offering its pick list in the state (bit value 8)
constexpr int kTitleMarked = 0;     // title option: the title is marked

using TItems = std::vector<std::pair<std::string, std::string>>;

std::string Flag(bool on) { return on ? "1" : "0"; }

int FontBits(const QFont& font) {
  return (font.bold() ? FontStyle::Bold : 0) | (font.italic() ? FontStyle::Italic : 0) |
         (font.underline() ? FontStyle::Underline : 0) | (font.strikeOut() ? FontStyle::StrikeOut : 0);
}

// Counterpart of FontBits. All four styles are set, so a style missing from the bits is switched
// off.
void SetFontBits(QFont& font, int bits) {
  font.setBold(bits & FontStyle::Bold);
  font.setItalic(bits & FontStyle::Italic);
  font.setUnderline(bits & FontStyle::Underline);
  font.setStrikeOut(bits & FontStyle::StrikeOut);
}

std::string PickListText(const std::vector<TPickItem>& items) {
  std::vector<std::string> lines;
  for (const TPickItem& item : items) lines.push_back(item.text);
  return JoinText(lines, "\r\n");
}

// The lines of an unescaped pick list; a line that was in the list before keeps its value.
std::vector<TPickItem> PickListOfText(const std::string& text, const std::vector<TPickItem>& before) {
  std::vector<TPickItem> items;
  for (std::string line : SplitText(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto known = std::find_if(before.begin(), before.end(), [&](const TPickItem& item) { return item.text == line; });
    // A new line takes its position as its value. If "A" had the value 7 before, the lines "A",
    // "B" give 7 for "A" and 1 for "B".
    items.push_back({line, known != before.end() ? known->value : static_cast<int64_t>(items.size())});
  }
  return items;
}

std::string ColumnState(TCoolGrid& grid, TCoolGridColumn& column) {
  const TGridColumn& d = column.description;
  // Free text, here the default text and the pick list, goes through EscapeText, because a bare
  // backslash would end the entry.
  std::vector<std::string> entries{
      "Индекс:" + std::to_string(grid.GetActiveColumns().IndexOf(&column)),
      "Видимость:" + Flag(column.Visible()),
      "Ширина:" + std::to_string(d.width),
      "Марка:" + Flag(HasOrdinal(d.titleOptions, kTitleMarked)),
      "ТекстовоеЗначениеПоУмолчанию:" + EscapeText(column.defaultText),
      "ЗначениеОтметкиПоУмолчанию:" + std::to_string(column.defaultCheckState),
      "Свернуто:" + Flag(d.titleCollapsed),
      "Зафиксировано:" + Flag(column.GetFixed()),
      "СтильШрифтаЗаголовка:" + std::to_string(FontBits(column.TitleFont())),
      "Сортировка:" + std::to_string(column.sortDirection)};
  if (HasOrdinal(d.options, kPickListOption) && !d.pickList.empty())
    entries.push_back(std::string(kPickListKey) + ":" + EscapeText(PickListText(d.pickList)));
  return JoinText(entries, "\\");
}

// The names a column of `field` is saved under: the mapping's, else the field's own.
std::vector<std::string> SavedNames(const std::string& mapping, const std::string& field) {
  // The mapping is a list of field=names parts separated by semicolons, where names may itself be
  // a comma list. A part without names is passed over, and the field's own name is used if no part
  // fits.
  for (const std::string& part : SplitText(mapping, ';'))
    if (SameText(Trim(ExtractPairName(part)), field))
      if (std::vector<std::string> names = ReadCommaList(ExtractPairValue(part, false)); !names.empty()) return names;
  return {field};
}

bool StartsEscapePair(char next) { return next == '\\' || next == 'n' || next == 'i' || next == 'c' || next == 'r'; }

// A column's entries: split at every backslash that does not start an escape pair.
std::vector<std::string> SplitEntries(std::string_view value) {
  // An escape pair is copied as it stands and is resolved later by UnescapeText. For example,
  // a\b\nc gives the two entries "a" and "b\nc", since only the second backslash starts a pair. A
  // new key must therefore not begin with n, i, c or r.
  std::vector<std::string> entries(1);
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      entries.back() += value[i];
    } else if (i + 1 < value.size() && StartsEscapePair(value[i + 1])) {
      entries.back() += value.substr(i, 2);
      ++i;
    } else {
      entries.emplace_back();
    }
  }
  return entries;
}

// Text that is no number raises an error, while a number too large for int is cut to the nearest
// limit.
int Number(const std::string& text) {
  int64_t value = 0;
  if (!TryStrToInt(text, value))
    throw EBaseException("SetGridColumnsState", "\"" + text + "\" не является целым числом", "SetGridColumnsState");
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

void SetOrdinal(uint32_t& set, int ordinal, bool on) {
  if (on)
    IncludeOrdinal(set, ordinal);
  else
    ExcludeOrdinal(set, ordinal);
}

void ApplyEntry(TCoolGrid& grid, TCoolGridColumn& column, const std::string& key, const std::string& value) {
  TGridColumn& d = column.description;
  TCoolGridColumns& columns = grid.GetActiveColumns();
  if (SameText(key, "Индекс")) {
    // A saved position may lie beyond the columns the grid has now: position 12 among 5 columns
    // becomes 4.
    columns.Move(columns.IndexOf(&column), std::clamp(Number(value), 0, columns.Count() - 1));
  } else if (SameText(key, "Видимость")) {
    SetOrdinal(d.options, ColumnOption::Hidden, Number(value) <= 0);
  } else if (SameText(key, "Ширина")) {
    d.width = Number(value);
  } else if (SameText(key, "Марка")) {
    SetOrdinal(d.titleOptions, kTitleMarked, Number(value) > 0);
  } else if (SameText(key, "ТекстовоеЗначениеПоУмолчанию")) {
    column.defaultText = UnescapeText(value);
  } else if (SameText(key, "ЗначениеОтметкиПоУмолчанию")) {
    int64_t state = 0;
    // Unlike the other numbers, an unreadable check state becomes 0 and raises no error.
    column.defaultCheckState = TryStrToInt(value, state) ? static_cast<int>(state) : 0;
  } else if (SameText(key, "Свернуто")) {
    d.titleCollapsed = Number(value) > 0;
  } else if (SameText(key, "Зафиксировано")) {
    grid.SetColumnFixed(column, Number(value) > 0);
  } else if (SameText(key, "СтильШрифтаЗаголовка")) {
    SetFontBits(column.TitleFont(), Number(value));
  } else if (SameText(key, "Сортировка")) {
    column.sortDirection = Number(value);
  } else if (SameText(key, kPickListKey)) {
    // Unescaping has to come first, because the list is split at its line breaks.
    d.pickList = PickListOfText(UnescapeText(value), d.pickList);
  }
}

void ApplyColumnState(TCoolGrid& grid, TCoolGridColumn& column, const std::string& value) {
  for (const std::string& entry : SplitEntries(value)) {
    const size_t colon = entry.find(':');
    // Only the first colon separates key and value, so a value may hold colons itself. An entry
    // without a colon is skipped.
    if (colon != std::string::npos) ApplyEntry(grid, column, entry.substr(0, colon), entry.substr(colon + 1));
  }
}

// Grouping entries whose columns the grid still has (a leading "+" or "-" kept); the grouping
// stays as it was when none is left.
void ApplyGrouping(TCoolGrid& grid, const std::string& value) {
  for (const std::string& entry : SplitEntries(value)) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || !SameText(entry.substr(0, colon), kGroupingKey)) continue;
    std::string list = entry.substr(colon + 1);
    // GetGridColumnsState saves the grouping with semicolons in place of commas, and this turns
    // them back before the list is read.
    std::replace(list.begin(), list.end(), ';', ',');
    std::vector<std::string> kept;
    for (const std::string& field : ReadCommaList(list)) {
      const bool signed_ = !field.empty() && (field.front() == '+' || field.front() == '-');
      if (grid.ColumnByFieldName(signed_ ? field.substr(1) : field)) kept.push_back(field);
    }
    if (!kept.empty()) grid.GroupingFields() = kept;
  }
}

// The name must occur in the items, since the result of the search is used unchecked. The caller
// takes its names from the same list, so there is always a match.
const std::string& FirstValue(const TItems& items, const std::string& name) {
  return std::find_if(items.begin(), items.end(), [&](const auto& item) { return SameText(item.first, name); })->second;
}

}  // namespace

std::string GetGridColumnsState(TCoolGrid* grid, const std::string& mapping) {
  if (!grid) return {};
  std::string grouping = CommaText(grid->GroupingFields());
  std::replace(grouping.begin(), grouping.end(), ',', ';');
  std::vector<std::string> items{std::string(kGroupingItemName) + "=" + kGroupingKey + ":" + grouping};
  TCoolGridColumns& columns = grid->GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    // A column without a field name could not be found again on loading, so it is not saved.
    if (column.FieldName().empty()) continue;
    const std::string state = ColumnState(*grid, column);
    // A column mapped to several names is saved once under each of them, with the same state.
    for (const std::string& name : SavedNames(mapping, column.FieldName())) items.push_back(name + "=" + state);
  }
  return CommaText(items);
}

void SetGridColumnsState(TCoolGrid* grid, const std::string& state) {
  if (!grid || state.empty()) return;
  TItems items;
  for (const std::string& item : ReadCommaList(state))
    items.emplace_back(ExtractPairName(item), ExtractPairValue(item, false));
  {
    TCoolGridLayout bracket(*grid);
    for (const auto& [name, value] : items) {
      if (name == kGroupingItemName) {
        if (!value.empty()) ApplyGrouping(*grid, value);
        continue;
      }
      // Names the grid doesn't have are skipped. If a name occurs twice, the state of its first
      // item is applied both times, so the later one has no effect.
      if (TCoolGridColumn* column = name.empty() ? nullptr : grid->ColumnByFieldName(name))
        ApplyColumnState(*grid, *column, FirstValue(items, name));
    }
  }
  // Runs after the block has ended the layout bracket, when the sort directions of all columns are
  // in place.
  grid->ResortColumns();
}

}  // namespace mv
