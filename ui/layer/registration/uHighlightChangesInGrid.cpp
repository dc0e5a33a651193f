/*
 * Paints grid rows by the change status stored in each record. Execute resolves the grid and the
 * layer, keeps the layer's stub and the status field's name in the instance, and chains a handler
 * onto the grid's cell colour callback. From then on the grid drives the work: each request for a
 * cell's colours checks the header chain and then turns the record's status into a background.
 */
#include "ui/layer/registration/uHighlightChangesInGrid.h"

#include "controllers/uControllerParams.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControlView.h"

namespace mv {

namespace {

constexpr const char* kStatusField = "_History_UpdateStatus";
constexpr const char* kChangesLayerParam = "$LayerDocChanges.Data";

// Red sits in the low byte: Rgb(255, 64, 64) is 0x4040FF. Components up to 255 never reach the
// sign bit, which keeps -1 free to mean "no colour".
constexpr int32_t Rgb(int32_t red, int32_t green, int32_t blue) { return red | (green << 8) | (blue << 16); }

// The grid of "Грид": a view's control, or a grid passed by its handle; nullptr for Null or 0.
TCoolGrid* GridParam(IParamValues* params) {
  const Variant value = params->Get_Value("Грид");
  if (value.IsNullOrEmpty()) return nullptr;
  if (value.Type() == VarType::Unknown) {
    auto view = value.AsInterface<IViewControl>();
    return view ? dynamic_cast<TCoolGrid*>(view->GetControl()) : nullptr;
  }
  const int64_t handle = value.AsInt64();
  return handle ? ObjectOfHandle<TCoolGrid>(handle, "TCoolGrid") : nullptr;
}

}  // namespace

int32_t THighlightChangesInGrid::StatusColor(int64_t status) {
  switch (status) {
    case 1: return Rgb(239, 238, 158);
    case 2: return Rgb(127, 235, 137);
    case 3: return Rgb(244, 170, 136);
    case 5: return Rgb(255, 64, 64);
    default: return -1;
  }
}

void THighlightChangesInGrid::Execute(IParamValues* params) {
  CheckRequiredParams("Применение стиля в соответствии с изменениями", params, {"Грид", "Слой"});
  TCoolGrid* grid = GridParam(params);
  if (!grid) return;
  ComPtr<ILayer> layer = RequiredLayerParam("THighlightChangesInGrid", params);
  stub_ = layer->GetLayerStub();
  if (!layer->GetData()->FindField(kStatusField)) return;
  statusField_ = kStatusField;
  Hook(*grid);
}

void THighlightChangesInGrid::Hook(TCoolGrid& grid) {
  // The handler owns a reference to this controller, because stub_ and statusField_ are read long
  // after Execute has returned.
  ComPtr<THighlightChangesInGrid> self(this);
  auto previous = grid.OnGetCellColors;
  grid.OnGetCellColors = [self, previous](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    if (previous) previous(column, set, colors);
    if (!column.Visible() || !self->ChangesShown()) return;
    const TField* status = set.FindField(self->statusField_);
    if (!status || status->IsNull()) return;
    const int32_t color = StatusColor(status->Value().AsInt64Or(0));
    if (color >= 0) colors.background = color;
  };
}

// Whether a layer up the header chain shows the document's changes.
bool THighlightChangesInGrid::ChangesShown() {
  // Walked anew for each visible cell, so the highlight follows the context without hooking again;
  // a missing stub gives an empty chain and false.
  for (ComPtr<ILayer> layer = stub_ ? stub_->GetStubLayer() : nullptr; layer; layer = layer->GetCaption()) {
    ComPtr<IVariables> context = layer->GetContextParams();
    if (context && context->Get(kChangesLayerParam).AsInterface<ILayer>()) return true;
  }
  return false;
}

}  // namespace mv
