#pragma once
// A controller that parses a value: subclasses supply Parse. Executed as a controller it reads
// the text from "Значение" and the source object from "ИсходныйОбъект" and answers "Результат".

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TAbstractValueParserController : public ComImplements<TBaseObject, IController, IValueParser> {
 public:
  void Execute(IParamValues* params) override;
  Variant Parse(const std::string& text, IUnknown* source) override = 0;
};

}  // namespace mv
