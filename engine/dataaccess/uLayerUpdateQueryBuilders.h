#pragma once
// The main statements of a layer save ("Основной"): controllers of the layer's query-forming
// events ("ФормированиеЗапросовНаВставку", "...НаИзменение", "...НаУдаление") that put an
// insert, modify or delete query of the layer's table into the event's "Запросы". They run once
// per record kind: every value differs per record only through parameters that read the record
// buffers of the layer's dataset. The statements run through the layer's own query manager.
//
// Stored columns: the description's fields, in its order, whose role is below 3, that are saved
// into the database, that are neither long-string (DBName with a comma) nor blob (types 16, 17)
// fields, and whose flags lack bit 2. A memo field (type 24) is written as a blob-string
// parameter. A modified or deleted record is found by its ID column; where the layer's rows carry
// no row version, also by the values it read in every stored column (GuardByReadValues,
// uRowVersionChecks.h), so that no save overwrites a change it did not see.
//
// Event parameters: "Слой" (ILayer) and "Запросы" (IParamValues) are required; a missing one
// raises EIllegalArgumentException and nothing is added.

#include <memory>
#include <string>
#include <vector>

#include "engine/dataaccess/uRowVersionChecks.h"
#include "engine/dataaccess/uUpdateQueryItf.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

// Order 1000, stop on failure, one row expected.
class TCreateInsertQueryForLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Order 1000, stop on failure, one row expected.
class TCreateModifyQueryForLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Order 1000, stop on failure, any row count (a record another user deleted is gone anyway),
// except where the values read guard the record: then one row, or the stale-data refusal.
class TCreateDeleteQueryForLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The deletion of many records of a layer per statement at the save, where the main delete
// TCreateDeleteQueryForLayer made is all that runs per record: a saving layer that deletes
// thousands of records would otherwise pay a row-version check and a statement for each.
class TBatchDelete {
 public:
  // Records one statement deletes. The server tests each row it reaches against the pairs of ID
  // and row version joined by OR, so a statement's cost grows with the square of its records: at
  // 256 the tests cost twice the deletes, at 8 to 32 the statement's own cost and the tests are
  // at their lowest sum.
  static constexpr size_t kRecordsPerStatement = 16;

  // The batch form of the layer's delete queries for one record (`queries`, as its
  // "ФормированиеЗапросовНаУдаление" formed them); empty where something else runs per record,
  // and the records go one by one: another query than the main delete, a condition or processor
  // of the main delete changed, or any listener of its events besides its row-version check (a
  // reference check, the guard by the values read of a layer without row versions, a handler).
  static std::unique_ptr<TBatchDelete> Of(ILayer& layer, IList& queries);

  // Deletes the rows of the records `rows` (buffers of the layer's data holding the records as
  // read, each with an ID; at most kRecordsPerStatement) by one statement, each, where the row
  // version is checked, only with the version it was read with. True when every one went;
  // false, and on an error of the database (raised), none did: the statement's work is undone
  // (a savepoint of the save's transaction), so that the records can go one by one and the one
  // the check refuses is refused as ever.
  bool Delete(const std::vector<RecBuf>& rows);

 private:
  TBatchDelete(ILayer& layer, const std::string& tableName, bool checksRowVersion);

  TStaticSet& data_;
  ComPtr<IQueryManager> queryManager_;
  ComPtr<IDeleteRecordQuery> statement_;
  std::string idColumn_;
  bool checksRowVersion_;
};

// "ОбновлениеСистемныхПолейДет" of a layer-data layer: a modify query over the document's system
// fields (DocStateRef, FacialAccCls, AcceptDate, RejectDate, DateOpen, DateClose, and SenderID
// when the data has it) whose processor is the layer object's detail system-field processor
// ("ОбъектСлоя", required): the rows of its details take the changed values. `inserted`: built
// for the insert event (the details of a new record are those the layer keeps). A dataset
// without one of the six fields raises its field-not-found error.
class TCreateModifyQueryForDetailsLayer : public ComImplements<TBaseObject, IController> {
 public:
  explicit TCreateModifyQueryForDetailsLayer(bool inserted) : inserted_(inserted) {}
  void Execute(IParamValues* params) override;

 private:
  bool inserted_;
};

// On the insert and modify events of a detail that saves its own rows: the header check
// (TRunCheckHasCaptionQuery, uRowVersionChecks.h) over the detail's link entries is connected to
// "Основной", and "Основной" asks its checks, so that no row is written under a header record
// that another user deleted or moved. No "Основной" (a read-only detail): nothing to guard.
// SetHeaderRecordMatch(AnyByLinks), before the detail's first save, checks each row against the
// header record its own link values name (a detail holding the rows of several header records).
class TCreateModifyQueryForDetailLayer : public ComImplements<TBaseObject, IController> {
 public:
  explicit TCreateModifyQueryForDetailLayer(ComPtr<IList> links) : links_(std::move(links)) {}
  void Execute(IParamValues* params) override;
  void SetHeaderRecordMatch(HeaderRecordMatch match) { match_ = match; }

 private:
  ComPtr<IList> links_;  // IDetailRefFieldInfo entries
  HeaderRecordMatch match_ = HeaderRecordMatch::Current;
};

// Makes the header checks connected to a detail (TCreateModifyQueryForDetailLayer) test each row
// against the header record its own link values name: for a detail that holds the rows of several
// header records. Call before the detail's first save.
void CheckDetailRowsAgainstTheirOwnHeaders(ILayer& detail);

// Modify queries that set the same fields on many records of the layer, 1024 IDs a statement.
// `fields`: IQueryParam objects named after fields of the layer. `values` (optional): literal
// values by field name, bound as parameters (an empty value writes NULL); a field it does not
// name takes the layer's current record's value. `ids`: comma-separated integers (anything else
// raises before a query is built); `rversions`, when given, must have as many items, and each
// statement then first checks that its records still carry those row versions (when the layer
// keeps them). Empty when `fields` is empty.
ComPtr<IList> GenerateModifySystemFieldsQuery(ILayer* layer, IList* fields, IParamValues* values,
                                              const std::string& rversions, const std::string& ids);

}  // namespace mv
