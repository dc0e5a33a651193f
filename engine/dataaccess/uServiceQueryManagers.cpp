/*
 * Turns generated SQL into calls on a service and its answers into an ordinary row set. FetchInto,
 * Execute and ExecQuery all end in ProcessQueryResult, where the web service manager splits the
 * statement: a SELECT goes to GetRecordset and its rows land in result_, an UPDATE goes to
 * UpdateRecord as XML built from the named parameters. The service port manager supplies
 * GetRecordset over a planning wrapper that the whole process shares, and connects to it on the
 * first read. FetchInto then copies result_ into the caller's set.
 */
#include "engine/dataaccess/uServiceQueryManagers.h"

#include <algorithm>
#include <mutex>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv {

namespace {

[[noreturn]] void RaiseUnsupported(const std::string& sql, const std::string& className) {
  throw EQueryManagerError("Запрос не поддерживается источником данных " + className + ":\n" + sql, "ProcessQuery");
}

// The lock guards the creation and release of the pointer, not the calls made on the wrapper
// afterwards.
struct TSharedWrapper {
  std::mutex lock;
  ComPtr<IPlanningWrapper> wrapper;
};
TSharedWrapper& Shared() {
  static TSharedWrapper shared;
  return shared;
}

// The name before "(" of a source ("GetTable(a.b" gives GetTable), empty without "(".
std::string CallName(const std::string& source) {
  const size_t open = source.find('(');
  return open == std::string::npos ? std::string() : source.substr(0, open);
}

// The wrapper reports failure through the answer's type, so the checks run in order: null or
// empty, then a text, which is the service's own message, then an object that is no recordset.
// What is returned is therefore never an empty pointer.
ComPtr<IPlanningRecordset> RecordsetOf(const Variant& answer, const std::string& label) {
  if (answer.IsNull() || answer.IsEmpty())
    throw EBaseException("TServicePortQManager", "Запрашиваемый метод " + label + " вернул NULL", "GetRecordset");
  if (answer.IsString())
    throw EBaseException("TServicePortQManager",
                         "Запрашиваемый метод " + label + " вернул сообщение\n" + answer.AsString(), "GetRecordset");
  ComPtr<IPlanningRecordset> recordset = answer.AsUnknown().As<IPlanningRecordset>();
  if (!recordset)
    throw EBaseException("TServicePortQManager", "Запрашиваемый метод " + label + " вернул не набор записей",
                         "GetRecordset");
  return recordset;
}
}  // namespace

// --- TImplQueryManager ---------------------------------------------------------------------

void TImplQueryManager::FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) {
  if (!params.empty())
    throw EQueryManagerError("Источник данных " + ClassName() + " не принимает значений параметров запроса:\n" + sql,
                             "FetchInto");
  // Clears parameters left by an earlier Execute, so that they do not take part in this statement.
  ResetParams();
  ProcessQuery(true, sql);
  if (!result_.Active()) {  // the service answered no rows
    if (!target.Active()) target.Open();
    return;
  }
  // As the database's manager: a set without fields gets the result's columns (also while the
  // set is opening, whose Open is what runs this fetch).
  if (target.FieldCount() == 0)
    for (int i = 0; i < result_.FieldCount(); ++i) {
      const TField& field = result_.Fields(i);
      target.AddField(field.FieldName(), field.DataType(), field.Size());
    }
  if (!target.Active()) target.Open();
  target.PumpData(result_, UpdateStatus::Unmodified);
}

void TImplQueryManager::Execute(const std::string& sql, const std::vector<Variant>& params) {
  const std::vector<std::string> columns = PlaceholderColumns(sql);
  ResetParams();
  // Values are matched to columns by position. For "update T set A = ? where ld.ID = ?" with the
  // values 5 and 9 the parameters become A = 5 and ID = 9. A value beyond the last placeholder
  // gets an empty name.
  for (size_t i = 0; i < params.size(); ++i) AddParam(i < columns.size() ? columns[i] : std::string(), params[i]);
  ProcessQuery(true, sql);
}

void TImplQueryManager::ProcessQuery(bool open, const std::string& sql) {
  if (!ProcessQueryResult(open, sql)) RaiseUnsupported(sql, ClassName());
}

// Answers false for an empty or unsupported statement where ProcessQuery raises; other failures
// still come through as exceptions.
bool TImplQueryManager::ExecQuery(const std::string& sql) { return !sql.empty() && ProcessQueryResult(true, sql); }

// The rows are first copied into a local set, so a failing CopyTo does not leave result_ with new
// fields and half the rows. result_ is closed before its fields are replaced and reopened before
// the rows go in.
void TImplQueryManager::TakeRows(IPlanningRecordset& recordset) {
  TStaticSet rows;
  recordset.CopyTo(rows);
  result_.Close();
  result_.AssignFields(rows);
  result_.Open();
  result_.PumpData(rows, UpdateStatus::Unmodified);
}

