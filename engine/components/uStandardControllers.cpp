/*
 * Small controllers that expose object paths, object creation, event wiring and parameter
 * collections to callers who know them only by name. Execute takes its inputs from a parameter
 * collection and, where there is an answer, writes it into a collection or changes the object it
 * was given. The helpers at the top decide how absent, Null and wrongly typed inputs are told
 * apart. RegisterControllersStd puts one instance of each controller into the controllers factory,
 * so the classes have no fields and per-call data must stay in locals. That function has to run
 * before anything looks these names up.
 */
#include "engine/components/uStandardControllers.h"

#include <utility>

#include "engine/components/uComValueConversion.h"
#include "engine/components/uControllerConnections.h"
#include "engine/components/uControllersDef.h"
#include "engine/components/uControllersStd.h"
#include "engine/components/uFormulaExpression.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

// The object a value holds; empty for any other value.
ComPtr<IUnknown> ObjectOf(const Variant& value) { return value.IsUnknown() ? value.AsUnknown() : nullptr; }

// The interface `I` of a value, or "Объект не поддерживает интерфейс <what>".
template <class I>
ComPtr<I> Require(const Variant& value, const char* what) {
  // A value that holds no object reaches the check as an empty pointer, so one cast covers both a
  // plain value and an object of the wrong kind.
  ComPtr<IUnknown> object = ObjectOf(value);
  return SupportsOrRaise<I>(object.Get(), what);
}

// The interface `I` of a parameter the collection holds and that is not Null; empty otherwise.
template <class I>
ComPtr<I> OptionalItf(IParamValues* params, const char* name, const char* what) {
  const Variant value = params->Get_Value(name);
  // Just Null and Empty count as "not given". A value of the wrong kind, such as a text where an
  // object belongs, goes on to Require instead of being quietly ignored.
  if (value.IsNullOrEmpty()) return {};
  return Require<I>(value, what);
}

// Base of the controllers that offer nothing beyond Execute. A controller with a second interface
// derives from ComImplements directly, because the interfaces are listed in the template
// arguments.
class TStdController : public ComImplements<TBaseObject, IController> {};

// Two entrances to the same path lookup: Execute for callers with named parameters, Parse for
// callers that hold a path text and a source object. Only Execute can pass an accessor.
class TObjectSearcher : public ComImplements<TBaseObject, IController, IValueParser> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"ИсходныйОбъект", "Маршрут"});
    auto accessor = OptionalItf<IObjectPropsAccessor>(params, "Аксессор", "IObjectPropsAccessor");
    params->Set_Value("Значение", GetValueByPath(params->Get_Value("ИсходныйОбъект"), params->Get_AsString("Маршрут"),
                                                 accessor));
  }
  Variant Parse(const std::string& text, IUnknown* source) override {
    return GetValueByPath(Variant(ComPtr<IUnknown>(source)), text);
  }
};

class TCreateObject : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    auto initParams = OptionalItf<IParamValues>(params, "ПараметрыИнициализации", "IParamValues");
    auto object = CreateObjectAs<IObject>(params->Get_AsString("ИмяОбъекта"), initParams.Get());
    // Written without a test, so an empty result also replaces an "Объект" left in the collection
    // by an earlier step; the caller has to check it.
    params->Set_AsItf("Объект", object);
  }
};

// The change is made inside the source object itself; nothing is written back to the parameters.
class TSetValueInObject : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"ИсходныйОбъект", "Маршрут", "Значение"});
    auto accessor = OptionalItf<IObjectPropsAccessor>(params, "Аксессор", "IObjectPropsAccessor");
    SetValueByPath(params->Get_Value("ИсходныйОбъект"), params->Get_AsString("Маршрут"), params->Get_Value("Значение"),
                   accessor);
  }
};

