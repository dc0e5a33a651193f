#pragma once
// TMultiVersionsCalcController ("Платформа.Версионность.ВычислитьДанныеСлояДляНесколькихВерсий"):
// calculates the layer given as "Layer", whose rows may belong to several data versions, so that
// each group of rows is calculated with "$Version.Сборка" of the assembly its versions come from.
//
// The rows' versions ("LayerVersion"; null reads as version 0) are looked up among the layer's
// versions; each version with a source assembly joins that assembly's group, the others make the
// group of no assembly. One group: the layer is calculated once, as it is. Several: the group of
// no assembly first, then each assembly in the order its first version appears; each group's rows
// alone are in the layer's data while it calculates, and afterwards the layer holds every row
// again. The rows are moved with their pending changes, so moving them records no delete and no
// insert; a row the calculation changes is modified, as by any edit.
//
// Every calculation runs on the layer's context: "$Version.ВыбратьБезОграничений" is taken out;
// the group of no assembly has no "$Version.Сборка" and "$Version.НеПроставлятьВерсию" = 1, an
// assembly's group gets its code as "$Version.Сборка" and "$Version.НеПроставлятьВерсию" = 1 only
// when all versions were shown. Afterwards, also when it fails, "$Version.ВыбратьБезОграничений"
// is back as it was (absent when it was absent) and "$Version.ВерсияДанных", "$Version.Сборка" and
// "$Version.НеПроставлятьВерсию" are gone. "ControlSource", "SourceLayers" and "ConsistAnalizeMode"
// go to the layer's calculation unchanged.
//
// A failing calculation leaves the layer's data as it was before the first group (the rows
// calculated by earlier groups come back as they were) and its error passes on. A call for a
// layer this controller is calculating already (its calculation fires the event that reached
// it) does nothing, so the inner calculation runs as usual rather than without end.
//
// Threads: the host thread. Errors: those of the versions helper and of the calculation.

#include <set>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TMultiVersionsCalcController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  std::set<ILayer*> calculating_;
};

}  // namespace mv
