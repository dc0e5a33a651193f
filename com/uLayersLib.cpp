/*
 * Gives scripts direct access to the query managers behind the layers manager. The declarations
 * tie script names to member ids, and the host's calls come back as a class id and a member id,
 * which InvokeMember and InvokeSetMember dispatch. Each database member first turns its optional
 * alias into a query manager, then makes its call on that manager. No state is kept between calls
 * here: the layers manager is the script object itself, and open batches belong to the query
 * managers.
 */
#include "com/uLayersLib.h"

#include <memory>

#include "com/uRecordLocks.h"
#include "com/uScriptLibraryFactories.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

// A static object, there for its constructor, which hands over the library's name, its id and the
// factory function at program start.
const TScriptLibraryRegistration registration{"LayersDataFlow", GuidLiteral("{19AB1C42-6538-4791-98F6-A21905EBBA41}"),
                                              CreateScriptLibrary<TLayersTransactionsManagerImpl>};

constexpr const char* kSender = "TLayersTransactionsManagerImpl";

// These ids link DeclareLibraryTypes to the switch in InvokeMember, so both must use the same
// values. The declaration order differs from the numeric one: mmRollBack is 6 but is declared
// third.
enum TManagerMember : int32_t {
  mmBeginUpdates = 1,
  mmEndUpdates = 2,
  mmExecQuery = 3,
  mmCreateTable = 4,
  mmUpdateError = 5,
  mmRollBack = 6,
  mmLockRecords = 7,
};

// Passes the manager through or raises, so callers can dereference the result without a test of
// their own. It serves the main and the additional connections alike.
ComPtr<IQueryManager> Required(ComPtr<IQueryManager> manager) {
  if (!manager) throw EBaseException(kSender, "Отсутствует объект менеджера запросов");
  return manager;
}

// The query manager of the additional database `alias`, or the main one for an empty alias.
ComPtr<IQueryManager> QueryManagerOf(ILayersManager& layers, const std::string& alias) {
  if (alias.empty()) return Required(layers.GetQueryManager());
  const std::string refusal = "Не удалось получить объект доступа к БД для подключения " + alias;
  ComPtr<ILayerDataAccess> access;
  // Only EComError is translated, with its text kept on a second line below the alias. Other
  // exceptions pass through unchanged.
  try {
    access = layers.GetLayerAccess(alias);
  } catch (const EComError& e) {
    throw EBaseException(kSender, refusal + "\r\n" + e.what());
  }
  // Access can also come back null without an exception. The refusal is then the same, but with no
  // reason to add.
  if (!access) throw EBaseException(kSender, refusal);
  return Required(access->GetQueryManager());
}

// QM(i): the connection the optional alias at argument `index` names.
ComPtr<IQueryManager> QueryManagerAt(IScriptCallContext& context, ILayersManager& layers, uint16_t argCount,
                                     int index) {
  // An omitted alias is treated as an empty one, and ArgStr is not called beyond the arguments
  // given. For ExecQuery with the text alone, index 1 < argCount 1 is false, so the main
  // connection is used.
  return QueryManagerOf(layers, index < argCount ? context.ArgStr(index) : std::string());
}

Variant NewTable(ILayersManager& layers, ComPtr<IQueryManager> manager) {
  auto dataset = std::make_unique<TStaticSet>();
  // The query manager is attached while the dataset is still held here; afterwards the adapter
  // takes ownership of the dataset.
  dataset->SetQueryManager(std::move(manager));
  auto owner = QueryAs<ILayersManagerProject>(&layers);
  // A layers manager that does not offer ILayersManagerProject gives a null project, and the table
  // is still created.
  ComPtr<IUnknown> project = owner ? owner->GetProject() : ComPtr<IUnknown>();
  return Variant(GetOwningDataSetAdapter(project.Get(), std::move(dataset)));
}

}  // namespace

