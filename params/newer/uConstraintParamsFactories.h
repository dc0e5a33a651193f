#pragma once
// The two named factories of newer parameter panels, each making a new object per request:
//   "System.ConstraintParams" (captioned "ПараметрыОграничений"): a panel (TConstraintParams)
//       for the "Наименование" of a row of "Платформа.ПараметрыОграничений.ОписаниеПараметров",
//       built with the request's creation parameters;
//   "System.ParamBase" (captioned "ОписаниеПараметраОграничений"): a parameter
//       (TParamDescription) for the "НаименованиеКомпонента" of a row of
//       "Платформа.ПараметрыОграничений.Параметр.Описание".
// Both answer their names at the root object factory too (a bare name, or the path
// "Объект[<name>]"), list the names of their rows after the registered ones, and tell their
// metadata layer and name field (IFactoryMetadataSource). A name without a row makes nothing;
// an object without the requested interface is finalized and the request answers false.
//
// Threads: the host thread. Errors: those of building the object pass through.

namespace mv {

inline constexpr const char* kConstraintParamsFactoryName = "System.ConstraintParams";
inline constexpr const char* kParamDescriptionFactoryName = "System.ParamBase";

// Maps the two definition layers to their list classes, then registers the two factories.
// Called once by the layers manager's start.
void RegisterConstraintParamsDefs();

}  // namespace mv
