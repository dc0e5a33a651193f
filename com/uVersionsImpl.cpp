/*
 * Gives scripts access to object versions, assemblies and version locks. The declarations tell the
 * script engine the names, types and argument counts, and calls come back as class and member
 * numbers, so both sides must use the same numbers. A script starts from two globals, a version
 * helper and a lock object; the helper's methods return entities and lists, whose properties
 * InvokeMember reads and InvokeSetMember writes. Each class has its own small dispatcher, which
 * answers false for a number it does not know. The work itself is done by the objects behind the
 * interfaces.
 */
#include "com/uVersionsImpl.h"

#include <utility>

#include "com/uCoreBaseClasses.h"
#include "com/uScriptLibraryFactories.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uVersionLockerItf.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

namespace {

// Built during static initialisation, so the library is tied to its name, GUID and factory without
// any call from the code below.
const TScriptLibraryRegistration registration{"Versions", GuidLiteral("{632754A4-4030-4F8A-B7BD-760901BD70B0}"),
                                              CreateScriptLibrary<TVersionsImpl>};

// Joins a library's ID and a class's ID in one type number, which lets the declarations use
// CoreBase classes as base classes and result types. The library's own classes are given by their
// plain IDs.
constexpr int32_t kEntity = AblClassType(corebase::kLibraryId, corebase::clsEntity);
constexpr int32_t kList = AblClassType(corebase::kLibraryId, corebase::clsList);
constexpr int32_t kCollection = AblClassType(corebase::kLibraryId, corebase::clsCollection);
// A property declared without this flag, such as the code of "Сборка", has no case in
// InvokeSetMember either.
constexpr int32_t kWritable = kAblDeclareWritable;

// The argument counts each member of "Версии" takes (members 1 to 12).
constexpr std::pair<uint16_t, uint16_t> kHelperArgCounts[] = {{2, 2}, {1, 1}, {1, 1}, {2, 2}, {3, 3}, {1, 1},
                                                               {2, 3}, {1, 3}, {2, 3}, {0, 0}, {1, 4}, {2, 3}};
// The copy options a script may pass: the sub-assemblies and the versions bits.
constexpr int32_t kCopyOptionBits = kCopySubAssemblies | kCopyVersions;

// Hands any interface pointer to the script as IUnknown, so the dispatchers need no conversion of
// their own for each type.
template <class I>
void ResultObject(IScriptCallContext& c, const ComPtr<I>& object) {
  c.SetResultObject(ComPtr<IUnknown>(object));
}

// Answers false for an unknown member or a wrong number of arguments before the helper is touched,
// so a refused call has no effect.
bool InvokeHelper(IVersionsHelper& helper, IScriptCallContext& c, int32_t memberId, uint16_t argCount) {
  if (memberId < 1 || memberId > 12) return false;
  // The range test above keeps this index inside the table: members 1 to 12 use entries 0 to 11. A
  // new member needs its entry here, its case below and its declaration.
  const auto [fewest, most] = kHelperArgCounts[memberId - 1];
  // Member 7 has the entry {2, 3}, so calls with 1 or 4 arguments are refused, and with 2 the
  // third is filled in by strArg.
  if (argCount < fewest || argCount > most) return false;
  // An argument is read only if the script passed it; otherwise the given default stands in. For
  // texts the default is empty.
  auto intArg = [&](int index, int32_t absent) { return index < argCount ? c.ArgInt(index) : absent; };
  auto strArg = [&](int index) { return index < argCount ? c.ArgStr(index) : std::string(); };
  switch (memberId) {
    case 1: c.SetResultInt(helper.GetVersionFromAssembly(c.ArgStr(0), c.ArgInt(1))); break;
    case 2: ResultObject(c, helper.GetVersions(c.ArgStr(0))); break;
    case 3: c.SetResultInt(helper.GetCurrentVersion(c.ArgStr(0))); break;
    case 4: ResultObject(c, helper.GetVersion(c.ArgStr(0), c.ArgInt(1))); break;
    case 5: ResultObject(c, helper.FindVersionsBySubordinateVersion(c.ArgStr(0), c.ArgStr(1), c.ArgInt(2))); break;
    case 6: ResultObject(c, helper.FindAssembly(c.ArgInt(0))); break;
    case 7: ResultObject(c, helper.CopyVersion(c.ArgStr(0), c.ArgInt(1), strArg(2))); break;
    // The mask drops bits that are not copy options. Without the third argument the options are 0,
    // so neither bit is set.
    case 8: ResultObject(c, helper.CopyAssembly(c.ArgInt(0), strArg(1), intArg(2, 0) & kCopyOptionBits)); break;
    // An omitted version number reaches the helper as -1, which keeps it apart from a 0 that the
    // script passed.
    case 9: helper.ReplaceVersionInAssembly(c.ArgInt(0), c.ArgStr(1), intArg(2, -1)); break;
    case 10: ResultObject(c, helper.GetAssemblies()); break;
    // With only the first argument, the context is empty, the type is 0 and the search is
    // recursive; a script must pass 0 as the fourth to turn recursion off.
    case 11: ResultObject(c, helper.GetChildAssemblies(c.ArgInt(0), strArg(1), intArg(2, 0), intArg(3, 1) != 0)); break;
    case 12: ResultObject(c, helper.FindSubordinateAssemblyByType(c.ArgInt(0), c.ArgInt(1), intArg(2, 1) != 0)); break;
  }
  // Every number that passed the range test has a case, so reaching this line means the helper was
  // called.
  return true;
}

// Gets no argument count, so it reads arguments by position and relies on the declared counts: 2,
// 1 and 3 for members 1 to 3.
bool InvokeLocker(IVersionLocker& locker, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    // Flags travel as the integers 1 and 0 throughout the library, matching the declared integer
    // type.
    case 1: c.SetResultInt(locker.IsVersionLocked(c.ArgStr(0), c.ArgInt(1)) ? 1 : 0); return true;
    case 2: c.SetResultStr(locker.GetLockedVersions(c.ArgStr(0))); return true;
    // Any non-zero third argument asks for the lock and 0 asks for its removal.
    case 3: locker.SetVersionLock(c.ArgStr(0), c.ArgInt(1), c.ArgInt(2) != 0); return true;
  }
  return false;
}

