#pragma once
// The amendments table's column scheme and the read-side model its controllers share.
//
// The table is a budget data layer shown with the changes the requests of one amendment make to
// it. Per request that has operations on the table's layer it gets a block of generated columns:
// per sum field S and operation O a data column (the change O applies to S) and a result column
// (S after O), per S a change column (the request's total change of S), and a title column; a
// header column heads all blocks.
//
//   header column          "_modifications_title"   position 990000000              ID -990000000
//   request title column   "_mod" + R               B = 990000000 + m × 100000      ID -B
//   request change column  "_oper_title" + S + "_" + R   B + j × 1000               ID -(B + j × 1000) - 1000
//   operation data column  S + "_opd_" + O          P = B + j × 1000 + k × 10       ID -P - 1
//   operation result col.  "_op_sum" + S + "_" + O  P + 1                           ID -P
//   last result of S       moved to B + 70000 + t × 1000
// m is the block (1 …), j the 1-based index of S among the sum fields, k the operation's ordinal
// in its request, t the index of the request's last result columns. Limits keep the codes from
// running into each other: at most 99 blocks, 99 operations per sum and block, sum indexes up to
// 69 and 30 last result columns per request; past them EIllegalArgumentException names the limit.
//
// Operation types: addition (code 2) and percentage (code 1) say what their columns are and which
// linked-field handler makes the result from the base column and the data column.
//
// Threads: the host thread. Errors: EBaseException / EIllegalArgumentException with the messages
// given below; the layers' own failures pass on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/fields/uLinkedFieldInfo.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// The data of a layer the table's controllers work on is missing: "<method>: в <data> требуется
// TStaticSet".
class EStaticSetExpected : public EBaseException {
 public:
  EStaticSetExpected(const std::string& method, const std::string& dataName);
};

// The table's data, or EStaticSetExpected.
TStaticSet& TableData(ILayer& table, const std::string& method, const std::string& dataName);

// --- Names and positions ------------------------------------------------------------------------

inline constexpr const char* kTruncHeaderColumn = "_modifications_title";
inline constexpr int32_t kTruncBlockStep = 100000;
inline constexpr int32_t kTruncSumStep = 1000;
inline constexpr int32_t kTruncOperationStep = 10;
inline constexpr int32_t kTruncLastColumnsOffset = 70000;
inline constexpr int32_t kTruncMaxBlocks = 99;
inline constexpr int32_t kTruncMaxOperations = 99;
inline constexpr int32_t kTruncMaxSumIndex = 69;
inline constexpr int32_t kTruncMaxLastColumns = 30;

std::string RequestTitleColumn(int64_t requestID);
std::string RequestChangeColumn(const std::string& sum, int64_t requestID);
std::string OperationDataColumn(const std::string& sum, int64_t operationID);
std::string OperationResultColumn(const std::string& sum, int64_t operationID);

// The positions of block `block`; each checks its arguments against the limits above.
int32_t BlockTitlePosition(int32_t block);
int32_t ChangeColumnPosition(int32_t block, int32_t sumIndex);
int32_t OperationDataPosition(int32_t block, int32_t sumIndex, int32_t operation);
int32_t LastColumnPosition(int32_t block, int32_t lastIndex);

// A sum field name as generated column names may carry it: a plain identifier (letters, digits,
// "_"). Anything else raises EIllegalArgumentException "<caller>: недопустимое имя поля суммы
// "<name>"", so no name can reach a filter or an option text.
void CheckSumFieldName(const std::string& caller, const std::string& name);
// The sum fields of a comma list, each checked.
std::vector<std::string> ReadSumFieldList(const std::string& caller, const std::string& list);

// The whole number `text` writes (an optional "-" and digits, nothing else, within 64 bits);
// anything else raises EIllegalArgumentException "<caller>: "<text>" не является целым числом".
int64_t WholeNumberOf(const std::string& caller, const std::string& text);

// --- Operation types ----------------------------------------------------------------------------

struct ITruncTableOperationType : virtual IObject {
  MV_INTERFACE("{BD19C099-FD11-421B-B49E-5EC8D0398AFD}", IObject);
  virtual int32_t GetTypeCode() = 0;
  virtual std::string GetSignText() = 0;
  // FieldType of the operation data column.
  virtual int32_t GetDataFieldType() = 0;
  // Aggregate of the operation data column.
  virtual std::string GetDataAggregate() = 0;
  // The link of the base column, the link of the data column and the result column's handler.
  virtual void GetLinkNames(std::string& baseLink, std::string& dataLink, std::string& handler) = 0;
};

// Addition: "-\+", data FieldType 4 with "sum", links "Value1" / "Value2" of "ActiveSum".
class TAddOperationType : public ComImplements<TBaseObject, ITruncTableOperationType> {
 public:
  int32_t GetTypeCode() override { return 2; }
  std::string GetSignText() override { return "-\\+"; }
  int32_t GetDataFieldType() override { return 4; }
  std::string GetDataAggregate() override { return "sum"; }
  void GetLinkNames(std::string& baseLink, std::string& dataLink, std::string& handler) override;
};