class TSelectorController : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    // Both alternatives must be given although one is read. The caller has therefore worked out
    // both beforehand, and choosing one does not spare the cost or side effects of the other.
    CheckRequiredParams(ClassName(), params, {"Условие", "ЗначениеЕслиДа", "ЗначениеЕслиНет"});
    const char* chosen = params->Get_AsBoolean("Условие") ? "ЗначениеЕслиДа" : "ЗначениеЕслиНет";
    params->Set_Value("Результат", params->Get_Value(chosen));
  }
};

class TPipeDefLoaderController : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    // The list belongs to the caller and is not cleared first: loading pipeline A and then B into
    // it leaves the steps of A followed by those of B.
    auto steps = Require<IList>(params->Get_Value("Описание"), "IList");
    ComPtr<IPipelineDef> pipeline = FindPipeline(params->Get_AsString("НаименованиеКонтроллера"));
    if (!pipeline) throw EClassNotSupported(ClassName());
    steps->AddAll(pipeline->Get_Steps().Get());
  }

 private:
  // Looks the name up among the controller definitions. The result is empty when there is no
  // definitions list, when no row has the name, and also when the row is a controller but not a
  // pipeline, since the last cast then yields nothing. Execute turns all three into one exception.
  static ComPtr<IPipelineDef> FindPipeline(const std::string& name) {
    auto list = SystemDefinitionList(kControllerDefsLayer);
    ComPtr<IUnknown> found;
    if (!list || !list->FindByKeyFields("Наименование", Variant(name), IControllerDef::IID, found)) return {};
    return found.As<IPipelineDef>();
  }
};

class TFinalizeObjectController : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Объект"});
    // A Null value becomes an empty pointer and is skipped, while an object without IObject
    // raises. The parameter keeps its reference to the finalized object, so later steps must not
    // go on using it.
    if (auto object = OptionalItf<IObject>(params, "Объект", "IObject")) object->Finalize();
  }
};

class TExecABLController : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Путь", "Узел", "Параметры"});
    auto scriptParams = Require<IParamValues>(params->Get_Value("Параметры"), "IParamValues");
    // The macro gets a variables collection as its single argument, not the parameter collection
    // itself, which is why the values are converted before the call and copied back after it.
    ComPtr<IVariables> variables = ParamValuesToVariables(scriptParams.Get());
    ExecABL(params->Get_AsString("Путь"), params->Get_AsString("Узел"), {Variant(variables)}, false);
    // Results land in the nested "Параметры" collection, not in params. If the macro raises, this
    // step is not reached and its changes are not copied back.
    VariablesToParamValues(variables.Get(), scriptParams);
  }
};

class TConnectToConnectionPointContoller : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    ComPtr<IEventedObject> object;
    // A missing parameter, a value that is no object and an object without events all leave the
    // pointer empty, so the one error below covers the three cases.
    if (params->HasValue("Объект")) object = ObjectOf(params->Get_Value("Объект")).As<IEventedObject>();
    if (!object)
      throw EBaseException(ClassName(),
                           "TConnectToConnectionPointContoller.Perform: Не указан объект для подключения или он не "
                           "поддерживает интерфейс IEventedObject",
                           "Perform");
    RequireName(params, "ИмяТочкиПодключения", "не задано имя точки поключения");
    RequireName(params, "ТипКонтроллера", "не задан тип контроллера");

    ComPtr<IObject> container;
    // Unlike "Объект", an owner of the wrong kind is no error: it counts as no owner. The owner is
    // used just by the caller object made below, so it plays no part when the controller is
    // connected directly.
    if (params->HasValue("Владелец")) container = ObjectOf(params->Get_Value("Владелец")).As<IObject>();
    const std::string mapping = params->HasValue("МаппингПараметров") ? params->Get_AsString("МаппингПараметров") : "";
    ComPtr<IController> controller = CreateController(params->Get_AsString("ТипКонтроллера"));
    // A wrapper is needed only to translate parameters or test a condition. With an empty mapping
    // text and no condition the controller is connected as it is; a condition alone gives a
    // wrapper with an empty mapping.
    if (!mapping.empty() || params->HasValue("УсловиеВызова")) {
      auto caller = MakeCom<TStdControllerCaller>(container, mapping, controller);
      // Added before the connection is made, so no event can reach the wrapper while it still
      // lacks its condition.
      if (params->HasValue("УсловиеВызова")) caller->AddCondition(params->Get_AsString("УсловиеВызова"));
      controller = caller;
    }
    object->ConnectController(params->Get_AsString("ИмяТочкиПодключения"), controller);
  }

 private:
  // Builds the message from both texts: for "ТипКонтроллера" it ends in: не задан тип контроллера.
  // Параметр "ТипКонтроллера". It tests HasValue only, so the content of the name is not examined
  // here.
  void RequireName(IParamValues* params, const char* name, const char* what) {
    if (params->HasValue(name)) return;
    throw EBaseException(ClassName(),
                         std::string("TConnectToConnectionPointContoller.Perform: ") + what + ". Параметр \"" + name + "\"",
                         "Perform");
  }
};

