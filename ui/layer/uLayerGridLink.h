#pragma once
// TLayerGridLink: a layer shown in a grid (and optionally driven by a navigator). The grid reads
// the layer's own dataset through a data source (no copy), its columns come from the layer's
// customizer (CustomizeGrid into the grid's IGridColumns), and the grid asks the layer about its
// cells (colours, hints and the edit button) and whether its Insert and Delete keys may act; the
// navigator asks whether insert, delete and edit are allowed now. Save posts a pending edit and
// commits the layer: a refused save raises and leaves every change pending, so the user may retry
// it.
//
// Threads: the GUI thread. Errors: those of the layer.

#include <memory>

#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDBNavigator.h"

namespace mv {

class TLayerGrid;

// The grid side of `layer` (uLayerGrid.h), holding the layer while it is held; empty for an
// empty layer. Raises "У слоя нет настройщика" for a layer without the engine's customizer.
std::shared_ptr<TLayerGrid> LayerGridOf(ComPtr<ILayer> layer);
// The grid asks `layerGrid` about its cells from now on: colours, hints and what the edit button
// does (for a handbook field, the handbook dialog; several records chosen fill several lines) and
// whether its Insert and Delete keys may add or delete a record (as the navigator's buttons). The
// grid holds it until hooked again; an empty one takes the hooks away.
void HookGridToLayer(TCoolGrid& grid, std::shared_ptr<TLayerGrid> layerGrid);

class TLayerGridLink {
 public:
  explicit TLayerGridLink(TCoolGrid& grid, TDBNavigatorEx* navigator = nullptr);
  ~TLayerGridLink();
  TLayerGridLink(const TLayerGridLink&) = delete;
  TLayerGridLink& operator=(const TLayerGridLink&) = delete;

  // Shows the layer (an empty pointer clears the grid). The layer must be open.
  void SetLayer(ComPtr<ILayer> layer);
  ILayer* Layer() const { return layer_.Get(); }
  TDataSource& Source() { return source_; }
  // Posts a pending edit and commits the layer's changes.
  void Save();

 private:
  void InstallNavigatorHooks();

  TCoolGrid& grid_;
  TDBNavigatorEx* navigator_;
  TDataSource source_;
  ComPtr<ILayer> layer_;
  std::shared_ptr<TLayerGrid> layerGrid_;
};

}  // namespace mv