bool ReadAssemblyType(IAssemblyTypeDef& type, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(type.Get_AssemblyType()); return true;
    case 2: c.SetResultStr(type.Get_Name()); return true;
  }
  return false;
}

bool ReadAssembly(IAssemblyDef& assembly, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(assembly.Get_Code()); return true;
    case 2: ResultObject(c, assembly.Get_AssemblyType()); return true;
    case 3: c.SetResultInt(assembly.Get_Number()); return true;
    case 4: c.SetResultStr(assembly.Get_Remark()); return true;
    // "Версии" comes from the versions tree, while "СобственныеВерсии" below comes from
    // GetVersions; the two getters are easy to swap by mistake.
    case 5: ResultObject(c, assembly.GetVersionsTree()); return true;
    case 6: ResultObject(c, assembly.GetVersions()); return true;
    case 7: ResultObject(c, assembly.GetSubAssemblies()); return true;
    case 8: c.SetResultStr(assembly.Get_Context()); return true;
  }
  return false;
}

bool ReadVersion(IVersionDef& version, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultStr(version.Get_LayerAlias()); return true;
    case 2: c.SetResultInt(version.Get_Number()); return true;
    case 3: c.SetResultStr(version.Get_Name()); return true;
    case 4: c.SetResultInt(version.Get_IsCurrent() ? 1 : 0); return true;
    case 5: ResultObject(c, version.Get_SourceAssembly()); return true;
    // Passed on as a variant because the property is declared to hold a value or an object, unlike
    // the context of an assembly, which is text.
    case 6: c.SetResultVariant(version.Get_Context()); return true;
  }
  return false;
}

