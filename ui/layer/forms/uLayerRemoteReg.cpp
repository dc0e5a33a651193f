/*
 * Stores, loads and deletes one grid's view settings in the project's registry, under a node built
 * from the login and the layer's alias. Each operation finds the root afresh through the layer's
 * customizer, then hands the node to the grid settings functions. Loading asks for the root as
 * optional, while saving and deleting require it, so their confirmation appears only after the
 * work went through.
 */
#include "ui/layer/forms/uLayerRemoteReg.h"

#include <algorithm>

#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerRemoteReg";

}  // namespace

std::string TLayerRemoteReg::NodePath() {
  std::string alias = layer_->GetDescription()->Get_Alias();
  // The backslash separates nodes, so alias "A.B" becomes node B inside node A.
  std::replace(alias.begin(), alias.end(), '.', '\\');
  return "Бюджет\\Пользователи\\" + OperatingSystemLoginNode() + "\\Слои\\" + alias;
}

ComPtr<IRegistryNode> TLayerRemoteReg::Root(bool required) {
  ComPtr<ILayerCustomizer> customizer = layer_->GetCustomizer();
  return SettingsRegistryRoot(customizer ? customizer->GetProjectObject().Get() : nullptr, required, kSender);
}

void TLayerRemoteReg::LoadViewSettings(TCoolGrid& grid) {
  ComPtr<IRegistryNode> root = Root(false);
  if (!root) return;
  LoadGridViewSettings(root->FindNode(NodePath()), gridName_, grid);
}

void TLayerRemoteReg::SaveViewSettings(TCoolGrid& grid) {
  SaveGridViewSettings(*Root(true)->CreateNode(NodePath()), gridName_, grid);
  Confirm("Настройки сохранены");
}

void TLayerRemoteReg::DeleteViewSettings() {
  // Only the grid's two values go: the node also holds the nodes of longer aliases.
  DeleteGridViewSettings(Root(true)->FindNode(NodePath()), gridName_);
  Confirm("Настройки удалены");
}

void TLayerRemoteReg::Confirm(const std::string& text) {
  if (showMessages) GetDialogService()->Ask({"", text, TDialogIcon::Information, dbOK});
}

}  // namespace mv
