#pragma once
// TSetVersionController ("Платформа.Версионность.ПроставитьВерсиюВСлоеИзКонтекста", a step of the
// calculation pipeline of versioned layers): writes the context's "$Version.ВерсияДанных" into
// "LayerVersion" of every row of the layer given as "Layer", unless "$Version.НеПроставлятьВерсию"
// has a value. A version text that is no integer raises the integer error.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSetVersionController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
