#pragma once
// Controllers that metadata and scripts call by name to work on a layer as a whole. Singletons
// without state.
//
// "Платформа.Слои.СгруппироватьПоКлючам" (TLayerInnerGroupDataController): regroups a layer's own
//   visible rows. "Слой" (ILayer, required); "СтрокаГруппировки" (the rule; by default
//   "default=false;insert=true;update=true;keys=<key fields>;<grouping list>" of the layer's
//   description); "Удалять" (Boolean, default true: the grouped rows replace the rows grouped
//   from; false: they merge into them). A failing rule leaves the rows and their pending changes
//   as they were (RegroupVisibleRows). Raises "TLayerInnerGroupDataController.Perform: в
//   Layer.Data требуется TStaticSet" without data.
// "Платформа.Слои.ДобавитьПараметрыВКонтекстСлоя" (TAddContextParamsController): "Слой" and
//   "Значения" (comma text of Name=Value items: commas and blanks outside double quotes separate
//   items, double quotes group one); each item sets the layer's context variable of its name to
//   its value as a string, in order.
// "Платформа.Слои.СоздатьСлой" (TLayerConstructorController): "Идентификатор" (alias or ID) and
//   "Опции" (integer, default 0): a new layer from the layers manager with those creation options,
//   not opened, written into "Слой". Without "Идентификатор" raises
//   "TLayerConstructorController.Perform : Не задан идентификатор слоя".
// "Платформа.Слои.СброситьКэш" (TLayerManagerCacheThrowDownController): no parameters. Empties the
//   layers manager's caches (a failure is logged and passes no further), then asks the project
//   bound to the manager for ILayersMan and runs its RefreshCache; a project that does not answer
//   it raises "модуль RozAzedevOvarer: не могу получить интерфейс ILayerMan".
//
// Threads: the host thread. Errors: EBaseException with the messages above, what the manager and
// the grouping raise.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerInnerGroupDataController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddContextParamsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerConstructorController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerManagerCacheThrowDownController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
