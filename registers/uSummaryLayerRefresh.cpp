// Refilling a summary form from its calculation layer (the refresh side of uSummaryLayers.h).

#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uParsers.h"
#include "registers/uSummaryLayers.h"

namespace mv {

namespace {

constexpr const char* kSender = "TSummaryLayersHelper";
constexpr const char* kAfterOpenEvent = "ПослеОткрытияДанныхСлоя";
constexpr uint8_t kWithoutLinkedFields = 1;

// Never hands back null: when the factory yields no manager this throws, so callers use the result
// unchecked.
ComPtr<ILayersManager> Manager() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

// An empty `sourceAlias` means the whole form and passes. A named source needs the designation
// field, since nothing else tells which summary rows belong to it.
void CheckPartialUpdate(ISummaryTableInfoDef& definition, const std::string& sourceAlias) {
  if (!sourceAlias.empty() && definition.GetSourceNameField().empty())
    throw EBaseException(kSender, "В сводной форме \"" + definition.GetLayerAlias() +
                                      "\" не поддерживается частичное обновление данных из источника: не определено "
                                      "поле с именем источника");
}

// Raised by hand once the rows are in the calculation layer, so handlers get the filled layer
// together with the form.
void FireAfterOpen(ILayer& calc, ILayer& summary) {
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Слой", ComPtr<IUnknown>(&calc));
  params->Set_AsItf("Форма", ComPtr<IUnknown>(&summary));
  calc.Get_ConnectionPoints()->FireEvent(kAfterOpenEvent, params.Get());
}

// Deletes the rows in view: inserted ones vanish, saved ones stay as deletions to be written.
void DeleteRowsInView(TStaticSet& data) {
  data.SetUpdateRecordTypes(UpdateKinds::All);
  data.First();
  // Delete is not followed by Next: an inserted row vanishes and the cursor lands on another one,
  // while a saved row stays in view as deleted and the next pass steps over it.
  while (!data.Eof()) {
    if (data.GetUpdateStatus() == UpdateStatus::Deleted)
      data.Next();
    else
      data.Delete();
  }
  data.SetUpdateRecordTypes(UpdateKinds::Live);
}

// Puts a set's view, cursor and update nesting back however the work in between ends.
class TSetWork {
 public:
  // The bookmark is taken before the view is reset, so it marks the caller's row. A filter for the
  // work must be set after this constructor, which would otherwise reset it.
  explicit TSetWork(TStaticSet& data) : data_(data), position_(data.GetBookmark()) {
    data_.PushView();
    data_.ResetView(ViewReset::All);
    data_.BeginUpdate();
  }
  ~TSetWork() {
    // The caller's view comes back first, because the bookmark has to be tested against it. If the
    // marked row was deleted meanwhile, the cursor stays where the restored view leaves it.
    data_.PopView();
    if (data_.Active() && data_.BookmarkValid(position_)) data_.GotoBookmark(position_);
    data_.EndUpdate();
  }
  TSetWork(const TSetWork&) = delete;
  TSetWork& operator=(const TSetWork&) = delete;

