/*
 * Exposes the import metadata to scripts as numbered members of numbered classes. The declarations
 * publish the names, and InvokeMember picks a handler by class; the handler then picks the getter
 * by member and puts its value into the call context. A script starts from the global "Импорт",
 * gets schemes or parities from it, and each returned object comes back as the self of the next
 * call. Derived classes try their own members first and pass the others to a fresh library that
 * serves the parent class. Declared numbers and the switches must agree.
 */
#include "com/uImportImpl.h"

#include "com/uCoreBaseClasses.h"
#include "com/uImportHelper.h"
#include "com/uMainImpl.h"
#include "com/uScriptLibraryFactories.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uServerLoader.h"

namespace mv {

namespace {

const TScriptLibraryRegistration registration{"Import", TImportImpl::kClassId, CreateScriptLibrary<TImportImpl>};

// An empty pointer is handed over as it is, which is how a lookup that found no row reaches the
// script as nil.
template <class I>
void ResultObject(IScriptCallContext& c, const ComPtr<I>& object) {
  c.SetResultVariant(Variant(object));
}

// Passes the call on to a new instance of the library of class `clsid`, as a member of its class
// `classId`; whether it took the call. An object there that is no library takes it without effect.
bool PassOn(const GUID& clsid, uint16_t classId, IScriptCallContext& c, int32_t memberId, uint16_t argCount) {
  auto library = CreateRegisteredObject(*HostClassRegistry(), clsid).As<IScriptLibrary>();
  if (!library) return true;
  int16_t handled = 0;
  // The same context goes along, so self, the arguments and the result remain those of the
  // script's call; that is why a new library instance can serve it. A failing HRESULT becomes an
  // exception here, while `handled` reports whether the member exists there.
  CheckHResult(library->Invoke(&c, memberId, classId, argCount, handled));
  return handled != 0;
}

// Arguments are read just in the cases that declare one (3 and 5), so the other members never
// touch the argument list.
bool InvokeImport(IImportHelper& helper, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: ResultObject(c, helper.CreateDenormalizedEntity()); return true;
    case 2: ResultObject(c, helper.GetImportSchemes()); return true;
    case 3: ResultObject(c, helper.FindImportScheme(c.ArgStr(0))); return true;
    case 4: ResultObject(c, helper.GetDocumentParities()); return true;
    case 5: ResultObject(c, helper.FindDocumentParity(c.ArgStr(0))); return true;
  }
  return false;
}

bool InvokeImportScheme(IImportSchemeDef& scheme, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(scheme.Get_ID()); return true;
    case 2: c.SetResultStr(scheme.Get_Name()); return true;
    case 3: ResultObject(c, scheme.Get_Parities()); return true;
    case 4: ResultObject(c, scheme.Get_Entries()); return true;
  }
  return false;
}

// The two permissions go out as integers, as declared, not as booleans. Member 3 gives the
// parity's name, while member 7 gives the parity object itself, on which the script can call
// further.
bool InvokeParityInScheme(IParityInSchemeDef& entry, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(entry.Get_ID()); return true;
    case 2: c.SetResultInt(entry.Get_ParityID()); return true;
    case 3: c.SetResultStr(entry.Get_ParityName()); return true;
    case 4: c.SetResultInt(entry.Get_UpdateAllowed()); return true;
    case 5: c.SetResultInt(entry.Get_InsertAllowed()); return true;
    case 6: c.SetResultInt(entry.Get_Order()); return true;
    case 7: ResultObject(c, entry.GetParity()); return true;
  }
  return false;
}

// Serves class 1214 directly and also the inherited members of classes 1215 and 1216, which arrive
// through PassOn. It passes nothing on itself, so such a call ends here after one hop.
bool InvokeParity(IParityDef& parity, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(parity.Get_ID()); return true;
    case 2: c.SetResultInt(parity.Get_UpdateAllowed()); return true;
    case 3: c.SetResultInt(parity.Get_InsertAllowed()); return true;
    case 4: c.SetResultStr(parity.Get_SourceFilter()); return true;
    // Number 5 is left out here and in the declarations alike; a call with it falls through to
    // false.
    case 6: ResultObject(c, parity.Get_FieldsMappings()); return true;
    case 7: ResultObject(c, parity.Get_Areas()); return true;
    case 8: ResultObject(c, parity.Get_HandlerConnections()); return true;
    case 9: ResultObject(c, parity.Get_CaptionParity()); return true;
  }
  return false;
}

