#pragma once
// A user's settings of one grid as two string values of a node of the project's settings
// registry, named after the grid's component name: "<grid>_State", the grid's column state
// (uGridColumnsState.h), and "<grid>_Sort", the sorted columns as "\"Field=direction\"" entries
// joined by ",", in column order. Whoever keeps settings chooses the node (the layer view form
// one per layer alias and login, the master-detail forms one per form and login); this unit
// reads, writes and removes the two values there. Threads: the GUI thread.

#include <string>

#include "platform/host/uHostItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

// The root of the registry `project` answers; empty when it answers none or the registry has no
// root, and then, when `required`, raises kRemoteRegistryError from `sender`.
ComPtr<IRegistryNode> SettingsRegistryRoot(IUnknown* project, bool required, const char* sender);

// Applies the grid's stored column state, then its stored sort (every column unsorted first;
// entries of columns that are gone are skipped, a direction that is no number is 0), and
// re-sorts. A nil node, or missing values, apply the empty state and no sort.
void LoadGridViewSettings(const ComPtr<IRegistryNode>& node, const std::string& gridName, TCoolGrid& grid);
// Writes the grid's two values into `node`.
void SaveGridViewSettings(IRegistryNode& node, const std::string& gridName, TCoolGrid& grid);
// Removes the grid's two values from `node` (a nil node or a missing value is no error); other
// values and sub-nodes stay.
void DeleteGridViewSettings(const ComPtr<IRegistryNode>& node, const std::string& gridName);

// The sort list of the grid's columns ("\"Код=1\",\"Сумма=2\"").
std::string GridSortText(TCoolGrid& grid);
// Sets the columns' sort marks from a sort list (the others 0) and re-sorts the grid.
void ApplyGridSortText(TCoolGrid& grid, const std::string& text);

}  // namespace mv
