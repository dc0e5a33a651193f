/*
 * Rebuilds a handbook level so that its rows stand beside the changes of the compared requests,
 * and later brings those rows back in step with the change rows. The build reads the requests'
 * header layer from the level's or its master's context, widens the field set, puts the rows back
 * and lays the changes over them. It then leaves the header layer in the level's own context and
 * connects the same controller to the detail event, so an opened detail repeats the path one level
 * down. Synchronising relies on state left by the build: the copy of stored records in the context
 * and the change rows under the top layer.
 */
#include "refdata/uComparisonLayer.h"

#include "controllers/uControllerParams.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/uComparisonOverlay.h"
#include "refdata/uLoadRequestChanges.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

// The order of these fields matters: SyncSelectionFromChangeRows sets its range on the first two,
// and RestoreResultRow passes its five values in this sequence.
constexpr const char* kChangeOrderByRequest = "Алиас;НатуральныйКлючЗаголовка;НатуральныйКлюч;FacialAccCls;НомерЗаявки";
// Pairs a level row with its change row by natural key, account and request number together, since
// one record may have rows from several requests.
constexpr const char* kSelectionMapping =
    "insert=false;default=false;keys=NaturalKey,FacialAccClsAdm,НомерЗаявки;NaturalKey=НатуральныйКлюч;"
    "FacialAccClsAdm=FacialAccCls;НомерЗаявки=НомерЗаявки;Выбор=Состояние;UpdateStatus=СтатусИД;"
    "КоличествоИзмененныхЗаписейДетали=КоличествоИзмененныхЗаписейДетали";
constexpr const char* kDetailDataOpenedEvent = "ОткрытиеДанныхДетализации";

// Zero width or size, an empty mask or default and a false hidden flag mean "leave unset":
// WriteDescription skips them. The read-only flag is written either way.
struct ComparisonDescription {
  const char* name;
  const char* dbName;
  const char* label;
  int32_t type;
  int32_t role;
  bool readOnly;
  bool hidden;
  int32_t width;
  int32_t size;
  const char* mask;
  const char* defaultValue;
};
// Put at the front of the level's descriptions, in this order.
constexpr ComparisonDescription kLeadingDescriptions[] = {
    {"Выбор", "-", "", 7, 1, false, false, 0, 0, "", "0"},
    {"FacialAccClsAdm", "-", "Лицевой счет заявки", 6, 2, true, false, 80, 0, "000.00.000.0", ""},
    {"ТипИзменений", "-", "Вид конкурирующих изменений", 1, 1, true, true, 0, 0, "", ""},
    {"НомерЗаявки", "-", "Номер заявки", 1, 1, true, false, 0, 0, "", ""},
    {"_AutoGroupData", "_AutoGroupData", "Уровень", 1, 1, true, true, 0, 0, "", ""},
    {"_AutoGroupDataNote", "_AutoGroupDataNote", "Уровень", 7, 1, true, true, 0, 0, "", ""},
    {"_AutoGroupDataCounter", "_AutoGroupDataCounter", "Уровень", 1, 1, false, true, 0, 0, "", ""},
};
constexpr ComparisonDescription kTrailingDescriptions[] = {
    {"_ПримечаниеКЗаявке", "-", "Примечание автора заявки", 3, 1, false, false, 150, 1024, "", ""},
    {"_ПримечаниеАдминистратораКЗаявке", "-", "Резолюция", 3, 1, false, false, 150, 1024, "", ""},
};

struct RequestField {
  const char* name;
  int32_t type;
  int size;
};
// The request fields the level's data needs beyond its descriptions.
constexpr RequestField kRequestFields[] = {
    {kCaptionNaturalKey, 3, 768}, {kCaptionContext, 3, kHeaderContextSize}, {kChangedDetailCount, 1, 0}, {kDecision, 1, 0}};

// The caller must already have started a new description with Insert or Append; this fills it and
// posts it.
void WriteDescription(ILayerFieldsDescription& fields, const ComparisonDescription& added) {
  fields.Set_FieldName(added.name);
  fields.Set_DBName(added.dbName);
  fields.Set_DisplayLabel(added.label);
  fields.Set_FieldType(added.type);
  fields.Set_FieldRole(added.role);
  fields.SetReadOnly(added.readOnly);
  if (added.hidden) fields.SetHidden(true);
  if (added.width) fields.Set_Width(added.width);
  if (added.size) fields.Set_FieldSize(added.size);
  if (*added.mask) fields.Set_Mask(added.mask);
  if (*added.defaultValue) fields.Set_DefaultValue(added.defaultValue);
  fields.Post();
}

// Null when the layer has no context or the context lacks the variable, so callers test the result
// instead of checking first.
ComPtr<ILayer> LayerVariable(ILayer& layer, const char* name) {
  ComPtr<IVariables> context = layer.GetContextParams();
  return context && context->Has(name) ? context->Get(name).AsInterface<ILayer>() : nullptr;
}

bool ChangeableRole(int32_t role) { return role == 1 || role == 2 || role == 4; }

