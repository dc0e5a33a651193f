/*
 * Builds inspector lines for parameters and ties each line to its parameter with a bind. A whole
 * panel goes through BuildParamLines, which recurses over the children itself; a single parameter
 * goes through MakeParamLine, BindParamLine and AddChildLines, which runs the same controller
 * again for each child. In both paths the line must exist before its bind is joined, and the bind
 * of a parameter must exist before its children are bound, because its cache is where their binds
 * are kept.
 */
#include "params/newer/qt/uParamViewBinds.h"

#include <optional>
#include <vector>

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uObjectCache.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uParamRequestControllers.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/adapters/uParamsInspectorExView.h"

namespace mv {

namespace {

// The panel build makes the line builder by this registered name, while MakeParamLine makes the
// class directly.
constexpr const char* kBuildLineName = "Платформа.ПараметрыОграничений.Параметр.ПостроитьПараметрДляПредставления";

ComPtr<IObjectsBindDef> BindDefinition(const std::string& sender) {
  auto definition = FindBindDef(kParamBindName);
  if (!definition) throw EBaseException(sender, kMissingParamBind, "Perform");
  return definition;
}

ComPtr<IObjectCache> CacheArgument(IParamValues* params, const std::string& name, const std::string& sender) {
  return InterfaceArgument<IObjectCache>(params, name, "кэшем объектов", sender);
}

ComPtr<IObjectCache> CacheOfBind(IObjectsBind& bind) {
  return QueryAs<IObjectCache>(QueryAs<IObjectPropsAccessor>(&bind)->GetPropValue("Кэш").IfUnknown());
}

// Copies the children into a vector, so callers walk a fixed set even if the parameter's list
// changes meanwhile. A null list gives an empty vector, and entries that are not parameters are
// skipped.
std::vector<ComPtr<IParamDescription>> ChildrenOf(IParamDescription& param) {
  std::vector<ComPtr<IParamDescription>> children;
  ComPtr<IList> list = param.GetChildren();
  for (int32_t i = 0; list && i < list->Size(); ++i)
    if (auto child = QueryAs<IParamDescription>(list->Get(i))) children.push_back(child);
  return children;
}

Variant Object(const ComPtr<IUnknown>& object) { return Variant(object); }
template <class I>
Variant Object(I* object) {
  // Asks for IUnknown instead of casting, because COM promises one identity pointer per object
  // only through that query.
  return Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(object)));
}

// Stores the bind under the parameter's name, fills its two slots and connects it.
void JoinBind(IObjectsBind& bind, IObjectCache& cache, IParamDescription& param, IUnknown* lineView,
              const std::string& sender) {
  // The bind is stored before it is connected, so when Connect fails and the exception leaves, the
  // entry is already in the cache. A parameter "Икс" is kept under "DetailBindИкс".
  cache.Put(kDetailBindPrefix + param.GetName(), Object(&bind), true);
  bind.Set_Obj("Модель", QueryAs<IObject>(&param));
  bind.Set_Obj("Представление", QueryAs<IObject>(lineView));
  if (!bind.Connect()) throw EBaseException(sender, kMissingParamBind, "Perform");
}

// The parameter's new line through the line builder; its line view, or nil.
ComPtr<IUnknown> MakeParamLine(IParamDescription& param, const Variant& view, std::optional<int32_t> position,
                               std::optional<int32_t> level) {
  auto call = MakeCom<TParamValues>();
  call->Set_Value("МодельПараметра", Object(&param));
  call->Set_Value("Представление", view);
  // A position or level that is not given stays out of the call, and the builder then takes the
  // parameter's own.
  if (position) call->Set_AsInteger("Позиция", *position);
  if (level) call->Set_AsInteger("Уровень", *level);
  MakeCom<TCustomizeParamByModelController>()->Execute(call.Get());
  // The answer is missing for an inactive parameter, since the builder returns before it makes a
  // line.
  return call->HasValue("ПредставлениеПараметра") ? call->Get_AsItf("ПредставлениеПараметра") : nullptr;
}

