#pragma once
// Saving a handbook level inside a request. The level keeps its ordinary save road (the layer's
// commit, its update runner and the natural-key queries), but its main statement is replaced: no
// statement touches the handbook's table, and every inserted, modified or deleted record becomes a
// change row in the request's change layer (the layer kept under "ИсторияИзменений" in the level's
// context) with one field-change row (its detail "Детализация") per changed field. The rows stay
// in memory; they reach the database when the request itself is saved.
//
// TCreateCommitQueryForLayer, made with a kind (1 modification, 2 insertion, 3 deletion), is
//   connected to the level's query-forming event of that kind ("ФормированиеЗапросовНаИзменение",
//   "...НаВставку", "...НаУдаление"). Reads "Слой" (ILayer) and "Запросы" (IParamValues); leaves in
//   "Запросы" only "Основной", a TNCIRecordFieldsUpdateQuery (order 1000, description "Вставка
//   записи в слой: " + alias for every kind, stop quietly on failure, one row expected) whose
//   processor is a THandBookLayerCommitProcessor, and the natural-key query
//   "УстановкаНатуральногоКлюча" when the event had built one. The query's field map holds every
//   stored field of roles 1, 2 and 4 that is neither a blob nor a long text, and the author's note
//   "_ПримечаниеКЗаявке". For insertions and modifications of a layer with a natural key (and
//   option 0x40 clear) the query first runs the handbook's uniqueness check, so a key that is
//   already stored refuses the save with the check's own message.
//
// THandBookLayerCommitProcessor::ProcessQuery writes the request rows of one record and answers
//   true; every failure is an exception:
//   "Слой источник не может быть nil" (the level is gone), "Слой заявок не может быть nil" (no
//   "ИсторияИзменений"), "Нарушена уникальность натурального ключа в слое "<alias>":\r\n<key>" (a
//   new record whose key already has a change row in the request).
//
// ConnectChangeRowIDReservation connects to a level the two controllers that draw the IDs of the
//   change rows a save of the level may append in one generator step when the save begins
//   ("ДоСохраненияИзменений": as many as the level has pending records) and give up what is left
//   when it ends ("ПередЗакрытиемТранзакции", "ОшибкаСохраненияИзменений"); owner rows beyond
//   them draw their own. Left over IDs are only gaps.
//
// Threads: the host thread, inside the level's save.

#include <cstdint>
#include <string>

#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

namespace requests {
// The kinds of a request-mode save query.
enum CommitKind : uint8_t { kCommitModify = 1, kCommitInsert = 2, kCommitDelete = 3 };
inline constexpr const char* kGeneratedRecordNote = "generated record";
// The detail kinds of a handbook's own levels (its detail fields of kinds 1 and 2).
inline constexpr uint32_t kHandbookDetailKinds = (1u << 1) | (1u << 2);

// Writes the composed owner key (`ownerKey` + ";" + `key`, or `key` alone) into
// "CaptionNaturalKey" of every record of the layer's open detail levels, and so on down: the
// detail records of a new record follow when its natural key is edited before the save.
void RekeyDetailCaptionKeys(ILayer& layer, const std::string& key, const std::string& ownerKey);

void ConnectChangeRowIDReservation(ILayer& level);
}  // namespace requests

// An update query of a handbook record saved into a request: the table query with its field map,
// and the kind of change it records.
struct INCIRecordFieldsUpdateQuery : virtual ITableRecordFieldsUpdateQuery {
  MV_INTERFACE("{BF74E6CC-DC78-43E4-A430-37B8C4AD6E95}", ITableRecordFieldsUpdateQuery);
  virtual void SetKind(uint8_t kind) = 0;
  virtual uint8_t GetKind() = 0;
};

class TNCIRecordFieldsUpdateQuery : public ComImplements<TTableRecordFieldsUpdateQuery, INCIRecordFieldsUpdateQuery> {
 public:
  TNCIRecordFieldsUpdateQuery() : ComImplements(std::string()) {}
  void SetKind(uint8_t kind) override { kind_ = kind; }
  uint8_t GetKind() override { return kind_; }

 private:
  uint8_t kind_ = 0;
};

class TCreateCommitQueryForLayer : public ComImplements<TBaseObject, IController> {
 public:
  explicit TCreateCommitQueryForLayer(uint8_t kind) : kind_(kind) {}
  void Execute(IParamValues* params) override;

 private:
  uint8_t kind_;
};

// Holds the level's stub, not the level: the level's own save road does not keep it alive.
class THandBookLayerCommitProcessor : public ComImplements<TBaseObject, IUpdateQueryProcessor> {
 public:
  explicit THandBookLayerCommitProcessor(ComPtr<ILayerStub> stub);
  bool ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) override;

 private:
  ComPtr<ILayerStub> stub_;
};

}  // namespace mv