// A result row shows the stored record again, with its result's new values on top.
void RestoreResultRow(const ComparisonScope& scope, ILayer& copy) {
  TStaticSet& data = *scope.layer->GetData();
  TStaticSet& changes = *scope.changes->GetData();
  TStaticSet& stored = *copy.GetData();
  // The stored copy is matched by ID, which the row shares with the stored record. Without a match
  // the row stays as it is.
  if (!stored.Locate(kID, data.FieldByName(kID).Value())) return;
  const Variant key(data.FieldByName(kRecordNaturalKey).AsString());
  // Null account and null request number pick the result's change row among those of the same
  // record: a request's row with number 15 under the same key does not match.
  if (!changes.Locate(kChangeOrderByRequest, Variant::MakeArray({Variant(scope.alias), OwnerKeyOfRows(scope), key,
                                                                   Variant::Null(), Variant::Null()})))
    return;
  data.Edit();
  ComPtr<ILayerFieldsDescription> fields = copy.GetDescription()->Fields()->CloneFields();
  // First the stored values go back, clearing what an earlier selection left in the row; the new
  // values come after. In the other order the stored values would overwrite them.
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (!ChangeableRole(fields->Get_FieldRole())) continue;
    const std::string name = fields->Get_FieldName();
    if (data.FindField(name) && stored.FindField(name)) SetSystemValue(data, name.c_str(), stored.FieldByName(name).Value());
  }
  // The field-change detail belongs to the change row found by the Locate above, so that row must
  // stay current while the detail is read.
  if (changes.FieldByName(kStatusID).Value().AsInt64Or(0) == kModified) {
    TStaticSet& rows = *scope.changes->GetDetail(kFieldChangesDetail, false, false)->GetData();
    for (rows.First(); !rows.Eof(); rows.Next()) {
      const std::string name = rows.FieldByName(kFieldName).AsString();
      if (!data.FindField(name)) continue;
      TField& value = rows.FieldByName(kValue);
      // A null new value is written as null, not as empty text, so a cleared field stays distinct
      // from one set to "".
      SetSystemValue(data, name.c_str(), value.IsNull() ? Variant::Null() : Variant(value.AsString()));
    }
  }
  data.Post();
}

}  // namespace

void AddComparisonFieldDescriptions(ILayerFieldsDescription& fields) {
  // This pass runs before the comparison fields are added; run afterwards, it would make the
  // selection, note and resolution fields read-only too.
  for (fields.First(); !fields.Eof(); fields.Next()) {
    fields.Edit();
    fields.SetReadOnly(true);
    fields.Set_Required(false);
    fields.Post();
  }
  for (const ComparisonDescription& added : kLeadingDescriptions) {
    // A field already described is skipped, so a level built a second time gains no duplicates.
    if (fields.Locate("FieldName", Variant(added.name))) continue;
    fields.First();
    fields.Insert();
    WriteDescription(fields, added);
  }
  for (const ComparisonDescription& added : kTrailingDescriptions) {
    if (fields.Locate("FieldName", Variant(added.name))) continue;
    fields.Append();
    WriteDescription(fields, added);
  }
}

std::string ComparisonOwnerKey(ILayer& layer) {
  ComPtr<ILayer> header = layer.GetCaption();
  if (!header || !header->GetData()->Active() || header->GetData()->IsEmpty()) return {};
  return HeaderKeyPath(*header->GetData());
}

ComPtr<ILayer> ComparisonChangeLayer(ILayer& layer) {
  // Climbs through the header layers until one has none; for a top level that is the layer itself.
  ComPtr<ILayer> top(&layer);
  while (ComPtr<ILayer> up = top->GetCaption()) top = up;
  ComPtr<ILayer> history = LayerVariable(*top, kChangeHistoryVar);
  return history ? history->GetDetail(kChangesDetail, false, false) : nullptr;
}

ComPtr<ILayer> ComparisonStoredRecords(ILayer& layer) { return LayerVariable(layer, kStoredCopyVar); }

