/*
 * Holds the working state of one layer calculation: source layers found by name, the layers under
 * control and a control table built on first demand. Names are upper-cased both when stored and
 * when looked up, so their case doesn't matter.
 */
#include "engine/fields/uLayerSolveContext.h"

#include "platform/belmaro/uText.h"

namespace mv {

TLayerSolveContext::TLayerSolveContext()
    : sources_(MakeCom<TInterfaceMap>()), buffer_(std::make_unique<TStaticSet>()),
      controlSources_(MakeCom<TInterfaceMap>()) {}

TLayerSolveContext::~TLayerSolveContext() = default;

ComPtr<ILayer> TLayerSolveContext::GetSourceLayer(const std::string& name) {
  ComPtr<IUnknown> found = sources_->Get(UpperCase(name));
  return found ? found.As<ILayer>() : nullptr;
}

void TLayerSolveContext::AddSourceLayer(ILayer* layer, const std::string& name) {
  const std::string key = UpperCase(name);
  // The first layer under a name stays: adding "Main" and then "MAIN" keeps the first.
  if (!sources_->ContainsKey(key)) sources_->Put(key, ComPtr<IUnknown>(layer));
}

void TLayerSolveContext::AddControlledLayer(ILayer* layer) {
  if (!IsControlledLayer(layer)) controlledLayers_.emplace_back(layer);
}

bool TLayerSolveContext::IsControlledLayer(ILayer* layer) {
  for (const ComPtr<ILayer>& controlled : controlledLayers_)
    if (controlled.Get() == layer) return true;
  return false;
}

// Gives null until some call passes create as true. The context owns the table, so the returned
// pointer is invalid after Clear.
TStaticSet* TLayerSolveContext::GetControlData(bool create) {
  if (!controlData_ && create) {
    controlData_ = std::make_unique<TStaticSet>();
    controlData_->AddField("Source", FieldType::String, 255);
    controlData_->AddField("SourceRecordID", FieldType::Integer);
    controlData_->AddField("CalcRecordID", FieldType::Integer);
    controlData_->AddField("ControlRecordFlag", FieldType::Integer);
    controlData_->Open();
    controlData_->SetIndexFieldNames("Source;SourceRecordID");
  }
  return controlData_.get();
}

// Leaves the buffer, the analysis mode and the temporary ID counter as they were.
void TLayerSolveContext::Clear() {
  sources_->Clear();
  controlledLayers_.clear();
  controlSources_->Clear();
  controlData_.reset();
}

}  // namespace mv
