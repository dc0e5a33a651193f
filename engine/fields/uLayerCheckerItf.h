#pragma once
// The layer checker as layers and automation objects reach it: the object "TLayerChecker" of the
// object factory, one per engine (registered when the engine starts, emptied by the layers
// manager's RefreshCache). Absent before the engine starts: layers then pass every control.
//
// Threads: the calling host thread. Errors: the messages of the control rules
// (uLayerControlRules.h) and of the layers' calculation.

#include <cstdint>
#include <functional>

#include "engine/layer/uLayerItf.h"

namespace mv {

inline constexpr const char* kLayerCheckerName = "TLayerChecker";
// The object-factory class of the control form "Контроль и согласование" (it comes with the screens).
inline constexpr const char* kControlFormName = "TfControlForm";

// The form that shows a control layer beside the layer it controls.
struct IControlForm : virtual IUnknown {
  MV_INTERFACE("{E5A2C81D-6F34-4B9E-8D17-3C0B9F4A2E68}", IUnknown);
  using Recalculation = std::function<void(IControlForm& form)>;
  // Shows both layers modally.
  virtual void ShowControl(ILayer* control, ILayer* target) = 0;
  // What the form's recalculate button runs; empty clears it.
  virtual void SetRecalculation(Recalculation recalculation) = 0;
  virtual ComPtr<ILayer> GetControlLayer() = 0;
  virtual ComPtr<ILayer> GetTargetLayer() = 0;
  // The initial state of the form's show-all button.
  virtual void SetShowAll(bool showAll) = 0;
};

struct ILayerChecker : virtual IUnknown {
  MV_INTERFACE("{8F61D3B7-2A94-4C05-B8E1-5D7A9C3F0B42}", IUnknown);
  // Whether the control layer `recordIndex` has rules (they are read once and kept).
  virtual bool HasRules(int32_t recordIndex) = 0;
  // Evaluates the rules of `recordIndex` over every record of the layer; true when no hard rule
  // failed.
  virtual bool CheckRecordRules(ILayer* layer, int32_t recordIndex) = 0;
  // The layer's own control: its rules (by its ID) with the current record kept, then the
  // results carried back into the layers it was calculated from.
  virtual bool CheckControl(ILayer* layer) = 0;
  // Forgets the rules read so far.
  virtual void Reset() = 0;
  // Calculates the control layer over a copy of the target and carries the worst results and the
  // messages back into the target's "ControlResult" and "ControlMessage"; true when the control
  // passed (and when either layer is missing). The copy holds the target's records as they are
  // now: its stored records with the target's unsaved edits and new records, less those it has
  // deleted.
  virtual bool CalculateControl(bool analysis, ILayer* target, ILayer* control, IInterfaceMap* sources) = 0;
  // CalculateControl with a new layer of `controlID`; shows the form (when given) if asked or when
  // the control failed, the target editable as `editMode`; hands the control layer out when
  // `control` is given.
  virtual bool ControlLayer(ILayer* target, int32_t controlID, IControlForm* form, bool showAlways,
                            IInterfaceMap* sources, uint8_t editMode, ComPtr<ILayer>* control) = 0;
};

}  // namespace mv
