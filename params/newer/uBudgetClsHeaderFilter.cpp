/*
 * Filters input-form headers by testing their detail lines one header at a time. A run reads the
 * restrictions from the header layer's context, loads the field renamings, then walks the headers
 * and collects the records that fail, which are dropped together at the end. The same Execute also
 * serves as a listener: while a detail is being opened, mode_ is 1 and the call only hands over
 * the current restrictions. Restrictions and header fields live in members that LinesPass swaps
 * for one detail and puts back afterwards. EndRun must follow every started run, or the next one
 * would be refused.
 */
#include "params/newer/uBudgetClsHeaderFilter.h"

#include <unordered_set>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "params/newer/uBudgetClsParamControllers.h"
#include "params/newer/uParamControllerProtocol.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uAssignParamsEventItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uSetScopes.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kSender = "TDoBudgetClsParamController";
constexpr const char* kPassParams = "ПередачаПараметров";
constexpr const char* kLayerFilter = "Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям";
constexpr const char* kProgressCaption = "Фильтрация данных по бюджетной классификации";
// A detail path deeper than this is refused: each level opens a detail per record of the one above.
constexpr size_t kMaxPathLevels = 16;

// Null becomes empty text, so callers can test for a missing entry and an empty one alike.
std::string TextOf(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// Entries of `to` under other names stay; only the names found in `from` are written.
void CopyVariables(IVariables& from, IVariables& to) {
  for (int32_t i = 0; i < from.Count(); ++i) to.Set(from.NameAt(i), from.ValueAt(i));
}

// Copies `from` under `to` in `target`, with its operation entry, when `values` holds it.
void CopyRestriction(IVariables& values, const std::string& from, IVariables& target, const std::string& to) {
  // A restriction that is absent also leaves out its operation entry, so no operation is copied
  // without its value.
  if (!values.Has("$Layer." + from)) return;
  target.Set("$Layer." + to, values.Get("$Layer." + from));
  const std::string operation = "$Layer." + from + kOperationSuffix;
  if (values.Has(operation)) target.Set("$Layer." + to + kOperationSuffix, values.Get(operation));
}

// Takes the records out of the set's rows without recording a change: nothing of them is saved.
void DropRecords(TStaticSet& data, const std::vector<RecBuf>& records) {
  if (records.empty()) return;
  const std::unordered_set<RecBuf> dropped(records.begin(), records.end());
  TViewGuard view(data);
  data.ResetView(ViewReset::Filter | ViewReset::Range | ViewReset::FilterRecord);
  data.SetFilter("");
  // The filter is the reverse of what one might expect: it shows the records to be dropped,
  // because Clear is meant for the rows in view. With records 1 to 5 and 2 and 4 failing, the view
  // holds 2 and 4, and 1, 3 and 5 remain.
  data.SetOnFilterRecord([&dropped](TStaticSet&, RecBuf record) { return dropped.contains(record); });
  data.SetFiltered(true);
  data.Clear();
}

// The host's progress indicator for one run: begun with the caption, closed however the run ends.
class TRunProgress {
 public:
  TRunProgress() : progress_(GetServerService()) {
    // The service may be absent; the run then goes on without an indicator and can't be cancelled,
    // as Cancelled answers false.
    if (!progress_) return;
    progress_->Begin(1);
    progress_->SetText(kProgressCaption);
  }
  ~TRunProgress() {
    if (progress_) progress_->Close();
  }
  // A copy would close the same indicator a second time from its own destructor.
  TRunProgress(const TRunProgress&) = delete;
  TRunProgress& operator=(const TRunProgress&) = delete;
  // Reports the position; true when the user asked to stop.
  bool Cancelled(int32_t position, int32_t total) {
    if (!progress_) return false;
    progress_->SetPosition(position, total);
    return progress_->Cancelled();
  }

 private:
  ComPtr<IServerProgress> progress_;
};

}  // namespace

TDoBudgetClsParamController::TDoBudgetClsParamController() = default;