class TRefreshObjectContoller : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Объект"});
    // An object that cannot be refreshed is passed over without an error, so callers may send any
    // object here.
    if (auto refreshable = ObjectOf(params->Get_Value("Объект")).As<IRefreshable>()) refreshable->Refresh();
  }
};

class TDestroyObjectInCacheController : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Кэш", "ПутьВКэше"});
    const Variant cache = params->Get_Value("Кэш");
    if (cache.IsNullOrEmpty()) return;
    const std::string path = params->Get_AsString("ПутьВКэше");
    const Variant cached = GetValueByPath(cache, path);
    // An already empty place ends the work, which makes a second call for the same path harmless
    // and avoids writing to the cache for nothing.
    if (cached.IsNullOrEmpty()) return;
    // Finalizing comes before clearing, while the local value still holds a reference. If Finalize
    // raises, the path keeps its object. A cached value that is not an IObject, such as a number,
    // is just cleared.
    if (auto object = ObjectOf(cached).As<IObject>()) object->Finalize();
    SetValueByPath(cache, path, Variant::Null());
  }
};

class TCreateNewVariables : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    ComPtr<IVariables> variables = CoVariables::Create();
    // The values are copied into the new collection, which is then returned in place of the
    // source; without a source the result is an empty collection.
    if (auto source = OptionalItf<IVariables>(params, "ИсточникЗначений", "IVariables")) variables->Assign(source.Get());
    params->Set_AsItf("Результат", variables);
  }
};

// Accepts two kinds of source and tries IParamValues first, then IVariables. A source that is
// neither gives an empty collection, not an error.
class TCreateNewParamValues : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    const Variant source = params->Get_Value("ИсточникЗначений");
    ComPtr<IParamValues> result;
    if (source.IsNullOrEmpty()) {
      result = MakeCom<TParamValues>();
    } else {
      // Kept apart from the list itself, because a given but empty list means "copy nothing",
      // whereas no list at all means "copy everything".
      const bool named = params->HasValue("ИменаПараметров");
      const std::vector<std::string> names = named ? ReadCommaList(params->Get_AsString("ИменаПараметров"))
                                                   : std::vector<std::string>{};
      if (auto sourceParams = ObjectOf(source).As<IParamValues>())
        result = named ? CopyNamed(sourceParams.Get(), names) : CloneParams(sourceParams.Get());
      else
        result = FromVariables(ObjectOf(source).As<IVariables>().Get(), named, names);
    }
    params->Set_AsItf("Результат", result);
  }

 private:
  // A name the source does not hold is left out, so the copy's HasValue tells what the source had.
  static ComPtr<IParamValues> CopyNamed(IParamValues* source, const std::vector<std::string>& names) {
    auto result = MakeCom<TParamValues>();
    for (const auto& name : names)
      if (source->HasValue(name)) result->Set_Value(name, source->Get_Value(name));
    return result;
  }
  // Differs from CopyNamed for missing names: here a requested name is set without asking whether
  // the source has it. For the names A,B and a source with A alone, CopyNamed yields A, while this
  // method sets both, B with whatever Get returns.
  static ComPtr<IParamValues> FromVariables(IVariables* source, bool named, const std::vector<std::string>& names) {
    auto result = MakeCom<TParamValues>();
    // Empty when the source object supports neither collection interface; the caller still gets a
    // usable collection.
    if (!source) return result;
    if (named) {
      for (const auto& name : names) result->Set_Value(name, source->Get(name));
    } else {
      for (int32_t i = 0; i < source->Count(); ++i) result->Set_Value(source->NameAt(i), source->ValueAt(i));
    }
    return result;
  }
};

