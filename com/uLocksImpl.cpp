/*
 * Exposes lock schemas, locks and their entries to scripts by translating numbered script calls
 * into calls on the lock interfaces. DeclareLibraryTypes publishes names, member numbers and
 * argument types; InvokeMember receives a class ID and member number, casts the script object to
 * the matching interface and passes it to that class's dispatcher. Each dispatcher reads the
 * arguments, makes one call and stores any result in the call context. The library keeps no state
 * of its own: a script starts from the global method, which returns a builder, and the builder
 * creates the objects that the other classes work on.
 */
#include "com/uLocksImpl.h"

#include "com/uCoreBaseClasses.h"
#include "com/uScriptLibraryFactories.h"
#include "engine/layer/uLockItf.h"
#include "workflow/locks/uLocksHelper.h"

namespace mv {

namespace {

// Constructed during static initialisation, so the library registers itself without a call from
// elsewhere. The class ID identifies the library and must stay stable.
const TScriptLibraryRegistration registration{"Locks", GuidLiteral("{5C857EDE-D14B-4608-9B56-E68C1A142F90}"),
                                              CreateScriptLibrary<TLocksImpl>};

// The list class belongs to CoreBase, so its type has to be composed from that library's ID and
// its class ID; the plain class constants used elsewhere in the declarations belong to this
// library.
constexpr int32_t kList = AblClassType(corebase::kLibraryId, corebase::clsList);

// Wraps an interface pointer of whatever type in a Variant, so that object results go back to the
// script through one path.
template <class I>
void ResultObject(IScriptCallContext& c, const ComPtr<I>& object) {
  c.SetResultVariant(Variant(object));
}

}  // namespace

// Returns true once the member number is handled and false for an unknown one. Members 3 and 4 set
// no result, which is why they are declared as atcAny.
bool TLocksImpl::InvokeSchema(ILockSchema& schema, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(schema.GetLockCount()); return true;
    case 2: ResultObject(c, schema.GetLock(c.ArgInt(0))); return true;
    case 3: schema.AddLockInfo(ArgAs<ILockInfo>(c, 0)); return true;
    // The temporary ComPtr lives until the end of the full statement, so the raw pointer stays
    // valid throughout the removal call.
    case 4: schema.RemoveLockInfo(ArgAs<ILockInfo>(c, 0).Get()); return true;
  }
  return false;
}

// The same contract as InvokeSchema. The numbering jumps from 4 to 6, so a call of member 5
// reaches the final return and answers false. The numbers are the contract with
// DeclareLibraryTypes: renumbering a case here without its declaration sends scripts to the wrong
// operation.
bool TLocksImpl::InvokeLock(ILockInfo& lock, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(lock.GetFieldInfoCount()); return true;
    case 2: ResultObject(c, lock.GetFieldInfo(c.ArgInt(0))); return true;
    case 3: c.SetResultInt(lock.GetActionInfoCount()); return true;
    case 4: ResultObject(c, lock.GetActionInfo(c.ArgInt(0))); return true;
    case 6: lock.SetAttribute(c.ArgStr(0), c.ArgStr(1)); return true;
    case 7: c.SetResultStr(lock.GetAttribute(c.ArgStr(0))); return true;
    case 8: ResultObject(c, lock.FindFieldInfo(c.ArgStr(0))); return true;
    case 9: ResultObject(c, lock.GetActionInfosByPath(c.ArgStr(0))); return true;
    case 10: lock.AddActionInfo(ArgAs<IActionInfo>(c, 0)); return true;
    case 11: lock.AddFieldInfo(ArgAs<IFieldInfo>(c, 0)); return true;
    case 12: lock.RemoveActionInfo(ArgAs<IActionInfo>(c, 0).Get()); return true;
    case 13: lock.RemoveFieldInfo(ArgAs<IFieldInfo>(c, 0).Get()); return true;
  }
  return false;
}

namespace {

// Entries are read-only for scripts: their values are given once, through the builder's creation
// methods, and only getters are dispatched here.
bool InvokeActionInfo(IActionInfo& info, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(info.GetLayerAction()); return true;
    case 2: c.SetResultInt(info.GetLockAction()); return true;
    case 3: c.SetResultStr(info.GetPath()); return true;
  }
  return false;
}

bool InvokeFieldInfo(IFieldInfo& info, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultStr(info.GetFieldName()); return true;
    case 2: c.SetResultInt(info.GetLockAction()); return true;
  }
  return false;
}

// The argument order follows the declarations. For member 3, argument 0 is the layer action, 1 the
// lock type and 2 the path.
bool InvokeHelper(ILocksHelper& helper, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: ResultObject(c, helper.CreateLockSchema()); return true;
    case 2: ResultObject(c, helper.CreateLock(c.ArgStr(0), c.ArgInt(1))); return true;
    case 3: ResultObject(c, helper.CreateActionInfo(c.ArgInt(0), c.ArgInt(1), c.ArgStr(2))); return true;
    case 4: ResultObject(c, helper.CreateFieldInfo(c.ArgStr(0), c.ArgInt(1))); return true;
  }
  return false;
}

}  // namespace