void TLayersTransactionsManagerImpl::DeclareLibraryTypes(TScriptDeclarations& declare) {
  // The two numbers after a result type are the least and greatest argument counts, and parameters
  // in square brackets are the optional ones. The error flag is declared writable, which is what
  // InvokeSetMember serves.
  declare.Globals()
      .Method("ПолучитьСлойницу", 1, kManagerClass)
      .Class("Слойница", kManagerClass)
      .Method("НачатьИзменения", mmBeginUpdates, atcInteger, 0, 1)
      .Param("[АлиасПодключения]", atcString)
      .Method("ЗавершитьИзменения", mmEndUpdates, atcInteger, 0, 1)
      .Param("[АлиасПодключения]", atcString)
      .Method("ОтменитьИзменения", mmRollBack, atcInteger, 0, 1)
      .Param("[АлиасПодключения]", atcString)
      .Method("ЕстьОшибкиВТранзакции", mmUpdateError, atcInteger, 0, 1, kAblDeclareWritable)
      .Param("[АлиасПодключения]", atcString)
      .Method("ОработатьЗапрос", mmExecQuery, atcInteger, 1, 2)
      .Param("ТекстЗапроса", atcString)
      .Param("[АлиасПодключения]", atcString)
      .Method("СоздатьТаблицу", mmCreateTable, atcVariantObject, 0, 1)
      .Param("[АлиасПодключения]", atcString)
      .Method("ЗаблокироватьЗаписи", mmLockRecords, atcVariantObject, 2, 3)
      .Param("ТаблицаБД", atcString)
      .Param("ПереченьID", atcString)
      .Param("[АлиасПодключения]", atcString);
}

bool TLayersTransactionsManagerImpl::InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId,
                                                  uint16_t argCount) {
  // The class must be tested before the member, because ids repeat between classes: member 1 is
  // the global function here but mmBeginUpdates in the manager class.
  if (classId == 0) {
    if (memberId != 1) return false;
    context.SetResultObject(GetLayersManager(nullptr).As<IUnknown>());
    return true;
  }
  // False tells the host that the class or member is not one of this library's; failures of the
  // work itself are raised instead.
  if (classId != kManagerClass) return false;
  auto layers = SelfAs<ILayersManager>(context);
  switch (memberId) {
    case mmBeginUpdates:
      context.SetResultVariant(Variant(QueryManagerAt(context, *layers, argCount, 0)->BeginUpdates()));
      return true;
    case mmEndUpdates:
      context.SetResultVariant(Variant(QueryManagerAt(context, *layers, argCount, 0)->EndUpdates()));
      return true;
    case mmRollBack:
      context.SetResultVariant(Variant(QueryManagerAt(context, *layers, argCount, 0)->RollBack()));
      return true;
    case mmUpdateError:
      context.SetResultInt(QueryManagerAt(context, *layers, argCount, 0)->GetUpdateError() ? 1 : 0);
      return true;
    case mmExecQuery: {
      // The alias is argument 1 here, since argument 0 is the statement. The manager is kept in a
      // local so that the reset and the execution reach the same one.
      auto manager = QueryManagerAt(context, *layers, argCount, 1);
      // Parameters another caller left behind must not be bound to the script's statement.
      manager->ResetParams();
      context.SetResultVariant(Variant(manager->ExecQuery(context.ArgStr(0))));
      return true;
    }
    case mmCreateTable:
      context.SetResultVariant(NewTable(*layers, QueryManagerAt(context, *layers, argCount, 0)));
      return true;
    case mmLockRecords:
      // The alias comes last, at index 2. The temporary pointer lives until the end of the
      // statement, so the reference stays valid throughout the call.
      LockRecordsOnServer(*QueryManagerAt(context, *layers, argCount, 2), context.ArgStr(0), context.ArgStr(1));
      return true;
  }
  return false;
}

bool TLayersTransactionsManagerImpl::InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId,
                                                     uint16_t) {
  // The error flag is the one assignable member; anything else is reported as not handled.
  if (classId != kManagerClass || memberId != mmUpdateError) return false;
  auto layers = SelfAs<ILayersManager>(context);
  // The flag is the main connection's, whichever alias the script named.
  Required(layers->GetQueryManager())->SetUpdateError(context.GetValueInt() != 0);
  return true;
}

std::vector<std::pair<std::string, std::string>> LayersLibraryModulePaths() {
  // Both paths carry the name given to the registration above, so a change of that name has to be
  // made here too.
  return {{"\\Библиотеки\\LayersDataFlow.lib", "LayersDataFlow"}, {"\\Библиотеки\\Layers.lib", "LayersDataFlow"}};
}

}  // namespace mv
