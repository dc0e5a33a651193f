/*
 * Joins rows to parameters with named binds and later takes them apart. Both creating controllers
 * build a bind with both ends filled in, connect it and store it in the parent bind's cache. The
 * one for a single row also lists its binds in a map per parameter, and disconnecting works from
 * that map alone, so it must have been filled before. The redirection controller stands apart: it
 * keeps nothing and passes a row's event to the parameter.
 */
#include "params/older/qt/uParamsChildBinds.h"

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uObjectPaths.h"
#include "engine/manager/uObjectCache.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/older/uParamKinds.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "params/older/qt/uPanelViewArguments.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// A new bind of that name joining the row and the parameter: one the object factory makes by
// that name, else one the bind definitions of the metadata declare ("System.ObjectBinds").
ComPtr<IObjectsBind> MakeRowBind(const std::string& bindName, IParamsPropertyItf& row, IParamBase* param) {
  // The object factory is asked first, so a class registered there takes precedence over a
  // declared bind of the same name.
  auto bind = CreateObjectAs<IObjectsBind>(bindName);
  if (!bind)
    if (auto declared = ObjectFactory()->GetFactory(kObjectBindsFactoryName)) {
      ComPtr<IUnknown> made;
      // A declared object that does not answer IObjectsBind leaves `bind` nil and ends in the same
      // exception as an unknown name.
      if (declared->CreateObjectGetItf(bindName, IObjectsBind::IID, made)) bind = QueryAs<IObjectsBind>(made);
    }
  if (!bind) throw EClassNotSupported(bindName);
  // Both ends are set before the bind is handed out, because the callers go straight on to
  // Connect.
  bind->Set_Obj("Представление", ComPtr<IObject>(&row));
  bind->Set_Obj("Модель", ComPtr<IObject>(param));
  return bind;
}

// The parent bind's object cache; a bind without one cannot keep child binds.
ComPtr<IObjectCache> CacheOf(IObjectsBind& parent, const std::string& className) {
  // The cache is reached by path, as a property of the parent. Callers look it up only once a bind
  // has connected, so a parent without a cache goes unnoticed until then.
  auto cache = QueryAs<IObjectCache>(GetValueByPath(Variant(ComPtr<IUnknown>(&parent)), "Кэш").IfUnknown());
  if (!cache) throw EIllegalArgumentException(className, "Связь не имеет кэша", "CreateChildBind");
  return cache;
}

ComPtr<IObjectsBind> BindArgument(IParamValues* params, const std::string& name, const std::string& className) {
  return InterfaceArgument<IObjectsBind>(params, name, "связью объектов", className);
}

}  // namespace

void TCreateChildBindsForParamsController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Представление", "Связь"});
  auto list = QueryAs<IParamsInspectorItf>(params->Get_Value("Представление").IfUnknown());
  if (!list)
    throw EIllegalArgumentException(ClassName(), "не могу получить интерфейс: IParamsPropertyListItf", ClassName());
  ComPtr<IObjectsBind> parent = BindArgument(params, "Связь", ClassName());
  ComPtr<IList> rows = list->Parameters();
  for (int32_t i = 0; i < rows->Size(); ++i) {
    auto row = QueryAs<IParamsPropertyItf>(rows->Get(i).Get());
    ComPtr<IParamBase> param = row ? row->GetParameter() : ComPtr<IParamBase>();
    // Also passes over list entries that are not rows at all, since `param` is nil for them too.
    if (!param) continue;
    ComPtr<IObjectsBind> bind = MakeRowBind(RowBindName(row->GetName(), param->GetValueType()), *row, param.Get());
    // Under the row's name, which for a main row is its parameter's: the restriction-type row
    // shows the same parameter, and one entry for both would finalize the main row's bind.
    if (bind->Connect()) CacheOf(*parent, ClassName())->Put(row->GetName(), Variant(ComPtr<IUnknown>(bind)), true);
    else bind->Finalize();
  }
}

void TCreateChildBindForParamController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Представление", "Связь"});
  ComPtr<IParamBase> param = ParamBaseArgument(params, "Модель", ClassName());
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Представление", ClassName());
  BindRow(*BindArgument(params, "Связь", ClassName()), row.Get(), *param);
}

