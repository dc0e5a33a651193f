#pragma once
// TLayerChecker: evaluates control rules over layers and runs whole controls (a control layer
// calculated over a copy of the target layer, its results carried back into the target).
// See uLayerCheckerItf.h for the contract and uLayerControlRules.h for the rules.

#include <map>
#include <memory>

#include "engine/fields/uLayerCheckerItf.h"
#include "engine/fields/uLayerControlRules.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TLayerChecker : public ComImplements<TBaseObject, ILayerChecker> {
 public:
  // The rules of a control layer, read through the layers manager's query manager on first
  // request and kept until Reset.
  TLayerControlRules& GetRules(int32_t recordIndex);

  bool HasRules(int32_t recordIndex) override { return !GetRules(recordIndex).IsEmpty(); }
  bool CheckRecordRules(ILayer* layer, int32_t recordIndex) override;
  bool CheckControl(ILayer* layer) override;
  void Reset() override { rules_.clear(); }
  bool CalculateControl(bool analysis, ILayer* target, ILayer* control, IInterfaceMap* sources) override;
  bool ControlLayer(ILayer* target, int32_t controlID, IControlForm* form, bool showAlways, IInterfaceMap* sources,
                    uint8_t editMode, ComPtr<ILayer>* control) override;
  // The form's recalculation: the whole control again with the sources kept while it shows.
  void Recalculate(IControlForm& form);

 private:
  ComPtr<IQueryManager> QueryManager() const;
  // Step by step, as CalculateControl runs.
  ComPtr<ILayer> MakeWorkCopy(ILayer& target);
  void FillWorkCopy(ILayer& work, ILayer& target, IInterfaceMap* sources);
  void CalculateControlLayer(ILayer& control, ILayer& target, ILayer& work, IInterfaceMap* sources, bool analysis);
  bool ShowForm(IControlForm& form, ILayer& target, ILayer& control, IInterfaceMap* sources, uint8_t editMode);

  std::map<int32_t, std::unique_ptr<TLayerControlRules>> rules_;
  ComPtr<IInterfaceMap> shownSources_;  // while the control form shows
};

// Carries the results of the control records of `data` (ControlResult, the worst;
// ControlMessage, joined) back into the controlled layers the context fed them from, by the keys
// that matched them, and from those further down.
void DoControlBackGroup(ILayerSolveContext& context, TStaticSet& data);

// What a control's working copy gets connected besides its calculation pipeline, so that it reads
// and calculates as the layer it copies: a library connecting its own machinery to layers (the
// versioning) sets it while it registers. None at first; null takes it back.
using TWorkCopyConnector = void (*)(ILayer* workCopy);
void SetControlWorkCopyConnector(TWorkCopyConnector connector);

// Registers the engine's checker as "TLayerChecker"; ResetLayerChecker empties its rules.
void RegisterLayerChecker();
void ResetLayerChecker();

}  // namespace mv