void TDoBudgetClsParamController::Execute(IParamValues* params) {
  // This branch must come before the running check: the hand-over call arrives in the middle of a
  // run, when running_ is already true.
  if (mode_ == 1) {
    CheckRequiredParams(ClassName(), params, {"ОписаниеПередачи"});
    auto event = InterfaceArgument<IAssignParamsEvent>(params, "ОписаниеПередачи", "описанием передачи", ClassName());
    if (ComPtr<IVariables> target = event->GetTargetParams()) CopyVariables(*filterValues_, *target);
    return;
  }
  ComPtr<ILayer> headers = RequiredLayerParam(ClassName(), params, "Слой");
  if (!headers->GetData()) ThrowWrongArgument("Слой", "слоем с данными", ClassName());
  // The refusal is raised outside the try block on purpose: EndRun here would wipe the
  // restrictions of the run that is still going on.
  if (running_)
    throw EBaseException(ClassName(), "Фильтрация заголовков по бюджетной классификации уже выполняется", "Execute");
  running_ = true;
  try {
    FilterHeaders(*headers);
  } catch (...) {
    EndRun();
    throw;
  }
  EndRun();
}

void TDoBudgetClsParamController::FilterHeaders(ILayer& headers) {
  ComPtr<IVariables> context = headers.GetContextParams();
  const Variant on = context->Get(kBudgetClsFilterName);
  // The conditions are ordered so that a switched-off filter or an empty list ends the call before
  // any layer is created.
  if (on.IsNullOrEmpty() || on.AsInt32() == 0 || headers.GetData()->IsEmpty()) return;
  const std::string path = TextOf(context->Get(kBudgetClsPathEntry));
  if (path.empty()) return;
  // Points are counted, not names: 15 points make 16 levels and are accepted, 16 points make 17
  // and are refused.
  if (std::count(path.begin(), path.end(), '.') >= static_cast<long>(kMaxPathLevels))
    throw EBaseException(ClassName(), "Слишком длинный путь к детализации: " + path, "Execute");
  if (!ReadFilterValues(*context)) return;
  // WalkHeaders writes an ID into this context for each header, so it works on a copy and the
  // header layer's own context keeps its entries.
  ComPtr<IVariables> perHeader = CoVariables::Create();
  perHeader->Assign(context.Get());
  OpenFieldSources(TextOf(context->Get(kBudgetClsContextEntry)));
  WalkHeaders(headers, path, *perHeader);
}

bool TDoBudgetClsParamController::ReadFilterValues(IVariables& context) {
  filterValues_ = CoVariables::Create();
  headerFields_.clear();
  mapped_ = false;
  const std::string prefix = kBudgetClsFieldPrefix;
  for (int32_t i = 0; i < context.Count(); ++i) {
    const std::string name = context.NameAt(i);
    if (name.rfind(prefix, 0) != 0) continue;
    // The prefix and one separator character after it are cut off, leaving the bare field name.
    const std::string field = name.size() > prefix.size() + 1 ? name.substr(prefix.size() + 1) : std::string();
    // A name with a point inside is kept as a restriction value but is not listed as a header
    // field, so it is neither renamed nor looked for in the detail by itself.
    if (field.find('.') == std::string::npos) headerFields_.emplace_back(field, std::string());
    filterValues_->Set("$Layer." + field, context.ValueAt(i));
  }
  return filterValues_->Count() > 0;
}