class TStringsIteratorController : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Строки", "Обработчик", "ИмяПараметраСтроки"});
    // Created once, before the loop, so the same handler serves all the items and an unknown
    // handler shows up before any item is processed.
    auto handler = CreateController(params->Get_AsString("Обработчик"));
    // One collection is reused for all items, so what the handler stores for one item is visible
    // at the next and can be used to add up a result. The caller sees it only by passing
    // "Параметры"; a collection made here is dropped at the end.
    ComPtr<IParamValues> shared = OptionalItf<IParamValues>(params, "Параметры", "IParamValues");
    if (!shared) shared = MakeCom<TParamValues>();
    const std::string lineParam = params->Get_AsString("ИмяПараметраСтроки");
    for (const auto& line : ReadCommaList(params->Get_AsString("Строки"))) {
      // For "a,b,c" the handler runs three times, with a, b and c in this parameter, and c remains
      // there afterwards. An exception from the handler stops the remaining items.
      shared->Set_AsString(lineParam, line);
      handler->Execute(shared.Get());
    }
  }
};

// The two entrances differ: Execute reads the value as a Boolean and writes a Boolean, while
// Convert chooses the kind of negation by the type of the value and lets Null and Empty through
// unchanged.
class TBoolNegationConverter : public ComImplements<TBaseObject, IController, IValueConverter> {
 public:
  void Execute(IParamValues* params) override {
    params->Set_AsBoolean("Значение", !params->Get_AsBoolean("Значение"));
  }
  Variant Convert(const Variant& value) override {
    switch (value.Type()) {
      case VarType::Empty:
      case VarType::Null: return value;
      // Bitwise, so the result is not a truth value: 0 becomes -1, -1 becomes 0, but 1 becomes -2,
      // which is still not zero. Types other than the two integer ones are read as Booleans below.
      case VarType::Int32: return Variant(~value.AsInt32());
      case VarType::Int64: return Variant(~value.AsInt64());
      default: return Variant(!value.AsBool());
    }
  }
};

class TFireEventController : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Объект", "ИмяСобытия"});
    ComPtr<IParamValues> eventParams = OptionalItf<IParamValues>(params, "Параметры", "IParamValues");
    // With "Параметры" given, handlers work on the caller's own collection and can answer through
    // it; otherwise they get a temporary one whose contents are lost.
    if (!eventParams) eventParams = MakeCom<TParamValues>();
    // The test is for presence, not truth: False still fires the event, Null does not. It stands
    // before the cast of "Объект", so an unsuitable object raises only when the event is really to
    // be fired.
    if (params->Get_Value("Вызвать").IsNullOrEmpty()) return;
    auto object = Require<IEventedObject>(params->Get_Value("Объект"), "IEventedObject");
    object->Get_ConnectionPoints()->FireEvent(params->Get_AsString("ИмяСобытия"), eventParams.Get());
  }
};

// Hands an object that now exists to the container that keeps connections waiting under its name.
// All the casts come first, so a wrong input raises before any connection is run.
class TDelayedEventController : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Объект", "ИмяДинОбъекта", "Контейнер"});
    auto container = Require<IObject>(params->Get_Value("Контейнер"), "IObject");
    auto object = Require<IObject>(params->Get_Value("Объект"), "IObject");
    auto owner = OptionalItf<IObject>(params, "Владелец", "IObject");
    auto delayed = container.As<IDynamicObjectContainer>();
    if (!delayed)
      throw EBaseException(ClassName(), ClassName() + ": контейнер не поддерживает отложенных подключений", "Execute");
    delayed->RunDelayedConnections(params->Get_AsString("ИмяДинОбъекта"), object.Get(), owner.Get());
  }
};