bool ReadVersionInAssembly(IVersionInAssemblyDef& row, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: ResultObject(c, row.Get_Assembly()); return true;
    case 2: ResultObject(c, row.Get_Version()); return true;
    // The attribute's name differs from the script's name for the property, "Некопируемая". A
    // value that gives no integer reads as 0.
    case 3: c.SetResultInt(row.Get_AttributeValue("НеКопировать").AsInt32Or(0)); return true;
  }
  return false;
}

// The parent is the script's "ГлавнаяСборка" and the child its "ПодчиненнаяСборка";
// InvokeSetMember keeps the same numbering.
bool ReadSubAssembly(IAssemblyTreeEntity& row, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: ResultObject(c, row.Get_Parent()); return true;
    case 2: ResultObject(c, row.Get_Child()); return true;
  }
  return false;
}

}  // namespace

void TVersionsImpl::DeclareLibraryConstants(TScriptDeclarations& declare) {
  // These values are for the options argument of "КопироватьСборкуСНовымНомером". They must agree
  // with the bits in kCopyOptionBits, because InvokeHelper masks out the rest.
  declare.Const("опцКопироватьПодчиненныеСборки", Variant("1")).Const("опцКопироватьВерсии", Variant("2"));
}

void TVersionsImpl::DeclareLibraryTypes(TScriptDeclarations& declare) {
  // The order of the chain matters: properties and methods belong to the class named before them,
  // and parameters to the method before them. The globals come first and arrive in InvokeMember
  // with class 0. Square brackets in a parameter's name mark it as optional, in line with the
  // method's lowest argument count.
  declare.Globals()
      .Method("Версионность", 1, clsVersions)
      .Method("БлокировщикВерсий", 2, clsVersionLocks)
      .Class("ТипСборки", clsAssemblyType, kEntity)
      .Property("Код", 1, atcInteger, kWritable)
      .Property("Наименование", 2, atcString, kWritable)
      .Class("Сборка", clsAssembly, kEntity)
      .Property("Код", 1, atcInteger)
      .Property("ТипСборки", 2, clsAssemblyType, kWritable)
      .Property("Номер", 3, atcInteger, kWritable)
      .Property("Примечание", 4, atcString, kWritable)
      .Property("Версии", 5, kList)
      .Property("СобственныеВерсии", 6, kList)
      .Property("ПодчиненныеСборки", 7, kList)
      .Property("Контекст", 8, atcString)
      .Class("Версия", clsVersion, kEntity)
      .Property("ИмяОбъекта", 1, atcString, kWritable)
      .Property("Номер", 2, atcInteger, kWritable)
      .Property("Наименование", 3, atcString, kWritable)
      .Property("ЭтоТекущаяВерсия", 4, atcInteger, kWritable)
      .Property("СборкаДляИсточников", 5, clsAssembly, kWritable)
      .Property("Контекст", 6, atcVariantObject, kWritable)
      .Class("ВерсияВСборке", clsVersionInAssembly, kEntity)
      .Property("Сборка", 1, clsAssembly, kWritable)
      .Property("Версия", 2, clsVersion, kWritable)
      .Property("Некопируемая", 3, atcInteger, kWritable)
      .Class("ПодчиненнаяСборка", clsSubAssembly, kEntity)
      .Property("ГлавнаяСборка", 1, clsAssembly, kWritable)
      .Property("ПодчиненнаяСборка", 2, clsAssembly, kWritable)
      .Class("Версии", clsVersions)
      .Method("ПолучитьВерсиюИзСборки", 1, atcInteger, 2, 2)
      .Param("ИмяОбъекта", atcString)
      .Param("ИДСборки", atcInteger)
      .Method("ПолучитьСписокВерсий", 2, kCollection, 1, 1)
      .Param("ИмяОбъекта", atcString)
      .Method("ПолучитьТекущуюВерсию", 3, atcInteger, 1, 1)
      .Param("ИмяОбъекта", atcString)
      .Method("ПолучитьОписаниеВерсии", 4, clsVersion, 2, 2)
      .Param("ИмяОбъекта", atcString)
      .Param("НомерВерсии", atcInteger)
      .Method("НайтиВерсииОбъектаПоПодчиненнойВерсии", 5, kList, 3, 3)
      .Param("ИмяОбъекта", atcString)
      .Param("ИмяПодчиненногоОбъекта", atcString)
      .Param("НомерВерсииПодчиненногоОбъекта", atcInteger)
      .Method("ПолучитьОписаниеСборки", 6, clsAssembly, 1, 1)
      .Param("НомерСборки", atcInteger)
      .Method("КопироватьВерсиюСНовымНомером", 7, clsVersion, 2, 3)
      .Param("ИмяОбъекта", atcString)
      .Param("НомерВерсии", atcInteger)
      .Param("[ИмяНовойВерсии]", atcString)
      .Method("КопироватьСборкуСНовымНомером", 8, clsAssembly, 1, 3)
      .Param("НомерСборки", atcInteger)
      .Param("[Примечание]", atcString)
      .Param("[ОпцииКопирования]", atcInteger)
      .Method("ЗаменитьВерсиюВСборке", 9, clsVersion, 2, 3)
      .Param("НомерСборки", atcInteger)
      .Param("ИмяОбъекта", atcString)
      .Param("[НомерНовойВерсии]", atcInteger)
      .Method("ПолучитьВсеСборки", 10, kList, 0, 0)
      .Method("НайтиСборкиПоПодчиненной", 11, kList, 1, 4)
      .Param("НомерПодчиненнойСборки", atcInteger)
      .Param("[КонтекстныеПараметры]", atcString)
      .Param("[ТипСборок]", atcInteger)
      .Param("[РекурсивныйПоиск]", atcInteger)
      .Method("НайтиПодчиненнуюСборкуПоТипу", 12, clsAssembly, 2, 3)
      .Param("НомерЗаглавнойСборки", atcInteger)
      .Param("ТипПодчиненнойСборки", atcInteger)
      .Param("[РекурсивныйПоиск]", atcInteger)
      .Class("БлокировкиВерсий", clsVersionLocks)
      .Method("ВерсияЗаблокированна", 1, atcInteger, 2, 2)
      .Param("Алиас", atcString)
      .Param("Версия", atcInteger)
      .Method("ПолучитьСписокЗаблокированныхВерсий", 2, atcString, 1, 1)
      .Param("Алиас", atcString)
      .Method("УстановитьБлокировкуВерсииСлоя", 3, atcAny, 3, 3)
      .Param("Алиас", atcString)
      .Param("Версия", atcInteger)
      .Param("Блокировать", atcInteger);
}