bool InvokeFieldsMapping(IFieldsMappingDef& mapping, IScriptCallContext& c, int32_t memberId) {
  switch (memberId) {
    case 1: c.SetResultInt(mapping.Get_ID()); return true;
    case 2: c.SetResultInt(mapping.Get_ParityID()); return true;
    case 3: c.SetResultStr(mapping.Get_TargetField()); return true;
    case 4: c.SetResultStr(mapping.Get_Value()); return true;
    // The property is declared as an integer, so the flag is turned into 1 or 0.
    case 5: c.SetResultInt(mapping.Get_Key() ? 1 : 0); return true;
  }
  return false;
}

}  // namespace

// The number is tested before the self object is fetched, so an inherited member costs no cast
// here. Member 2, for example, gives false, and InvokeMember then passes it on as member 2 of
// class 1214.
bool TImportImpl::InvokeDocsParity(IScriptCallContext& c, int32_t memberId) {
  if (memberId != 10 && memberId != 20 && memberId != 30) return false;
  auto parity = SelfAs<IDocsParityDef>(c);
  switch (memberId) {
    case 10: c.SetResultStr(parity->Get_Name()); break;
    case 20: c.SetResultStr(parity->Get_TargetAlias()); break;
    case 30: c.SetResultStr(parity->Get_SourceAlias()); break;
  }
  return true;
}

bool TImportImpl::InvokeDocAreaParity(IScriptCallContext& c, int32_t memberId) {
  // Accepts 10, 20, 30, 40 and 50. The remainder test drops 25, the upper bound drops 60, and the
  // lower bound is needed for 0 and -10, which also divide by 10 without a remainder.
  if (memberId % 10 != 0 || memberId < 10 || memberId > 50) return false;
  auto area = SelfAs<IDocAreaParityDef>(c);
  switch (memberId) {
    case 10: c.SetResultInt(area->Get_MainID()); break;
    case 20: c.SetResultStr(area->Get_TargetPath()); break;
    case 30: c.SetResultStr(area->Get_SourcePath()); break;
    case 40: c.SetResultStr(area->Get_SourceSubstituteName()); break;
    // Members 50 and the inherited 4 are declared under the same script name, "ФильтрИсточника";
    // the numbers keep them apart, and 50 asks the area definition.
    case 50: c.SetResultStr(area->Get_SourceFilter()); break;
  }
  return true;
}