void BuildComparisonLayer(ILayer& layer, ILayer* master, ILayer& history) {
  TStaticSet& data = *layer.GetData();
  {
    // The level's rows, kept while its fields are rebuilt; freed however the build ends.
    TStaticSet rows;
    // With the filter on, a level built before would hand over only its shown rows, and the folded
    // ones would be lost.
    data.SetFiltered(false);
    if (data.Active()) {
      rows.AssignFields(data);
      rows.Open();
      rows.PumpData(data, UpdateStatus::Unmodified);
    }
    AddComparisonFieldDescriptions(*layer.GetDescription()->Fields());
    // The field set is rebuilt on a closed data set, and the request fields are added before it
    // opens again.
    data.Close();
    layer.Customize(0);
    for (const RequestField& field : kRequestFields)
      if (!data.FindField(field.name)) CreateLayerField(data, field.type, field.name).SetSize(field.size);
    {
      // The query manager is detached just for this opening, since the rows come back from the
      // copy kept in memory.
      TDetachedQueryManager detached(data);
      data.Open();
    }
    // Pumped as unmodified, so that refilling the level leaves no pending changes to save.
    if (rows.Active()) data.PumpData(rows, UpdateStatus::Unmodified);
  }
  // At the top there is no master and the key stays empty. Below it, the key is also stamped on
  // the rows before the changes are laid over them.
  const std::string ownerKey = master ? HeaderKeyPath(*master->GetData()) : std::string();
  if (master) SetInEveryRecord(data, kCaptionNaturalKey, Variant(ownerKey));
  ComPtr<ILayer> changes = PrepareComparedChanges(history);
  LoadChangesIntoHandbook(layer, *changes, ownerKey);
  const Variant historyValue{ComPtr<ILayer>(&history)};
  // TBuidLayerWithModifedLayers looks for this variable in the master's context when a detail
  // opens, so it has to be set on this level for the next one to build.
  layer.GetContextParams()->Set(kChangeHistoryVar, historyValue);
  layer.ConnectController(kDetailDataOpenedEvent, MakeCom<TBuidLayerWithModifedLayers>());
  data.SetFilter(kShownRowsFilter);
  data.SetFiltered(true);
}

// Null and empty text are different range values, so the rows decide. With an empty scope key, one
// row of this alias holding "" gives ""; if the owners are all null, the answer is null.
Variant OwnerKeyOfRows(const ComparisonScope& scope) {
  if (!scope.ownerKey.empty()) return Variant(scope.ownerKey);
  TStaticSet& changes = *scope.changes->GetData();
  TSector alias = changes.SectorByName(kAlias), owner = changes.SectorByName(kHeaderNaturalKey);
  for (RecBuf row : changes.RecordBuffers())
    if (!owner.IsNull(row) && owner.AsString(row).empty() && alias.AsString(row) == scope.alias) return Variant(std::string());
  return Variant::Null();
}

void SyncSelectionFromChangeRows(const ComparisonScope& scope) {
  TStaticSet& data = *scope.layer->GetData();
  TStaticSet& changes = *scope.changes->GetData();
  if (changes.IndexFieldNames() != kChangeOrderByRequest) changes.SetIndexFieldNames(kChangeOrderByRequest);
  changes.SetScope({Variant(scope.alias), OwnerKeyOfRows(scope)});
  // The destructor puts the filter back, ends the update and drops the range even when a step
  // throws. It is created after BeginUpdate, so the two calls stay paired.
  struct Restore {
    TStaticSet& data;
    TStaticSet& changes;
    std::string filter = data.Filter();
    bool filtered = data.Filtered();
    ~Restore() {
      try {
        data.SetFilter(filter);
        data.SetFiltered(filtered);
      } catch (...) {
        // The filter was compiled once already; a failure here would hide the first one.
      }
      data.EndUpdate();
      changes.CancelRange();
    }
  };
  data.BeginUpdate();
  Restore restore{data, changes};
  // Rows of folded groups are hidden by the filter but need their decisions too.
  data.SetFiltered(false);
  data.GroupData(&changes, kSelectionMapping);
  ComPtr<ILayer> copy = ComparisonStoredRecords(*scope.layer);
  if (!copy) return;
  for (data.First(); !data.Eof(); data.Next()) {
    TField* number = data.FindField(kRequestNumber);
    // A row with a request number belongs to a request and already took its values from the
    // grouping above; the rest are result rows.
    if (number && !number->IsNull()) continue;
    RestoreResultRow(scope, *copy);
  }
}

}  // namespace mv::requests

namespace mv {

using namespace requests;

void TBuidLayerWithModifedLayers::Execute(IParamValues* params) {
  ComPtr<ILayer> layer, master, history;
  // A model is built as a top level with no master and brings the history in its own context; the
  // event's detail takes it from its master.
  if (params->HasValue("Модель")) {
    layer = params->Get_Value("Модель").AsInterface<ILayer>();
    if (!layer) throw EIllegalArgumentException(ClassName(), "В \"Модель\" требуется слой", "Perform");
    history = LayerVariable(*layer, kChangeHistoryVar);
  } else {
    layer = params->Get_Value("Детализация").AsInterface<ILayer>();
    master = params->Get_Value("Заголовок").AsInterface<ILayer>();
    if (!layer || !master) throw EIllegalArgumentException(ClassName(), "В \"Детализация\" требуется слой", "Perform");
    history = LayerVariable(*master, kChangeHistoryVar);
  }
  if (!history)
    throw EIllegalArgumentException(ClassName(), "Для сравнения заявок нужен слой \"ИсторияИзменений\"", "Perform");
  BuildComparisonLayer(*layer, master.Get(), *history);
}

void TSetUpdateStatusForLayerRecord::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  TStaticSet& data = *layer->GetData();
  // The status is that of the current record, so a closed or empty level is left alone.
  if (data.Active() && !data.IsEmpty() && data.GetUpdateStatus() != UpdateStatus::Unmodified)
    data.SetUpdateStatus(UpdateStatus::Unmodified);
}

}  // namespace mv
