#pragma once
// Optimistic concurrency of the save road. Rows of layer-data tables carry a row version
// ("RVersion") that the database changes with every write; rows of tables without one are
// compared by the values the layer read. A record read and then saved may meanwhile have been
// changed or deleted by someone else; its save is then refused with
//   Не удалось сохранить данные слоя: "<Name>". Возможно, другой пользователь уже изменил или
//   удалил сохраняемые данные.
// The checks are controllers of the events of the update query they guard; a refusal is their
// exception, which fails the record's save, and the layer's commit rolls back and keeps the
// edits pending.
//
// Threads: the saving thread. Errors: EBaseException family.

#include <string>
#include <vector>

#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class EDatabaseError;

// The refusal of a record of the layer that someone else changed or deleted (above).
std::string StaleDataMessage(ILayer& layer);

// The refusal of a record of the layer whose write met a row another transaction held (`error`,
// a concurrent update). When that transaction is a batch of another workplace holding record
// locks (platform/host/uHostRecordLocks.h), as the database's monitoring shows it to the layer's
// connection:
//   Запись заблокирована другим пользователем (<login>): данные слоя "<Name>" не сохранены.
//   Сохраните их снова, когда блокировка будет снята.
// otherwise, or when the monitoring cannot be asked, StaleDataMessage.
std::string ConcurrentUpdateMessage(ILayer& layer, const EDatabaseError& error);

// False when the system property "Платформа.ОтключитьКонтрольАктуальностиДанных" has any value;
// else whether the layer's table is of the layer-data class and its data has "RVersion".
bool NeedsRowVersionCheck(ILayer& layer);

// The check query of a record of the layer (never run as an update): one row of the layer's table
// with the record's ID and row version must exist. Its Params hold "FieldRVersion" (the record's
// row version), "NullConstraint" (RVersion is null) and "EqualConstraint" (RVersion = the
// record's).
ComPtr<IModifyRecordQuery> CreateRowVersionCheckQuery(ILayer& layer);

// The saved record itself ("Данные": its values, "СтарыеДанные": as read): refused when its row is
// gone or carries another row version. A record of a calculated layer that had no ID when read
// (the calculation made it) is not compared.
class TRunCheckRVersionQuery : public ComImplements<TBaseObject, IController> {
 public:
  TRunCheckRVersionQuery(ComPtr<IModifyRecordQuery> checkQuery, ILayer& layer);
  void Execute(IParamValues* params) override;

 private:
  ComPtr<IModifyRecordQuery> query_;
  ComPtr<IQueryParam> rowVersion_;
  ComPtr<IQueryParam> id_;
  ComPtr<IDocCondition> nullConstraint_;
  ComPtr<IDocCondition> equalConstraint_;
  std::string message_;
  bool calculated_;
};

// A record inserted into a detail: the current record of every header above it (the header's
// header, and so on) must still be as its layer read it. `layer` is the detail, which keeps the
// query this check is connected to (so the check holds it without a reference).
class TRunCheckRVersionQueryForCaptions : public ComImplements<TBaseObject, IController> {
 public:
  explicit TRunCheckRVersionQueryForCaptions(ILayer& layer) : layer_(layer) {}
  void Execute(IParamValues* params) override;

 private:
  ILayer& layer_;
};

// A set of records given by ID and row version (a cascade over many records): each chunk of 128
// is counted in one query and must be found whole. `ids` and `rowVersions` are comma lists of
// integers of equal length (else "Проверка актуальности данных: несовпадение числа ИД записи и
// значений RVersion"); a version 0 matches 0 or null.
class TRunCheckRVersionMultipleQuery : public ComImplements<TBaseObject, IController> {
 public:
  TRunCheckRVersionMultipleQuery(ITableRecordUpdateQuery& guarded, ILayer& layer, const std::string& ids,
                                 const std::string& rowVersions);
  void Execute(IParamValues* params) override;

 private:
  ComPtr<IModifyRecordQuery> query_;
  std::string message_;
  std::vector<int64_t> ids_;
  std::vector<int64_t> rowVersions_;
};

