#include "refdata/uApplyRequests.h"

#include <map>
#include <optional>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/uComparisonLayer.h"
#include "refdata/uComparisonOverlay.h"
#include "refdata/uRequestCommit.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kSender = "TApplayRequests";
constexpr const char* kAcceptOrder = "Алиас;НатуральныйКлючЗаголовка;НатуральныйКлюч;FacialAccCls;НомерЗаявки";
constexpr const char* kPerDocumentError = "НСИ: ошибка при подокументной обработке записи с ID==";
constexpr const char* kControlResult = "ControlResult";
constexpr int32_t kDetailByValueType = 19;

void CheckChangeRight(ILayer& handbook) {
  auto rights = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
  if (!rights) throw EBaseException(kSender, "Не зарегистрирован класс RightSystemInfoManager", "Perform");
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException(kSender, "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис", "Perform");
  if (!rights->CheckRights("Слой", &handbook, users->GetCurrentUserLogin(), "Изменение"))
    throw EBaseException(
        kSender, "НСИ: нет права на изменение справочника \"" + handbook.GetDescription()->Get_Alias() + "\"", "Perform");
}

// The system's own fields of a record (its control result) are written whatever users may edit.
void SetIfPresent(TStaticSet& data, const char* name, const Variant& value) {
  if (data.FindField(name)) SetSystemValue(data, name, value);
}

// The field values of a change's field-change rows; names the record lacks are passed over.
void CopyFieldChangesToRecord(TStaticSet& target, TStaticSet& fieldRows) {
  for (fieldRows.First(); !fieldRows.Eof(); fieldRows.Next()) {
    TField* field = target.FindField(fieldRows.FieldByName(kFieldName).AsString());
    if (!field) continue;
    TField& value = fieldRows.FieldByName(kValue);
    if (value.IsNull()) field->SetValue(Variant::Null());
    else field->SetAsString(value.AsString());
  }
}

