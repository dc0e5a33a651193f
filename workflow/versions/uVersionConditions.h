#pragma once
// The restriction of a versioned layer's rows to its data version, one condition controller per
// versioning mode (connected by ConnectVersionControllersToLayer).
//
// TLayerVersionConditionListener (new mode): settles "$Version.ВерсияДанных" in the layer's
// context (FillLayerDataVersion, so the version stays there) and, for the layer's query only
// (flag 1), answers "LayerVersion" = version. No answer while "$Version.ВыбратьБезОграничений" has
// a value, or when no version results.
//
// TLayerOldVersionConditionListener (old mode): answers "LayerVersion" in (version) for any flag,
// the version being "СлоиВерсия", else the greatest version of the layer's rows whose task was not
// rejected (rows without a task count). No answer for a layer without versions or outside the
// shared layer data (whatever the request holds), when "НеОграничиватьПоВерсии" is not 0, or when
// "ВерсияЗадачи" has a value. Raises its three messages for a request without a sender, with a
// sender that is no layer, and without parameters (for a versioned layer).

#include "controllers/uConditionController.h"

namespace mv {

class TLayerVersionConditionListener : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

class TLayerOldVersionConditionListener : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

}  // namespace mv
