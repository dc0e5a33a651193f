/*
 * Connects objects through binds and attaches aspects to evented objects, by way of controllers
 * that take everything from their parameters. One controller turns a list of aspect definitions
 * into binds on an object and finalizes the binds it made if a step fails. Another looks a single
 * aspect up by name, connects its handlers and calls itself for the child binds, with a per-thread
 * chain of names to stop cycles. Both leave the connections they made in "Подключения".
 */
#include "engine/components/uAspectControllers.h"

#include <vector>

#include "engine/components/uControllerConnections.h"
#include "engine/components/uNameChainGuard.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uPropValueParser.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr size_t kMaxNestedAspects = 32;

// The interface `I` of a parameter, or "Объект не поддерживает интерфейс <what>".
template <class I>
ComPtr<I> Require(IParamValues* params, const char* name, const char* what) {
  const Variant value = params->Get_Value(name);
  ComPtr<IUnknown> object = value.IsUnknown() ? value.AsUnknown() : nullptr;
  return SupportsOrRaise<I>(object.Get(), what);
}

// The list in "Подключения", made when the parameters hold none.
ComPtr<IList> ConnectionsParam(IParamValues* params) {
  // A list already present is reused, so the connections of several aspects handled in one call
  // gather in the same place.
  const Variant value = params->Get_Value("Подключения");
  if (auto list = value.IsUnknown() ? value.AsInterface<IList>() : nullptr) return list;
  auto list = MakeCom<TArrayList>();
  params->Set_AsItf("Подключения", ComPtr<IList>(list));
  return list;
}

class TDisconnectObjectsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Связь"});
    Require<IObjectsBind>(params, "Связь", "IObjectsBind")->Disconnect();
  }
};

class TConnectObjectsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Связь"});
    auto bind = Require<IObjectsBind>(params, "Связь", "IObjectsBind");
    if (params->HasValue("ИменаОбъектов")) {
      const std::vector<std::string> slots = ReadCommaList(params->Get_AsString("ИменаОбъектов"));
      // Slot names and objects are matched by position: for "left,right" the slot "left" takes
      // "Объект0" and "right" takes "Объект1". An empty object parameter leaves its slot as it was
      // without shifting the numbers of the others. The slots are filled before Connect, which
      // works on what they hold.
      for (size_t i = 0; i < slots.size(); ++i) {
        const std::string objectParam = "Объект" + std::to_string(i);
        if (params->Get_Value(objectParam).IsNullOrEmpty()) continue;
        bind->Set_Obj(slots[i], Require<IObject>(params, objectParam.c_str(), "IObject"));
      }
    }
    params->Set_AsBoolean("СоединениеУстановлено", bind->Connect());
  }
};

class TConnectAspectsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Аспекты", "Объект"});
    auto aspects = Require<IList>(params, "Аспекты", "IList");
    auto object = Require<IEventedObject>(params, "Объект", "IEventedObject");
    const Variant owner = params->Get_Value("Владелец");
    // Property values are applied against the owner when one is given as a non-null object,
    // otherwise against the evented object itself.
    ComPtr<IUnknown> context = owner.IsUnknown() && owner.AsUnknown() ? owner.AsUnknown() : ComPtr<IUnknown>(object);
    // Declared outside the try block so that the handler can still reach the binds.
    std::vector<ComPtr<IObjectsBind>> made;
    try {
      for (int32_t i = 0; i < aspects->Size(); ++i) {
        auto aspect = aspects->Get(i).As<IAspectConnectDef>();
        if (!aspect || aspect->Get_Disabled() || !AspectContextHolds(aspect->Get_Context())) continue;
        Attach(aspect.Get(), object.Get(), context.Get(), made, params);
      }
    } catch (const std::exception& e) {
      // One failing aspect undoes the whole call: binds of aspects that were attached earlier in
      // the loop are finalized too. The new exception keeps the text of the old one but not its
      // type.
      for (const auto& bind : made) bind->Finalize();
      throw EBaseException(ClassName(), e.what(), "Execute");
    }
  }

 private:
  // A bind is finalized on failure from the moment it exists, whatever step failed.
  static void Attach(IAspectConnectDef* aspect, IEventedObject* object, IUnknown* context,
                     std::vector<ComPtr<IObjectsBind>>& made, IParamValues* params) {
    ComPtr<IList> settings = aspect->Get_PropertyValues();
    const std::string bindName = aspect->Get_Aspect()->Get_Name();
    auto binds = ObjectFactory()->GetFactory(kObjectBindsFactoryName);
    if (!binds) throw EClassNotSupported(kObjectBindsFactoryName);
    auto bind = CreateObjectAs<IObjectsBind>(bindName, nullptr, binds.Get());
    if (!bind) throw EClassNotSupported(bindName);
    made.push_back(bind);
    object->AddAspect(bind.As<IEventedObject>());
    ApplyPropertyValues(Variant(bind), settings.Get(), context);

    // Connections are split by whether they name an object path; a path of blanks counts as none.
    // Handlers of the bind's own events go in before Connect, so they are in place for what it
    // fires, while those reached by a path wait until the bind is connected.
    auto ownEvents = MakeCom<TArrayList>();
    auto reachedByPath = MakeCom<TArrayList>();
    ComPtr<IList> connections = aspect->Get_HandlerConnections();
    for (int32_t i = 0; connections && i < connections->Size(); ++i) {
      auto connection = connections->Get(i).As<IControllerConnectionDef>();
      if (connection) (Trim(connection->Get_ObjectPath()).empty() ? ownEvents : reachedByPath)->Add(connection);
    }
    ConnectControllers(bind.Get(), bind.Get(), ownEvents.Get(), false);
    bind->Connect();
    ConnectControllers(bind.Get(), bind.Get(), reachedByPath.Get(), false);

    ComPtr<IList> result = ConnectionsParam(params);
    if (auto std = bind.As<IStdObjectsBind>())
      if (auto own = std->Get_Connections()) result->AddAll(own.Get());
  }
};