// The sources rows of the form and of every form, by detail alias; none when there are none.
void TDoBudgetClsParamController::OpenFieldSources(const std::string& formContext) {
  sources_ = RequiredLayersManager(ClassName())->CreateLayerEx(Variant(kFieldSourcesLayer), 0);
  sources_->Open(nullptr, true);
  TStaticSet& rows = *sources_->GetData();
  {
    TViewGuard view(rows);
    // The condition is negated because the rows in view are the ones cleared. For form F, rows
    // with "Контекст" F, empty or null are hidden by it and survive, while those of form G go.
    rows.SetFilter("not((Контекст='') or (Контекст=" + QuoteExprString(formContext) + ") or (Контекст is null))");
    rows.SetFiltered(true);
    rows.Clear();
  }
  // MapFieldsFor sets its scope by layer alias on this index, so the index must be in place before
  // the walk starts.
  rows.SetIndexFieldNames("АлиасСлоя");
  // A null sources_ lets MapFieldsFor leave at once, and each detail is then tested under the
  // original field names.
  if (rows.IsEmpty()) sources_.Reset();
}

void TDoBudgetClsParamController::WalkHeaders(ILayer& headers, const std::string& path, IVariables& context) {
  auto manager = RequiredLayersManager(ClassName());
  const std::string alias = headers.GetDescription()->Get_Alias();
  TStaticSet& data = *headers.GetData();
  TRunProgress progress;
  TSetUpdateBracket updating(data);
  // Failing records are only noted during the loop; taking them out at once would disturb the set
  // being walked.
  std::vector<RecBuf> failing;
  int32_t position = 0;
  for (data.First(); !data.Eof(); data.Next(), ++position) {
    // Asked before the header is tested, so after a cancel the current header and those behind it
    // stay in the list untested.
    if (progress.Cancelled(position, data.RecordCount())) break;
    ComPtr<ILayer> header = manager->CreateLayer(Variant(alias));
    header->SetEntityManager(headers.GetEntityManager().Get());
    // The entry is overwritten on each pass, which narrows the new layer to the one header whose
    // record is current in `data`.
    context.Set("$Layer.ID", data.FieldByName("ID").Value());
    header->Open(&context, true);
    if (!DetailPasses(*header, path)) failing.push_back(data.CurrentRecord());
  }
  DropRecords(data, failing);
}

// Takes one name off the path per call. For "A.B.C" it opens A, and for each record of A calls
// itself with "B.C"; the last name goes to LinesPass. The first record that passes ends the
// search, and a level without records fails.
bool TDoBudgetClsParamController::DetailPasses(ILayer& layer, const std::string& path) {
  const size_t point = path.find('.');
  if (point == std::string::npos) return LinesPass(layer, path);
  const std::string rest = path.substr(point + 1);
  ComPtr<ILayer> detail = layer.GetDetail(path.substr(0, point), false, false);
  TStaticSet& rows = *detail->GetData();
  for (rows.First(); !rows.Eof(); rows.Next())
    if (DetailPasses(*detail, rest)) return true;
  return false;
}

bool TDoBudgetClsParamController::LinesPass(ILayer& layer, const std::string& detailName) {
  // The pointer alone is enough to save the restrictions, since MapFieldsFor builds a new object
  // and leaves the old one unchanged. The field list is edited in place and therefore copied.
  const ComPtr<IVariables> values = filterValues_;
  const std::vector<THeaderField> fields = headerFields_;
  mapped_ = false;
  MapFieldsFor(layer, detailName);
  bool passes = false;
  try {
    ComPtr<ILayer> lines = OpenLinesWithRestrictions(layer, detailName);
    TStaticSet& rows = *lines->GetData();
    if (!rows.IsEmpty()) {
      ComPtr<IVariables> context = lines->GetContextParams();
      // The context is completed before the filter controller is called, because that call
      // receives nothing but the layer.
      CopyVariables(*filterValues_, *context);
      context->Remove("$Filter.ОтключитьПостФильтрацию");
      auto call = MakeCom<TParamValues>();
      call->Set_Value("Layer", ComPtr<ILayer>(lines));
      CreateController(kLayerFilter)->Execute(call.Get());
      // The rows are tested again because the filter may have emptied them. The field test guards
      // against lines that are left although the detail lacks a restricted field.
      passes = !rows.IsEmpty() && HasMappedFields(*lines);
    }
  } catch (...) {
    // Both members go back on the error path too, so one detail's renaming can't reach the next.
    filterValues_ = values;
    headerFields_ = fields;
    throw;
  }
  filterValues_ = values;
  headerFields_ = fields;
  return passes;
}

