/*
 * Carries the lock aspect of a locked layer on to the details created under it, so that they are
 * checked against the same schema under dotted paths of their own. When a detail appears, the
 * aspect's description is turned into a new bind, the bind is put into the cache, given its
 * objects and only then connected. Its path joins the parent's path with the parent field that
 * DetailFieldName finds by comparing component names after replacement. TCreatePathForBind
 * supplies the start of that chain, the empty path of the main layer.
 */
#include "workflow/locks/uDetailLockAspect.h"

#include <atomic>

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "workflow/locks/uLockChecks.h"

namespace mv {

namespace {

constexpr int32_t kTypeDetail = 14;
constexpr int32_t kTypeDetailByValue = 19;
constexpr const char* kMissingBind = "Не удалось найти связь Платформа.Блокировки.АспектКСлою";

// Grows only, so the key of a detail's aspect never names another detail's aspect.
std::atomic<int64_t> lastDetailBind{0};

// The final replacement of a component name, or the name itself without the service.
std::string Replaced(const std::string& name) {
  auto extension = ObjectFactory().As<IComponentCustomizationExtension>();
  auto service = extension ? extension->CustomizationProvider() : nullptr;
  // ResolveReplacement requires this argument, but only the resolved name is used here and the
  // flag is dropped.
  bool keepOldHandlers = false;
  return service ? service->ResolveReplacement(name, keepOldHandlers) : name;
}

// Set_Obj takes objects, so the path text travels wrapped in a string value object; LockPathText
// unwraps it again on the reading side.
ComPtr<IObject> PathObject(const std::string& path) { return MakeCom<TStringValue>(path); }

}  // namespace

std::string NextDetailBindKey() { return "DetailBind" + std::to_string(++lastDetailBind); }

std::string DetailFieldName(ILayer& parent, ILayer& detail) {
  const std::string alias = detail.GetDescription()->Get_Alias();
  auto fields = parent.GetDescription()->Fields()->GetFieldList();
  TStaticSet* data = parent.GetData();
  for (int32_t i = 0; i < fields->Size(); ++i) {
    auto field = QueryAs<ILayerFieldDescription>(fields->Get(i));
    const int32_t type = field->Get_FieldType();
    std::string named;
    if (type == kTypeDetail) {
      named = field->Get_ClsName();
    } else if (type == kTypeDetailByValue) {
      // For this kind the component name is data: it is read from the parent's current record, so
      // the result depends on where the parent stands at the moment of the call. Without data or
      // without that field the name stays empty and the loop moves on.
      TField* source = data ? data->FindField(field->Get_ClsName()) : nullptr;
      named = source ? source->AsString() : std::string();
    } else {
      continue;
    }
    // Only the field's name is replaced before the comparison; the detail's alias is taken as it
    // is. The first match in field order wins.
    if (!named.empty() && SameText(Replaced(named), alias)) return field->Get_FieldName();
  }
  return {};
}

void TOnCreateDetailController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Детализация", "Модель", "Кэш", "ГлавныйСлой"});
  auto detail = ObjectValueAs<ILayer>(params->Get_Value("Детализация"));
  auto parent = ObjectValueAs<ILayer>(params->Get_Value("Слой"));
  auto mainLayer = ObjectValueAs<ILayer>(params->Get_Value("ГлавныйСлой"));
  auto cache = ObjectValueAs<IObjectCache>(params->Get_Value("Кэш"));
  if (!detail || !parent || !cache)
    throw EIllegalArgumentException(ClassName(), ClassName() + ".Perform: неверные параметры", "Perform");
  auto definition = FindBindDef(kLockAspectBindName);
  if (!definition) throw EBaseException(ClassName(), kMissingBind, "Perform");
  ComPtr<IObjectsBind> bind = TStdObjectsBind::Create(definition.Get());
  cache->Put(NextDetailBindKey(), Variant(bind), true);

  const std::string parentPath = params->HasValue("Путь") ? LockPathText(params->Get_Value("Путь")) : std::string();
  // With parent path "Lines" and field "Taxes" the detail gets "Lines.Taxes"; directly under the
  // main layer, whose path is empty, the field "Lines" gives just "Lines".
  const std::string path = JoinLockPath(parentPath, DetailFieldName(*parent, *detail));
  bind->Set_Obj("Объект", detail);
  bind->Set_Obj("Модель", ObjectValueAs<IObject>(params->Get_Value("Модель")));
  bind->Set_Obj("Путь", PathObject(path));
  bind->Set_Obj("ГлавныйСлой", mainLayer);
  if (!bind->Connect()) throw EBaseException(ClassName(), kMissingBind, "Perform");
  bind->Set_Obj("Путь", PathObject(path));
}

void TCreatePathForBind::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Связь"});
  auto bind = ObjectValueAs<IObjectsBind>(params->Get_Value("Связь"));
  if (!bind) throw EIllegalArgumentException(ClassName(), ClassName() + ".Perform: в Связь требуется связь объектов", "Perform");
  // LockPathMatches takes an empty layer path for the main layer, so entries with an empty path
  // apply to this bind and entries for details do not.
  bind->Set_Obj("Путь", PathObject(std::string()));
}

}  // namespace mv