std::vector<std::pair<std::string, std::string>> TImplQueryManager::ParamTexts() const {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& [name, value] : params_.Items()) texts.emplace_back(name, value.IsNull() ? std::string() : value.AsString());
  return texts;
}

// --- TWebServiceQManager -------------------------------------------------------------------

bool TWebServiceQManager::ProcessQueryResult(bool open, const std::string& sql) {
  // Without `open` the statement is accepted and the service is not called.
  if (!open) return true;
  const TStatementTarget target = AnalyzeStatement(sql);
  if (target.source.empty()) return false;
  switch (target.kind) {
    case StatementKind::Select: {
      ComPtr<IPlanningRecordset> recordset = GetRecordset(sql, target.source, WhereToFilter(sql));
      // Closing the previous result first matters when no recordset came back: FetchInto sees an
      // inactive result_ and gives the caller an open set without rows from an earlier read.
      result_.Close();
      if (!recordset) return true;  // a call the service does not know gives no rows
      try {
        TakeRows(*recordset);
      } catch (...) {
        // The recordset is closed on the failing path as well as on the normal one below.
        recordset->Close();
        throw;
      }
      recordset->Close();
      return true;
    }
    case StatementKind::Update:
      // Only the named parameters go into the record; values written as literals in the SQL text
      // are not read from it.
      UpdateRecord(target.source, BuildXmlRecord(ParamTexts()));
      return true;
    default:
      return false;
  }
}

// --- TServicePortQManager ------------------------------------------------------------------

TServicePortQManager::~TServicePortQManager() {
  if (!wrapper_) return;
  try {
    if (wrapper_->Connected()) {
      wrapper_->CloseSession();
      wrapper_->Disconnect();
    }
  } catch (...) {
    // A manager that goes must not throw; the wrapper's failure leaves nothing to undo here.
  }
}

void TServicePortQManager::Connect() {
  // A filled wrapper_ means that this manager has connected. It is assigned only after Connect
  // answered an empty error text, so a failed attempt leaves it empty and the next read tries
  // again.
  if (wrapper_) return;
  ComPtr<IPlanningWrapper> wrapper = SharedPlanningWrapper();
  const std::string error = wrapper->Connect(connectionParams_, 0, 0, 1, -1);
  if (!error.empty())
    throw EBaseException(ClassName(), "Ошибка при попытке подключения к \"" + connectionParams_ + "\":\n" + error,
                         "Connect");
  wrapper_ = std::move(wrapper);
}

ComPtr<IPlanningRecordset> TServicePortQManager::GetRecordset(const std::string& sql, const std::string& source,
                                                              const std::string& filter) {
  Connect();
  // For "GetTable(a.b" the call is "GetTable" and the argument "a.b"; the extra 1 skips the
  // bracket. A plain name has no call and is itself the argument.
  const std::string call = CallName(source);
  const std::string argument = call.empty() ? source : source.substr(call.size() + 1);
  if (call.empty()) return RecordsetOf(wrapper_->GetObjectRecordset(source, filter), "GetObjectRecordset{default}");
  if (SameText(call, "GetObjectDataTable"))
    return RecordsetOf(wrapper_->GetObjectRecordset(argument, filter), "GetObjectDataTable");
  if (SameText(call, "GetTable")) {
    std::string table = argument;
    std::replace(table.begin(), table.end(), '.', '_');
    std::string tableSql = sql;
    // Only the first occurrence of the source is replaced: "select * from GetTable(a.b" becomes
    // "select * from a_b". The where clause stays in the SQL, so the filter is not passed here.
    const size_t at = tableSql.find(source);
    if (at != std::string::npos) tableSql.replace(at, source.size(), table);
    return RecordsetOf(wrapper_->GetTable(tableSql), "GetTable");
  }
  if (SameText(call, "GetDataSourcesInfo")) return RecordsetOf(wrapper_->GetDataSourcesInfo(), "GetDataSourcesInfo");
  // An empty pointer means an unknown call, which ProcessQueryResult turns into an empty result,
  // not an error.
  return {};
}

ComPtr<IPlanningWrapper> SharedPlanningWrapper() {
  TSharedWrapper& shared = Shared();
  // The lock is held during creation too, so two threads asking at once get the same wrapper.
  std::lock_guard guard(shared.lock);
  if (!shared.wrapper) {
    shared.wrapper = CreateObjectAs<IPlanningWrapper>(kPlanningWrapperName);
    if (!shared.wrapper)
      throw EBaseException("TServicePortQManager",
                           std::string("Объект ") + kPlanningWrapperName + " не зарегистрирован", "Connect");
  }
  return shared.wrapper;
}

void ReleaseSharedPlanningWrapper() {
  TSharedWrapper& shared = Shared();
  std::lock_guard guard(shared.lock);
  // Drops only the shared reference; a manager that is already connected keeps its own in
  // wrapper_.
  shared.wrapper.Reset();
}

}  // namespace mv
