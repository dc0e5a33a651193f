#include "engine/manager/uLayerReferenceCorrectController.h"

#include <algorithm>

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uDetailRefFieldInfoItf.h"

namespace mv {

namespace {
constexpr int32_t kTypeReference = 13;
constexpr int32_t kTypeDetail = 14;
constexpr int32_t kTypeDetailList = 19;
constexpr int32_t kOwnQueriesDetail = 2;
constexpr const char* kAlwaysUpdateDetail = "$System.ВсегдаОбновлятьДеталь";

std::string ContextName(const std::string& detailField) { return "$Layer." + detailField; }

// Null against Null, or two values of the same text, are no change (the number 1 and the text "1").
bool SameValue(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return a.AsString() == b.AsString();
}

// The detail fields of kind 2, the last placed first.
std::vector<std::string> OwnQueriesDetails(ILayer& layer) {
  std::vector<std::pair<int32_t, std::string>> details;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const int32_t type = fields->Get_FieldType();
    if ((type == kTypeDetail || type == kTypeDetailList) && fields->Get_AggregationType() == kOwnQueriesDetail)
      details.emplace_back(fields->Get_FieldPosition(), fields->Get_FieldName());
  }
  std::stable_sort(details.begin(), details.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> names;
  for (auto& detail : details) names.push_back(std::move(detail.second));
  return names;
}

// Whether the formula maps a handbook value onto the field: "=" + field, then ";" or the end.
bool FormulaFills(const std::string& formula, const std::string& field) {
  const std::string needle = "=" + field;
  for (size_t at = formula.find(needle); at != std::string::npos; at = formula.find(needle, at + 1)) {
    const size_t end = at + needle.size();
    if (end == formula.size() || formula[end] == ';') return true;
  }
  return false;
}

// The detail's rows are filled from a handbook keyed by one of the fields: a required reference
// field (type 13) of the detail whose formula ("@source:mapping") maps onto the field.
bool RowsDerivedFrom(ILayer& detail, const std::vector<std::pair<std::string, Variant>>& values) {
  ComPtr<ILayerFieldsDescription> fields = detail.GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->Get_FieldType() != kTypeReference || fields->Get_Required() == 0) continue;
    const std::string formula = Trim(fields->Get_Formula());
    if (formula.empty() || formula[0] != '@') continue;
    for (const auto& [field, value] : values)
      if (FormulaFills(formula, field)) return true;
  }
  return false;
}

bool AlwaysUpdateDetail(ILayer& layer) {
  const Variant flag = layer.GetContextParams()->Get(kAlwaysUpdateDetail);
  int64_t number = 0;
  return !flag.IsNullOrEmpty() && (!flag.TryAsInt64(number) || number != 0);
}

// The linked-field handlers of a detail are off while its rows are rewritten (the new values
// must not fill other fields from handbooks), and come back however the rewrite ends.
class TLinkedHandlersPause {
 public:
  explicit TLinkedHandlersPause(ILayerCustomizer& customizer) : list_(customizer.LinkedFieldsList()) {
    for (const std::string& key : list_->Keys()) saved_.emplace_back(key, list_->Get(key));
    list_->Clear();
  }
  ~TLinkedHandlersPause() {
    list_->Clear();
    for (auto& [key, handler] : saved_) list_->Put(key, handler);
  }
  TLinkedHandlersPause(const TLinkedHandlersPause&) = delete;
  TLinkedHandlersPause& operator=(const TLinkedHandlersPause&) = delete;

 private:
  ComPtr<IStringKeyMap> list_;
  std::vector<std::pair<std::string, ComPtr<IUnknown>>> saved_;
};
}  // namespace

void TLayerReferenceCorrectController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  auto layer = QueryAs<ILayer>(params->Get_AsItf("Слой"));
  if (!layer) return;
  const std::string event = params->Get_AsString("$EventName");
  if (event == LayerEvent::BeforePost) {
    NoteChanges(*layer);
  } else if (event == LayerEvent::AfterPost) {
    ApplyChanges(*layer);
  } else if (event == LayerEvent::BeforeRevertRecord) {
    layer->CancelRecordDetails();
  } else if (event == LayerEvent::BeforeRollback) {
    RestoreContextVariables(*layer);
  }
}

void TLayerReferenceCorrectController::BuildReferenceMap(ILayer& layer) {
  if (mapBuilt_) return;
  std::map<std::string, std::vector<DetailLink>> references;
  for (const std::string& detail : OwnQueriesDetails(layer)) {
    ComPtr<IList> links = layer.GetDetailLinkFields(detail);
    for (int32_t i = 0; links && i < links->Size(); ++i) {
      auto link = QueryAs<IDetailRefFieldInfo>(links->Get(i));
      if (!link || !link->Flag() || link->IsLiteral()) continue;
      std::vector<DetailLink>& followers = references[link->MasterField()];
      auto same = std::find_if(followers.begin(), followers.end(), [&](const DetailLink& f) { return f.detail == detail; });
      if (same != followers.end())
        same->detailField = link->DetailFieldName();
      else
        followers.push_back({detail, link->DetailFieldName()});
    }
  }
  references_ = std::move(references);
  mapBuilt_ = true;
}