void TImportImpl::DeclareLibraryTypes(TScriptDeclarations& declare) {
  // "Список" and "Сущность" by their bare codes: the engine finds them in CoreBase.
  constexpr int32_t kList = corebase::clsList;
  constexpr int32_t kEntity = corebase::clsEntity;
  // Members declared after a Class belong to that class until the next one. A second class number
  // names the parent, as clsEntity does for the denormalized entity; the numbers of a derived
  // class must not meet those of its parent, or the derived handler would take the call first.
  declare.Globals()
      .Method("Импорт", 1, clsImport)
      .Class("ДенормализованнаяСущность", clsDenormalizedEntity, kEntity)
      .Method("ДобавитьСущность", 1, atcAny, 2, 2)
      .Param("ИмяДетализации", atcString)
      .Param("Слой", atcObject)
      .Class("Импорт", clsImport)
      .Method("СоздатьДенормализованнуюСущность", 1, clsDenormalizedEntity)
      .Method("СхемыИмпорта", 2, kList)
      .Method("СхемаПоИмени", 3, clsImportScheme, 1, 1)
      .Param("ИмяСхемы", atcString)
      .Method("СоответствияДокументов", 4, kList)
      .Method("СоответствиеПоИмени", 5, clsDocsParity, 1, 1)
      .Param("ИмяСоответствия", atcString)
      .Class("СхемаИмпорта", clsImportScheme)
      .Property("ИД", 1, atcInteger)
      .Property("Имя", 2, atcString)
      .Property("Соответствия", 3, kList)
      .Property("СоответствияВСхеме", 4, kList)
      .Class("СоответствиеВСхеме", clsParityInScheme)
      .Property("ИД", 1, atcInteger)
      .Property("ИДСоответствия", 2, atcInteger)
      .Property("ИмяСоответствия", 3, atcString)
      .Property("МожноОбновлять", 4, atcInteger)
      .Property("МожноВставлять", 5, atcInteger)
      .Property("Порядок", 6, atcInteger)
      .Property("Соответствие", 7, clsDocsParity)
      .Class("Соответствие", clsParity)
      .Property("ИД", 1, atcInteger)
      .Property("МожноОбновлять", 2, atcInteger)
      .Property("МожноВставлять", 3, atcInteger)
      .Property("ФильтрИсточника", 4, atcString)
      .Property("СоответствияПолей", 6, kList)
      .Property("ПодчиненныеСоответствия", 7, kList)
      .Property("ПодлюченияОбработчиков", 8, kList)
      .Property("ЗаглавноеСоответствие", 9, clsParity)
      // The derived parities number their own members from 10 so the inherited 1 to 9 keep theirs.
      .Class("СоответствиеДокументов", clsDocsParity, clsParity)
      .Property("Имя", 10, atcString)
      .Property("АлиасПриемника", 20, atcString)
      .Property("АлиасИсточника", 30, atcString)
      .Class("СоответствиеОбластейДокументов", clsDocAreaParity, clsParity)
      .Property("ИДЗаголовка", 10, atcInteger)
      .Property("ПутьВПриемнике", 20, atcString)
      .Property("ПутьВИсточнике", 30, atcString)
      .Property("ЗаменительИсточника", 40, atcString)
      .Property("ФильтрИсточника", 50, atcString)
      .Class("СоответствиеПолей", clsFieldsMapping)
      .Property("ИД", 1, atcInteger)
      .Property("ИДСоответствия", 2, atcInteger)
      .Property("ПолеПриемника", 3, atcString)
      .Property("Значение", 4, atcString)
      .Property("Ключ", 5, atcInteger);
}

// The class number selects the interface that self is cast to, so an object of another kind raises
// before its member number is looked at, except where the handler tests the number first. False
// means that neither the class nor a parent it passes to has the member.
bool TImportImpl::InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) {
  switch (classId) {
    case 0:
      if (memberId != 1) return false;
      ResultObject(context, MakeCom<TImportHelper>().As<IImportHelper>());
      return true;
    case clsDenormalizedEntity:
      // Member 1 belongs to the denormalized entity itself; the others are inherited from
      // "Сущность" and go to the library that declares it, under that parent's class number.
      if (memberId != 1) return PassOn(TMainImpl::kClassId, corebase::clsEntity, context, memberId, argCount);
      SelfAs<IDenormalizedEntity>(context)->AddEntity(context.ArgStr(0),
                                                      *CastOrRaise<ILayer>(context.ArgObject(1)));
      return true;
    case clsImport: return InvokeImport(*SelfAs<IImportHelper>(context), context, memberId);
    case clsImportScheme: return InvokeImportScheme(*SelfAs<IImportSchemeDef>(context), context, memberId);
    case clsParityInScheme: return InvokeParityInScheme(*SelfAs<IParityInSchemeDef>(context), context, memberId);
    case clsParity: return InvokeParity(*SelfAs<IParityDef>(context), context, memberId);
    case clsDocsParity:
      // The second call runs just when the first gave false, so a member served here is not
      // carried out twice. The new instance lands in the clsParity case above, which does not pass
      // on, so there is no endless chain.
      return InvokeDocsParity(context, memberId) || PassOn(kClassId, clsParity, context, memberId, argCount);
    case clsDocAreaParity:
      return InvokeDocAreaParity(context, memberId) || PassOn(kClassId, clsParity, context, memberId, argCount);
    case clsFieldsMapping: return InvokeFieldsMapping(*SelfAs<IFieldsMappingDef>(context), context, memberId);
  }
  return false;
}

}  // namespace mv