// Builds one private connection definition from the parameters, completes its mappings and passes
// it to ConnectControllers, the route used for lists of definitions.
class TConnectStdCallerController : public TStdController {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Объект", "ТочкаПодключения"});
    auto object = Require<IEventedObject>(params->Get_Value("Объект"), "IEventedObject");
    auto owner = OptionalItf<IEventedObject>(params, "Владелец", "IEventedObject");
    ComPtr<IControllerConnectionDef> definition = Definition(params);
    const std::string controllerName = definition->Get_ControllerName();
    // Checked before any mapping is read or connection made, so an unknown controller is reported
    // by its own name here and not later, when the event fires.
    if (!FindController(controllerName)) throw EClassNotSupported(controllerName);
    // The additions below are not written back, so this code relies on getting the list the
    // definition itself holds. They follow the mappings taken over from a given definition and do
    // not replace them.
    ComPtr<IList> mappings = definition->Get_ParamMappings();
    // Ready mapping objects take precedence: when "Параметры" is given, the text in
    // "МаппингПараметров" is not read. Only the values count here; the parameter names serve just
    // to reach them.
    if (params->HasValue("Параметры")) {
      auto mappingDefs = Require<IParamValues>(params->Get_Value("Параметры"), "IParamValues");
      for (const auto& name : mappingDefs->Names())
        mappings->Add(Require<ICallerParamMappingDef>(mappingDefs->Get_Value(name), "ICallerParamMappingDef"));
    } else if (params->HasValue("МаппингПараметров")) {
      mappings->AddAll(ParseParamsMappingText(params->Get_AsString("МаппингПараметров")).Get());
    }
    auto definitions = MakeCom<TArrayList>();
    definitions->Add(definition);
    ConnectControllers(object.Get(), owner.Get(), definitions.Get(), true);
  }

 private:
  // A detached definition, so the caller's definition (often a metadata row) is never changed.
  ComPtr<IControllerConnectionDef> Definition(IParamValues* params) {
    ComPtr<TControllerConnectionDefImpl> definition;
    if (params->HasValue("ОписаниеКонтроллера")) {
      auto source = Require<IControllerConnectionDef>(params->Get_Value("ОписаниеКонтроллера"),
                                                      "IControllerConnectionDef");
      definition = MakeCom<TControllerConnectionDefImpl>(source.Get());
    } else {
      CheckRequiredParams(ClassName(), params, {"ИмяКонтроллера"});
      definition = MakeCom<TControllerConnectionDefImpl>();
      definition->Set_ControllerName(params->Get_AsString("ИмяКонтроллера"));
    }
    // The connection point from the parameters replaces the one in the copied definition. Path and
    // condition are replaced only when given, so otherwise those of the source definition stay in
    // force.
    definition->Set_ConnectionPointName(params->Get_AsString("ТочкаПодключения"));
    if (params->HasValue("Путь")) definition->Set_ObjectPath(params->Get_AsString("Путь"));
    if (params->HasValue("УсловиеВызова")) definition->Set_Condition(params->Get_AsString("УсловиеВызова"));
    return definition;
  }
};

// Makes variables collections; it serves every name, but only for an interface request.
class TVariablesFactory : public ComImplements<TBaseObject, IObjectFactory> {
 public:
  // Creation by name alone carries no interface to ask for, so it is refused; requests have to
  // come through CreateObjectGetItf.
  ComPtr<IUnknown> CreateObject(const std::string& name) override { throw ECreateObjectNotSupported(name); }
  bool CreateObjectGetItf(const std::string&, const GUID& iid, ComPtr<IUnknown>& object, IParamValues*) override {
    ComPtr<IUnknown> variables = CoVariables::Create();
    void* out = nullptr;
    if (variables->QueryInterface(iid, &out) != S_OK || !out) return false;
    // QueryInterface has already counted a reference for the returned pointer. Attach takes that
    // one over without adding another; a plain ComPtr construction would leave one reference too
    // many and the collection would never be freed. The local variable gives up its own reference
    // on return.
    object = ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(out));
    return true;
  }
  bool SupportsClass(const std::string&) override { return true; }
};

}  // namespace

