/*
 * Answers three list requests by passing a fixed layer name to one entity manager, which the
 * constructor looks up once and the helper then holds. All three go through ListOf, so the check
 * for a missing manager sits in one place.
 */
#include "com/uOpsHelper.h"

#include "amendments/uModificationEntityAdapters.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

TOpsHelper::TOpsHelper()
    : entityManager_(CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerCustomizedName)) {}

ComPtr<ILayerEntityList> TOpsHelper::GetOperationTypes() {
  return ListOf(kOperationTypesLayer, "GetOperationTypes");
}

ComPtr<ILayerEntityList> TOpsHelper::GetLayerBindings() {
  return ListOf(kOperationBindingsLayer, "GetLayerBindings");
}

ComPtr<ILayerEntityList> TOpsHelper::GetBindingParams() {
  return ListOf(kOperationBindingParamsLayer, "GetBindingParams");
}

ComPtr<ILayerEntityList> TOpsHelper::ListOf(const char* layerName, const char* method) {
  // Construction lets a missing manager pass; the error is raised here, under the name of the list
  // method that was called.
  if (!entityManager_)
    throw EBaseException(ClassName(), std::string("Не найден менеджер сущностей ") + kLayersEntityManagerCustomizedName,
                         method);
  return entityManager_->GetEntityList(layerName);
}

}  // namespace mv
