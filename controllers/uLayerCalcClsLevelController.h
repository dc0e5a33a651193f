#pragma once
// TLayerCalcClsLevelController, "Платформа.Слои.ФормированиеДанных.ВычислитьОбобщенныеКодыКлассификаторов":
// fills the generalised classifier-level fields of a layer (those a layer created with option 4
// gets, named "<field>.Уровень<NN>") from their formulas.
//
// Parameter "Layer" (ILayer, required). The grouping rule starts with "keys=*"; each description
// field whose name is like "*.Уровень*" adds ";<field>=<its formula without its first and last
// characters>" (LevelGroupingRule). Every visible row is its own group and gets the values of
// its level expressions in place (GroupRowsInPlace): the rows keep their update statuses and old
// values, so a layer read from the database stays unchanged, and a failing rule changes nothing.
//
// Threads: the layer's. Errors: "TLayerCalcClsLevelController.Perform: в Layer.Data требуется
// TStaticSet"; a missing "Layer"; what the grouping raises.

#include <string>

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerCalcClsLevelController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "keys=*" and one item per level field of the description, in field order.
std::string LevelGroupingRule(ILayerDescription& description);

}  // namespace mv