// Percentage: "%", data FieldType 2 without aggregate, links "Value" / "Percent" of
// "PercentValueWithNull".
class TPercentOperationType : public ComImplements<TBaseObject, ITruncTableOperationType> {
 public:
  int32_t GetTypeCode() override { return 1; }
  std::string GetSignText() override { return "%"; }
  int32_t GetDataFieldType() override { return 2; }
  std::string GetDataAggregate() override { return {}; }
  void GetLinkNames(std::string& baseLink, std::string& dataLink, std::string& handler) override;
};

// A new type object for code 1 (percentage) or 2 (addition); empty for any other code.
ComPtr<ITruncTableOperationType> CreateOperationType(int32_t code);

// The handler as the linked-field base class (its links); nil for another kind of handler.
TLinkedFieldInfo* AsLinkedFieldInfo(IUnknown* handler);

// --- Operation descriptor -------------------------------------------------------------------------

struct ITruncTableOperInfo : virtual IObject {
  MV_INTERFACE("{7DF5DCED-F835-4239-80CC-81E91DCF89CA}", IObject);
  virtual int64_t GetOperationID() = 0;
  virtual int64_t GetModifID() = 0;
  // The requests layer positioned on the request. Raises "TTruncTableOperInfo.GetModification: не
  // задан слой поправок" / "… не найдена поправка ИД=<id>".
  virtual ComPtr<ILayer> GetModification() = 0;
  // The request's "Операции" detail positioned on the operation. Raises
  // "TTruncTableOperInfo.GetOperation: не найдена операция ИД=<id>".
  virtual ComPtr<ILayer> GetOperation() = 0;
  // The bindings layer positioned on the binding of the operation's type to the table's alias
  // (without regard to case). Raises "TTruncTableOperInfo.GetOperationDef: не задан слой описаний
  // операций" / "… не найдено описание операции для слоя".
  virtual ComPtr<ILayer> GetOperationDef() = 0;
  virtual std::string GetDataFieldName() = 0;
  virtual std::string GetResultFieldName() = 0;
  // The linked-field handler of the result column of the current sum. Raises
  // "TTruncTableOperInfo.GetSummaCalculator: не задан слой таблицы" without a table and
  // "… нет обработчика поля <name>" when the column has no handler.
  virtual ComPtr<ILinkedFieldHandler> GetSummaCalculator() = 0;
  // The binding parameter's value ("ИмяПараметра" without regard to case). Raises the text of
  // "В описании операции %d для слоя "%s" не задан параметр "%s"" when it is missing.
  virtual std::string GetOperationParam(const std::string& name) = 0;
  // CreateOperationType of the operation's "ТипОперации".
  virtual ComPtr<ITruncTableOperationType> GetOperationType() = 0;
  virtual std::string GetSumName() = 0;
  virtual void SetSumName(const std::string& name) = 0;
};

class TTruncTableOperInfo : public ComImplements<TBaseObject, ITruncTableOperInfo> {
 public:
  TTruncTableOperInfo(ComPtr<ILayer> table, ComPtr<ILayer> requests, ComPtr<ILayer> bindings, int64_t requestID,
                      int64_t operationID);
  int64_t GetOperationID() override { return operationID_; }
  int64_t GetModifID() override { return requestID_; }
  ComPtr<ILayer> GetModification() override;
  ComPtr<ILayer> GetOperation() override;
  ComPtr<ILayer> GetOperationDef() override;
  std::string GetDataFieldName() override { return OperationDataColumn(sum_, operationID_); }
  std::string GetResultFieldName() override { return OperationResultColumn(sum_, operationID_); }
  ComPtr<ILinkedFieldHandler> GetSummaCalculator() override;
  std::string GetOperationParam(const std::string& name) override;
  ComPtr<ITruncTableOperationType> GetOperationType() override;
  std::string GetSumName() override { return sum_; }
  void SetSumName(const std::string& name) override { sum_ = name; }

 private:
  ComPtr<ILayer> table_, requests_, bindings_;
  int64_t requestID_, operationID_;
  std::string sum_;
};

// The operations of the table in column order: block by block, within a block by position (the
// operations' number order at preparation). Walks the columns of the first sum field. Next on a
// missing column raises "TTruncTableOperIterator.Next: внутренняя ошибка итератора"; Remove
// raises ENotImplemented.
class TTruncTableOperIterator : public ComImplements<TBaseObject, IIterator> {
 public:
  TTruncTableOperIterator(ComPtr<ILayer> table, ComPtr<ILayer> bindings, ComPtr<ILayer> requests);
  bool HasNext() override;
  ComPtr<IUnknown> Next() override;
  void Remove() override;
  // Next as a descriptor.
  ComPtr<ITruncTableOperInfo> NextOperation();

