#pragma once
// Query managers over services that speak no SQL, for additional databases of the drivers
// "SERVICEPORT" (the planning wrapper) and "ABL" (the script engine, uABLQueryManager.h). They
// take the SQL the engine generates for layers: a SELECT reads the service with the where line
// as its filter, an UPDATE becomes an XML record handed to UpdateRecord, INSERT and DELETE are
// refused ("Запрос ... не поддерживается источником данных ...").
//
// Everything an SQL server needs (transactions, brackets, preparation) answers trivially: what
// a service was sent is final, so WhenCommitted settles at once and RowsAffected is unknown (-1).
// Statements run through FetchInto / Execute carry positional values; an UPDATE's values are
// named after the columns they are assigned to ("Name = ?").
//
// Threads: the host's.

#include <string>
#include <utility>
#include <vector>

#include "engine/dataaccess/uPlanningWrapperItf.h"
#include "engine/dataaccess/uServiceStatements.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TImplQueryManager : public TQueryManagerBase {
 public:
  TImplQueryManager() : TQueryManagerBase("TImplQueryManager") {}
  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override;
  void Execute(const std::string& sql, const std::vector<Variant>& params) override;
  void BeginExec(UpdateStatus) override {}
  void EndExec(UpdateStatus) override {}
  // Raises when the service does not take the statement.
  void ProcessQuery(bool open, const std::string& sql) override;
  bool ExecQuery(const std::string& sql) override;
  int64_t RowsAffected() override { return -1; }
  TStaticSet& GetSource() override { return result_; }
  bool BeginUpdates() override { return true; }
  bool EndUpdates() override { return true; }
  bool RollBack() override { return true; }
  bool GetUpdateError() override { return updateError_; }
  void SetUpdateError(bool failed) override { updateError_ = failed; }
  void WhenCommitted(std::function<void(bool committed)> settle) override { settle(true); }

 protected:
  // Runs one statement with the parameters: false when the service does not take it (an
  // INSERT, a DELETE, no recognisable statement or no source); open false does nothing.
  virtual bool ProcessQueryResult(bool open, const std::string& sql) = 0;
  // The result becomes the rows of `recordset`, as unchanged rows.
  void TakeRows(IPlanningRecordset& recordset);
  // The parameters as the names and texts of an XML record.
  std::vector<std::pair<std::string, std::string>> ParamTexts() const;

  TStaticSet result_;

 private:
  bool updateError_ = false;
};

class TWebServiceQManager : public TImplQueryManager {
 protected:
  bool ProcessQueryResult(bool open, const std::string& sql) override;
  // The rows of a SELECT from `source` under `filter`, as a recordset interface.
  virtual ComPtr<IPlanningRecordset> GetRecordset(const std::string& sql, const std::string& source,
                                                  const std::string& filter) = 0;
  // Receives an UPDATE of `source` as an XML record; the answer is not used. Does nothing here.
  virtual std::string UpdateRecord(const std::string& source, const std::string& xmlRecord) { return {}; }
};

class TServicePortQManager : public TWebServiceQManager {
 public:
  // `connectionParams`: the database's parameter text, passed to the wrapper's Connect.
  explicit TServicePortQManager(std::string connectionParams) : connectionParams_(std::move(connectionParams)) {}
  // Closes the wrapper's session when it is connected.
  ~TServicePortQManager() override;

 protected:
  // By the source: "Name" reads the object recordset of Name; "GetObjectDataTable(Name" the
  // same; "GetTable(a.b" the table of the SQL with the source replaced by "a_b";
  // "GetDataSourcesInfo(" the data sources; any other name before "(" gives nothing. A null
  // answer raises "Запрашиваемый метод <label> вернул NULL", a text "... вернул сообщение" and it.
  ComPtr<IPlanningRecordset> GetRecordset(const std::string& sql, const std::string& source,
                                          const std::string& filter) override;

 private:
  // Takes the process's wrapper (raising when the host registered none) and connects it.
  void Connect();
  std::string connectionParams_;
  ComPtr<IPlanningWrapper> wrapper_;
};

// The process's planning wrapper, created from the object factory on first use; raises
// "Объект PlanningWrapper не зарегистрирован" when the host registered none.
ComPtr<IPlanningWrapper> SharedPlanningWrapper();
// Lets the process's wrapper go (the next use creates it again).
void ReleaseSharedPlanningWrapper();

}  // namespace mv
