#pragma once
// The context a report's parameter panel gathered, handed to the report's layers.
//
// "Платформа.Отчеты.ПолучитьКонтекстИзПанелиОтчета" (TGetCustomConditionFromSPLayer): "Префикс"
//   and "SPLayer" (the panel object) required, "Переименовать" (Boolean) optional. With a prefix
//   that is not blank and a panel that answers IspLayerCondition, "Контекст" := the panel's
//   restriction for the prefix; with "Переименовать" a new collection of it instead, filled from
//   the last variable to the first, where a name that begins with the prefix (letter case
//   counts) becomes "$Layer" followed by the rest of it and any other name stays. A blank prefix
//   or no panel writes nothing. A report runs without its panel's restrictions rather than not
//   at all: any failure after the required-parameter check (the panel's failed result among
//   them) is logged (warning) and "Контекст" := a new empty collection. A singleton without state.
//
// Threads: the host thread. Errors: CheckRequiredParams's only.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TGetCustomConditionFromSPLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