// The class number decides which interface the script's object is asked for; the member number is
// then left to that class's dispatcher. Class 0 stands for the globals, which have no object of
// their own.
bool TVersionsImpl::InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) {
  switch (classId) {
    case 0:
      if (memberId == 1) {
        // Each read of the global makes a new helper, so nothing kept in one helper carries over
        // to the next read.
        context.SetResultVariant(Variant(MakeCom<TVersionsHelper>().As<IVersionsHelper>()));
        return true;
      }
      if (memberId == 2) {
        // Made by name through the object factory, so this library depends only on the interface
        // and the registered name.
        context.SetResultVariant(Variant(CreateObjectAs<IVersionLocker>(kVersionLockerName)));
        return true;
      }
      return false;
    case clsVersions: return InvokeHelper(*SelfAs<IVersionsHelper>(context), context, memberId, argCount);
    case clsVersionLocks: return InvokeLocker(*SelfAs<IVersionLocker>(context), context, memberId);
    case clsAssemblyType: return ReadAssemblyType(*SelfAs<IAssemblyTypeDef>(context), context, memberId);
    case clsAssembly: return ReadAssembly(*SelfAs<IAssemblyDef>(context), context, memberId);
    case clsVersion: {
      // Queries the interface itself instead of using SelfAs, so an object that is not a version
      // gives false here; the null test must stay ahead of the dereference.
      auto version = QueryAs<IVersionDef>(context.GetSelf());
      return version && ReadVersion(*version, context, memberId);
    }
    case clsVersionInAssembly: return ReadVersionInAssembly(*SelfAs<IVersionInAssemblyDef>(context), context, memberId);
    case clsSubAssembly: return ReadSubAssembly(*SelfAs<IAssemblyTreeEntity>(context), context, memberId);
  }
  return false;
}

