/*
 * Connects a layer to a grid through a data source and a set of callbacks. LayerGridOf builds the
 * object that answers the grid's questions, HookGridToLayer installs it in the grid, and
 * TLayerGridLink keeps both in step with the current layer. On a change of layer the old callbacks
 * go first, then the columns are built, and the data set is connected last. The grid and the
 * navigator are held by reference and pointer only, so they must outlive the link.
 */
#include "ui/layer/uLayerGridLink.h"

#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerGrid.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/qt/uCoolGridLayout.h"
#include "ui/layer/forms/uCommitProgressRunner.h"

namespace mv {

namespace {

// A layer's grid side together with the layer it serves.
struct THeldLayerGrid {
  // Members are initialised in declaration order, so `layer` already owns the pointer when `grid`
  // takes it with layer.Get(). Swapping the two declarations would break this, and would also
  // destroy the layer before the grid side that uses it.
  THeldLayerGrid(ComPtr<ILayer> held, TLayerCustomizer& customizer) : layer(std::move(held)), grid(customizer, layer.Get()) {}
  ComPtr<ILayer> layer;
  TLayerGrid grid;
};

}  // namespace

std::shared_ptr<TLayerGrid> LayerGridOf(ComPtr<ILayer> layer) {
  if (!layer) return {};
  auto* customizer = dynamic_cast<TLayerCustomizer*>(layer->GetCustomizer().Get());
  if (!customizer) throw EBaseException("TLayerGridLink", "У слоя нет настройщика", "SetLayer");
  auto held = std::make_shared<THeldLayerGrid>(std::move(layer), *customizer);
  // The aliasing constructor points at the inner grid but shares ownership of the whole holder, so
  // the layer lives as long as any copy of the result.
  return std::shared_ptr<TLayerGrid>(held, &held->grid);
}

void HookGridToLayer(TCoolGrid& grid, std::shared_ptr<TLayerGrid> layerGrid) {
  if (!layerGrid) {
    grid.OnGetCellColors = nullptr;
    grid.OnCellHint = nullptr;
    grid.OnEditButtonClick = nullptr;
    grid.OnCellEditRefusal = nullptr;
    grid.OnRecordKeyAllowed = nullptr;
    return;
  }
  // Each callback captures its own copy of the shared pointer, which is how the grid keeps the
  // layer alive until the hooks are replaced or removed.
  grid.OnGetCellColors = [layerGrid](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    layerGrid->GetCellColors(column.description, set, colors);
  };
  grid.OnCellHint = [layerGrid](TCoolGridColumn& column, TStaticSet& set) {
    return layerGrid->StdGridHint(column.description, set);
  };
  grid.OnEditButtonClick = [layerGrid](TCoolGridColumn& column, TStaticSet& set) {
    return layerGrid->EditButtonClick(column.description, set, nullptr);
  };
  grid.OnCellEditRefusal = [layerGrid](TCoolGridColumn& column, TStaticSet&) {
    return layerGrid->LockRefusal(column.description.fieldName);
  };
  grid.OnRecordKeyAllowed = [layerGrid](TCoolGrid& shown, TStaticSet& set, TCoolGrid::TRecordKeyAction action) {
    // Any key action other than Insert is asked about as a delete.
    const int asked = action == TCoolGrid::TRecordKeyAction::Insert ? GridAction::Insert : GridAction::Delete;
    TCoolGridColumn* selected = shown.GetSelectedColumn();
    return layerGrid->CanNavigatorAction(asked, &set, selected ? &selected->description : nullptr, nullptr);
  };
}

TLayerGridLink::TLayerGridLink(TCoolGrid& grid, TDBNavigatorEx* navigator) : grid_(grid), navigator_(navigator) {
  grid_.SetDataSource(&source_);
  if (navigator_) navigator_->SetDataSource(&source_);
  InstallNavigatorHooks();
}

TLayerGridLink::~TLayerGridLink() {
  HookGridToLayer(grid_, nullptr);
  // `source_` is a member and is about to be destroyed, so the grid must let go of it here.
  grid_.SetDataSource(nullptr);
  if (navigator_) navigator_->SetDataSource(nullptr);
}

void TLayerGridLink::SetLayer(ComPtr<ILayer> layer) {
  // Reset before `layer_` changes and filled again only for a non-empty layer, so a set
  // `layerGrid_` implies a set `layer_`; the navigator hook relies on this.
  layerGrid_.reset();
  HookGridToLayer(grid_, nullptr);
  layer_ = std::move(layer);
  if (!layer_) {
    source_.SetDataSet(nullptr);
    grid_.GetActiveColumns().Clear();
    return;
  }
  layerGrid_ = LayerGridOf(layer_);
  HookGridToLayer(grid_, layerGrid_);
  {
    // The block ends the layout object's life before the data set is connected below.
    TCoolGridLayout layout(grid_);
    layer_->GetCustomizer()->CustomizeGrid(grid_.ColumnsInterface());
  }
  source_.SetDataSet(layer_->GetData());
}

void TLayerGridLink::Save() {
  if (layer_) CommitLayerWithProgress(*layer_);
}

void TLayerGridLink::InstallNavigatorHooks() {
  if (!navigator_) return;
  navigator_->OnCanAction = [this](TDBNavigatorEx&, int button) {
    int action = -1;
    if (button == NavButton::Insert) action = GridAction::Insert;
    if (button == NavButton::Delete) action = GridAction::Delete;
    if (button == NavButton::Edit) action = GridAction::Edit;
    // Buttons without a mapping, and all buttons while no layer is shown, are not restricted by
    // this hook.
    if (action < 0 || !layerGrid_) return true;
    try {
      TCoolGridColumn* selected = grid_.GetSelectedColumn();
      return layerGrid_->CanNavigatorAction(action, layer_->GetData(), selected ? &selected->description : nullptr,
                                            nullptr);
    } catch (const std::exception&) {
      // An error while asking counts as a refusal and does not escape into the navigator.
      return false;
    }
  };
}

}  // namespace mv
