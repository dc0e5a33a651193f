/*
 * Turns user rights into layer locks. TAddLockRightToLayer puts locks into a schema only for
 * layers that rights rows mention, and each lock carries a TIsBlockedLayer as its controller. When
 * a lock is tested, CheckLock asks the rights manager about the layer and its main layer; Execute
 * gives scripts the same check for a single layer.
 */
#include "controllers/uLayerEditLock.h"

#include "controllers/uControllerParams.h"
#include "controllers/uLayerRightSystemInfoProvider.h"
#include "engine/components/uMetadataRowFactory.h"
#include "engine/components/uRightSystemInfo.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr int32_t kEveryOperation = 3;
constexpr int32_t kForbid = 1;

bool RightsRowsName(const std::string& alias) {
  ComPtr<ILayersEntityManager> entities = SystemEntityManager("TAddLockRightToLayer", "Perform");
  // One filter text serves both rights layers, and the search stops at the first that has a
  // matching row.
  const std::string byAlias = TCommonRightSystemInfoProvider::KeysFilter({{"АлиасСлоя", alias}});
  for (const char* layerName : {kLayerUserRightsLayer, kLayerGroupRightsLayer})
    if (entities->GetEntityList(layerName)->GetByFilter(byAlias)->Size() > 0) return true;
  return false;
}

}  // namespace

bool TIsBlockedLayer::IsBlocked(ILayer* object, ILayer* sender) {
  auto rights = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
  if (!rights) throw EBaseException(ClassName(), "Не зарегистрирован классRightSystemInfoManager", "Perform");
  // The login is kept for the life of this object, so a later change of user is not noticed by an
  // instance that has already asked.
  if (login_.empty()) {
    auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
    if (!users)
      throw EBaseException(ClassName(), "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис",
                           "IsBlocked");
    login_ = users->GetCurrentUserLogin();
  }
  const bool allowed = rights->CheckRights("Слой", object, login_, "Изменение") &&
                       rights->CheckRights("Слой", sender, login_, "Изменение");
  return !allowed;
}

bool TIsBlockedLayer::CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) {
  noCache = false;
  return IsBlocked(layer, mainLayer);
}

void TIsBlockedLayer::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  // Passing the layer as both arguments reduces the two-layer rule to the right on this one layer.
  params->Set_Value("Результат", IsBlocked(layer.Get(), layer.Get()));
}

void TAddLockRightToLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаБлокировок", "АлиасСлоя"});
  auto schema = params->Get_Value("СхемаБлокировок").AsInterface<ILockSchema>();
  if (!schema)
    throw EIllegalArgumentException(ClassName(), ClassName() + ".Perform: в СхемаБлокировок требуется схема блокировок",
                                    "Perform");
  // Leaves before the locks helper is requested, so a layer without rights rows needs no
  // registered helper and its schema stays untouched.
  if (!RightsRowsName(params->Get_AsString("АлиасСлоя"))) return;
  auto locks = CreateObjectAs<ILocksHelper>(kLocksHelperName);
  if (!locks) throw EClassNotSupported(kLocksHelperName);
  for (const char* path : {"", "*"}) {
    ComPtr<ILockInfo> lock = locks->CreateLock(kRightsLockName, kRightsLockOrder);
    lock->AddActionInfo(locks->CreateActionInfo(kEveryOperation, kForbid, path));
    // The controller is connected before the lock enters the schema; each pass makes its own
    // instance, so the two locks keep separate logins.
    QueryAs<IEventedObject>(lock->GetControllers())->ConnectController(kLockFiredEvent, MakeCom<TIsBlockedLayer>());
    schema->AddLockInfo(lock);
  }
}

}  // namespace mv
