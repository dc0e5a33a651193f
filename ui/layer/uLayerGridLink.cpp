#include "ui/layer/uLayerGridLink.h"

#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerGrid.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "ui/layer/forms/uCommitProgressRunner.h"

namespace mv {

TLayerGridLink::TLayerGridLink(TCoolGrid& grid, TDBNavigatorEx* navigator) : grid_(grid), navigator_(navigator) {
  grid_.SetDataSource(&source_);
  if (navigator_) navigator_->SetDataSource(&source_);
  InstallHooks();
}

TLayerGridLink::~TLayerGridLink() {
  grid_.SetDataSource(nullptr);
  if (navigator_) navigator_->SetDataSource(nullptr);
}

void TLayerGridLink::SetLayer(ComPtr<ILayer> layer) {
  layerGrid_.reset();
  layer_ = std::move(layer);
  if (!layer_) {
    source_.SetDataSet(nullptr);
    grid_.GetActiveColumns().Clear();
    return;
  }
  auto* customizer = dynamic_cast<TLayerCustomizer*>(layer_->GetCustomizer().Get());
  if (!customizer) throw EBaseException("TLayerGridLink", "У слоя нет настройщика", "SetLayer");
  layerGrid_ = std::make_unique<TLayerGrid>(*customizer, layer_.Get());
  grid_.BeginLayout();
  try {
    customizer->CustomizeGrid(grid_.ColumnsInterface());
  } catch (...) {
    grid_.EndLayout();
    throw;
  }
  grid_.EndLayout();
  source_.SetDataSet(layer_->GetData());
}

void TLayerGridLink::Save() {
  if (!layer_) return;
  layer_->GetData()->CheckBrowseMode();
  CommitLayerWithProgress(*layer_);
}

void TLayerGridLink::InstallHooks() {
  grid_.OnGetCellColors = [this](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    if (layerGrid_) layerGrid_->GetCellColors(column.description, set, colors);
  };
  grid_.OnCellHint = [this](TCoolGridColumn& column, TStaticSet& set) {
    return layerGrid_ ? layerGrid_->StdGridHint(column.description, set) : std::string();
  };
  grid_.OnEditButtonClick = [this](TCoolGridColumn& column, TStaticSet& set) {
    return layerGrid_ && layerGrid_->EditButtonClick(column.description, set, nullptr);
  };
  if (!navigator_) return;
  navigator_->OnCanAction = [this](TDBNavigatorEx&, int button) {
    int action = -1;
    if (button == NavButton::Insert) action = GridAction::Insert;
    if (button == NavButton::Delete) action = GridAction::Delete;
    if (button == NavButton::Edit) action = GridAction::Edit;
    if (action < 0 || !layerGrid_) return true;
    try {
      TCoolGridColumn* selected = grid_.GetSelectedColumn();
      return layerGrid_->CanNavigatorAction(action, layer_->GetData(), selected ? &selected->description : nullptr,
                                            nullptr);
    } catch (const std::exception&) {
      return false;
    }
  };
}

}  // namespace mv