// Each Method belongs to the Class named before it, and each Param to the Method before it, so the
// order of this chain carries meaning. Where a method takes arguments, its last two numbers equal
// the count of Param lines after it: member 3 of the builder has 3, 3 and three parameters. Member
// numbers restart in every class and must match the case labels of that class's dispatcher.
void TLocksImpl::DeclareLibraryTypes(TScriptDeclarations& declare) {
  declare.Globals()
      .Method("СистемаБлокировок", 1, clsLocks)
      .Class("СхемаБлокировок", clsLockSchema)
      .Method("ПолучитьКоличествоБлокировок", 1, atcInteger)
      .Method("ПолучитьБлокировку", 2, atcVariantObject, 1, 1)
      .Param("Индекс", atcInteger)
      .Method("ДобавитьБлокировку", 3, atcAny, 1, 1)
      .Param("Блокировка", clsLock)
      .Method("УдалитьБлокировку", 4, atcAny, 1, 1)
      .Param("Блокировка", clsLock)
      .Class("ДанныеБлокировки", clsLock)
      .Method("ПолучитьКоличествоПолей", 1, atcInteger)
      .Method("ПолучитьПоле", 2, atcVariantObject, 1, 1)
      .Param("Индекс", atcInteger)
      .Method("ПолучитьКоличествоДействий", 3, atcInteger)
      .Method("ПолучитьДействие", 4, atcVariantObject, 1, 1)
      .Param("Индекс", atcInteger)
      .Method("ЗадатьЗначениеАтрибута", 6, atcAny, 2, 2)
      .Param("ИмяАтрибута", atcString)
      .Param("Значение", atcString)
      .Method("ПолучитьЗначениеАтрибута", 7, atcString, 1, 1)
      .Param("ИмяАтрибута", atcString)
      .Method("ПолучитьПолеПоИмени", 8, clsFieldInfo, 1, 1)
      .Param("ИмяПоля", atcString)
      .Method("ПолучитьДействиеПоПути", 9, kList, 1, 1)
      .Param("Путь", atcString)
      .Method("ДобавитьДействие", 10, atcAny, 1, 1)
      .Param("Действие", clsActionInfo)
      .Method("ДобавитьПоле", 11, atcAny, 1, 1)
      .Param("Поле", clsFieldInfo)
      .Method("УдалитьДействие", 12, atcAny, 1, 1)
      .Param("Действие", clsActionInfo)
      .Method("УдалитьПоле", 13, atcAny, 1, 1)
      .Param("Поле", clsFieldInfo)
      .Class("ИнформацияОДействии", clsActionInfo)
      .Method("ПолучитьКодДействия", 1, atcInteger)
      .Method("ПолучитьТипБлокировки", 2, atcInteger)
      .Method("ПолучитьПуть", 3, atcString)
      .Class("ИнформацияОПоле", clsFieldInfo)
      .Method("ПолучитьИмяПоля", 1, atcString)
      .Method("ПолучитьТипБлокировки", 2, atcInteger)
      .Class("Блокировки", clsLocks)
      .Method("СоздатьСхемуБлокировок", 1, clsLockSchema)
      .Method("СоздатьБлокировку", 2, clsLock, 2, 2)
      .Param("ИмяБлокировки", atcString)
      .Param("Порядок", atcInteger)
      .Method("СоздатьИнформациюОДействии", 3, clsActionInfo, 3, 3)
      .Param("Действие", atcInteger)
      .Param("ТипБлокировки", atcInteger)
      .Param("Путь", atcString)
      .Method("СоздатьИнормациюОПоле", 4, clsFieldInfo, 2, 2)
      .Param("ИмяПоля", atcString)
      .Param("ТипБлокировки", atcInteger);
}

bool TLocksImpl::InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) {
  switch (classId) {
    // Class 0 stands for the library's globals, which have no script object to cast. Each call
    // makes a new builder.
    case 0:
      if (memberId != 1) return false;
      ResultObject(context, MakeCom<TLocksHelper>().As<ILocksHelper>());
      return true;
    // SelfAs yields the script object as the wanted interface for the duration of the call; the
    // dispatcher gets a reference and keeps nothing.
    case clsLockSchema: return InvokeSchema(*SelfAs<ILockSchema>(context), context, memberId);
    case clsLock: return InvokeLock(*SelfAs<ILockInfo>(context), context, memberId);
    case clsActionInfo: return InvokeActionInfo(*SelfAs<IActionInfo>(context), context, memberId);
    case clsFieldInfo: return InvokeFieldInfo(*SelfAs<IFieldInfo>(context), context, memberId);
    case clsLocks: return InvokeHelper(*SelfAs<ILocksHelper>(context), context, memberId);
  }
  return false;
}

}  // namespace mv