// The alias of the detail the description's current row declares; empty when the layers manager
// cannot make such a layer.
std::string GetDetailLayerAlias(ILayerFieldsDescription& fields, TStaticSet& data) {
  std::string alias = fields.Get_ClsName();
  if (fields.Get_FieldType() == kDetailByValueType) {
    TField* holder = data.FindField(alias);
    alias = holder && !holder->IsNull() ? holder->AsString() : std::string();
  }
  if (alias.empty()) return {};
  try {
    return RequiredLayersManager(kSender)->GetPrototype(Variant(alias)) ? alias : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

class TRequestApplier {
 public:
  TRequestApplier(TStaticSet& changes, ILayer& changeLayer) : changes_(changes), changeLayer_(changeLayer) {}
  void Apply(const std::string& ownerKey, ILayer& layer, bool perDocument);
  // Dates the requests' changes the applied result rows of a comparison stood for. Runs after
  // the walk: the filter of the walk hides them, and no row may be edited out of its view.
  void DateChosenChanges();

 private:
  struct Work {
    ComPtr<ILayer> layer;
    ComPtr<IVariables> variables;
  };
  Work MakeWorkLayer(ILayer& layer);
  bool Locate(ILayer& layer, const std::string& contextFields);
  bool OpenRecordAlone(Work& work, TStaticSet& source);
  bool ApplyRow(TStaticSet& target, bool found);
  void MarkAccepted();
  void NoteChosenChanges();
  std::string RecordKeyText(RecBuf row);
  void ApplyDetails(const std::string& ownerKey, ILayer& layer, ILayer& workLayer, const std::string& alias);
  // A top-level record's rows hold an empty owner key or none, by who wrote them.
  void Scope(const std::string& alias, const std::string& ownerKey) { ScopeToKeyTexts(changes_, {alias, ownerKey}); }

  TStaticSet& changes_;
  ILayer& changeLayer_;
  // The requests' competing changes of a comparison by record (RecordKeyText), read once.
  std::map<std::string, std::vector<RecBuf>> competing_;
  bool competingRead_ = false;
  std::vector<RecBuf> chosen_;
};

TRequestApplier::Work TRequestApplier::MakeWorkLayer(ILayer& layer) {
  Work work;
  work.layer = RequiredLayersManager(kSender)->CreateLayer(Variant(layer.GetDescription()->Get_Alias()));
  work.layer->SetEntityManager(layer.GetEntityManager().Get());
  work.layer->OpenEmpty();
  // The copy saves on the handbook's connection, inside the acceptance's bracket.
  work.layer->GetData()->SetQueryManager(layer.GetCustomizer()->GetLayerQueryManager());
  work.variables = CoVariables::Create();
  if (ComPtr<IVariables> context = layer.GetContextParams()) work.variables->Assign(context.Get());
  return work;
}

bool TRequestApplier::Locate(ILayer& layer, const std::string& contextFields) {
  TStaticSet& source = *layer.GetData();
  if (!contextFields.empty()) return LocateRecordByContext(changes_, layer, contextFields);
  TField& key = changes_.FieldByName(kNaturalKey);
  return source.Locate(kRecordNaturalKey, key.IsNull() ? Variant::Null() : Variant(key.AsString()));
}

bool TRequestApplier::OpenRecordAlone(Work& work, TStaticSet& source) {
  TField& id = source.FieldByName(kID);
  if (id.IsNull()) throw EBaseException(kSender, "НСИ: подокументная обработка невозможна для записей без ID", "Perform");
  work.variables->Set("$Layer.ID", id.Value());
  work.layer->Open(work.variables.Get(), true);
  if (work.layer->GetData()->RecordCount() != 1)
    throw EBaseException(kSender, kPerDocumentError + id.AsString() + ", получено несколько или ни одной записи",
                         "Perform");
  work.layer->GetData()->First();
  return true;
}

// Applies the current change row to the target's current record; true when the record it
// concerns is there afterwards. A change that is applied, or a row that only heads changes of
// detail records, is dated as accepted; a change passed over keeps no date, so the history still
// shows it as pending.
bool TRequestApplier::ApplyRow(TStaticSet& target, bool found) {
  TField& decision = changes_.FieldByName(kDecision);
  if (decision.IsNull() || decision.Value().AsInt64Or(0) == kDecisionRejected) return found;
  const int64_t status = changes_.FieldByName(kStatusID).Value().AsInt64Or(0);
  switch (status) {
    case kDeleted:
      if (!found) return false;
      target.Delete();
      MarkAccepted();
      return false;
    case kModified:
      if (!found) return false;
      target.Edit();
      CopyFieldChangesToRecord(target, *changeLayer_.GetDetail(kFieldChangesDetail, false, false)->GetData());
      SetIfPresent(target, kControlResult, Variant(int32_t{1}));
      target.Post();
      MarkAccepted();
      return true;
    case kInserted:
      if (found) return true;
      target.Append();
      SetSystemValue(target, kRecordNaturalKey, changes_.FieldByName(kNaturalKey).Value());
      CopyFieldChangesToRecord(target, *changeLayer_.GetDetail(kFieldChangesDetail, false, false)->GetData());
      SetIfPresent(target, kControlResult, Variant(int32_t{1}));
      target.Post();
      MarkAccepted();
      return true;
    case kUnchanged:
    case kDetailChanged:
      MarkAccepted();
      return found;
    default:
      return found;
  }
}

// The request keeps when each of its changes was accepted: the history rolls the handbook back
// over the changes accepted after the day it shows. Written in memory; the request's save stores it.
void TRequestApplier::MarkAccepted() {
  if (!changes_.FindField(kAcceptDate)) return;
  // A comparison's result row is no request's: the changes it stands for are the accepted ones.
  if (IsResultChangeRow(changes_)) {
    NoteChosenChanges();
    return;
  }
  changes_.Edit();
  SetSystemValue(changes_, kAcceptDate, Variant::FromDate(Now()));
  changes_.Post();
}

// The record a change row concerns, whatever the request; a missing owner key or context is the
// empty one, as rows of different writers hold either.
std::string TRequestApplier::RecordKeyText(RecBuf row) {
  std::string text;
  for (const char* name : {kAlias, kHeaderNaturalKey, kNaturalKey, kHeaderContext}) {
    const TSector sector = changes_.FindSector(name);
    if (sector && !sector.IsNull(row)) text += sector.AsString(row);
    text += '\x01';
  }
  return text;
}

// The changes the result row was merged from, by the rules of the comparison's selection: a
// chosen deletion, else the chosen modifications and rows heading changed detail records.
void TRequestApplier::NoteChosenChanges() {
  const TSector kind = changes_.FindSector(kChangeKind);
  if (!kind) return;
  const TSector status = changes_.SectorByName(kStatusID), decision = changes_.SectorByName(kDecision);
  const TSector count = changes_.SectorByName(kChangedDetailCount);
  if (!competingRead_) {
    competingRead_ = true;
    for (RecBuf row : changes_.RecordBuffers())
      if (!kind.IsNull(row) && kind.AsInteger(row) == kCompetingKind) competing_[RecordKeyText(row)].push_back(row);
  }
  const auto rows = competing_.find(RecordKeyText(changes_.CurrentRecord()));
  if (rows == competing_.end()) return;
  const int64_t resultStatus = changes_.FieldByName(kStatusID).Value().AsInt64Or(0);
  for (RecBuf row : rows->second) {
    if (decision.IsNull(row) || decision.AsInteger(row) != kDecisionAccepted) continue;
    const int64_t rowStatus = status.IsNull(row) ? int64_t{kUnchanged} : status.AsInteger(row);
    const bool detailsOnly = (rowStatus == kUnchanged || rowStatus == kDetailChanged) && !count.IsNull(row) && count.AsInteger(row) > 0;
    const bool merged = resultStatus == kDeleted ? rowStatus == kDeleted
                                                 : resultStatus == kModified && (rowStatus == kModified || detailsOnly);
    if (merged) chosen_.push_back(row);
  }
}

void TRequestApplier::DateChosenChanges() {
  if (chosen_.empty()) return;
  changes_.CancelRange();
  changes_.SetFiltered(false);
  const Variant now = Variant::FromDate(Now());
  for (RecBuf row : chosen_) {
    if (!changes_.GotoRecord(row)) continue;
    changes_.Edit();
    SetSystemValue(changes_, kAcceptDate, now);
    changes_.Post();
  }
}

void TRequestApplier::Apply(const std::string& ownerKey, ILayer& layer, bool perDocument) {
  const std::string alias = layer.GetDescription()->Get_Alias();
  TStaticSet& source = *layer.GetData();
  const std::string contextFields = GetContextFields(layer, false);
  Scope(alias, ownerKey);
  for (changes_.First(); !changes_.Eof(); changes_.Next()) {
    if (source.IndexFieldNames() != kRecordNaturalKey) source.SetIndexFieldNames(kRecordNaturalKey);
    const bool found = Locate(layer, contextFields);
    // A copy of its own for every record: the copies saved before wait in the acceptance's
    // transaction with their rows, which no second save of the same copy may touch.
    std::optional<Work> work;
    std::string recordId;
    if (perDocument) {
      work = MakeWorkLayer(layer);
      if (found) {
        recordId = source.FieldByName(kID).IsNull() ? std::string() : source.FieldByName(kID).AsString();
        OpenRecordAlone(*work, source);
      } else {
        work->layer->GetContextParams()->Assign(work->variables.Get());
      }
    }
    ILayer& workLayer = work ? *work->layer : layer;
    TStaticSet& target = *workLayer.GetData();
    const bool applied = ApplyRow(target, found);
    if (applied && changes_.FieldByName(kChangedDetailCount).Value().AsInt64Or(0) > 0) {
      SetIfPresent(source, kControlResult, Variant(int32_t{1}));
      ApplyDetails(ownerKey, layer, workLayer, alias);
    }
    if (!work) continue;
    if (recordId.empty() && target.FindField(kID) && !target.FieldByName(kID).IsNull())
      recordId = target.FieldByName(kID).AsString();
    try {
      work->layer->CommitUpdates(false);
    } catch (const std::exception& e) {
      throw EBaseException(kSender, kPerDocumentError + recordId + ":\r\n" + e.what(), "Perform");
    }
  }
}

void TRequestApplier::ApplyDetails(const std::string& ownerKey, ILayer& layer, ILayer& workLayer,
                                   const std::string& alias) {
  const std::string key = changes_.FieldByName(kNaturalKey).IsNull() ? std::string()
                                                                      : changes_.FieldByName(kNaturalKey).AsString();
  const std::string childKey = ownerKey.empty() ? key : ownerKey + ";" + key;
  const TBookmark position = changes_.GetBookmark();
  struct RestoreScope {
    TRequestApplier& applier;
    TStaticSet& changes;
    const std::string& alias;
    const std::string& ownerKey;
    TBookmark position;
    ~RestoreScope() {
      applier.Scope(alias, ownerKey);
      if (changes.BookmarkValid(position)) changes.GotoBookmark(position);
    }
  } restore{*this, changes_, alias, ownerKey, position};
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (const std::string& name : SplitText(layer.GetDetailsNames(kHandbookDetailKinds), ',')) {
    if (!fields->Locate("FieldName", Variant(name))) continue;
    const std::string detailAlias = GetDetailLayerAlias(*fields, *layer.GetData());
    if (detailAlias.empty()) continue;
    Scope(detailAlias, childKey);
    if (changes_.RecordCount() == 0) continue;
    ComPtr<ILayer> detail = workLayer.GetDetail(name, false, false);
    Apply(childKey, *detail, false);
  }
}

}  // namespace

void TApplayRequests::Execute(IParamValues* params) {
  CheckRequiredParams("Принятие заявок", params, {"Слой"});
  ComPtr<ILayer> handbook = RequiredLayerParam(ClassName(), params);
  const bool perDocument = params->HasValue("ПодокументнаяОбработка") && params->Get_AsBoolean("ПодокументнаяОбработка");
  CheckChangeRight(*handbook);
  ComPtr<IVariables> context = handbook->GetContextParams();
  ComPtr<ILayer> history = context && context->Has(kChangeHistoryVar)
                               ? context->Get(kChangeHistoryVar).AsInterface<ILayer>()
                               : nullptr;
  if (!history) throw EBaseException(ClassName(), "Слой заявок не может быть nil", "Perform");
  // A comparison's rows are the requests' copies of its records, several to a record, and its
  // records inserted by a request are no stored ones: the records looked up and changed are the
  // stored ones it keeps.
  ComPtr<ILayer> records = ComparisonStoredRecords(*handbook);
  if (!records) records = handbook;
  ComPtr<ILayer> changeLayer = history->GetDetail(kChangesDetail, false, false);
  TStaticSet& changes = *changeLayer->GetData();
  if (changes.IndexFieldNames() != kAcceptOrder) changes.SetIndexFieldNames(kAcceptOrder);
  struct ReleaseChanges {
    TStaticSet& changes;
    ~ReleaseChanges() {
      if (!changes.Active()) return;
      changes.CancelRange();
      changes.SetFiltered(false);
      changes.SetFilter("");
    }
  } release{changes};
  // Outside the comparison every change row is the only change of its record.
  if (changes.FindField(kChangeKind)) {
    changes.SetFilter(std::string(kChangeKind) + " = 1");
    changes.SetFiltered(true);
  }
  ComPtr<IQueryManager> queries = records->GetCustomizer()->GetLayerQueryManager();
  queries->BeginUpdates();
  try {
    TRequestApplier applier(changes, *changeLayer);
    applier.Apply(std::string(), *records, perDocument);
    applier.DateChosenChanges();
  } catch (...) {
    queries->SetUpdateError(true);
    try {
      queries->EndUpdates();
    } catch (...) {
      // The acceptance's own failure is the one to report.
    }
    throw;
  }
  if (!queries->EndUpdates())
    throw EBaseException(ClassName(), "НСИ: заявки не приняты, транзакция отменена", "Perform");
}

}  // namespace mv
