#pragma once
// The uniqueness of a layer's natural key: before the insert or modify statement of a record
// runs, a check asks whether another row of the table, within the restrictions the layer reads
// its rows under, carries the same key values, and refuses the save when one does:
//   Нарушена уникальность натурального ключа в слое "<Name>":\r\n
//   \r\n"<DisplayLabel>" = <value>      (or "<DisplayLabel>" пустой for an empty value)
// one line per key field. Nothing of the record is written then; the layer's commit rolls back.
//
// Threads: the saving thread. Errors: EBaseException family.

#include <memory>
#include <string>
#include <vector>

#include "engine/dataaccess/uNaturalKeyBatchCheck.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

struct ILayerFieldsDescription;

// Adds the key field names of the cursor's current field to `names`: a field takes part when its
// NaturalKey is not 0 or its AggregationType is 3 or 4; a reference (type 13) adds its linked
// fields of roles 1 and 2, any other field itself. Raises "В слое "<Name>" неверно настроен
// натуральный ключ. Поле "<FieldName>" не может быть частью натурального ключа." for a key field
// of another role.
void AddNaturalKeyFieldNames(ILayer& layer, ILayerFieldsDescription& fields, std::vector<std::string>& names);

// The check query of the layer (a modify query never run as an update; exists processor on the
// layer's own query manager, so that it sees what the save wrote before): its condition is the
// layer's restriction plus, unless the restriction names them, its budget, version and amendment
// group, and with `ownRow` (modify) "ID <> the record's". Its Params hold the maps "FieldNames"
// (the key fields' parameters), "EqualConstraints" and "NullConstraints" (strings compare null
// and empty alike), keyed by field name.
ComPtr<IModifyRecordQuery> CreateNaturalKeyCheckQuery(ILayer& layer, const std::vector<std::string>& keyFields,
                                                      bool ownRow);

// On the "МожноВыполнятьЗапрос" of an insert or modify query: completes the check query with the
// record's key values ("Данные"), runs it and raises the message above when a row matches. The
// query's condition is put back in every case. A stored record ("СтарыеДанные", its values as
// read) whose key fields, budget, version and amendment group are unchanged is not checked again.
// The check of an insert query (`ownRow` false) asks about the save's new records many at a time
// (uNaturalKeyBatchCheck.h) and runs its own query only for those the batch cannot vouch for.
class TRunCheckNaturalKeyQuery : public ComImplements<TBaseObject, IController> {
 public:
  TRunCheckNaturalKeyQuery(ComPtr<IModifyRecordQuery> checkQuery, ILayer& layer, bool ownRow);
  void Execute(IParamValues* params) override;

 private:
  bool KeepsStoredKey(RecBuf record, RecBuf old) const;

  ComPtr<IModifyRecordQuery> query_;
  std::string layerName_;
  std::vector<NaturalKeyField> keyFields_;
  std::vector<TSector> scopeFields_;  // the budget, version and amendment group the record has
  std::unique_ptr<TNaturalKeyBatchCheck> batch_;
};

// Connects the uniqueness check to an insert (`ownRow` false) or modify query of the layer and
// makes the query ask its checks, when the layer has a natural key and its option 0x40 is clear.
void AttachNaturalKeyCheck(ILayer& layer, IUpdateQuery& query, bool ownRow);

}  // namespace mv