ComPtr<IObjectsBind> BindParamLine(IParamDescription& param, IUnknown* lineView, IObjectCache& cache,
                                   const std::string& sender) {
  ComPtr<IObjectsBind> bind = TStdObjectsBind::Create(BindDefinition(sender).Get());
  JoinBind(*bind, cache, param, lineView, sender);
  return bind;
}

// Puts every line at index 0, so what is built last ends on top. For a parameter A with the child
// A1, followed by B, the list arrives as B, A: B goes in first, A1 above it, then A above A1,
// which reads A, A1, B. Children are therefore built before the line of their parent.
void BuildParamLines(const std::vector<ComPtr<IParamDescription>>& params, const Variant& view, IObjectCache* binds,
                     int32_t level, IObjectsBindDef* definition, const std::string& sender) {
  for (const auto& param : params) {
    const auto children = ChildrenOf(*param);
    // Without a definition from the caller a bind is made only for a parameter with children,
    // because their binds need its cache.
    ComPtr<IObjectsBindDef> own = definition ? ComPtr<IObjectsBindDef>(definition)
                                             : (children.empty() ? nullptr : BindDefinition(sender));
    ComPtr<IObjectsBind> bind = own ? ComPtr<IObjectsBind>(TStdObjectsBind::Create(own.Get())) : nullptr;
    if (!children.empty())
      BuildParamLines(children, view, CacheOfBind(*bind).Get(), level + 1, BindDefinition(sender).Get(), sender);
    // Each parameter needs a fresh call: an inactive one writes no line view, and a shared call
    // would still hold the view of the parameter before it.
    auto call = MakeCom<TParamValues>();
    call->Set_Value("Представление", view);
    call->Set_AsInteger("Уровень", level);
    call->Set_AsInteger("Позиция", 0);
    call->Set_Value("МодельПараметра", Object(param.Get()));
    CreateObjectAs<IController>(kBuildLineName)->Execute(call.Get());
    if (binds && bind && param->GetActive() && call->HasValue("ПредставлениеПараметра"))
      JoinBind(*bind, *binds, *param, call->Get_AsItf("ПредставлениеПараметра").Get(), sender);
    else if (bind && children.empty())
      // A bind holds itself through the connections it made when built: one no cache keeps (an
      // inactive parameter's, or one without a line) goes now. A parent's keeps its children's
      // binds, which serve their lines.
      bind->Finalize();
  }
}

// Runs a new TController for every child of `owner`, whose line view and bind are given; the
// children's binds go to the cache of the owner's bind.
template <class TController>
void AddChildLines(IParamDescription& owner, IUnknown* lineView, IObjectsBind& bind, const Variant* inspector) {
  for (const auto& child : ChildrenOf(owner)) {
    auto nested = MakeCom<TParamValues>();
    nested->Set_Value("Параметр", Object(child.Get()));
    nested->Set_Value("Владелец", Object(&owner));
    nested->Set_Value("Представление", Object(ComPtr<IUnknown>(lineView)));
    nested->Set_Value("Кэш", Object(CacheOfBind(bind).Get()));
    // Passed on only where the child's controller needs it: the owner's line view stands in
    // "Представление", so TAddParamToViewController falls back to "Инспектор" when that is no view
    // control.
    if (inspector) nested->Set_Value("Инспектор", *inspector);
    MakeCom<TController>()->Execute(nested.Get());
  }
}

}  // namespace

void TParamViewController::Execute(IParamValues* params) {
  CheckRequired(params);
  Perform(*params);
}

void TCustomizeParamsColletcionController::Perform(IParamValues& call) {
  auto panel = PanelArgument(&call, "ПараметрыОграничений", ClassName());
  auto cache = QueryAs<IObjectCache>(panel->GetPropValue("Кэш").IfUnknown());
  std::vector<ComPtr<IParamDescription>> params;
  if (cache) {
    ComPtr<IParamValues> entries = cache->GetValues();
    const auto names = entries->Names();
    // Names are walked backwards to make up for the insertion at index 0. Entries that are not
    // parameters are left out.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
      if (auto param = QueryAs<IParamDescription>(entries->Get_Value(*name).IfUnknown())) params.push_back(param);
  }
  ComPtr<IObjectCache> binds = call.HasValue("Кэш") ? CacheArgument(&call, "Кэш", ClassName()) : nullptr;
  // Looked up before any line is built, so with a cache given a missing definition leaves the
  // inspector as it was.
  ComPtr<IObjectsBindDef> definition = binds ? BindDefinition(ClassName()) : nullptr;
  BuildParamLines(params, call.Get_Value("Представление"), binds.Get(), 0, definition.Get(), ClassName());
}

