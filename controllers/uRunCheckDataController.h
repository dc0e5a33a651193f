#pragma once
// "Платформа.Слои.ВыполнитьКонтрольныеСоотношения" (TRunCheckDataController): runs control rules
// over every record of "Слой" (ILayer, required): the rules of "КонтрольныеСоотношения" (a
// dataset adapter over the rules of a control layer) when given, else the layer's own control
// through the engine's checker. "Результат" is true when no record failed a hard rule.
//
// Threads: the layer's thread. Errors: EIllegalArgumentException
// "TRunCheckDataController.Perform: в КонтрольныеСоотношения требуются контрольные соотношения"
// for anything else in that parameter; the rules' own errors.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TRunCheckDataController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