// A record inserted or modified in a detail: the header record the detail belongs to must still
// exist and still carry the values the detail's link fields refer to. Built when the detail's
// save queries are formed, over the header's record at that time; `links` are the detail's link
// entries (IDetailRefFieldInfo), of which those bound to a header field (flag on, not a literal)
// take part, unless the header field's role is above 2. Raises on creation
//   "TRunCheckHasCaptionQuery": Ошибка получения заголовка для слоя "<detail alias>"
// for a layer without header, and
//   "TRunCheckHasCaptionQuery": Не определено поле ID заголовка для слоя "<detail alias>"
// when the header record has no ID; a record whose header is gone or changed its link values is
// refused with "Не удалось сохранить данные детализации: <detail alias>. Возможно, документ был
// изменен или удален другим пользователем".
//
// With HeaderRecordMatch::AnyByLinks the row is checked against the header record its own link
// values name, whichever it is (a detail that holds the rows of several header records, as a
// comparison of documents does): the header's current record need not have an ID, and the test
// is that the header's table still holds a record carrying the row's link values.
enum class HeaderRecordMatch : uint8_t { Current, AnyByLinks };

class TRunCheckHasCaptionQuery : public ComImplements<TBaseObject, IController> {
 public:
  TRunCheckHasCaptionQuery(ILayer& detail, IList& links, HeaderRecordMatch match = HeaderRecordMatch::Current);
  void Execute(IParamValues* params) override;

 private:
  struct LinkField {
    ComPtr<IQueryParam> param;  // the detail field of the saved record
    ComPtr<IDocCondition> equal;
    ComPtr<IDocCondition> null;
  };
  ComPtr<IModifyRecordQuery> query_;
  std::string detailAlias_;
  std::vector<LinkField> linkFields_;
};

// Connects the check of the saved record to a modify or delete query of the layer (and makes the
// query ask its checks), when the layer needs it; answers the check connected, empty when none.
ComPtr<IController> AttachRowVersionCheck(ILayer& layer, IUpdateQuery& query);

// The rows of a layer's table that still are the records `rows` of its data (buffers holding
// them as read, each with an ID) as read: each record's `idColumn` and row version, a null
// version matching a null, the records joined by "or"; every value bound. The same test as
// TRunCheckRVersionQuery's, for many records in one statement.
ComPtr<IDocCondition> RecordsAsReadCondition(TStaticSet& data, const std::string& idColumn, const std::vector<RecBuf>& rows);

// A stored column of a record: its column expression and the layer field it holds. `memo`: the
// field is a memo written into a blob column. `read`: the layer holds the column's value as read
// (not so a system field of role -1, such as "LayerRef", whose value the layer gives, nor the
// "NaturalKey" the engine computes from the other columns, also while it reads them).
struct TStoredColumn {
  std::string column;
  std::string fieldName;
  bool memo = false;
  bool read = true;
};

// For a modify or delete query of a layer whose rows carry no row version (no
// NeedsRowVersionCheck, the switch property empty): the condition under which the statement
// still reaches the record as the layer read it, each of `columns` the layer reads (what a
// modify writes, the ID among them) holding its value in the record's old data, a null matching
// a null. The query
// then expects one row, and a statement that reaches none refuses the save with the stale-data
// message ("ПослеВыполненияЗапроса"). Empty, and the query unchanged, for any other layer.
ComPtr<IDocCondition> GuardByReadValues(ILayer& layer, IUpdateQuery& query, const std::vector<TStoredColumn>& columns);

// After a statement of a row change ("ПослеВыполненияЗапроса"): a statement that reached no row
// refuses the save with the stale-data message of the layer.
class TRefuseUnreachedRecord : public ComImplements<TBaseObject, IController> {
 public:
  explicit TRefuseUnreachedRecord(ILayer& layer);
  void Execute(IParamValues* params) override;

 private:
  std::string message_;
};
// Connects the check of the headers to an insert query of the layer, when the layer needs it; it
// runs only when another check makes the query ask.
void AttachCaptionsRowVersionCheck(ILayer& layer, IUpdateQuery& query);

}  // namespace mv