void TLayerReferenceCorrectController::NoteChanges(ILayer& layer) {
  pending_.clear();
  TStaticSet& data = *layer.GetData();
  // A record not stored yet has no old values (they read Null): nothing refers to them.
  if (data.State() == DataSetState::Insert || data.GetUpdateStatus() == UpdateStatus::Inserted) return;
  BuildReferenceMap(layer);
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (const auto& [masterField, followers] : references_) {
    TField* field = data.FindField(masterField);
    if (!field) continue;
    const Variant value = field->Value();
    if (SameValue(field->OldValue(), value)) continue;
    for (const DetailLink& link : followers) {
      if (!fields->Find(link.detail)) continue;
      auto change = std::find_if(pending_.begin(), pending_.end(), [&](const DetailChange& c) { return c.detail == link.detail; });
      if (change == pending_.end()) change = pending_.insert(pending_.end(), DetailChange{link.detail, {}});
      change->values.emplace_back(link.detailField, value);
      // Opened now, while the record still shows the values its detail rows refer to.
      layer.GetDetail(link.detail, false, true);
    }
  }
}

void TLayerReferenceCorrectController::ApplyChanges(ILayer& layer) {
  for (const DetailChange& change : pending_) ApplyToDetail(layer, change);
}

void TLayerReferenceCorrectController::ApplyToDetail(ILayer& layer, const DetailChange& change) {
  ComPtr<ILayer> detail = layer.GetDetail(change.detail, false, true);
  SetContextVariables(*detail, change);
  try {
    UpdateRows(layer, *detail, change);
  } catch (const std::exception& e) {
    throw EBaseException(ClassName(),
                         "Ошибка при обновлении детализации " + change.detail + "(" + detail->GetDescription()->Get_Alias() +
                             "): \r\n" + e.what(),
                         "Execute");
  }
}

void TLayerReferenceCorrectController::SetContextVariables(ILayer& detail, const DetailChange& change) {
  ComPtr<IVariables> context = detail.GetContextParams();
  std::map<std::string, Variant>& saved = undo_[change.detail];
  for (const auto& [field, value] : change.values) {
    const std::string name = ContextName(field);
    if (context->Has(name) && !value.IsNull()) {
      saved[field] = context->Get(name);
      context->Set(name, Variant(value.AsString()));
    } else {
      saved[field] = value;
    }
  }
}

void TLayerReferenceCorrectController::UpdateRows(ILayer& layer, ILayer& detail, const DetailChange& change) {
  TStaticSet& data = *detail.GetData();
  TPositionGuard position(data, true);
  data.First();
  ComPtr<ILayerCustomizer> customizer = detail.GetCustomizer();
  TLinkedHandlersPause pause(*customizer);
  customizer->SetRecordRevertForbidden(true);
  // The rows are visited from a list taken first: deleting or editing a row may hide it.
  const std::vector<RecBuf> rows = data.VisibleRecords();
  if (!AlwaysUpdateDetail(layer) && RowsDerivedFrom(detail, change.values)) {
    for (RecBuf row : rows)
      if (data.GotoRecord(row)) data.Delete();
    return;
  }
  for (RecBuf row : rows) {
    if (!data.GotoRecord(row)) continue;
    data.Edit();
    try {
      for (const auto& [field, value] : change.values) {
        TField& target = data.FieldByName(field);
        if (value.IsNull())
          target.Clear();
        else
          target.SetValue(value);
      }
      data.Post();
    } catch (...) {
      // A row the detail refused must not stay in editing: moving back would post it again.
      data.Cancel();
      throw;
    }
  }
}

void TLayerReferenceCorrectController::RestoreContextVariables(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  TField* id = data.FindField("ID");
  if (undo_.empty() || !id || !data.Active() || data.IsEmpty()) return;
  for (const auto& [detailName, saved] : undo_) {
    // Only a detail kept for the record has context variables that were moved.
    ComPtr<ILayer> detail = layer.GetDetailByID(id->AsInteger(), detailName);
    if (!detail) continue;
    ComPtr<IVariables> context = detail->GetContextParams();
    for (const auto& [field, value] : saved)
      if (context->Has(ContextName(field)) && !value.IsNull()) context->Set(ContextName(field), Variant(value.AsString()));
  }
}

}  // namespace mv