void TCreateChildBindForParamController::BindRow(IObjectsBind& parent, IParamsPropertyItf* row, IParamBase& param) {
  if (!row) throw EIllegalArgumentException(ClassName(), "ParamAdapter", "CreateChildBind");
  const std::string paramName = param.GetName();
  // The restriction-type row is bound first; its own name ends the descent.
  if (HasConstraintRow(param.GetValueType()) && !SameText(row->GetName(), ConstraintRowName(paramName))) {
    // For a parameter "N" of value type 1, the row "N" comes through here and binds
    // "N.Ограничение" first; that nested call fails the name test above, skips this block and
    // binds itself, after which "N" is bound.
    auto list = QueryAs<IParamsInspectorItf>(row->GetView().Get());
    if (!list)
      throw EIllegalArgumentException(ClassName(), "Не могу получить список параметров представления",
                                      "CreateChildBind");
    // The lookup starts from the row's name while the test that ends the descent uses the
    // parameter's, so the two must agree apart from letter case. A row that is not found raises in
    // the nested call, before the main row's bind is made.
    BindRow(parent, list->FindParam(ConstraintRowName(row->GetName())).Get(), param);
  }
  const std::string bindName = RowBindName(row->GetName(), param.GetValueType());
  ComPtr<IObjectsBind> bind = MakeRowBind(bindName, *row, &param);
  // The bind name in front keeps a parameter's two binds apart: its main row and its
  // restriction-type row share `paramName` but get differently named binds, hence separate cache
  // entries.
  const std::string entry = bindName + "." + paramName;
  if (bind->Connect()) CacheOf(parent, ClassName())->Put(entry, Variant(ComPtr<IUnknown>(bind)), true);

  const Variant root{ComPtr<IUnknown>(&parent)};
  const Variant held = GetValueByPath(root, CachePath(paramName));
  ComPtr<IStringKeyMap> map;
  // When a restriction-type row was bound just before, its nested call has already stored the map,
  // and the main row's bind joins it there. Only the first bind of a parameter creates one.
  if (held.IsNullOrEmpty()) map = MakeCom<TStringKeyMap>();
  else map = QueryAs<IStringKeyMap>(held.IfUnknown());
  if (!map) return;
  map->Put(CachePath(entry), ComPtr<IUnknown>(bind));
  // Needed for a newly made map, which the parent does not know yet; an existing one is simply
  // stored again.
  SetValueByPath(root, CachePath(paramName), Variant(ComPtr<IUnknown>(map)));
}

void TDisconnectBindParam::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СвязьПредставления", "МодельПараметра"});
  ComPtr<IObjectsBind> parent = BindArgument(params, "СвязьПредставления", ClassName());
  ComPtr<IParamBase> param = ParamBaseArgument(params, "МодельПараметра", ClassName());
  try {
    DisconnectAll(*parent, *param);
  } catch (const std::exception&) {
    // Whatever went wrong is reported with this one message. The walk stops at the first failure,
    // so binds handled before it are already released and later ones are untouched.
    throw EIllegalArgumentException(ClassName(), "Не могу освоюодить связь", ClassName());
  }
}

void TDisconnectBindParam::DisconnectAll(IObjectsBind& parent, IParamBase& param) {
  const Variant root{ComPtr<IUnknown>(&parent)};
  auto map = QueryAs<IStringKeyMap>(GetValueByPath(root, CachePath(param.GetName())).IfUnknown());
  if (!map) throw EIllegalArgumentException(ClassName(), "Не могу освоюодить связь", ClassName());
  for (const std::string& key : map->Keys()) {
    auto bind = QueryAs<IObjectsBind>(map->Get(key).Get());
    if (!bind) throw EIllegalArgumentException(ClassName(), "Не могу освоюодить связь", ClassName());
    // The bind is disconnected while still in the cache, then its entry is emptied, then it is
    // finalized. The local `bind` holds a reference throughout, so emptying the entry cannot
    // destroy the object before Finalize runs.
    bind->Disconnect();
    SetValueByPath(root, key, Variant::Null());
    bind->Finalize();
  }
}

void TRedirectionController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Представление"});
  ComPtr<IParamBase> param = ParamBaseArgument(params, "Модель", ClassName());
  // A call without an event name ends quietly, but only after "Модель" has been checked, so a
  // wrong parameter still raises.
  if (!params->HasValue("ИмяСобытия")) return;
  const std::string event = params->Get_AsString("ИмяСобытия");
  // Names are matched exactly, and the parameter gets the caller's own call object, so what it
  // writes there is visible to the caller.
  if (event == "ПолучитьРезультат") return param->StdGetResult(params);
  if (event == "ПолучитьСостояниеЧек") return param->StdGetCheckState(params);
  if (event == "УстановитьСостояниеЧек") return param->StdSetCheckState(params);
  if (event == "ПолучитьЗначение") return param->StdGetValue(params);
  if (event == "УстановитьЗначение") return param->StdSetValue(params);
  if (event == "РедактироватьПоКлику") return param->EditButtonClick(params);
  // This changes the caller's call object: a "ТипОграничения" already in it is overwritten before
  // the event fires.
  params->Set_AsString("ТипОграничения", params->Get_AsString("ИмяПараметра"));
  // A parameter that offers no connection points drops the event without an error.
  if (auto points = QueryAs<IConnectionPoints>(param.Get())) points->FireEvent(event, params);
}

}  // namespace mv
