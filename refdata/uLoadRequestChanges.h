#pragma once
// Showing a handbook level as the author's request would leave it: the request's change rows and
// field-change rows laid over the stored records.
//
// "НСИ.Заявки.ЗагрузитьИзмененияСправочника" (TLoadModifedHandBook): "Слой" (the handbook level,
//   required; its header layer must exist). A calculation step of every level shown in a request.
//   Inserted records are added, modified ones take their new values, deleted ones are marked, and
//   every touched record gets its request status in "UpdateStatus":
//     3 inserted (a record already stored under the key takes the values and the conflict
//       ControlResult 2, "В слое:[<alias>] уже присутвует указанная запись");
//     1 deleted (a record no longer stored is added with the old values);
//     2 modified; 6 when the changed record is not stored (ControlResult 3, "Для изменений не
//       удалось загрузить исходную запись!", "0" in required fields left empty; a record that
//       cannot be posted is dropped and the next change row loaded).
//   Afterwards the level has no pending changes, its context holds the change layer as
//   "ИсторияИзменений", and the header's "ОпцииФильтрации" and "БоковыеКартинки".
//   While it runs the level's context holds "ЗагрузкаИзменений.ЗаблокироватьОбновлениеЗаголовка"
//   and none of the level's own dataset handlers fires.
//
// Natural keys taken from data reach queries only as bound values.
//
// Threads: the host thread. Errors: a missing "Слой" or header layer, and what the layers and
// datasets raise outside the missing-record case; the context variable and the handlers come back
// on every exit.

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv::requests {

// Lays the change rows of `changes` for the level (its alias and header key path `headerKeyPath`,
// empty for the top level) over the level's records.
void LoadChangesIntoHandbook(ILayer& handbook, ILayer& changes, const std::string& headerKeyPath);

// When the request changed the key fields of the owner's record, the level opened with the new
// values misses the stored records that still carry the old ones: those the request changes are
// read with the old values and added as unchanged rows.
void LoadStoredRecordsOfChangedDetails(ILayer& handbook);

// What one overlay run works on; shared by the author's overlay and the comparison's
// (uComparisonOverlay.h).
struct OverlayRun {
  ILayer& handbook;
  TStaticSet& records;
  TStaticSet& changes;       // scoped to the level's alias, on the change row being loaded
  TStaticSet& fieldChanges;  // every field-change row of the run
  ComPtr<ILayerFieldsDescription> fields;  // the handbook's, to check the changed names
  std::string contextFields;
  std::vector<RecBuf> fieldChangeRows;  // the records of fieldChanges that belong to the change row
};

// Copies the current change row (status, decision, counts, notes) and its field-change rows'
// `valueField` ("Значение" or "СтароеЗначение") into the record being edited; only fields of
// roles 1, 2 and 4 that the handbook describes take values.
void ApplyFieldChanges(const char* valueField, OverlayRun& run);

// Marks the conflict `code` with `message` on the record being edited, and the code on the
// current records of every level above it.
void MarkConflict(OverlayRun& run, int32_t code, const std::string& message);

}  // namespace mv::requests

namespace mv {

class TLoadModifedHandBook : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