// Writes: the class's ID × 100 + the member's ID.
bool TVersionsImpl::InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) {
  // Keys stay unique only while member IDs are below 100: class 50 with member 2 would give 5002,
  // but its member 100 would give 5100, the same as class 51 with member 0.
  switch (classId * 100 + memberId) {
    case clsAssemblyType * 100 + 1: SelfAs<IAssemblyTypeDef>(context)->Set_AssemblyType(context.GetValueInt()); return true;
    case clsAssemblyType * 100 + 2: SelfAs<IAssemblyTypeDef>(context)->Set_Name(context.GetValueStr()); return true;
    case clsAssembly * 100 + 2:
      // The pointer comes from a temporary ComPtr that lives until the end of this statement, so a
      // setter that keeps the object needs a reference of its own. The other object-valued cases
      // work the same way.
      SelfAs<IAssemblyDef>(context)->Set_AssemblyType(Assigned<IAssemblyTypeDef>(context).Get());
      return true;
    case clsAssembly * 100 + 3: SelfAs<IAssemblyDef>(context)->Set_Number(context.GetValueInt()); return true;
    case clsAssembly * 100 + 4: SelfAs<IAssemblyDef>(context)->Set_Remark(context.GetValueStr()); return true;
    case clsVersion * 100 + 1: SelfAs<IVersionDef>(context)->Set_LayerAlias(context.GetValueStr()); return true;
    case clsVersion * 100 + 2: SelfAs<IVersionDef>(context)->Set_Number(context.GetValueInt()); return true;
    case clsVersion * 100 + 3: SelfAs<IVersionDef>(context)->Set_Name(context.GetValueStr()); return true;
    // Any non-zero number counts as true, the reverse of the 1 or 0 that ReadVersion returns.
    case clsVersion * 100 + 4: SelfAs<IVersionDef>(context)->Set_IsCurrent(context.GetValueInt() != 0); return true;
    case clsVersion * 100 + 5:
      SelfAs<IVersionDef>(context)->Set_SourceAssembly(Assigned<IAssemblyDef>(context).Get());
      return true;
    case clsVersion * 100 + 6: SelfAs<IVersionDef>(context)->Set_Context(context.GetValueVariant()); return true;
    case clsVersionInAssembly * 100 + 1:
      SelfAs<IVersionInAssemblyDef>(context)->Set_Assembly(Assigned<IAssemblyDef>(context).Get());
      return true;
    case clsVersionInAssembly * 100 + 2:
      SelfAs<IVersionInAssemblyDef>(context)->Set_Version(Assigned<IVersionDef>(context).Get());
      return true;
    // Both ends of the link take an assembly, so only the member number tells parent from child; a
    // swapped pair would still compile.
    case clsSubAssembly * 100 + 1:
      SelfAs<IAssemblyTreeEntity>(context)->Set_Parent(Assigned<IAssemblyDef>(context).Get());
      return true;
    case clsSubAssembly * 100 + 2:
      SelfAs<IAssemblyTreeEntity>(context)->Set_Child(Assigned<IAssemblyDef>(context).Get());
      return true;
  }
  // Also the answer for the globals, the helper and the lock object, none of which has a case
  // above, so a script cannot assign to their members.
  return false;
}

}  // namespace mv