 private:
  int32_t CurrentPosition() const;
  ComPtr<ILayer> table_, bindings_, requests_;
  ComPtr<ILayerFieldsDescription> fields_;
  int32_t block_ = 0;
  int32_t operation_ = 1;
  int64_t requestID_ = 0;
};

// The descriptors of every operation of the table, in the iterator's order.
std::vector<ComPtr<ITruncTableOperInfo>> TableOperations(ComPtr<ILayer> table, ComPtr<ILayer> bindings,
                                                         ComPtr<ILayer> requests);

// --- Last result columns ------------------------------------------------------------------------

// Request IDs (decimal text) in block order, each with its lines S=column: the last result column
// of S in that request.
struct ITruncTableSumsHelper : virtual IObject {
  MV_INTERFACE("{3DBBF788-1E62-43B0-95C3-5439A804F243}", IObject);
  virtual std::vector<std::string>& Requests() = 0;
  // Adds the line S=column to the request's lines. Raises EIndexOutOfBoundsException for a
  // request not in the list.
  virtual void AddLastColumn(int64_t requestID, const std::string& sum, const std::string& column) = 0;
  // The last result column of S recorded for the request at `index`; empty when none.
  virtual std::string LastColumn(size_t index, const std::string& sum) = 0;
};

class TTruncTableSumsHelper : public ComImplements<TBaseObject, ITruncTableSumsHelper> {
 public:
  std::vector<std::string>& Requests() override { return requests_; }
  void AddLastColumn(int64_t requestID, const std::string& sum, const std::string& column) override;
  std::string LastColumn(size_t index, const std::string& sum) override;

 private:
  std::vector<std::string> requests_;
  std::vector<std::vector<std::pair<std::string, std::string>>> lines_;
};

// --- Free routines --------------------------------------------------------------------------------

// The value of parameter `name` (exact name) of the first binding of type `typeCode` to `alias`;
// `value` stays as passed when the binding has no such parameter. Raises "Не найдена привязка
// операции к слою:\r\nКод операции = <code>\r\nАлиас слоя = "<alias>"" without a binding.
void GetBindingParameter(const std::string& alias, int32_t typeCode, const std::string& name, std::string& value);

// One pair name=value of a binding's comma mapping ("Маппинг.Ключи", "Маппинг.Параметры").
struct TNamePair {
  std::string name;
  std::string value;
};
// The pairs of a comma mapping, blanks around names dropped. Both sides must be plain identifiers,
// since they go into option texts: anything else raises EIllegalArgumentException "<caller>:
// недопустимое имя поля в сопоставлении "<pair>"".
std::vector<TNamePair> ReadMappingPairs(const std::string& caller, const std::string& mapping);

// The names before "=" of the "Маппинг.Ключи" of the first binding of type `typeCode` to `alias`
// (GetBindingParameter's errors; none without the parameter).
std::vector<std::string> GetBindingKeyNames(const std::string& alias, int32_t typeCode);
// For each pair of the binding's "Маппинг.Параметры", in order, the operation's data column of
// the pair's name as sum field; the descriptor keeps the last sum name set.
std::vector<std::string> GetOperationDataColumns(const std::string& alias, int32_t typeCode,
                                                 ITruncTableOperInfo& operation);

// Mode 0: each name followed by `separator`; mode 1: name=Sum(name); per line; mode 2:
// name=Sum(value); per line; the last character then cut. Other modes: empty.
std::string BuildPairList(const std::vector<std::string>& lines, int32_t mode, char separator);

// Whether the key fields of the table's current line may be edited: a line of no operation
// ("UpdateGroupIndex" -1) or one being inserted.
bool LineKeysEditable(ILayer& table);

// The request of a block column: -1 for the header column, an unknown name or a position outside
// the blocks; otherwise "_mod" + R of the block's title column gives R (-1 without one). Leaves
// the fields description on the title column.
int64_t ModifIDOfColumn(ILayerFieldsDescription& fields, const std::string& fieldName);
// The same with another guard: -1 when the block number is below 1.
int64_t ModifIDOfBlockColumn(ILayerFieldsDescription& fields, const std::string& fieldName);
// The operation of an operation data column (the number after "_opd_"); -1 for any other name.
int64_t OperIDOfColumn(ILayerFieldsDescription& fields, const std::string& fieldName);

// Every link of the layer's linked-field handlers whose field is `fieldName` (without regard to
// case) gets exactly the reverse flag: a change of the field recalculates the handler.
void SetReverseLinkForField(ILayer& layer, const std::string& fieldName);

// Numbers the records 1 … n by `numberField` (deleted records unseen), leaving `freeNumber` free
// when it lies in 2 … n; only records whose number changes are edited. The index and shown record
// kinds come back however it ends.
void RenumberOperations(TStaticSet& data, const std::string& numberField, int32_t freeNumber);

// "РеестрПоправок.ТаблицаПоправок.БлокировкаПринятыхПоправок": "Слой" and "ИмяПоля" required;
// for a block column writes "Результат" = whether the block's title column is editable.
class TAcceptModifLockEditing : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