// The aspect names being connected on this thread, outermost first.
thread_local std::vector<std::string> aspectsInProgress;

class TConnectAspectSimple : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"ИмяАспекта", "Объект"});
    bool found = false;
    // The name is used as returned whether or not a replacement was found, and the lookup, the
    // guard and the messages all work with this resolved name.
    const std::string name = ObjectFactory()->ReplaceComponentName(params->Get_AsString("ИмяАспекта"), found);
    auto definition = FindBindDef(name);
    if (!definition) throw EBaseException(ClassName(), "Не могу получить описание аспекта \"" + name + "\"", "Execute");
    // Has to live until Connect returns, because the recursion into child binds happens there. If
    // "outer" has the child "inner" and that has the child "outer", the chain already holds
    // "outer" when it comes up again, and the cycle is refused.
    TNameChainGuard guard(aspectsInProgress, name, kMaxNestedAspects, ClassName(),
                          "Аспект \"" + name + "\" подключает сам себя",
                          "Аспекты вложены глубже " + std::to_string(kMaxNestedAspects));
    Connect(definition.Get(), params);
  }

 private:
  void Connect(IObjectsBindDef* definition, IParamValues* params) {
    auto object = Require<IObject>(params, "Объект", "IObject");
    const bool keepOwner = params->HasValue("СохранитьВладельца") && params->Get_AsBoolean("СохранитьВладельца");
    ComPtr<IList> connections = ConnectControllers(params, keepOwner ? object.Get() : nullptr,
                                                   definition->Get_HandlerConnections().Get(), false);
    params->Set_AsItf("Подключения", connections);

    ComPtr<IList> children = definition->Get_ChildBinds();
    for (int32_t i = 0; children && i < children->Size(); ++i) {
      auto child = children->Get(i).As<IChildObjectsBindDef>();
      auto childBind = child ? child->Get_ChildBind() : nullptr;
      if (!childBind) continue;
      // A child gets only its name and the same object. "СохранитьВладельца" is not handed down,
      // so the handlers of child aspects are connected without an owner.
      auto childParams = MakeCom<TParamValues>();
      childParams->Set_AsString("ИмяАспекта", childBind->Get_Name());
      childParams->Set_AsItf("Объект", object);
      // Going through Execute rather than straight to Connect puts the child through name
      // replacement, definition lookup and the guard as well.
      MakeCom<TConnectAspectSimple>()->Execute(childParams.Get());
      // The child's list already includes what its own children made, so the outermost aspect ends
      // up with the connections of the whole tree.
      if (auto made = childParams->Get_AsItf("Подключения").As<IList>()) connections->AddAll(made.Get());
    }
  }
};
}  // namespace

// Every "name=value" pair must match the system property of that name, and the first mismatch ends
// the check. For "a=1;b=2" the first round compares property "a" with "1" and moves start to 4,
// then the second compares "b" with "2" and, being the last, answers true. An empty context always
// holds.
bool AspectContextHolds(const std::string& context) {
  if (context.empty()) return true;
  size_t start = 0;
  while (true) {
    const size_t separator = context.find(';', start);
    const bool last = separator == std::string::npos;
    std::string pair = context.substr(start, last ? std::string::npos : separator - start);
    if (!last) pair = Trim(pair);
    const size_t equals = pair.find('=');
    // A pair without an equals sign fails the whole context. Only the first sign splits, so
    // "a=1=2" expects the value "1=2".
    if (equals == std::string::npos) return false;
    if (SystemProperties().Get(pair.substr(0, equals)) != pair.substr(equals + 1)) return false;
    if (last) return true;
    start = separator + 1;
  }
}

ComPtr<IController> MakeConnectAspectController() { return MakeCom<TConnectAspectSimple>(); }

// One instance of each controller is registered under its name; these classes have no fields, so
// nothing carries over from one call to the next. The controller that connects an aspect by name
// is not among them and is obtained from MakeConnectAspectController.
void RegisterObjectsBindStd() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Компоненты.Соединения.РазорватьСоединение",
                                ComPtr<IController>(MakeCom<TDisconnectObjectsController>()));
  registrator->RegisterInstance("Платформа.Компоненты.Соединения.УстановитьСоединение",
                                ComPtr<IController>(MakeCom<TConnectObjectsController>()));
  registrator->RegisterInstance(kConnectAspectsControllerName, ComPtr<IController>(MakeCom<TConnectAspectsController>()));
}

}  // namespace mv