 private:
  TStaticSet& data_;
  TBookmark position_;
};

// One source's rows grouped straight into the calculation layer.
void GroupOneSource(ILayer& summary, ISummaryTableInfoDef& definition, ISummaryTableSourceDef& sourceDef, ILayer& calc,
                    IInterfaceMap* sources) {
  const std::string alias = sourceDef.GetSourceAlias();
  // A layer the caller already holds under the source's alias is used as it is; only otherwise is
  // one created, opened in the form's context and calculated.
  ComPtr<ILayer> source = sources ? QueryAs<ILayer>(sources->Get(alias).Get()) : ComPtr<ILayer>();
  if (!source) {
    source = Manager()->CreateLayerEx(Variant(alias), kWithoutLinkedFields);
    source->Open(CreateContextForLayer(&summary).Get(), false);
    source->Calculate(nullptr, sources, false);
  }
  // The layer is opened without rows because GroupData supplies them; its own formulas are not
  // calculated on this path.
  calc.OpenEmpty();
  TStaticSet& data = *source->GetData();
  // The source may belong to the caller, so its filter and cursor are put back on leaving.
  // `source` is declared earlier and therefore outlives the guard.
  TSetWork work(data);
  data.SetUpdateRecordTypes(UpdateKinds::Live);
  calc.GetData()->GroupData(&data, BuildGroupOptions(definition, sourceDef));
  calc.GetCustomizer()->FillAllDefaultValues(calc.GetData());
  FireAfterOpen(calc, summary);
}

}  // namespace

void CalculateSummaryFromSources(ILayer& summary, ILayer& calc, IInterfaceMap* sources, bool allowUnaccepted) {
  // Open would raise the event before any figure is calculated. It is held back here, enabled
  // again on success and failure alike, and raised by hand only after a calculation that
  // succeeded.
  calc.DisableEvents(kAfterOpenEvent);
  try {
    calc.Open(CreateContextForLayer(&summary).Get(), false);
    ComPtr<IVariables> context = calc.GetContextParams();
    // Has to precede Calculate: the parameters go in under the "$SummaryLayer." prefix that
    // TAssignSourceParamsByMapping reads.
    CopySummaryLayerParams(context.Get(), summary.GetContextParams().Get());
    context->Set("$Solver.ОтключитьОптимизацию", Variant(1));
    context->Set("$Solver.ПроставитьЗначенияПоУмолчанию", Variant(1));
    if (allowUnaccepted) context->Set("$Solver.РазрешитьВыборНепринятых", Variant(1));
    ComPtr<IInterfaceMap> map(sources);
    if (!map) map = MakeCom<TInterfaceMap>();
    calc.Calculate(nullptr, map.Get(), false);
  } catch (...) {
    calc.EnableEvents(kAfterOpenEvent);
    throw;
  }
  calc.EnableEvents(kAfterOpenEvent);
  FireAfterOpen(calc, summary);
}

// Keys come first, then one ";name=sum(field)" per sum. With the sum mapping "Сумма=СуммаИсп" the
// tail is ";Сумма=sum(СуммаИсп)". A designation field joins the keys as a quoted constant, so the
// grouped rows carry the designation of their source.
std::string BuildGroupOptions(ISummaryTableInfoDef& definition, ISummaryTableSourceDef& source) {
  std::string keys = source.GetKeyMapping();
  if (const std::string field = definition.GetSourceNameField(); !field.empty())
    keys += "," + field + "=" + QuoteExprString(source.GetSourceDesignation());
  std::string options = MappingToKeysString(keys, false);
  for (const std::string& item : ReadCommaList(source.GetSumMapping()))
    options += ";" + ExtractPairName(item) + "=sum(" + ExtractPairValue(item, false) + ")";
  return options;
}

void AppendKeyAndSumRows(TStaticSet& summary, TStaticSet& calc, ILayerFieldsDescription& calcFields) {
  // The field pairs are looked up once, ahead of the row loop. Only roles 1 and 2, keys and sums,
  // are taken, and a field absent from either set is skipped without an error.
  std::vector<std::pair<TField*, TField*>> pairs;
  for (calcFields.First(); !calcFields.Eof(); calcFields.Next()) {
    const int32_t role = calcFields.Get_FieldRole();
    if (role != 1 && role != 2) continue;
    const std::string name = calcFields.Get_FieldName();
    TField* from = calc.FindField(name);
    TField* to = summary.FindField(name);
    if (from && to) pairs.emplace_back(from, to);
  }
  // Walks the calculation rows in their current view, so a filter set by FillSummaryLayer limits
  // what is copied. A null value is not assigned and leaves the field as Append made it.
  for (calc.First(); !calc.Eof(); calc.Next()) {
    summary.Append();
    for (const auto& [from, to] : pairs)
      if (!from->IsNull()) to->SetValue(from->Value());
    summary.Post();
  }
}

// `layerAlias` may name a source of the form or a primary form below one; a source wins, and a
// primary form is resolved through its source alias. Never returns null: unrelated layers end in
// the exception.
ComPtr<ISummaryTableSourceDef> TSummaryLayersHelper::FindSourceDef(const std::string& summaryAlias,
                                                                  const std::string& layerAlias) {
  if (auto source = FindSummarySourceDef(summaryAlias, layerAlias)) return source;
  if (auto primary = FindPrimaryFormDef(summaryAlias, layerAlias))
    if (auto source = FindSummarySourceDef(summaryAlias, primary->GetSourceAlias())) return source;
  throw EBaseException(kSender, "Обновление сводной формы \"" + summaryAlias + "\" из слоя \"" + layerAlias +
                                    "\" невозможно: слои не связаны");
}

// Loads the form's rows, refills them and commits. A context that is passed in is itself changed,
// as the row condition is set in it; `calc` returns the calculation layer used.
void TSummaryLayersHelper::RefreshSummaryLayer(const std::string& summaryAlias, IVariables* context,
                                               const std::string& sourceAlias, ComPtr<ILayer>& calc) {
  ComPtr<ISummaryTableInfoDef> definition = RequireSummaryDef(summaryAlias);
  CheckPartialUpdate(*definition, sourceAlias);
  ComPtr<ILayer> summary = Manager()->CreateLayerEx(Variant(summaryAlias), kWithoutLinkedFields);
  ComPtr<IVariables> variables = context ? ComPtr<IVariables>(context) : CoVariables::Create();
  ComPtr<ISummaryTableSourceDef> source;
  if (const std::string field = definition->GetSourceNameField(); !field.empty()) {
    // FillSummaryLayer deletes whatever Open loads, so the condition protects the other rows:
    // those of other sources in a partial refresh, those without a designation in a full one.
    if (!sourceAlias.empty()) {
      source = FindSourceDef(summaryAlias, sourceAlias);
      variables->Set("$Layer." + field, Variant(QuoteExprString(source->GetSourceDesignation())));
    } else {
      variables->Set("Condition", Variant(field + " is not null"));
    }
  }
  summary->Open(variables.Get(), true);
  FillSummaryLayer(*summary, *definition, "", calc, nullptr, source.Get());
  // Reached only when the fill ended without an exception, so a failed refresh commits nothing.
  summary->CommitUpdates(false);
}

// Works on the rows already held by `summary` and does not commit them; that is left to the
// caller.
void TSummaryLayersHelper::UpdateSummaryFromSources(ILayer& summary, ComPtr<ILayer>& calc, const std::string& sourceAlias,
                                                    IInterfaceMap* sources, const std::string& filter) {
  const std::string alias = summary.GetDescription()->Get_Alias();
  ComPtr<ISummaryTableInfoDef> definition = RequireSummaryDef(alias);
  CheckPartialUpdate(*definition, sourceAlias);
  TStaticSet& data = *summary.GetData();
  TSetWork work(data);
  ComPtr<ISummaryTableSourceDef> source;
  if (const std::string field = definition->GetSourceNameField(); !field.empty()) {
    std::string rows;
    if (!sourceAlias.empty()) {
      source = FindSourceDef(alias, sourceAlias);
      rows = field + " = " + QuoteExprString(source->GetSourceDesignation());
    } else {
      rows = field + " is not null";
    }
    // With the field "Источник", the designation "Ф1" and the filter "Год=5" this gives "(Источник
    // = 'Ф1')and(Год=5)". The brackets keep an "or" inside `filter` from widening the row
    // condition.
    data.SetFilter(filter.empty() ? rows : "(" + rows + ")and(" + filter + ")");
    data.SetFiltered(true);
  }
  FillSummaryLayer(summary, *definition, filter, calc, sources, source.Get());
}

void TSummaryLayersHelper::FillSummaryLayer(ILayer& summary, ISummaryTableInfoDef& definition, const std::string& filter,
                                            ComPtr<ILayer>& calc, IInterfaceMap* sources,
                                            ISummaryTableSourceDef* source) {
  TStaticSet& data = *summary.GetData();
  // Deletes only what the caller's condition or filter left in view. `calc` then receives a new
  // layer, filled by grouping when one source is given and by the form's formulas when `source` is
  // null.
  DeleteRowsInView(data);
  calc = CreateCalcLayer(definition.GetLayerAlias());
  if (source)
    GroupOneSource(summary, definition, *source, *calc, sources);
  else
    CalculateSummaryFromSources(summary, *calc, sources, true);
  TStaticSet& calcData = *calc->GetData();
  // The filter is left on, so the caller gets `calc` back narrowed to the rows that were copied.
  if (!filter.empty()) {
    calcData.SetFilter(filter);
    calcData.SetFiltered(true);
  }
  TPositionGuard position(data);
  data.BeginUpdate();
  try {
    AppendKeyAndSumRows(data, calcData, *calc->GetDescription()->Fields());
  } catch (...) {
    data.EndUpdate();
    throw;
  }
  data.EndUpdate();
}

}  // namespace mv
