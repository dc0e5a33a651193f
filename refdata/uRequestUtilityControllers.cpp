/*
 * Copies change counts from a request's change rows into a layer's records, and puts a user's
 * viewing restriction into a context. The first controller goes from the layer to its caption,
 * finds the change rows either in the caption's detail or in its context, narrows them to one
 * owner and merges them into the records by key. The second takes the layer from the event's
 * sender, has the restriction generated for the current login and copies the resulting condition.
 * Neither class has fields, so whatever passes between steps lives in locals and in the objects
 * handed in through the parameters.
 */
#include "refdata/uRequestUtilityControllers.h"

#include "controllers/uLayerRights.h"
#include "engine/components/uConditionDelegate.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv {

using namespace requests;

namespace {

// Releases the scope of the change rows however the filling ends.
class TScopeGuard {
 public:
  explicit TScopeGuard(TStaticSet& data) : data_(data) {}
  ~TScopeGuard() { data_.CancelRange(); }
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;

 private:
  // A reference, so the set must outlive the guard; in Execute the changes pointer is declared
  // earlier and is therefore released after it.
  TStaticSet& data_;
};

}  // namespace

void TUpdateSystemFieldController::Execute(IParamValues* params) {
  CheckRequiredParams("Загрузка измений в справочнике", params, {"Слой"});
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) return;
  ComPtr<ILayer> header = layer->GetCaption();
  if (!header) return;
  ComPtr<ILayer> changes;
  std::string ownerKey;
  // In this branch ownerKey stays empty, and that empty key then goes both into the records and
  // into the range bounds.
  if (header->GetDescription()->Get_Alias() == kHeaderLayer) {
    changes = header->GetDetail(kChangesDetail, false, false);
  } else {
    ComPtr<IVariables> context = header->GetContextParams();
    if (context && context->Has(kChangeHistoryVar)) changes = context->Get(kChangeHistoryVar).AsInterface<ILayer>();
    ownerKey = HeaderKeyPath(*header->GetData());
  }
  TStaticSet& records = *layer->GetData();
  // Done before the test for change rows, so the records get their owner key even when no change
  // layer is found.
  SetInEveryRecord(records, kCaptionNaturalKey, Variant(ownerKey));
  if (!changes) return;
  TStaticSet& rows = *changes->GetData();
  // The order comes before SetRange because the range values, layer alias and owner key, are
  // matched against the fields of the current index.
  rows.SetIndexFieldNames(kOldChangeKeyOrder);
  TScopeGuard scope(rows);
  // Equal lower and upper bounds narrow the rows to this alias under this one owner.
  rows.SetRange({Variant(layer->GetDescription()->Get_Alias()), Variant(ownerKey)},
                {Variant(layer->GetDescription()->Get_Alias()), Variant(ownerKey)});
  records.GroupData(&rows,
                    "insert=false;default=false;keys=NaturalKey,$NSI_CaptionContext;NaturalKey=НатуральныйКлюч;"
                    "КоличествоИзмененныхЗаписейДетали=КоличествоИзмененныхЗаписейДетали;"
                    "$NSI_CaptionContext=КонтекстЗаголовка");
}

void TSendLayerUserRightToDetailLayer::Execute(IParamValues* params) {
  CheckRequiredParams("Добавление ограничения по версии", params, {"Контекст"});
  ComPtr<IConditionEvent> description =
      params->HasValue("ОписаниеОграничений") ? params->Get_Value("ОписаниеОграничений").AsInterface<IConditionEvent>()
                                             : nullptr;
  ComPtr<IVariables> context = params->Get_Value("Контекст").AsInterface<IVariables>();
  // The service is looked up before the layer is tested, so an unregistered manager raises even in
  // a call that has no layer to restrict.
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException(ClassName(), "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис",
                         "GenerateRestrictionsByRights");
  const std::string login = users->GetCurrentUserLogin();
  ComPtr<ILayer> layer = description ? QueryAs<ILayer>(description->GetSender().Get()) : nullptr;
  if (!layer || !context) return;
  // A scratch collection receives the restriction, so the context is not touched until a condition
  // is known to exist.
  auto restriction = MakeCom<TParamValues>();
  GenerateRestrictionsByRights(restriction.Get(), layer->GetDescription()->Get_Alias(), login, "Просмотр");
  if (restriction->HasValue(kConditionVar)) context->Set(kConditionVar, restriction->Get_Value(kConditionVar));
}

}  // namespace mv
