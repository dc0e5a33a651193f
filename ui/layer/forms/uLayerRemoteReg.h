#pragma once
// A user's settings of a layer's grid, kept in the project's settings registry at the node
// "Бюджет\Пользователи\<login>\Слои\<alias, its "." as "\">" (the login is the operating
// system's; a "\" in it is written as "_", so it stays one node). The node holds the grid's two
// values (uGridViewSettings.h). The settings of a layer whose alias extends this one's live in
// sub-nodes and are not touched by this one's.
//
// The layer view form makes one for each operation. The project is the one the layer's
// customizer reaches. Loading without a project, without a registry or without a registry root
// does nothing (a project need not have one); saving and deleting then raise kRemoteRegistryError.
// Threads: the GUI thread.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/forms/uGridViewSettings.h"

namespace mv {

class TLayerRemoteReg {
 public:
  // `gridName`: the component name of the grid the values are named after.
  TLayerRemoteReg(ComPtr<ILayer> layer, std::string gridName)
      : layer_(std::move(layer)), gridName_(std::move(gridName)) {}

  // The form's save and delete commands confirm with a message: "Настройки сохранены",
  // "Настройки удалены".
  bool showMessages = false;

  // Applies the stored column state, then the stored sort (every column unsorted first; entries
  // of columns that are gone are skipped, a direction that is no number is 0), and re-sorts.
  void LoadViewSettings(TCoolGrid& grid);
  void SaveViewSettings(TCoolGrid& grid);
  // Removes the two values of the grid (a missing node or value is no error).
  void DeleteViewSettings();

  // The node path below the registry root for the layer's alias and the current login.
  std::string NodePath();

 private:
  // The registry root; empty when the project has none (raising when `required`).
  ComPtr<IRegistryNode> Root(bool required);
  void Confirm(const std::string& text);

  ComPtr<ILayer> layer_;
  std::string gridName_;
};

}  // namespace mv
