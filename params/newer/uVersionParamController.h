#pragma once
// TAddVersionParamController ("Платформа.ПараметрыОграничений.ДобавитьПараметрВерсия"; requires
// "ПараметрСлой", a layer parameter whose value is a layer ID, and "КоллекцияПараметров", the
// panel): replaces the panel's "$Version.ВерсияДанных" by a drop-down of the chosen layer's data
// versions ("Текущая версия: <name>" for the current one, which is preselected; "<name> - <n>"
// for the others), linked into the layer parameter's context as "ПараметрВерсия", with the flag
// child "$Version.ВыбратьБезОграничений" ("Не ограничивать по версии") when that kind is
// defined. An empty layer parameter, a layer without versions or a missing drop-down definition
// only remove the old version parameter. A value that is no integer raises the conversion error.
//
// Threads: the host thread; the registered instance keeps no state.

#include "params/newer/uPickListControllers.h"

namespace mv {

inline constexpr const char* kVersionParamName = "$Version.ВерсияДанных";
inline constexpr const char* kNoVersionFlagName = "$Version.ВыбратьБезОграничений";

class TAddVersionParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
