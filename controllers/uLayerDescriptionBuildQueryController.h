#pragma once
// "Платформа.Слои.ПостроитьЗапросОписанияСлоев" (TLayerDescriptionBuildQueryController): gives a
// dataset of layer descriptions the statement that reads them. "Данные" (the dataset: an adapter
// or a set's handle) required; "AllDescr" (Boolean, default false): every layer, else the layers
// of the dataset's parameter "pID". The statement is the layers manager's (SetLayersListSQL).
// A singleton without state.
//
// Threads: the host thread. Errors: CheckRequiredParams's; EIllegalArgumentException
// "TLayerDescriptionBuildQueryController.Perform: в Данные требуется TStaticSet" when "Данные"
// holds no dataset; the manager's when the engine has not started.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerDescriptionBuildQueryController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
