#pragma once
// Small controllers around handbooks shown in requests.
//
// "НСИ.Заявки.ПередатьОграничениеПоЛицевомуСчету" and "Платформа.ПередатьОграничениеПоЛицевомуСчету"
//   (TSendLayerFacialCLSToDetailLayer, a parameter passer): "ОписаниеПередачи" (required) → the
//   receiving parameters get "$Layer.FacialAccCls" = the source record's FacialAccCls as an integer
//   (null gives 0) and "$Layer.Condition" = "=". A source without FacialAccCls raises the dataset's
//   field error.
// "НСИ.Заявки.ОтключитьФильтрациюFUID" (TNCIDisableFUIDFilter, shared): "Слой" (required); its
//   context loses "$Layer.FUID" and "$Layer.FUID.Ограничение" and gets "НеФильтроватьFUID" = 1.
// "НСИ.Заявки.УничтожитьОбъектВКэше" (TNCIDestroyObjectInCacheController, shared): "Кэш"
//   (IObjectCache, required); every object the cache holds is finalized, in the order of its names.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uAssignParamsController.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSendLayerFacialCLSToDetailLayer : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

class TNCIDisableFUIDFilter : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TNCIDestroyObjectInCacheController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
