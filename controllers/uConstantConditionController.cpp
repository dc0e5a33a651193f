/*
 * Builds one restriction for the layer that asks, from the matching rows of a metadata layer.
 * GetCondition goes from the event's sender to its layers manager, from there to the list of
 * entries, and parses each matching text into a condition that it joins to those before. Nothing
 * is kept between calls, so the entries are read anew for each request.
 */
#include "controllers/uConstantConditionController.h"

#include "controllers/uLayerHelpers.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

ComPtr<ILayersManager> ManagerOf(ILayer& layer) {
  // The layer's own manager is preferred; one from the object factory is used only when the layer
  // gives none with this interface.
  if (auto manager = QueryAs<ILayersManager>(layer.GetManager().Get())) return manager;
  return CreateObjectAs<ILayersManager>("TLayersManager");
}

std::string Text(TStaticSet& data, const char* field, RecBuf record) {
  // A missing column and a NULL both read as empty text, so neither stops the walk over the
  // entries.
  TField* column = data.FindField(field);
  return column && !column->Sector().IsNull(record) ? column->Sector().AsString(record) : std::string();
}

}  // namespace

ComPtr<IDocCondition> TConstantConditionController::GetCondition(IConditionEvent* event) {
  ComPtr<IUnknown> sender = event ? event->GetSender() : nullptr;
  if (!sender)
    throw EBaseException(ClassName(), "TConstantConditionController.GetCondition: не задан вызывающий объект (Sender)",
                         "GetCondition");
  auto layer = QueryAs<ILayer>(sender.Get());
  ComPtr<ILayersManager> manager = layer ? ManagerOf(*layer) : nullptr;
  // A sender that is no layer gets no restriction rather than an error.
  if (!manager) return {};
  const std::string alias = layer->GetDescription()->Get_Alias();
  const std::string kind = EventForQuery(event) ? "1" : "0";
  ComPtr<ILayer> entries = manager->GetSystemEntityManager()->GetEntityList(kConstantRestrictionsLayer)->GetLayer();
  TStaticSet& data = *entries->GetData();
  auto constructor = ConditionConstructor();
  ComPtr<IDocCondition> result;
  for (RecBuf record : data.VisibleRecords()) {
    const std::string entryAlias = Text(data, "АлиасСлоя", record);
    if (!SameText(entryAlias, alias) || Trim(Text(data, "ТипФильтра", record)) != kind) continue;
    const std::string filter = Text(data, "Фильтр", record);
    try {
      ComPtr<IDocCondition> condition = constructor->ParseCondition(filter);
      // The first condition is taken as it is, so three entries a, b, c give ((a AND b) AND c),
      // and no match leaves the result empty.
      result = result ? constructor->CreateCondition(coAnd, {Variant(result), Variant(condition)}) : condition;
    } catch (const std::exception&) {
      throw EBaseException(ClassName(), "Ошибка в строке постоянного ограничения для слоя " + entryAlias +
                                            ": неверный синтаксис: " + filter,
                           "GetCondition");
    }
  }
  return result;
}

}  // namespace mv
