/*
 * Moves a grid's column state and sort marks between the grid and two text values of a registry
 * node. Loading applies the state first and the sort marks second, ending with one re-sort.
 * GridSortText writes the format that ApplyGridSortText parses, so the two have to change
 * together. The suffixes are shared by loading, saving and deleting, and changing one would orphan
 * values already stored.
 */
#include "ui/layer/forms/uGridViewSettings.h"

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "ui/layer/paint/uGridColumnsState.h"

namespace mv {

namespace {

constexpr const char* kStateSuffix = "_State";
constexpr const char* kSortSuffix = "_Sort";

// A nil node, a missing value and a null or empty value all come out as an empty text, so the
// loader needs no separate case for settings never saved.
std::string ReadText(const ComPtr<IRegistryNode>& node, const std::string& name) {
  ComPtr<IRegistryNode> value = node ? node->FindNode(name) : ComPtr<IRegistryNode>();
  if (!value) return {};
  const Variant text = value->Value();
  return text.IsNullOrEmpty() ? std::string() : text.AsString();
}

void WriteText(IRegistryNode& node, const std::string& name, const std::string& text) {
  ComPtr<IRegistryNode> value = node.CreateNode(name);
  value->SetValueType(rvtString);
  value->SetValue(Variant(text));
}

}  // namespace

ComPtr<IRegistryNode> SettingsRegistryRoot(IUnknown* project, bool required, const char* sender) {
  ComPtr<IRegistry> registry = QueryAs<IRegistry>(project);
  ComPtr<IRegistryNode> root = registry ? registry->Root() : ComPtr<IRegistryNode>();
  if (!root && required) throw EBaseException(sender, kRemoteRegistryError, "OpenSettingsNode");
  return root;
}

void LoadGridViewSettings(const ComPtr<IRegistryNode>& node, const std::string& gridName, TCoolGrid& grid) {
  // The sort marks are set after the column state because they are looked up among the grid's
  // columns, and the re-sort at their end then works on the final columns.
  SetGridColumnsState(&grid, ReadText(node, gridName + kStateSuffix));
  ApplyGridSortText(grid, ReadText(node, gridName + kSortSuffix));
}

void SaveGridViewSettings(IRegistryNode& node, const std::string& gridName, TCoolGrid& grid) {
  WriteText(node, gridName + kStateSuffix, GetGridColumnsState(&grid, ""));
  WriteText(node, gridName + kSortSuffix, GridSortText(grid));
}

void DeleteGridViewSettings(const ComPtr<IRegistryNode>& node, const std::string& gridName) {
  if (!node) return;
  for (const char* suffix : {kStateSuffix, kSortSuffix})
    if (ComPtr<IRegistryNode> value = node->FindNode(gridName + suffix)) value->Remove();
}

std::string GridSortText(TCoolGrid& grid) {
  std::vector<std::string> entries;
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TCoolGridColumn& column = columns.Column(i);
    // Unsorted columns can be left out because applying a sort text first sets every column to 0.
    // Columns without a field name are left out because the lookup on loading goes by that name.
    if (!column.FieldName().empty() && column.sortDirection != 0)
      entries.push_back("\"" + column.FieldName() + "=" + std::to_string(column.sortDirection) + "\"");
  }
  return JoinText(entries, ",");
}

void ApplyGridSortText(TCoolGrid& grid, const std::string& text) {
  TCoolGridColumns& columns = grid.GetActiveColumns();
  // Clearing first makes the text the whole truth: columns it does not name end unsorted, and an
  // empty text removes the sort.
  for (int32_t i = 0; i < columns.Count(); ++i) columns.Column(i).sortDirection = 0;
  for (const std::string& entry : ReadCommaList(text)) {
    TCoolGridColumn* column = grid.ColumnByFieldName(ExtractPairName(entry));
    if (!column) continue;
    int64_t direction = 0;
    column->sortDirection = TryStrToInt(ExtractPairValue(entry, false), direction) ? static_cast<int>(direction) : 0;
  }
  // One re-sort after all marks are set, also when the text was empty, so that a removed sort
  // takes effect.
  grid.ResortColumns();
}

}  // namespace mv
