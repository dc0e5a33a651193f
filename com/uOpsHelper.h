#pragma once
// The metadata of amendment operations as the script library "Ops" (uOpsImpl.h) hands it out:
// the entity lists of the operation types, their bindings to layers and the bindings'
// parameters (amendments/uModificationEntityAdapters.h), each asked of the customized entity
// manager ("LayersEntityManagerCustomized") on every call, which keeps the lists.
//
// Errors: a helper made while no customized entity manager was registered raises
// "Не найден менеджер сущностей LayersEntityManagerCustomized" (EBaseException, method of the
// call) from every list call; the entity manager's own errors pass through.
// Threads: the host thread (the entity manager's).

#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

struct IOpsHelper : virtual IObject {
  MV_INTERFACE("{B5E6928B-D9C3-4C43-9BB9-5134454A9A4C}", IObject);
  // "Платформа.Поправки.Операции.Типы"
  virtual ComPtr<ILayerEntityList> GetOperationTypes() = 0;
  // "Платформа.Поправки.Операции.ПривязкаКСлоям"
  virtual ComPtr<ILayerEntityList> GetLayerBindings() = 0;
  // "Платформа.Поправки.Операции.ПараметрыПоСлоям"
  virtual ComPtr<ILayerEntityList> GetBindingParams() = 0;
};

class TOpsHelper : public ComImplements<TBaseObject, IOpsHelper> {
 public:
  // Takes the customized entity manager registered now (none: the list calls raise).
  TOpsHelper();

  ComPtr<ILayerEntityList> GetOperationTypes() override;
  ComPtr<ILayerEntityList> GetLayerBindings() override;
  ComPtr<ILayerEntityList> GetBindingParams() override;

 private:
  ComPtr<ILayerEntityList> ListOf(const char* layerName, const char* method);

  ComPtr<ILayersEntityManager> entityManager_;
};

}  // namespace mv