void TAddParamToViewController::Perform(IParamValues& call) {
  auto param = ParamArgument(&call, "Параметр", ClassName());
  const bool isView = static_cast<bool>(QueryAs<IViewControl>(call.Get_Value("Представление").IfUnknown()));
  const Variant view = call.Get_Value(isView ? "Представление" : "Инспектор");
  auto control = QueryAs<IViewControl>(view.IfUnknown());
  auto* inspector = control ? dynamic_cast<TParamsObjectInspectorEx*>(control->GetControl()) : nullptr;
  if (!inspector) ThrowWrongArgument("Представление", "представлением инспектора параметров", ClassName());
  // The count is read before the line is added, so it is the index of the last place: with three
  // lines the new one gets position 3. The level is the parameter's own.
  auto lineView = MakeParamLine(*param, view, inspector->RowCount(), std::nullopt);
  if (!lineView) return;
  auto bind = BindParamLine(*param, lineView.Get(), *CacheArgument(&call, "Кэш", ClassName()), ClassName());
  AddChildLines<TAddParamToViewController>(*param, lineView.Get(), *bind, &view);
}

void TAddChildParamToViewController::Perform(IParamValues& call) {
  auto owner = ParamArgument(&call, "Владелец", ClassName());
  auto child = ParamArgument(&call, "Параметр", ClassName());
  auto ownerLine = InterfaceArgument<IObjectPropsAccessor>(&call, "Представление", "представлением строки", ClassName());
  int depth = 0;
  // Climbs from the direct owner to the top. "Родитель" stays the direct owner at every step, and
  // the depth limit ends the climb if the chain of owners is too long or closes on itself. The
  // events run before the line is made.
  for (ComPtr<IParamDescription> up = owner; up; up = up->GetOwner()) {
    if (++depth > kMaxParamNesting)
      throw EBaseException(ClassName(), "Слишком глубокая вложенность параметров ограничений", "Perform");
    FireParamEvent(*up, "ПередДобавлениемПодчиненногоПараметра", {{"Параметр", Object(child.Get())},
                                                                   {"Родитель", Object(owner.Get())}});
  }
  auto* inspector = ObjectOfHandle<TParamsObjectInspectorEx>(HandleOfValue(ownerLine->GetPropValue("Инспектор")),
                                                             "TParamsObjectInspectorEx");
  if (!inspector) ThrowWrongArgument("Представление", "представлением строки инспектора", ClassName());
  auto view = MakeCom<TParamsObjectInspectorExView>(inspector, false);
  // An owner at position 2 gives the child position 3, and the lines from there on move down.
  auto lineView = MakeParamLine(*child, Object(QueryAs<IUnknown>(view)), ownerLine->GetPropValue("Позиция").AsInt32() + 1,
                                child->GetLevel());
  if (!lineView) return;
  auto bind = BindParamLine(*child, lineView.Get(), *CacheArgument(&call, "Кэш", ClassName()), ClassName());
  AddChildLines<TAddChildParamToViewController>(*child, lineView.Get(), *bind, nullptr);
}

void TDelParamToViewController::Perform(IParamValues& call) {
  auto param = ParamArgument(&call, "Параметр", ClassName());
  auto cache = CacheArgument(&call, "Кэш", ClassName());
  if (auto bind = QueryAs<IObjectsBind>(cache->Get(kDetailBindPrefix + param->GetName()).IfUnknown())) {
    // Disconnected first, then finalized, because the connections are what keep the bind alive.
    bind->Disconnect();
    bind->Finalize();
  }
}

void TDelChildParamToViewController::Perform(IParamValues& call) {
  ParamArgument(&call, "Владелец", ClassName());
  ParamArgument(&call, "Параметр", ClassName());
}

}  // namespace mv
