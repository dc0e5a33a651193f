#pragma once
// The context a report's parameter panel gathered, handed to the report's layers.
//
// IReportPanelContext is what a parameter panel answers for the values its controls hold: the
// panel object itself belongs to the parameter panels, which reach this library only through it.
//
// "Платформа.Отчеты.ПолучитьКонтекстИзПанелиОтчета" (TGetCustomConditionFromSPLayer): "Префикс"
//   and "SPLayer" (the panel) required, "Переименовать" (Boolean) optional. With a prefix that is
//   not blank and a panel that answers IReportPanelContext, "Контекст" := the panel's variables of
//   the prefix; with "Переименовать" a new collection of them instead, filled from the last
//   variable to the first, where a name that begins with the prefix (letter case counts) becomes
//   "$Layer" followed by the rest of it and any other name stays. A blank prefix or no panel
//   writes nothing. A report runs without its panel's restrictions rather than not at all: any
//   failure after the required-parameter check is logged (warning) and "Контекст" := a new empty
//   collection. A singleton without state.
//
// Threads: the host thread. Errors: CheckRequiredParams's only.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

struct IReportPanelContext : virtual IUnknown {
  MV_INTERFACE("{C042E69D-5324-455E-863C-E6786D648AA9}", IUnknown);
  // The variables the panel gathered for the prefix (a new collection the caller may keep).
  virtual ComPtr<IVariables> GetContext(const std::string& prefix) = 0;
};

class TGetCustomConditionFromSPLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
