/*
 * Makes engine objects usable from scripts, in two stages. DeclareTypes first gives the script
 * engine each function and class with numeric member IDs; Invoke later receives such an ID with a
 * class ID and picks the handler whose switch knows it, so the declared numbers and the case
 * labels must agree. A handler takes the needed interface from the call's self, converts the
 * arguments, and stores the answer in the call context. Its bool result says only whether the
 * member is known, while failures leave as exceptions. Elements are boxed on the way into
 * collections and maps and unboxed on the way out.
 */
#include "com/uCoreBaseClasses.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/components/uComValueConversion.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uRecordAdapter.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uDataSetHolder.h"

namespace mv::corebase {

namespace {

// The sender name put into the exceptions thrown here. Its position differs: EComError takes it
// last, after the message, while EBaseException takes it first.
constexpr const char* kSender = "TMainImpl";

// --- declarations ---

// The members of the two iterator classes; the string iterator's "Следующий" gives a string.
void DeclareIteratorMembers(TScriptDeclarations& declare, int32_t nextType) {
  // The numbers 1 to 3 are the ones InvokeIterator accepts for both classes; only the type of
  // member 2 differs, and the handler mirrors that with its `strings` flag.
  declare.Method("ЕстьСледующий", 1, atcInteger).Method("Следующий", 2, nextType).Method("УдалитьТекущий", 3, atcAny);
}

// The members of the two map classes: keys of `keyType`; member 6 (`keysName` of `keysType`) and
// the result type of "Размер" differ.
void DeclareMapMembers(TScriptDeclarations& declare, int32_t keyType, const char* keysName, int32_t keysType,
                       int32_t sizeType) {
  // Both map classes share these numbers, but each has its own handler. A member added here needs
  // a case in InvokeObjectMap and in InvokeStringKeyMap, and the upper bound of 12 checked at the
  // top of both has to grow with it.
  declare.Method("Очистить", 1, atcAny)
      .Method("ПроверитьКлюч", 2, atcInteger, 1, 1)
      .Param("Ключ", keyType)
      .Method("ПроверитьОбъект", 3, atcInteger, 1, 1)
      .Param("Объект", atcVariantObject)
      .Method("ПолучитьОбъектПоКлючу", 4, atcVariantObject, 1, 1)
      .Param("Ключ", keyType)
      .Method("Пустой", 5, atcInteger)
      .Method(keysName, 6, keysType)
      .Method("Добавить", 7, atcVariantObject, 2, 2)
      .Param("Ключ", keyType)
      .Param("Объект", atcVariantObject)
      .Method("ДобавитьВсе", 8, atcAny, 1, 1)
      .Param("КартаОбъектов", atcVariantObject)
      .Method("Удалить", 9, atcVariantObject, 1, 1)
      .Param("Ключ", keyType)
      .Method("Размер", 10, sizeType)
      .Method("Значения", 11, clsCollection)
      .Method("ЭлементыКарты", 12, clsCollection);
}

// Global functions arrive in Invoke with class ID 0. The two numbers after a result type are the
// least and the most arguments: member 8 has 1 and 2, so InvokeGlobal tests argCount > 1 before it
// reads the default value. Any further optional parameter needs the same kind of test in its
// handler.
void DeclareGlobals(TScriptDeclarations& declare) {
  declare.Globals()
      .Method("ВозвестиВСтепень", 1, atcFloat, 2, 2)
      .Param("Число", atcFloat)
      .Param("Показатель", atcFloat)
      .Method("СохранитьОбъектДанных", 2, atcAny, 2, 2)
      .Param("ОбъектДанных", clsEntity)
      .Param("ИмяСущности", atcString)
      .Method("УдалитьОбъектДанных", 3, atcAny, 2, 2)
      .Param("ОбъектДанных", clsEntity)
      .Param("ИмяСущности", atcString)
      .Method("СоздатьСписок", 4, atcAny)
      .Method("СоздатьАдаптерЗаписиСлоя", 5, atcVariantObject, 1, 1)
      .Param("ЗаписьСлоя", atcObject)
      .Method("СоздатьХэшКартуОбъектов", 6, atcAny)
      .Method("СоздатьХэшКартуОбъектовПоСтрКлючам", 7, atcAny)
      .Method("ПолучитьСистемноеСвойство", 8, atcString, 1, 2)
      .Param("ИмяСвойства", atcString)
      .Param("ЗначениеПоУмолчанию", atcString)
      .Method("УстановитьСистемноеСвойство", 9, atcAny, 2, 2)
      .Param("ИмяСвойства", atcString)
      .Param("Значение", atcString)
      .Method("ГлобальныеКонстанты", 10, clsContextualConstants)
      .Method("ВызватьКонтроллер", 11, atcAny, 1, 2)
      .Param("ИмяКонтроллера", atcString)
      .Param("[Параметры]", atcVariantObject)
      .Method("ЛогинТекущегоПользователя", 12, atcString)
      .Method("ПолучитьСвойствоОбъекта", 13, atcAny, 2, 3)
      .Param("Объект", atcObjectInVariant)
      .Param("ИмяСвойства", atcString)
      .Param("ЗначениеПоУмолчанию", atcAny)
      .Method("ЗаписатьСвойствоОбъекта", 14, atcAny, 3, 3)
      .Param("Объект", atcObjectInVariant)
      .Param("ИмяСвойства", atcString)
      .Param("Значение", atcAny);
}

// A third argument of Class names the parent class. The two derived classes number their own
// members from 101, which leaves the low numbers to the parent: member 2 of "ИтераторСписка" is
// the inherited "Следующий", and member 2 of "Список" the inherited "Добавить".
void DeclareIteratorsAndCollections(TScriptDeclarations& declare) {
  DeclareIteratorMembers(declare.Class("Итератор", clsIterator), atcVariantObject);
  DeclareIteratorMembers(declare.Class("ИтераторПоСтрокам", clsStringIterator), atcString);
  declare.Class("ИтераторСписка", clsListIterator, clsIterator)
      .Method("Вставить", 101, atcAny, 1, 1)
      .Param("Объект", atcVariantObject)
      .Method("ЕстьПредыдущий", 102, atcInteger)
      .Method("СледующийИндекс", 103, atcInteger)
      .Method("Предыдущий", 104, atcVariantObject)
      .Method("ПредыдущийИндекс", 105, atcInteger)
      .Method("Заменить", 106, atcAny, 1, 1)
      .Param("Объект", atcVariantObject);
  declare.Class("Коллекция", clsCollection)
      .Method("Итератор", 1, clsIterator)
      .Method("Добавить", 2, atcInteger, 1, 1)
      .Param("Объект", atcVariantObject)
      .Method("ДобавитьВсе", 3, atcInteger, 1, 1)
      .Param("Коллекция", clsCollection)
      .Method("Очистить", 4, atcAny)
      .Method("Содержит", 5, atcInteger, 1, 1)
      .Param("Объект", atcVariantObject)
      .Method("СодержитВсе", 6, atcInteger, 1, 1)
      .Param("Коллекция", clsCollection)
      .Method("Пустая", 7, atcInteger)
      .Method("Удалить", 8, atcInteger, 1, 1)
      .Param("Объект", atcVariantObject)
      .Method("УдалитьВсе", 9, atcInteger, 1, 1)
      .Param("Коллекция", clsCollection)
      .Method("ОставитьВсе", 10, atcInteger, 1, 1)
      .Param("Коллекция", clsCollection)
      .Method("Размер", 11, atcInteger);
  // The range 101 to 109 is repeated as a check in InvokeList; a number outside it is taken for a
  // member of "Коллекция".
  declare.Class("Список", clsList, clsCollection)
      .Method("Вставить", 101, atcAny, 2, 2)
      .Param("Индекс", atcInteger)
      .Param("Объект", atcVariantObject)
      .Method("ВставитьВсе", 102, atcInteger, 2, 2)
      .Param("Индекс", atcInteger)
      .Param("Коллекция", clsCollection)
      .Method("ВзятьОбъект", 103, atcVariantObject, 1, 1)
      .Param("Индекс", atcInteger)
      .Method("ИндексОбъекта", 104, atcInteger, 1, 1)
      .Param("Объект", atcVariantObject)
      .Method("ИндексОбъектаПоследний", 105, atcInteger, 1, 1)
      .Param("Объект", atcVariantObject)
      .Method("ИтераторСписка", 106, clsListIterator, 0, 1)
      .Param("[НачальныйИндекс]", atcInteger)
      .Method("УдалитьПоИндексу", 107, atcVariantObject, 1, 1)
      .Param("Индекс", atcInteger)
      .Method("Заменить", 108, atcVariantObject, 2, 2)
      .Param("Индекс", atcInteger)
      .Param("Объект", atcVariantObject)
      .Method("Подсписок", 109, clsList, 2, 2)
      .Param("НачальныйИндекс", atcInteger)
      .Param("КонечныйИндекс", atcInteger);
}

void DeclareEntitiesMapsAndObjects(TScriptDeclarations& declare) {
  // The writable flag goes with InvokeSet, which accepts an assignment to member 1 of this class
  // and to nothing else. Marking another member writable calls for a branch there too.
  declare.Class("Сущность", clsEntity)
      .Method("Атрибут", 1, atcAny, 1, 1, kAblDeclareWritable)
      .Param("ИмяАтрибута", atcString)
      .Method("АтрибутПустой", 2, atcInteger, 1, 1)
      .Param("ИмяАтрибута", atcString)
      .Method("Источник", 3, atcVariantObject)
      .Method("АтрибутСуществует", 4, atcInteger, 1, 1)
      .Param("ИмяАтрибута", atcString);
  // The Class call is an argument, so it has run before DeclareMapMembers adds the first member.
  // This map answers its keys as a collection, the one by string key as a string iterator, which
  // is why member 6 is passed in.
  DeclareMapMembers(declare.Class("КартаОбъектов", clsObjectMap), atcVariantObject, "СписокКлючей", clsCollection,
                    atcAny);
  DeclareMapMembers(declare.Class("КартаОбъектовПоСтроковымКлючам", clsStringKeyMap), atcString, "ИтераторКлючей",
                    clsStringIterator, atcInteger);
  declare.Class("ИмплементаторПроизвольногоОбъекта", clsImplementator)
      .Method("ПолучитьИмплементатор", 1, atcVariantObject)
      .Method("ПолучитьОбъект", 2, atcVariantObject);
  // The parameters have no declared names: InvokeObjectExtensions reads the first as the event's
  // name and the second, if given, as a variables collection.
  declare.Class("РасширенияОбъекта", clsObjectExtensions).Method("ОбработатьСобытие", 1, atcAny, 1, 2);
  // Member 5 is declared as a string-key map, yet the handler answers a variables collection.
  // StringKeyMapOf closes the gap by accepting either when a member of that map class is called.
  declare.Class("КонтекстнозависимыеКонстанты", clsContextualConstants)
      .Method("ПолучитьЗначение", 1, atcString, 1, 2)
      .Param("ИмяПараметра", atcString)
      .Param("[ЗначениеПоУмолчанию]", atcString)
      .Method("УстановитьЗначение", 2, atcAny, 2, 2)
      .Param("ИмяПараметра", atcString)
      .Param("Значение", atcString)
      .Method("ПолучитьЗначениеВКонтексте", 3, atcString, 2, 3)
      .Param("ИмяПараметра", atcString)
      .Param("Контекст", atcVariantObject)
      .Param("[ЗначениеПоУмолчанию]", atcString)
      .Method("УстановитьЗначениеВКонтексте", 4, atcAny, 3, 3)
      .Param("ИмяПараметра", atcString)
      .Param("Контекст", atcVariantObject)
      .Param("Значение", atcString)
      .Method("ПолучитьПараметрыВКонтексте", 5, clsStringKeyMap, 1, 1)
      .Param("Контекст", atcVariantObject)
      .Method("Обновить", 6, atcAny);
}

// --- what members read and answer ---

[[noreturn]] void RaiseNoInterface(const char* what) {
  // `what` ends the message, so it can be an interface name or the name of a script class:
  // "IEntity" gives "Объект не поддерживает интерфейс IEntity". Callers use the script name where
  // it tells the script's author more.
  throw EComError(E_NOINTERFACE, std::string("Объект не поддерживает интерфейс ") + what, kSender);
}

// Either returns a non-empty pointer or throws, so callers may use the result without a test.
// Where a missing interface is an allowed case, the code calls QueryAs itself and tests the
// pointer.
template <class I>
ComPtr<I> Cast(IUnknown* object, const char* what) {
  auto result = QueryAs<I>(object);
  if (!result) RaiseNoInterface(what);
  return result;
}

// The class handlers check the member number before they come here. An unknown member is thus
// answered with false, and not with an error about the interface of self.
template <class I>
ComPtr<I> SelfAs(IScriptCallContext& c, const char* what) {
  return Cast<I>(c.GetSelf().Get(), what);
}

// The object an argument holds, or nil for a scalar or nothing.
ComPtr<IUnknown> ObjectArg(IScriptCallContext& c, int index) {
  const Variant value = c.ArgVariant(index);
  return value.IsUnknown() ? value.AsUnknown() : ComPtr<IUnknown>();
}

// An element for a collection or map: objects as they are, scalars boxed.
ComPtr<IUnknown> ElementArg(IScriptCallContext& c, int index) { return PackValue(c.ArgVariant(index)); }

// The key is boxed before the cast because the map takes keys as IObject. A scalar key therefore
// goes in as its box, and an object that does not answer IObject raises E_NOINTERFACE.
ComPtr<IObject> KeyArg(IScriptCallContext& c, int index) {
  return Cast<IObject>(ElementArg(c, index).Get(), "IObject");
}

// Uses ObjectArg and not ElementArg: a collection argument is used as the list it is, so nothing
// is boxed.
ComPtr<IList> CollectionArg(IScriptCallContext& c, int index) {
  return Cast<IList>(ObjectArg(c, index).Get(), "Коллекция");
}

// The counterpart of ElementArg. Anything taken out of a collection or map has to pass through
// here; handed out by ResultObject, a stored number would reach the script as its box.
void ResultElement(IScriptCallContext& c, const ComPtr<IUnknown>& element) {
  c.SetResultVariant(UnpackValue(element.Get()));
}

// Yes-or-no members are declared with an integer result, so they answer 1 or 0.
void ResultBool(IScriptCallContext& c, bool value) { c.SetResultInt(value ? 1 : 0); }

// For iterators, lists and other engine objects that go out as they are, without unboxing.
template <class I>
void ResultObject(IScriptCallContext& c, const ComPtr<I>& object) {
  c.SetResultObject(ComPtr<IUnknown>(object));
}

// A new parameter collection over the variables collection of argument `index` (copied in), or
// an empty one when the call has fewer arguments; `copyBack` copies the values back afterwards.
class TCallParams {
 public:
  // `index` counts from zero. For index 1, a call with one argument fails the test 1 > 1 and gets
  // an empty collection; a call with two passes it, and the second argument must then answer
  // IVariables or the constructor raises.
  TCallParams(IScriptCallContext& c, int index, uint16_t argCount) {
    if (static_cast<int>(argCount) > index) {
      variables_ = Cast<IVariables>(ObjectArg(c, index).Get(), "IVariables");
      params_ = VariablesToParamValues(variables_.Get());
    } else {
      params_ = MakeCom<TParamValues>();
    }
  }
  IParamValues* Get() const { return params_.Get(); }
  // Called explicitly after the work and not from a destructor, so when the controller or the
  // event throws, nothing is written back to the script's collection. Does nothing when the call
  // brought no collection.
  void CopyBack() {
    if (variables_) ParamValuesToVariables(params_.Get(), variables_);
  }

