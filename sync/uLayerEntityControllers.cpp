/*
 * Runs three cache resets in a fixed order: the object factory, the layer entity manager, then the
 * layers manager through its own controller. Each goes through one helper that turns an exception
 * into a logged warning, so a failed reset does not keep the later ones from running.
 */
#include "sync/uLayerEntityControllers.h"

#include <functional>

#include "controllers/uLayerUtilityControllers.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerEntityManagerCacheThrowDownController";

void Swallowing(const char* what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    Log::Write(LogLevel::Warning, kSender, std::string(what) + ": " + e.what());
  }
}

}  // namespace

void TLayerEntityManagerCacheThrowDownController::Execute(IParamValues* params) {
  Swallowing("Сброс кэша фабрики объектов не удался", [] {
    // A factory that does not offer IRefreshable is passed over without a warning; the same holds
    // for the entity manager below.
    if (auto factory = QueryAs<IRefreshable>(ObjectFactory())) factory->Refresh();
  });
  Swallowing("Сброс кэша сущностей слоёв не удался", [] {
    if (auto entities = CreateObjectAs<IRefreshable>("LayersEntityManager")) entities->Refresh();
  });
  Swallowing("Сброс кэшей менеджера слоёв не удался",
             [params] { MakeCom<TLayerManagerCacheThrowDownController>()->Execute(params); });
}

void RegisterLayerEntityControllers() {
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.Слои.СброситьКэш",
                                                        MakeCom<TLayerEntityManagerCacheThrowDownController>());
}

}  // namespace mv
