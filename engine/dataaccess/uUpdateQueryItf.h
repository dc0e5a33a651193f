#pragma once
// Update queries: one unit of work of a layer save for one changed record (a statement with its
// values, its place in the run order, the rows it must change and what to do when it fails),
// and the processors that turn them into SQL and run them (uSQLQueryProcessors.h).
//
// A query is built once for a kind of record and run for every record of that kind: its values
// are not data but parameters that read a column of the layer's dataset from the record buffer
// the processor is given (`data`: the record's current values, `oldData`: its values as read).
// All operations run on the saving thread.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/com/uVariant.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uDocConditionsItf.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/zelmar5/uRelation.h"

namespace mv {

// A value of a statement; ToString is its SQL text ("?" for a parameter, else a literal).
struct IQueryValue : virtual IObject {
  MV_INTERFACE("{A2FB77BF-F014-4687-BA21-DD5A437CDE1D}", IObject);
};

// A value bound as a parameter, read from a record buffer of the dataset it was made for.
struct IQueryParam : virtual IQueryValue {
  MV_INTERFACE("{BE28BD79-6942-46C5-96B4-698FCBF76193}", IQueryValue);
  // The name the parameter is bound under (by default the column's).
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  // Read from the old values instead of the current ones.
  virtual bool GetUseOldData() = 0;
  virtual void SetUseOldData(bool useOld) = 0;
  // The value to bind for `record`, typed as GetDataType tells; Null binds a null.
  virtual Variant GetParamData(RecBuf record) = 0;
  virtual FieldType GetDataType() = 0;
  // The value as text; empty for null.
  virtual std::string AsString(RecBuf record) = 0;
  virtual bool IsNull(RecBuf record) = 0;
};

struct IUpdateQuery;

// Runs a query for one record: true when the query did its work. Errors of the database pass
// through.
struct IUpdateQueryProcessor : virtual IObject {
  MV_INTERFACE("{63BBE212-6E88-4AB3-AAD6-888212A7A96D}", IObject);
  virtual bool ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) = 0;
};

// What the batch does when a query's processor reports failure.
enum UpdateFailAction : uint8_t {
  faIgnore = 0,    // the query counts as done
  faRollback = 1,  // refused: rolling back single operations is not supported
  faStop = 2,      // the batch ends with failure, without an exception
  faRaise = 3,     // the general save-failure message
  faFallback = 4,  // the fallback query runs in its place; without one, as faStop
};

// Events of every update query: "МожноВыполнятьЗапрос" ("Данные", "СтарыеДанные"; answered in
// "МожноВыполнять") and "ПослеВыполненияЗапроса" (also "ИзмененоЗаписей").
struct IUpdateQuery : virtual IObject {
  MV_INTERFACE("{19974B66-4B20-4C15-B354-863E51B7CAC2}", IObject);
  // Higher orders run first.
  virtual int32_t GetOrder() = 0;
  virtual void SetOrder(int32_t order) = 0;
  virtual std::string GetDescription() = 0;
  virtual void SetDescription(const std::string& description) = 0;
  virtual ComPtr<IUpdateQueryProcessor> GetProcessor() = 0;
  // A different processor drops the Params bag (what the old one prepared); the same keeps it.
  virtual void SetProcessor(ComPtr<IUpdateQueryProcessor> processor) = 0;
  // The processor's private bag of what it prepared; empty until it prepares.
  virtual ComPtr<IParamValues> GetParams() = 0;
  virtual void SetParams(ComPtr<IParamValues> params) = 0;
  virtual uint8_t GetFailAction() = 0;
  virtual void SetFailAction(uint8_t action) = 0;
  // -1: the row count is not compared.
  virtual int32_t GetExpectedRowsAffected() = 0;
  virtual void SetExpectedRowsAffected(int32_t rows) = 0;
  virtual bool GetCheckCanExecute() = 0;
  virtual void SetCheckCanExecute(bool check) = 0;
  virtual ComPtr<IUpdateQuery> GetFallbackQuery() = 0;
  virtual void SetFallbackQuery(ComPtr<IUpdateQuery> fallback) = 0;
  // True without firing anything unless CheckCanExecute; else what the handlers of
  // "МожноВыполнятьЗапрос" answered.
  virtual bool CanExecute(RecBuf data, RecBuf oldData) = 0;
};

struct ITableRecordUpdateQuery : virtual IUpdateQuery {
  MV_INTERFACE("{6A21A829-6D2D-4062-B0E9-9C82D73A9C39}", IUpdateQuery);
  virtual std::string GetTableName() = 0;
  virtual void SetTableName(const std::string& tableName) = 0;
};

// Column name to IQueryValue, in the order the columns were put.
struct ITableRecordFieldsUpdateQuery : virtual ITableRecordUpdateQuery {
  MV_INTERFACE("{3BE1543F-A736-44E7-B659-2DB3E05A0E7F}", ITableRecordUpdateQuery);
  virtual ComPtr<IInterfaceMap> GetFields() = 0;
};

struct IInsertRecordQuery : virtual ITableRecordFieldsUpdateQuery {
  MV_INTERFACE("{5E20DDBD-AA17-40BE-93D7-DE1F9621C5A2}", ITableRecordFieldsUpdateQuery);
};

// The condition is the WHERE clause; its query-parameter operands are bound per record.
struct IModifyRecordQuery : virtual ITableRecordFieldsUpdateQuery {
  MV_INTERFACE("{B6D88B69-E7C0-45BD-B942-02CD1A902812}", ITableRecordFieldsUpdateQuery);
  virtual ComPtr<IDocCondition> GetCondition() = 0;
  virtual void SetCondition(ComPtr<IDocCondition> condition) = 0;
};

struct IDeleteRecordQuery : virtual ITableRecordUpdateQuery {
  MV_INTERFACE("{00B0DB3F-FA27-433D-A1E3-24CD300AFC10}", ITableRecordUpdateQuery);
  virtual ComPtr<IDocCondition> GetCondition() = 0;
  virtual void SetCondition(ComPtr<IDocCondition> condition) = 0;
};

}  // namespace mv