 private:
  // Stays empty when the argument was left out, which is what CopyBack tests; params_ is set on
  // both paths.
  ComPtr<IVariables> variables_;
  ComPtr<IParamValues> params_;
};

// --- the global functions ---

ComPtr<ILayersEntityManager> EntityManager(const char* missingMessage, const char* method) {
  // Asks the object factory anew on each call. An empty answer becomes an exception that carries
  // the caller's message and the name of the script function, so callers get a manager they can
  // use at once.
  auto manager = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
  if (!manager) throw EBaseException(kSender, missingMessage, method);
  return manager;
}

// The entity is checked before the manager is requested, so a wrong first argument is reported as
// such even where no manager can be had.
void SaveDataObject(IScriptCallContext& c) {
  auto entity = Cast<IEntity>(ObjectArg(c, 0).Get(), "IEntity");
  auto manager = EntityManager("Не могу получить EntityManager для сохранения Entity-объекта", "СохранитьОбъектДанных");
  MarkEntityModified(entity.Get(), manager.Get(), c.ArgStr(1));
}

void DeleteDataObject(IScriptCallContext& c) {
  auto entity = Cast<IEntity>(ObjectArg(c, 0).Get(), "IEntity");
  auto manager = EntityManager("Не могу получить EntityManager для удаления Entity-объекта", "УдалитьОбъектДанных");
  DeleteEntity(entity.Get(), manager.Get(), c.ArgStr(1));
}

// The engine layer an argument stands for: the layer itself or an automation object over one.
ComPtr<ILayer> LayerOf(IUnknown* object) {
  // The automation object is tried first and unwrapped to its native layer. An object that is
  // neither kind gives an empty pointer and no exception; RecordAdapterOf relies on that to go on
  // and look for a dataset.
  if (auto implementator = QueryAs<ILayerImplementator>(object))
    return implementator->GetNativeLayer().AsInterface<ILayer>();
  return QueryAs<ILayer>(object);
}

// A record adapter over the current record of a dataset handed over as an object; it keeps the
// holder, so the dataset lives as long as the adapter.
class THeldDataSetRecordAdapter : public TRecordAdapter {
 public:
  // A base is initialised before the members, so holder->DataSet() is read while `holder` still
  // owns the object, and only then is it moved into holder_. The member cannot supply the dataset
  // to the base, since it does not exist yet at that point.
  explicit THeldDataSetRecordAdapter(ComPtr<IDataSetHolder> holder)
      : TRecordAdapter(holder->DataSet(), kNoBuffer), holder_(std::move(holder)) {}

