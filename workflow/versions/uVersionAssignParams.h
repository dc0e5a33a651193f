#pragma once
// How a layer hands its data version on when it opens, creates or checks another layer
// ("ПередачаПараметров"): the listeners of both versioning modes, the listener that passes a
// layer's own version values, and the choice among several qualifying versions.
//
// TLayerVersionAssignParamsListener (new mode) first settles the source's version
// (FillLayerDataVersion on the source parameters; its errors stop it before the target changes),
// then acts by the assignment kind: 1, 3 and 5 pass the source version's assembly
// ("$Version.Сборка"; kind 1 with the only-from-assembly flags); 2 gives a control layer
// ("$System.ControlLayerAlias" of the target) the version made from the source's, chosen by the
// strategy when several are; 4 and 8 pass the layer's own values (as the self listener); 6 copies
// "$Version.ВерсияДанных" and "$Version.ВыбратьБезОграничений"; 7 gives a control layer every
// matching version as "$Layer.LayerVersion" (with "in" for more than one) and shows all of its
// versions; other kinds pass nothing more.
//
// TLayerOldVersionAssignParamsListener (old mode): "СлоиВерсия" from "ВерсияЗадачи" when that has
// a value, else copied; "НеОграничиватьПоВерсии" copied.
//
// TSelfLayerVersionAssignParamsListener, usable on its own: new mode copies
// "$Version.ВыбратьБезОграничений", "$Version.ВерсияДанных" and "$Version.Сборка", and for a task's
// rows ("$Layer.TaskRef" in the source) restricts "$Layer.LayerVersion" to the source's version;
// old mode copies "СлоиВерсия".
//
// Version texts that are no integer raise the integer error (uLayerHelpers.h).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uAssignParamsController.h"
#include "platform/orvanta/uVersionsDefItf.h"

namespace mv {

struct ISelectVersionStrategy : virtual IObject {
  MV_INTERFACE("{AC0282F8-79FE-48BA-ABA5-E61356A8E727}", IObject);
  // The number of one version of `versions` (IVersionDef, not empty).
  virtual int32_t SelectVersion(IList* versions) = 0;
};

// The version marked current, else the greatest number.
class TDefaultSelectVersionStrategy : public ComImplements<TBaseObject, ISelectVersionStrategy> {
 public:
  int32_t SelectVersion(IList* versions) override;
  // The one version marked current; false when none is. Raises EDoubleCurrentVersion (the second
  // one's alias) when two are.
  virtual bool FindCurrentVersion(IList* versions, int32_t& number);
};

class TLayerVersionAssignParamsListener : public ComImplements<TAssignParamsController> {
 public:
  explicit TLayerVersionAssignParamsListener(ComPtr<ISelectVersionStrategy> strategy = {});

 protected:
  void AssignParams(IAssignParamsEvent* event) override;

 private:
  void ChooseControlVersion(IAssignParamsEvent* event);
  ComPtr<ISelectVersionStrategy> strategy_;
};

class TLayerOldVersionAssignParamsListener : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

class TSelfLayerVersionAssignParamsListener : public ComImplements<TAssignParamsController> {
 public:
  // Public: the amendments pass a layer's own version values directly.
  void AssignParams(IAssignParamsEvent* event) override;
};

}  // namespace mv
