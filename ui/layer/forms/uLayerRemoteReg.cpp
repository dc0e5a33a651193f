#include "ui/layer/forms/uLayerRemoteReg.h"

#include <algorithm>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "ui/layer/paint/uGridColumnsState.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerRemoteReg";

std::string ReadText(const ComPtr<IRegistryNode>& node, const std::string& name) {
  ComPtr<IRegistryNode> value = node ? node->FindNode(name) : ComPtr<IRegistryNode>();
  if (!value) return {};
  const Variant text = value->Value();
  return text.IsNullOrEmpty() ? std::string() : text.AsString();
}

void WriteText(const ComPtr<IRegistryNode>& node, const std::string& name, const std::string& text) {
  ComPtr<IRegistryNode> value = node->CreateNode(name);
  value->SetValueType(rvtString);
  value->SetValue(Variant(text));
}

}  // namespace

std::string GridSortText(TCoolGrid& grid) {
  std::vector<std::string> entries;
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TCoolGridColumn& column = columns.Column(i);
    if (!column.FieldName().empty() && column.sortDirection != 0)
      entries.push_back("\"" + column.FieldName() + "=" + std::to_string(column.sortDirection) + "\"");
  }
  return JoinText(entries, ",");
}

void ApplyGridSortText(TCoolGrid& grid, const std::string& text) {
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) columns.Column(i).sortDirection = 0;
  for (const std::string& entry : ReadCommaList(text)) {
    TCoolGridColumn* column = grid.ColumnByFieldName(ExtractPairName(entry));
    if (!column) continue;
    int64_t direction = 0;
    column->sortDirection = TryStrToInt(ExtractPairValue(entry, false), direction) ? static_cast<int>(direction) : 0;
  }
  grid.ResortColumns();
}

std::string TLayerRemoteReg::NodePath() {
  std::string alias = layer_->GetDescription()->Get_Alias();
  std::replace(alias.begin(), alias.end(), '.', '\\');
  return "Бюджет\\Пользователи\\" + OperatingSystemLoginNode() + "\\Слои\\" + alias;
}

ComPtr<IRegistryNode> TLayerRemoteReg::Root(bool required) {
  ComPtr<ILayerCustomizer> customizer = layer_->GetCustomizer();
  ComPtr<IRegistry> registry = QueryAs<IRegistry>(customizer ? customizer->GetProjectObject() : ComPtr<IUnknown>());
  ComPtr<IRegistryNode> root = registry ? registry->Root() : ComPtr<IRegistryNode>();
  if (!root && required) throw EBaseException(kSender, kRemoteRegistryError, "OpenLayerNode");
  return root;
}

void TLayerRemoteReg::LoadViewSettings(TCoolGrid& grid) {
  ComPtr<IRegistryNode> root = Root(false);
  if (!root) return;
  ComPtr<IRegistryNode> node = root->FindNode(NodePath());
  SetGridColumnsState(&grid, ReadText(node, gridName_ + "_State"));
  ApplyGridSortText(grid, ReadText(node, gridName_ + "_Sort"));
}

void TLayerRemoteReg::SaveViewSettings(TCoolGrid& grid) {
  ComPtr<IRegistryNode> node = Root(true)->CreateNode(NodePath());
  WriteText(node, gridName_ + "_State", GetGridColumnsState(&grid, ""));
  WriteText(node, gridName_ + "_Sort", GridSortText(grid));
  Confirm("Настройки сохранены");
}

void TLayerRemoteReg::DeleteViewSettings() {
  // Only the grid's two values go: the node also holds the nodes of longer aliases.
  if (ComPtr<IRegistryNode> node = Root(true)->FindNode(NodePath()))
    for (const char* suffix : {"_State", "_Sort"})
      if (ComPtr<IRegistryNode> value = node->FindNode(gridName_ + suffix)) value->Remove();
  Confirm("Настройки удалены");
}

void TLayerRemoteReg::Confirm(const std::string& text) {
  if (showMessages) GetDialogService()->Ask({"", text, TDialogIcon::Information, dbOK});
}

}  // namespace mv