 private:
  ComPtr<IDataSetHolder> holder_;
};

// The entity of a layer's current record, or a record adapter over a dataset's current record.
Variant RecordAdapterOf(IUnknown* object) {
  // A layer is looked for first, and its entity list must then answer ILayerEntityListEx or the
  // call raises. Only an object without a layer is examined as a dataset.
  if (auto layer = LayerOf(object)) {
    auto list = Cast<ILayerEntityListEx>(layer->GetEntityList().Get(), "ILayerEntityListEx");
    return Variant(ComPtr<IUnknown>(list->GetCurrentEntity()));
  }
  // Starts as the object itself, so a bare dataset holder is found directly. When the object is a
  // script wrapper, GetNativeObject replaces it with the wrapped one, and a failing HRESULT is
  // raised before the query below.
  ComPtr<IUnknown> native(object);
  if (auto wrapper = QueryAs<IScriptNativeObject>(object)) CheckHResult(wrapper->GetNativeObject(native));
  if (auto holder = QueryAs<IDataSetHolder>(native.Get()))
    return Variant(ComPtr<IUnknown>(MakeCom<THeldDataSetRecordAdapter>(holder).As<IEntity>()));
  // An object with neither a layer nor a dataset is answered with Null, not with an error.
  return Variant::Null();
}

// The controller works on a copy of the script's variables, and CopyBack brings its changes to the
// script after Execute returns. With the name alone (argCount 1) it gets an empty collection and
// nothing is copied back.
void CallController(IScriptCallContext& c, uint16_t argCount) {
  auto controller = CreateController(c.ArgStr(0));
  TCallParams params(c, 1, argCount);
  controller->Execute(params.Get());
  params.CopyBack();
}

// The user manager is looked up on every call and nothing is kept, so the login is the one the
// manager reports at that moment.
std::string CurrentUserLogin() {
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException(kSender, "Менеджер пользователей и групп не зарегистрирован как сервис",
                         "ЛогинТекущегоПользователя");
  return users->GetCurrentUserLogin();
}

Variant ReadObjectProperty(IScriptCallContext& c, uint16_t argCount) {
  Variant value = GetValueByPath(c.ArgVariant(0), c.ArgStr(1));
  // A layer's automation wrapper is replaced by the object it implements before the script sees
  // it. This comes ahead of the Null test, so a Null from GetImplementator also leads to the
  // default value.
  if (auto implementator = QueryAs<ILayerImplementator>(value.IfUnknown())) value = implementator->GetImplementator();
  // The default needs both a third argument and a Null value. Without the argument the script
  // receives the Null itself.
  if (argCount > 2 && value.IsNull()) return c.ArgVariant(2);
  return value;
}

// Goes the opposite way from ReadObjectProperty: here the root is unwrapped to the native layer,
// since the path is followed on the engine's object. The assigned value is passed on as given.
void WriteObjectProperty(IScriptCallContext& c) {
  Variant root = c.ArgVariant(0);
  if (auto implementator = QueryAs<ILayerImplementator>(root.IfUnknown())) root = implementator->GetNativeLayer();
  SetValueByPath(root, c.ArgStr(1), c.ArgVariant(2));
}

// The case numbers are those of DeclareGlobals. Functions declared with a varying number of
// arguments (8, 11 and 13) depend on argCount; the others read a fixed set.
bool InvokeGlobal(IScriptCallContext& c, int32_t memberId, uint16_t argCount) {
  switch (memberId) {
    // Follows std::pow: 2 and 10 give 1024, and a negative base with a fractional exponent gives
    // NaN, not an exception.
    case 1: c.SetResultFloat(std::pow(c.ArgFloat(0), c.ArgFloat(1))); return true;
    case 2: SaveDataObject(c); return true;
    case 3: DeleteDataObject(c); return true;
    case 4: c.SetResultVariant(Variant(ComPtr<IUnknown>(MakeCom<TArrayList>().As<IList>()))); return true;
    case 5: c.SetResultVariant(RecordAdapterOf(ObjectArg(c, 0).Get())); return true;
    case 6: c.SetResultVariant(Variant(ComPtr<IUnknown>(MakeCom<THashMap>().As<IObjectMap>()))); return true;
    case 7: c.SetResultVariant(Variant(ComPtr<IUnknown>(MakeCom<TStringKeyMap>().As<IStringKeyMap>()))); return true;
    case 8:
      // value_or evaluates its argument even when the property is found, so argument 1 is read in
      // any case on that path. That is why the count is tested first and a call without a default
      // goes through Get.
      c.SetResultStr(argCount > 1 ? SystemProperties().Find(c.ArgStr(0)).value_or(c.ArgStr(1))
                                  : SystemProperties().Get(c.ArgStr(0)));
      return true;
    case 9: SystemProperties().Set(c.ArgStr(0), c.ArgStr(1)); return true;
    case 10: ResultObject(c, ContextualPropertiesObject()); return true;
    case 11: CallController(c, argCount); return true;
    case 12: c.SetResultStr(CurrentUserLogin()); return true;
    case 13: c.SetResultVariant(ReadObjectProperty(c, argCount)); return true;
    case 14: WriteObjectProperty(c); return true;
  }
  return false;
}

// --- iterators, collections, lists ---

bool InvokeIterator(IScriptCallContext& c, int32_t memberId, bool strings) {
  // The check precedes SelfAs so that an unknown number ends in false. It also bounds the switch
  // below, which has no default branch.
  if (memberId < 1 || memberId > 3) return false;
  auto iterator = SelfAs<IIterator>(c, "IIterator");
  switch (memberId) {
    case 1: ResultBool(c, iterator->HasNext()); break;
    // Both kinds of iterator yield boxed elements. For strings the element is unboxed and given as
    // a string result, to match the type declared for this member; otherwise it goes out as
    // whatever it holds.
    case 2:
      if (strings)
        c.SetResultStr(UnpackValue(iterator->Next().Get()).AsString());
      else
        ResultElement(c, iterator->Next());
      break;
    case 3: iterator->Remove(); break;
  }
  return true;
}

bool InvokeListIterator(IScriptCallContext& c, int32_t memberId) {
  // Anything outside the class's own range is tried as an inherited member: 2 becomes "Следующий"
  // of the plain iterator, while 50 is refused there with false.
  if (memberId < 101 || memberId > 106) return InvokeIterator(c, memberId, false);
  auto iterator = SelfAs<IListIterator>(c, "IListIterator");
  switch (memberId) {
    case 101: iterator->Insert(ElementArg(c, 0)); break;
    case 102: ResultBool(c, iterator->HasPrevious()); break;
    case 103: c.SetResultInt(iterator->NextIndex()); break;
    case 104: ResultElement(c, iterator->Previous()); break;
    case 105: c.SetResultInt(iterator->PreviousIndex()); break;
    case 106: iterator->Set(ElementArg(c, 0)); break;
  }
  return true;
}

// Whether `change` made the list's size differ.
template <class Change>
bool SizeChanged(IList& list, Change change) {
  // The size is taken before `change` runs, arguments of the lambda included. Adding one element
  // to a list of 3 compares 3 with 4 and answers true; adding an empty collection leaves the size
  // alone and answers false.
  const int32_t before = list.Size();
  change();
  return list.Size() != before;
}

bool InvokeCollection(IScriptCallContext& c, int32_t memberId) {
  if (memberId < 1 || memberId > 11) return false;
  auto list = SelfAs<IList>(c, "Коллекция");
  switch (memberId) {
    case 1: ResultObject(c, list->Iterator()); break;
    case 2: ResultBool(c, SizeChanged(*list, [&] { list->Add(ElementArg(c, 0)); })); break;
    case 3: ResultBool(c, SizeChanged(*list, [&] { list->AddAll(CollectionArg(c, 0).Get()); })); break;
    case 4: list->Clear(); break;
    // IndexOf answers a position, so 0 is a hit for the first element and only a negative number
    // means absent.
    case 5: ResultBool(c, list->IndexOf(ElementArg(c, 0).Get()) >= 0); break;
    case 6: ResultBool(c, ListContainsAll(*list, CollectionArg(c, 0).Get())); break;
    case 7: ResultBool(c, list->IsEmpty()); break;
    case 8: ResultBool(c, ListRemoveItem(*list, ElementArg(c, 0).Get())); break;
    case 9: ResultBool(c, ListRemoveAll(*list, CollectionArg(c, 0).Get())); break;
    case 10: ResultBool(c, ListRetainAll(*list, CollectionArg(c, 0).Get())); break;
    case 11: c.SetResultInt(list->Size()); break;
  }
  return true;
}

bool InvokeList(IScriptCallContext& c, int32_t memberId, uint16_t argCount) {
  // The list's own members begin at 101; lower numbers are passed to InvokeCollection, which works
  // on the same IList interface.
  if (memberId < 101 || memberId > 109) return InvokeCollection(c, memberId);
  auto list = SelfAs<IList>(c, "IList");
  switch (memberId) {
    case 101: ListInsert(*list, c.ArgInt(0), ElementArg(c, 1)); break;
    case 102: ResultBool(c, ListInsertAll(*list, c.ArgInt(0), CollectionArg(c, 1).Get())); break;
    case 103: ResultElement(c, list->Get(c.ArgInt(0))); break;
    case 104: c.SetResultInt(list->IndexOf(ElementArg(c, 0).Get())); break;
    case 105: c.SetResultInt(ListLastIndexOf(*list, ElementArg(c, 0).Get())); break;
    // The start index is optional and defaults to 0, the beginning of the list.
    case 106: ResultObject(c, ListIterator(list, argCount > 0 ? c.ArgInt(0) : 0)); break;
    // The element is fetched before Delete because the script is to receive it, and the local
    // pointer keeps it alive once the list has let go. For [a, b, c] and index 1 the answer is b
    // and the list becomes [a, c].
    case 107: {
      const int32_t index = c.ArgInt(0);
      ComPtr<IUnknown> removed = list->Get(index);
      list->Delete(index);
      ResultElement(c, removed);
      break;
    }
    // Same order as for removal: the old element is held before Set puts the new one in its place,
    // then answered to the script.
    case 108: {
      const int32_t index = c.ArgInt(0);
      ComPtr<IUnknown> previous = list->Get(index);
      list->Set(index, ElementArg(c, 1));
      ResultElement(c, previous);
      break;
    }
    case 109: ResultObject(c, SubList(*list, c.ArgInt(0), c.ArgInt(1))); break;
  }
  return true;
}

// --- entities ---

// The layer of an entity of a layer's list, for the COM side; Null for any other entity.
Variant EntitySource(IEntity& entity) {
  // Null has two causes: the entity does not answer ILayerEntity, or it does but has no owner
  // layer. Otherwise the layer is converted by NativeToComVariant, so the script gets the COM-side
  // form and not the native object.
  auto layerEntity = QueryAs<ILayerEntity>(&entity);
  ComPtr<ILayer> layer = layerEntity ? layerEntity->GetOwnerLayer() : ComPtr<ILayer>();
  if (!layer) return Variant::Null();
  return NativeToComVariant(Variant(ComPtr<IUnknown>(layer)));
}

// Covers reading only. An assignment to member 1 comes in through InvokeSet.
bool InvokeEntity(IScriptCallContext& c, int32_t memberId) {
  if (memberId < 1 || memberId > 4) return false;
  auto entity = SelfAs<IEntity>(c, "IEntity");
  switch (memberId) {
    case 1: c.SetResultVariant(entity->Get_AttributeValue(c.ArgStr(0))); break;
    case 2: ResultBool(c, entity->IsNull(c.ArgStr(0))); break;
    case 3: c.SetResultVariant(EntitySource(*entity)); break;
    case 4: ResultBool(c, entity->HasAttribute(c.ArgStr(0))); break;
  }
  return true;
}

// --- maps ---

bool InvokeObjectMap(IScriptCallContext& c, int32_t memberId) {
  if (memberId < 1 || memberId > 12) return false;
  auto map = SelfAs<IObjectMap>(c, "КартаОбъектов");
  switch (memberId) {
    case 1: map->Clear(); break;
    case 2: ResultBool(c, map->ContainsKey(KeyArg(c, 0).Get())); break;
    case 3: ResultBool(c, map->ContainsValue(ElementArg(c, 0).Get())); break;
    case 4: ResultElement(c, map->Get(KeyArg(c, 0).Get())); break;
    case 5: ResultBool(c, map->IsEmpty()); break;
    case 6: ResultObject(c, map->Keys()); break;
    case 7: ResultElement(c, map->Put(KeyArg(c, 0), ElementArg(c, 1))); break;
    // Copies pair by pair through the other map's entry list. The number of entries is read once
    // before the loop, and an argument that is not an object map raises before anything is put.
    case 8: {
      auto entries = Cast<IObjectMap>(ObjectArg(c, 0).Get(), "КартаОбъектов")->Entries();
      for (int32_t i = 0, n = entries->Size(); i < n; ++i) {
        auto entry = entries->Get(i).As<IMapEntry>();
        map->Put(entry->GetKey(), ComPtr<IUnknown>(entry->GetValue()));
      }
      break;
    }
    case 9: ResultElement(c, map->Remove(KeyArg(c, 0).Get())); break;
    case 10: c.SetResultInt(map->Size()); break;
    case 11: ResultObject(c, map->Values()); break;
    case 12: ResultObject(c, map->Entries()); break;
  }
  return true;
}

// IStringKeyMap offers its values only through an iterator, so they are drained into a new list
// that can be searched with IndexOf or handed to a script as a collection. It is a snapshot:
// adding to it or removing from it does not touch the map.
ComPtr<IList> ValuesOf(IStringKeyMap& map) {
  auto values = MakeCom<TArrayList>();
  for (auto it = map.Values(); it->HasNext();) values->Add(it->Next());
  return values;
}

// Each key is boxed as TStringValue because list elements are objects; the string iterator unboxes
// it again in InvokeIterator.
ComPtr<IList> KeysOf(IStringKeyMap& map) {
  auto keys = MakeCom<TArrayList>();
  for (const auto& key : map.Keys()) keys->Add(MakeCom<TStringValue>(key));
  return keys;
}

// Builds new entries with one lookup per key. As with ValuesOf, the list is separate from the map
// and does not follow later changes.
ComPtr<IList> EntriesOf(IStringKeyMap& map) {
  auto entries = MakeCom<TArrayList>();
  for (const auto& key : map.Keys())
    entries->Add(MakeCom<TMapEntry>(MakeCom<TStringValue>(key), QueryAs<IObject>(map.Get(key).Get())));
  return entries;
}

// A variables collection seen as a map by string key (values boxed as PackValue boxes them), so
// the parameters "ПолучитьПараметрыВКонтексте" hands out answer the members of their class.
class TVariablesKeyMap : public ComImplements<TBaseObject, IStringKeyMap> {
 public:
  explicit TVariablesKeyMap(ComPtr<IVariables> variables) : variables_(std::move(variables)) {}
  // Has is asked first, so a missing name gives nil, and the result does not depend on how the
  // variables treat an unknown name.
  ComPtr<IUnknown> Get(const std::string& key) override {
    return variables_->Has(key) ? PackValue(variables_->Get(key)) : ComPtr<IUnknown>();
  }
  // Writes straight into the wrapped collection, unboxed: a boxed 5 is stored as plain 5, the form
  // other users of the variables expect. Get boxes it again.
  void Put(const std::string& key, ComPtr<IUnknown> value) override { variables_->Set(key, UnpackValue(value.Get())); }
  bool ContainsKey(const std::string& key) override { return variables_->Has(key); }
  void Remove(const std::string& key) override { variables_->Remove(key); }
  void Clear() override { variables_->Clear(); }
  int32_t Size() override { return variables_->Count(); }
  // The iterator runs over a list filled at the time of the call, not over the variables, so later
  // changes to them do not show in it.
  ComPtr<IIterator> Values() override {
    auto values = MakeCom<TArrayList>();
    for (int32_t i = 0; i < variables_->Count(); ++i) values->Add(PackValue(variables_->ValueAt(i)));
    return values->Iterator();
  }
  // Walks the same indexes as Values, so names and values come in matching order. The returned
  // vector is a copy and stays valid while the collection is changed.
  std::vector<std::string> Keys() override {
    std::vector<std::string> keys;
    for (int32_t i = 0; i < variables_->Count(); ++i) keys.push_back(variables_->NameAt(i));
    return keys;
  }