// Renames the header fields as the sources rows of the detail's layer say, and the restrictions
// with them; a field mapped to "-" restricts nothing in this detail.
void TDoBudgetClsParamController::MapFieldsFor(ILayer& layer, const std::string& detailName) {
  if (!sources_) return;
  ComPtr<ILayerFieldsDescription> description = layer.GetDescription()->Fields();
  if (!description->Find(detailName)) return;
  const int32_t type = description->Get_FieldType();
  // For type 14 the description itself names the layer alias; for type 19 it names a field of the
  // current record that holds the alias. Any other type keeps the names as they are.
  if (type != 14 && type != 19) return;
  const std::string alias =
      type == 14 ? description->Get_ClsName() : layer.GetData()->FieldByName(description->Get_ClsName()).AsString();
  TStaticSet& rows = *sources_->GetData();
  {
    TRangeGuard range(rows);
    rows.SetScope({Variant(alias)});
    for (rows.First(); !rows.Eof(); rows.Next()) {
      const std::string name = rows.FieldByName("ИмяПоля").AsString();
      for (THeaderField& field : headerFields_)
        if (CompareText(field.first, name) == 0) {
          field.second = TextOf(rows.FieldByName("ИмяПоляЗам").Value());
          mapped_ = true;
        }
    }
  }
  // Without a matching row the original restrictions stay in force unchanged, and no new object is
  // built.
  if (!mapped_) return;
  ComPtr<IVariables> original = filterValues_;
  // With fields A and B, a row turning A into X and a row giving "-" for B, the new object holds
  // "$Layer.X" with A's value and nothing for B.
  filterValues_ = CoVariables::Create();
  for (const auto& [name, replacement] : headerFields_) {
    if (replacement == "-") continue;
    CopyRestriction(*original, name, *filterValues_, replacement.empty() ? name : replacement);
  }
}

// The detail opened with the current restrictions passed into its context by this instance.
ComPtr<ILayer> TDoBudgetClsParamController::OpenLinesWithRestrictions(ILayer& layer, const std::string& detailName) {
  const uint8_t options = layer.GetLayerOptions();
  ComPtr<IController> self(this);
  // Set before the controller is connected, so that a call to Execute during GetDetail takes the
  // hand-over branch.
  mode_ = 1;
  layer.ConnectController(kPassParams, self);
  layer.SetLayerOptions(options | LayerOptions::NoLinkedFields);
  // Runs after success and failure alike; mode_ must be 0 again before this instance can accept a
  // header run.
  auto restore = [&] {
    layer.SetLayerOptions(options & ~LayerOptions::NoLinkedFields);
    layer.DisconnectController(kPassParams, self.Get());
    mode_ = 0;
  };
  ComPtr<ILayer> lines;
  try {
    lines = layer.GetDetail(detailName, false, false);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return lines;
}

bool TDoBudgetClsParamController::HasMappedFields(ILayer& lines) {
  ComPtr<ILayerFieldsDescription> description = lines.GetDescription()->Fields();
  // A header field must exist in the detail under its mapped name, so one missing field fails the
  // whole detail. Fields mapped to "-" are passed over, which matches MapFieldsFor leaving their
  // restrictions out.
  for (const auto& [name, replacement] : headerFields_) {
    if (replacement == "-") continue;
    if (!description->Find(replacement.empty() ? name : replacement)) return false;
    const int32_t role = description->Get_FieldRole();
    if (role == 4 || role == 5) return false;
  }
  return true;
}

// Releases the layer and restrictions held by the long-lived instance, and lowers running_ last,
// once the other members are back at their starting values.
void TDoBudgetClsParamController::EndRun() {
  filterValues_.Reset();
  headerFields_.clear();
  sources_.Reset();
  mapped_ = false;
  mode_ = 0;
  running_ = false;
}

}  // namespace mv