// Fills the two factories at start-up. The object factory gets its collections first, and then the
// controllers factory gets its names.
void RegisterControllersStd() {
  auto root = ObjectFactory();
  root->RegisterClass(kVariablesFactoryName, MakeCom<TVariablesFactory>());
  // A prototype: every request gets a collection of its own, never one that others filled.
  root->Registrator()->RegisterPrototype(kParamValuesObjectName, MakeCom<TParamValues>());

  // To add a controller, add a row here. The instance made in the row is the one handed to the
  // registrator, so a field added to such a class would be shared by all its callers, including
  // nested calls.
  const std::pair<const char*, ComPtr<IController>> controllers[] = {
      {"Платформа.ПолучитьОбъект", MakeCom<TObjectSearcher>()},
      {"Платформа.СоздатьОбъект", MakeCom<TCreateObject>()},
      {"Платформа.ЗаписатьОбъект", MakeCom<TSetValueInObject>()},
      {"Платформа.Селектор", MakeCom<TSelectorController>()},
      {"Платформа.ФормулыВычислений.ВычислитьФормулу", MakeCom<TCalcFormulaWithCalculator>()},
      {"Платформа.ФормулыВычислений.ПротестироватьФормулу", MakeCom<TTestFormula>()},
      {"Платформа.ФормулыВычислений.ВычислитьВыражение", MakeCom<TFormulaExpressionCalculator>()},
      {"Платформа.Контроллеры.Конвейеры.ЗагрузчикОписанийКонвейеров", MakeCom<TPipeDefLoaderController>()},
      {"Платформа.ФинализироватьОбъект", MakeCom<TFinalizeObjectController>()},
      {"Платформа.ВыполнитьАБЛ", MakeCom<TExecABLController>()},
      {"Платформа.ПодключитьКонтроллер", MakeCom<TConnectToConnectionPointContoller>()},
      {"Платформа.ОбновитьОбъект", MakeCom<TRefreshObjectContoller>()},
      {"Платформа.УничтожитьОбъектВКэше", MakeCom<TDestroyObjectInCacheController>()},
      {"Платформа.СоздатьПараметрыКом", MakeCom<TCreateNewVariables>()},
      {"Платформа.СоздатьПараметры", MakeCom<TCreateNewParamValues>()},
      {"Платформа.ОбработатьКаждуюСтрокуВСписке", MakeCom<TStringsIteratorController>()},
      {"Платформа.КонтроллерОтрицания", MakeCom<TBoolNegationConverter>()},
      {"Платформа.ВызватьСобытиеУОбъекта", MakeCom<TFireEventController>()},
      {"Платформа.ВыполнитьПодключения", MakeCom<TDelayedEventController>()},
      {"Платформа.ПодключитьStdCaller", MakeCom<TConnectStdCallerController>()},
  };
  auto registrator = ControllersFactory()->Registrator();
  for (const auto& [name, controller] : controllers) registrator->RegisterInstance(name, controller);
  // Registered as a class and not as an instance, because a delayed connection carries data of its
  // own. Each request gets a blank one with a fresh definition; the request's parameters are
  // ignored, so whoever asks for it has to fill it in.
  registrator->RegisterClass("Платформа.Системные.ОтложенноеПодключение", [](IParamValues*) {
    auto definition = MakeCom<TControllerConnectionDefImpl>();
    return ComPtr<IUnknown>(
        ComPtr<IController>(MakeCom<TDelayedConnection>("", "", dsNone, definition.Get(), nullptr, nullptr)));
  });
}

}  // namespace mv