 private:
  ComPtr<IVariables> variables_;
};

// Variables are tested first and wrapped in a view that writes through to them; anything else must
// be a real string-key map or the call raises. It serves both self and the argument of
// "ДобавитьВсе", so the two kinds can be mixed there.
ComPtr<IStringKeyMap> StringKeyMapOf(IUnknown* object) {
  if (auto variables = QueryAs<IVariables>(object)) return MakeCom<TVariablesKeyMap>(variables);
  return Cast<IStringKeyMap>(object, "КартаОбъектовПоСтроковымКлючам");
}

bool InvokeStringKeyMap(IScriptCallContext& c, int32_t memberId) {
  if (memberId < 1 || memberId > 12) return false;
  auto map = StringKeyMapOf(c.GetSelf().Get());
  switch (memberId) {
    case 1: map->Clear(); break;
    case 2: ResultBool(c, map->ContainsKey(c.ArgStr(0))); break;
    // The map interface has no search by value, so all values are gathered into a list for each
    // such call; the cost grows with the size of the map.
    case 3: ResultBool(c, ValuesOf(*map)->IndexOf(ElementArg(c, 0).Get()) >= 0); break;
    case 4: ResultElement(c, map->Get(c.ArgStr(0))); break;
    case 5: ResultBool(c, map->Size() == 0); break;
    case 6: ResultObject(c, KeysOf(*map)->Iterator()); break;
    // Put of this interface answers nothing, so the old value is read first. If "a" holds 1,
    // adding "a" with 2 answers 1 and leaves 2 in the map.
    case 7: {
      const std::string key = c.ArgStr(0);
      ComPtr<IUnknown> previous = map->Get(key);
      map->Put(key, ElementArg(c, 1));
      ResultElement(c, previous);
      break;
    }
    // Keys returns its vector by value, so the loop walks its own copy of the names while `map` is
    // being filled, even when both maps are the same object.
    case 8: {
      auto other = StringKeyMapOf(ObjectArg(c, 0).Get());
      for (const auto& key : other->Keys()) map->Put(key, other->Get(key));
      break;
    }
    // The value is read and held before the removal, since Remove of this interface returns
    // nothing.
    case 9: {
      const std::string key = c.ArgStr(0);
      ComPtr<IUnknown> removed = map->Get(key);
      map->Remove(key);
      ResultElement(c, removed);
      break;
    }
    case 10: c.SetResultInt(map->Size()); break;
    case 11: ResultObject(c, ValuesOf(*map)); break;
    case 12: ResultObject(c, EntriesOf(*map)); break;
  }
  return true;
}

// --- arbitrary objects, events, contextual properties ---

bool InvokeImplementator(IScriptCallContext& c, int32_t memberId) {
  // Member 1 answers the automation object and member 2 the engine's layer behind it; both come
  // from the same interface of self.
  if (memberId != 1 && memberId != 2) return false;
  auto implementator = SelfAs<ILayerImplementator>(c, "ILayerImplementator");
  c.SetResultVariant(memberId == 1 ? implementator->GetImplementator() : implementator->GetNativeLayer());
  return true;
}

// Handlers of the event get the parameter collection, and what they set in it reaches the script's
// variables once FireEvent has returned. With the event name alone they get an empty collection.
bool InvokeObjectExtensions(IScriptCallContext& c, int32_t memberId, uint16_t argCount) {
  if (memberId != 1) return false;
  auto points = SelfAs<IConnectionPoints>(c, "IConnectionPoints");
  TCallParams params(c, 1, argCount);
  points->FireEvent(c.ArgStr(0), params.Get());
  params.CopyBack();
  return true;
}

// The context argument as the properties read it: a variables collection seen as parameters
// (its "Контекст" names the context), anything else no context.
ComPtr<IUnknown> ContextArg(IScriptCallContext& c, int index) {
  // Unlike CollectionArg this does not raise on an unsuitable argument: a scalar, or an object
  // that is no variables collection, simply means no context.
  auto variables = QueryAs<IVariables>(ObjectArg(c, index).Get());
  if (!variables) return {};
  return ComPtr<IUnknown>(MakeCom<TVariablesObject>(variables).As<IParamValues>());
}

// Fills a new collection with unboxed values. Names a script adds or replaces in it stay there; to
// change a property it has to call "УстановитьЗначениеВКонтексте".
ComPtr<IVariables> ToVariables(IStringKeyMap& map) {
  auto variables = CoVariables::Create();
  for (const auto& key : map.Keys()) variables->Set(key, UnpackValue(map.Get(key).Get()));
  return variables;
}

bool InvokeContextualConstants(IScriptCallContext& c, int32_t memberId, uint16_t argCount) {
  if (memberId < 1 || memberId > 6) return false;
  auto properties = SelfAs<IContextualProperties>(c, "IContextualProperties");
  switch (memberId) {
    // An omitted default is passed on as an empty string, here and in member 3.
    case 1: c.SetResultStr(properties->GetValue(c.ArgStr(0), argCount > 1 ? c.ArgStr(1) : std::string())); break;
    case 2: properties->SetValue(c.ArgStr(0), c.ArgStr(1)); break;
    case 3:
      c.SetResultStr(properties->GetValueInContext(c.ArgStr(0), ContextArg(c, 1).Get(),
                                                   argCount > 2 ? c.ArgStr(2) : std::string()));
      break;
    case 4: properties->SetValueInContext(c.ArgStr(0), ContextArg(c, 1).Get(), c.ArgStr(2)); break;
    case 5: {
      auto parameters = properties->GetParametersInContext(ContextArg(c, 0).Get());
      c.SetResultVariant(Variant(ComPtr<IUnknown>(ToVariables(*parameters))));
      break;
    }
    case 6: properties->Refresh(); break;
  }
  return true;
}

}  // namespace

// Class IDs are compile-time constants, so the global functions can name clsEntity or
// clsContextualConstants as types before those classes are declared.
void DeclareTypes(TScriptDeclarations& declare) {
  DeclareGlobals(declare);
  DeclareIteratorsAndCollections(declare);
  DeclareEntitiesMapsAndObjects(declare);
}

// argCount is passed only to the handlers whose members have optional arguments; the rest read a
// fixed number. A member that gains an optional argument in another handler needs the count passed
// to it here. The two plain iterator classes share one handler and differ by its last argument.
bool Invoke(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) {
  switch (classId) {
    case 0: return InvokeGlobal(context, memberId, argCount);
    case clsIterator: return InvokeIterator(context, memberId, false);
    case clsStringIterator: return InvokeIterator(context, memberId, true);
    case clsListIterator: return InvokeListIterator(context, memberId);
    case clsCollection: return InvokeCollection(context, memberId);
    case clsList: return InvokeList(context, memberId, argCount);
    case clsEntity: return InvokeEntity(context, memberId);
    case clsObjectMap: return InvokeObjectMap(context, memberId);
    case clsStringKeyMap: return InvokeStringKeyMap(context, memberId);
    case clsImplementator: return InvokeImplementator(context, memberId);
    case clsObjectExtensions: return InvokeObjectExtensions(context, memberId, argCount);
    case clsContextualConstants: return InvokeContextualConstants(context, memberId, argCount);
  }
  return false;
}

// In an assignment the attribute's name is still argument 0, while the new value comes separately
// from GetValueVariant. Class and member are checked before self is queried, so any other target
// is answered with false and not an interface error.
bool InvokeSet(IScriptCallContext& context, int32_t memberId, uint16_t classId) {
  if (classId != clsEntity || memberId != 1) return false;
  SelfAs<IEntity>(context, "IEntity")->Set_AttributeValue(context.ArgStr(0), context.GetValueVariant());
  return true;
}

}  // namespace mv::corebase
