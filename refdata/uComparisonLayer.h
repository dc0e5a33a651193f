#pragma once
// Turning a handbook level into the administrator's comparison level, and the state that keeps
// its rows' selection in step with the change rows.
//
// "НСИ.Заявки.Администратор.СформироватьДеревоИзменений" (TBuidLayerWithModifedLayers, shared):
//   "Модель" (the handbook layer; its context holds "ИсторияИзменений", the header layer of the
//   compared requests), or, as the layer event "ОткрытиеДанныхДетализации" passes them,
//   "Детализация" and "Заголовок" (the detail level and its comparison master). The level's field
//   descriptions become read-only and gain the comparison fields ("Выбор", "FacialAccClsAdm",
//   "ТипИзменений", "НомерЗаявки", the tree fields, the author's note and the resolution), its
//   rows are reread and the compared changes laid over them (uComparisonOverlay.h) under the owner
//   key of the master's current record. Afterwards the level's context holds "ИсторияИзменений",
//   every detail opened under it is built the same way, and it shows the rows with
//   "_AutoGroupData" = '1'. Errors: EIllegalArgumentException "В \"Модель\" требуется слой" /
//   "Для сравнения заявок нужен слой \"ИсторияИзменений\"" when the layer or the requests are
//   missing; what the layers raise (the level is then left half built, the copy of its rows freed).
// "ПослеПринятияИзменений" handler TSetUpdateStatusForLayerRecord: "Слой" (required); the current
//   record of the level keeps no pending change (a selection or resolution edit is not an edit
//   of the handbook).
//
// Threads: the host thread.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv::requests {

// Makes every description read-only and not required, and adds the comparison fields.
void AddComparisonFieldDescriptions(ILayerFieldsDescription& fields);

// Rebuilds `layer` as a comparison level of the requests whose header layer is `history`;
// `master` is the comparison level above it (null at the top).
void BuildComparisonLayer(ILayer& layer, ILayer* master, ILayer& history);

// The owner key of a comparison level's rows: the header key path of its header layer's current
// record; empty at the top.
std::string ComparisonOwnerKey(ILayer& layer);

// The change rows of the requests compared in `layer`: the detail "Изменения" of the layer kept
// as "ИсторияИзменений" by the top of its header layers; null when there is none.
ComPtr<ILayer> ComparisonChangeLayer(ILayer& layer);

// The stored records a comparison level keeps beside its rows ("КопияИсходныхДанных", the
// records as the handbook holds them); null for a level that is no comparison.
ComPtr<ILayer> ComparisonStoredRecords(ILayer& layer);

// Where a comparison level's edits go: the level, its change rows, its alias and owner key.
struct ComparisonScope {
  ComPtr<ILayer> layer;
  ComPtr<ILayer> changes;
  std::string alias;
  std::string ownerKey;
};

// The owner key as the scope's change rows hold it: the key, or at the top level an empty text or
// null, whichever the rows of the level carry (requests saved from the editor write an empty text).
Variant OwnerKeyOfRows(const ComparisonScope& scope);

// Every comparison row of the scope takes the decision ("Выбор"), status and changed-detail count
// of its change row; result rows (no request number) show the stored record again, overlaid by
// their result change row's new values when that row is a modification.
void SyncSelectionFromChangeRows(const ComparisonScope& scope);

}  // namespace mv::requests

namespace mv {

class TBuidLayerWithModifedLayers : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetUpdateStatusForLayerRecord : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
