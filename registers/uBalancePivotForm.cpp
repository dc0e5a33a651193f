/*
 * Prepares a summary-form table for balancing, computes how much of each sum its sources already
 * hold, and finds and filters the source layer behind a detail tab. The controllers hold no state
 * of their own: input and results travel in the parameter object, and what must outlive a call
 * sits in the layers and their context. The preparing controller has to run first, because the
 * recalculation addresses the Dist and NotDist columns by name. Filtering a source saves its
 * earlier filter in that layer's context, and the restoring controller later reads it back from a
 * flat list of layers.
 */
#include "registers/uBalancePivotForm.h"

#include <climits>
#include <set>

#include "amendments/uTruncTableModel.h"
#include "amendments/uTruncTableUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uEnumStore.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uSetScopes.h"
#include "registers/uSummaryLayers.h"

namespace mv {

namespace {

// For the k-th sum a = 900000000 + k × 1000000. The first sum has Dist at 901000000 and NotDist at
// 911000000, the ninth has 909000000 and 919000000, so the single columns at 900000000 and
// 910000000 stay free.
constexpr int32_t kBalanceBase = 900'000'000;
constexpr int32_t kSumStep = 1'000'000;
constexpr int32_t kNotDistOffset = 10'000'000;
constexpr int32_t kUndistributedPosition = 910'000'000;
// Looked up by name at run time and not registered by RegisterBalancePivotFormControllers, so it
// has to be available from elsewhere before a recalculation.
constexpr const char* kSumNamesController = "Платформа.СводныеФормы.БалансировкаСводныхФорм.ПолучитьИменаПолейСуммСводнойФормы";

// Throws when the class cannot be created, so callers use the result without testing it.
ComPtr<ILayersManager> Manager() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

// The alias "Алиас" names: a text, or the string value a detail tab carries, given as the object
// or as its handle (what a tab view's "ТекущийОбъект" reads); Null for none.
Variant AliasParam(IParamValues* params) {
  const Variant alias = params->Get_Value("Алиас");
  if (alias.IsNullOrEmpty() || alias.IsString()) return alias;
  if (auto box = QueryAs<IValueBox>(alias.IfUnknown())) return box->Value();
  // An integer is taken as a handle, never as an alias in itself; one that does not resolve to a
  // value box ends as Null, which the callers treat as no alias.
  if (alias.Type() == VarType::Int32 || alias.Type() == VarType::Int64)
    if (auto* box = ResolveHandleAs<IValueBox>(alias.AsInt64())) return box->Value();
  return Variant::Null();
}

// The result can be empty, so callers for which the layer is optional test it or fall back to
// another layer.
ComPtr<ILayer> LayerParam(IParamValues* params, const char* name) {
  return QueryAs<ILayer>(params->Get_AsItf(name).Get());
}

// The items of a sum-field list ("," or ";"), each a plain identifier, at most nine.
std::vector<std::string> SumFieldList(const std::string& caller, std::string text) {
  // Both separators are brought to the comma before splitting, and of a pair only the name counts:
  // "A; B=x,,C" gives A, B and C, the blank item being skipped. Order matters, since the place in
  // the list is the k that fixes a sum's column positions and IDs.
  ReplaceTextAll(text, ";", ",");
  std::vector<std::string> sums;
  for (const std::string& item : ReadCommaList(text)) {
    const std::string name = Trim(ExtractPairName(item));
    if (name.empty()) continue;
    CheckSumFieldName(caller, name);
    sums.push_back(name);
  }
  // A tenth sum would put its Dist column on the undistributed sum's position.
  if (sums.size() > kMaxBalanceSums)
    throw EIllegalArgumentException(caller, caller + ": в таблице балансировки не более " + std::to_string(kMaxBalanceSums) +
                                                " полей сумм");
  return sums;
}

// Gives the comma list that LockFieldsInRangeExcept takes as its exceptions; no names give an
// empty text.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// Adds the two columns of one sum and links them for the "ActiveSub" handler: the sum is its
// Value1 and Dist its Value2, both pointing at the ID of NotDist. For a = 901000000 the IDs are
// -901200000 for NotDist and -901300001 for Dist. The three ID expressions for NotDist must stay
// equal, or the handler loses its operands.
void AddDistributionColumns(ILayerFieldsDescription& fields, int32_t a, const std::string& sum, const std::string& caption) {
  TNewColumn notDist;
  notDist.id = -(a + 200'000);
  notDist.name = sum + "NotDist";
  notDist.label = caption;
  notDist.position = a + kNotDistOffset;
  notDist.handler = "ActiveSub";
  notDist.aggregate = "sum";
  AppendColumn(fields, notDist);
  // Dist starts as a copy, so it shares the caption and the "sum" aggregate; the handler is
  // cleared because Dist is an operand here, filled by MergeDistributedSums.
  TNewColumn dist = notDist;
  dist.id = -(a + 300'000) - 1;
  dist.name = sum + "Dist";
  dist.position = a;
  dist.handler.clear();
  dist.linkedField = -(a + 200'000);
  dist.linkedName = "Value2";
  AppendColumn(fields, dist);
  // Find also puts the description on the found field, and the edit below changes that current
  // field, so nothing may move it in between.
  if (!fields.Find(sum)) throw EBaseException("uTruncTable", "uTruncTable.AppendColumnForOperData: не найдено поле " + sum);
  fields.Edit();
  fields.Set_LinkedField(-(a + 200'000));
  fields.Set_LinkedName("Value1");
  fields.Post();
}

// The ID is the negated position, -900000000 or -910000000, which keeps clear of the per-sum IDs
// because those carry a further 200000 or 300000.
void AddBalanceColumn(ILayerFieldsDescription& fields, int32_t position, const std::string& name, const std::string& label) {
  TNewColumn column;
  column.id = -position;
  column.name = name;
  column.label = label;
  column.role = 3;
  column.readOnly = ReadOnlyCode::Editable;
  column.position = position;
  AppendColumn(fields, column);
}

// "<Планирование.ПлановыйГод> год", "<Планирование.ПлановыйГод1> год", …
std::string DistributionCaption(size_t k) {
  return "<Планирование.ПлановыйГод" + (k == 1 ? std::string() : std::to_string(k - 1)) + "> год";
}

// Every occurrence of `pattern`, matched case-sensitively.
void ReplaceExact(std::string& text, const std::string& pattern, const std::string& replacement) {
  // The search goes on behind the inserted text. Turning "Year=" into "BaseYear=" puts the pattern
  // back into the text, and searching from the same place again would never end.
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + replacement.size()))
    text.replace(at, pattern.size(), replacement);
}

// The header of a detail layer, as its handlers answer "ПолучитьСлойЗаголовка".
ComPtr<ILayer> HeaderOf(ILayer& detail) {
  // The event's handlers answer by writing "Заголовок" into the same parameter object. If none
  // does, the result is empty: TBAUnionSourcesList takes that as an error,
  // TBAGetCurrentDetailByAlias just goes on.
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Детализация", ComPtr<IUnknown>(&detail));
  detail.Get_ConnectionPoints()->FireEvent("ПолучитьСлойЗаголовка", params.Get());
  return QueryAs<ILayer>(params->Get_AsItf("Заголовок").Get());
}

// The layers of a forms list: layers as they are; a nested map of primary forms makes the layer
// of its key, calculated from them.
ComPtr<IInterfaceMap> OpenFormsMap(IStringKeyMap& forms, ILayer& table) {
  // Builds a new map and leaves the given one as it is. Values that are neither a layer nor a map
  // of forms are dropped, so the result may hold fewer keys than the list.
  auto layers = MakeCom<TInterfaceMap>();
  for (const std::string& key : forms.Keys()) {
    ComPtr<IUnknown> value = forms.Get(key);
    if (auto layer = QueryAs<ILayer>(value.Get())) {
      layers->Put(key, layer);
    } else if (auto nested = QueryAs<IStringKeyMap>(value.Get())) {
      auto primaries = MakeCom<TInterfaceMap>();
      for (const std::string& primary : nested->Keys()) primaries->Put(primary, nested->Get(primary));
      // The map key doubles as the alias of the computed layer. It is opened in the balancing
      // table's context before it is calculated from the primary forms.
      ComPtr<ILayer> computed = Manager()->CreateLayer(Variant(key));
      computed->Open(CreateContextForLayer(&table).Get(), false);
      computed->Calculate(nullptr, primaries.Get(), false);
      layers->Put(key, computed);
    }
  }
  return layers;
}

// Key fields go into an option text: only plain identifiers may.
std::string CheckedKeys(const std::string& caller, const std::string& keys) {
  // The whole text is returned unchanged once each item has passed. The check matters because
  // MergeDistributedSums puts the keys into an option text split by ";", where a stray separator
  // would start another option.
  for (const std::string& item : ReadCommaList(keys)) CheckSumFieldName(caller, Trim(item));
  return keys;
}

// Each pair names the target column first and the calculated field second. For keys "Code" and
// sums A and B the options are "insert=false;default=false;keys=Code;ADist=A;BDist=B".
void MergeDistributedSums(TStaticSet& table, TStaticSet& calc, const std::string& keys, const std::vector<std::string>& sums) {
  std::string pairs;
  for (const std::string& sum : sums) pairs += ";" + sum + "Dist=" + sum;
  table.GroupData(&calc, "insert=false;default=false;keys=" + keys + pairs);
}

// Must follow MergeDistributedSums, whose Dist values it subtracts. A sum of 100 with 30 in the
// sources leaves 70; with 130 in the sources it leaves -30, as nothing cuts the result off at
// zero. The walk leaves the table at its end, so the caller has to hold the row position.
void RecalcNotDistributed(TStaticSet& table, const std::vector<std::string>& sums) {
  std::vector<std::pair<TField*, std::pair<TField*, TField*>>> columns;
  // The fields are looked up once, before the walk, and their pointers are used for each row; the
  // table's fields must not be rebuilt while the loop runs.
  for (const std::string& sum : sums)
    columns.push_back({&table.FieldByName(sum + "NotDist"), {&table.FieldByName(sum), &table.FieldByName(sum + "Dist")}});
  for (table.First(); !table.Eof(); table.Next()) {
    table.Edit();
    for (auto& [notDist, parts] : columns) {
      // The guard covers just this one assignment, as it is destroyed at the end of each pass.
      TFieldWriteGuard writable(*notDist);
      notDist->SetAsFloat(parts.first->AsFloat() - parts.second->AsFloat());
    }
    table.Post();
  }
}

// The detail layer's own filter before balancing filtered it, kept once.
void KeepOriginalFilter(ILayer& detail) {
  ComPtr<IVariables> context = detail.GetContextParams();
  // The test is for the entry, not for its text: an unfiltered layer stores an empty text, and
  // that counts as kept. Without this return, moving to another summary row would overwrite the
  // layer's own filter with a balancing filter.
  if (context->Has(kOriginalSourceFilter)) return;
  TStaticSet& data = *detail.GetData();
  context->Set(kOriginalSourceFilter, Variant(data.Filtered() ? data.Filter() : std::string()));
}

// The sources layer's row of the summary row's designation ("Источник"), without regard to case.
TStaticSet& LocateSourceRow(ILayer& sources, ILayer& summary) {
  // The returned set is the sources layer's own data, left standing on the found row. Callers read
  // fields from that row, so the sources layer must not be moved before they have finished.
  TStaticSet& rows = *sources.GetData();
  const Variant designation = summary.GetData()->FieldByName("Источник").Value();
  if (designation.IsNullOrEmpty() || !rows.Locate("ОбозначениеИсточника", designation, {true}))
    throw EBaseException("TGetCurrentDetailByAlias", "не могу определить слой источник для сводной формы");
  return rows;
}

}  // namespace

// --- the table ---

void TPrepareBalancePivotFormTable::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Таблица", "ПоляСумм"});
  ComPtr<ILayer> table = LayerParam(params, "Таблица");
  const std::vector<std::string> sums = SumFieldList(ClassName(), params->Get_AsString("ПоляСумм"));
  TStaticSet& data = *table->GetData();
  // The rows are copied aside while the table is still open, because changing the field
  // description means closing and rebuilding it; they are pumped back at the end.
  TStaticSet rows;
  rows.AssignFields(data);
  rows.Open();
  rows.PumpData(data, UpdateStatus::Unmodified);
  data.Close();
  ComPtr<ILayerFieldsDescription> fields = table->GetDescription()->Fields();
  // Locks the whole int32 range of fields except the planned sums. It comes before the new columns
  // are added, so they keep the access they are created with.
  LockFieldsInRangeExcept(*fields, INT32_MIN, INT32_MAX, JoinNames(sums));
  for (size_t k = 1; k <= sums.size(); ++k)
    AddDistributionColumns(*fields, kBalanceBase + static_cast<int32_t>(k) * kSumStep, sums[k - 1], DistributionCaption(k));
  AddBalanceColumn(*fields, kBalanceBase, "РаспредСумма", "Распределенная сумма");
  AddBalanceColumn(*fields, kUndistributedPosition, "НеРаспредСумма", "Не распределенная сумма");
  // Find leaves the description on the field that Delete then removes; names the form does not
  // have are passed over.
  for (const char* name : {"Author", "CreaterUser", "CreateDate", "UpdaterUser", "UpdateDate"})
    if (fields->Find(name)) fields->Delete();
  // Rebuilds the layer from the changed description, so every column has to be added, linked or
  // dropped before this call.
  table->Customize(table->GetLayerOptions());
  table->GetCustomizer()->SetEditMode(2);
  data.SetIndexFieldNames("");
  for (const std::string& sum : sums) SetReverseLinkForField(*table, sum);
  if (!data.Active()) data.Open();
  // The rows come back as unmodified, so refilling the table does not make them look like edits.
  data.PumpData(rows, UpdateStatus::Unmodified);
}

void TRecalcPivotTableSumBySources::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СводныйСлой", "НастройкиСвФорм", "СписокФорм", "КлючиГруппировки"});
  ComPtr<ILayer> table = LayerParam(params, "СводныйСлой");
  ComPtr<ILayer> original = LayerParam(params, "СводныйСлойИсх");
  // Without a separate original form the table itself supplies the context and the parameters of
  // the calculation.
  if (!original) original = table;
  auto forms = QueryAs<IStringKeyMap>(params->Get_AsItf("СписокФорм").Get());
  if (!forms) throw EIllegalArgumentException(ClassName(), "\"СписокФорм\" не является картой форм");
  const std::string keys = CheckedKeys(ClassName(), params->Get_AsString("КлючиГруппировки"));
  TStaticSet& data = *table->GetData();
  // Both guards live to the end of the method, including the early return and any exception. They
  // are destroyed in reverse order: the update bracket closes first, then the position guard.
  TPositionGuard position(data);
  TSetUpdateBracket updating(data);
  ComPtr<IInterfaceMap> layers = OpenFormsMap(*forms, *table);
  if (const std::string extension = params->Get_AsString("Расширение"); !extension.empty()) {
    // The extension works on a clone, so the opened layers replace "СписокФорм" for it alone and
    // the caller's parameters keep the original list. It must answer in "Источники", as
    // TBAUnionSourcesList does; that map then replaces the opened layers in the calculation.
    auto copy = QueryAs<IParamValues>(params->Clone().Get());
    copy->Set_AsItf("СписокФорм", layers);
    CreateController(extension)->Execute(copy.Get());
    layers = QueryAs<IInterfaceMap>(copy->Get_AsItf("Источники").Get());
  }
  ComPtr<ILayer> calc = MakeCom<TSummaryLayersHelper>()->CreateCalcLayer(table->GetDescription()->Get_Alias());
  calc->Open(CreateContextForLayer(original.Get()).Get(), false);
  // The form's parameters and the solver switch go into the context after Open and before
  // Calculate, so that the calculation runs with them.
  CopySummaryLayerParams(calc->GetContextParams().Get(), original->GetContextParams().Get());
  calc->GetContextParams()->Set("$Solver.ОтключитьОптимизацию", Variant(1));
  calc->Calculate(nullptr, layers.Get(), false);
  auto names = MakeCom<TParamValues>();
  names->Set_Value("НастройкиСвФорм", params->Get_Value("НастройкиСвФорм"));
  CreateController(kSumNamesController)->Execute(names.Get());
  // With no sum names there is nothing to merge, and the table keeps the values it had.
  if (!names->HasValue("ПоляСумм")) return;
  const std::vector<std::string> sums = SumFieldList(ClassName(), names->Get_AsString("ПоляСумм"));
  // The table needs a Dist and a NotDist column for each name returned here, so these names have
  // to agree with the "ПоляСумм" it was prepared with.
  MergeDistributedSums(data, *calc->GetData(), keys, sums);
  RecalcNotDistributed(data, sums);
}

// --- the forms lists ---

void TBAUnionSourcesList::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СписокФорм", "СводныйСлойИсх"});
  auto forms = QueryAs<IInterfaceMap>(params->Get_AsItf("СписокФорм").Get());
  ComPtr<ILayer> original = LayerParam(params, "СводныйСлойИсх");
  // A missing original form gives an empty header and so ends in the same exception as a missing
  // list of forms.
  ComPtr<ILayer> header = original ? HeaderOf(*original) : ComPtr<ILayer>();
  if (!forms || !header) throw EIllegalArgumentException(ClassName(), "не заданы список форм или заголовок сводной формы");
  ComPtr<ILayer> inputs = header->GetDetail("ФормыВвода", false, false);
  TStaticSet& rows = *inputs->GetData();
  auto result = MakeCom<TInterfaceMap>();
  for (int32_t i = 0; i < forms->Count(); ++i) {
    const std::string key = forms->Key(i);
    auto layer = QueryAs<ILayer>(forms->Value(i).Get());
    if (!layer) continue;
    // A form whose key is not among the header's input forms passes through under its own key and
    // is not united with others.
    if (!rows.Locate("NaturalKey", Variant(key), {true})) {
      result->Put(key, layer);
      continue;
    }
    // Forms that share an alias share one layer. If keys K1 and K2 both have the alias F, the
    // result holds a single entry F with the rows of both, pumped in one form after the other.
    const std::string alias = rows.FieldByName("АлиасФормы").AsString();
    auto united = QueryAs<ILayer>(result->Get(alias).Get());
    if (!united) {
      // A layer of its own: the prototype is shared by every layer of that ID.
      united = Manager()->CreateLayer(Variant(layer->GetLayerID()));
      united->OpenEmpty();
      result->Put(alias, united);
    }
    united->GetData()->PumpData(*layer->GetData(), UpdateStatus::Unmodified);
  }
  params->Set_AsItf("Источники", result);
}

// Nested maps are opened one level deep and their outer key disappears: A → layer, B → {B1, B2}
// becomes A, B1, B2. Outer values that are neither a layer nor a map are left out, and a missing
// list gives an empty map, so "СписокФормЛинейный" is set either way.
void TGetFormListLinerial::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СписокФорм"});
  auto forms = QueryAs<IStringKeyMap>(params->Get_AsItf("СписокФорм").Get());
  auto flat = MakeCom<TStringKeyMap>();
  if (forms) {
    for (const std::string& key : forms->Keys()) {
      ComPtr<IUnknown> value = forms->Get(key);
      if (QueryAs<ILayer>(value.Get())) {
        flat->Put(key, value);
      } else if (auto nested = QueryAs<IStringKeyMap>(value.Get())) {
        for (const std::string& inner : nested->Keys()) flat->Put(inner, nested->Get(inner));
      }
    }
  }
  params->Set_AsItf("СписокФормЛинейный", flat);
}

// --- the detail tabs ---

std::vector<std::string> RemapKeyMapping(const std::vector<std::string>& keyItems, const std::string& primaryMapping) {
  std::vector<std::string> primary = ReadCommaList(primaryMapping);
  for (const std::string& item : keyItems) {
    const std::string summaryField = ExtractPairName(item);
    const std::string sourceField = ExtractPairValue(item, true);
    for (std::string& target : primary) {
      if (!SameText(ExtractPairName(target), sourceField)) continue;
      ReplaceExact(target, sourceField + "=", summaryField + "=");
      break;
    }
  }
  return primary;
}

// For the mapping "Code=SrcCode,Year" and a row with no Code and Year 2024 the result is "(SrcCode
// is null) and (Year=2024) ". An empty mapping gives an empty text without the trailing blank. The
// summary layer must already stand on the wanted row.
std::string BuildSourceFilter(ILayer& summary, const std::string& keyMapping, const std::string& primaryMapping) {
  std::vector<std::string> items = ReadCommaList(keyMapping);
  if (!primaryMapping.empty()) items = RemapKeyMapping(items, primaryMapping);
  TStaticSet& row = *summary.GetData();
  std::string filter;
  for (const std::string& item : items) {
    const std::string summaryField = Trim(ExtractPairName(item));
    const std::string detailField = Trim(ExtractPairValue(item, true));
    TField& value = row.FieldByName(summaryField);
    filter += filter.empty() ? "" : " and ";
    // An empty key needs its own "is null" form, since comparing with "=" does not find null
    // values.
    filter += value.IsNull() ? "(" + detailField + " is null)" : "(" + detailField + "=" + ExprLiteral(value.Value()) + ")";
  }
  return filter.empty() ? filter : filter + " ";
}

void ApplySourceFilter(ILayer* detail, ILayer& summary, const std::string& keyMapping, const std::string& primaryMapping) {
  if (!detail) return;
  // Has to come before SetFilter, or the balancing filter would be saved as the layer's own.
  KeepOriginalFilter(*detail);
  ComPtr<IVariables> context = detail->GetContextParams();
  // This entry is removed for good: TRestoreSourceFilters brings back just the data filter.
  if (context->Has("$Grid.ColumnFiltersStr")) context->Remove("$Grid.ColumnFiltersStr");
  TStaticSet& data = *detail->GetData();
  data.SetFilter(BuildSourceFilter(summary, keyMapping, primaryMapping));
  data.SetFiltered(true);
}

void TGetCurrentDetailByAlias::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Алиас", "СписокФорм", "НастройкиСвФорм"});
  const Variant alias = AliasParam(params);
  if (alias.IsNullOrEmpty()) {
    params->Set_Value("Слой", Variant());
    return;
  }
  if (const std::string extension = params->Get_AsString("Расширение"); !extension.empty()) {
    // The extension gets the caller's own parameters and has to leave the layer in "Слой", which
    // is read back below for filtering.
    CreateController(extension)->Execute(params);
  } else {
    auto forms = QueryAs<IStringKeyMap>(params->Get_AsItf("СписокФорм").Get());
    params->Set_AsItf("Слой", forms ? forms->Get(alias.AsString()) : ComPtr<IUnknown>());
  }
  ComPtr<ILayer> summary = LayerParam(params, "СвоФорма");
  auto settings = QueryAs<IEntity>(params->Get_AsItf("НастройкиСвФорм").Get());
  ComPtr<ILayer> sources = settings ? QueryAs<ILayer>(settings->Get_AttributeValue("Источники").IfUnknown()) : nullptr;
  if (!summary || !sources) throw EBaseException(ClassName(), "не могу определить слой источник для сводной формы");
  // Puts the sources layer on the row of the current summary row; the key mapping and the
  // "ПервичныеФормы" detail are both taken after that.
  TStaticSet& source = LocateSourceRow(*sources, *summary);
  const std::string keyMapping = source.FieldByName("МаппингКлючей").AsString();
  std::string primaryMapping;
  // A computed source shows its primary forms in the tabs, and their fields differ from those of
  // the source, so the form's own mapping is needed to translate the keys.
  if (source.FieldByName("ЭтоВычислимыйИсточник").AsInteger() > 0) {
    ComPtr<ILayer> primaries = sources->GetDetail("ПервичныеФормы", false, false);
    TStaticSet& rows = *primaries->GetData();
    // The tab's own primary form; the current row only when the list does not name it.
    rows.Locate("АлиасПервичнойФормы", alias, {true});
    primaryMapping = rows.IsEmpty() ? std::string() : rows.FieldByName("МаппингКлючей").AsString();
  }
  // If no layer was found for the alias, "Слой" stays empty and no filter is set.
  ApplySourceFilter(LayerParam(params, "Слой").Get(), *summary, keyMapping, primaryMapping);
}

void TBAGetCurrentDetailByAlias::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Алиас", "СписокФорм", "ИсхСвФорма", "СвоФорма", "НастройкиСвФорм"});
  if (ComPtr<ILayer> original = LayerParam(params, "ИсхСвФорма"))
    if (ComPtr<ILayer> header = HeaderOf(*original)) header->GetDetail("ФормыВвода", false, false);
  const Variant alias = AliasParam(params);
  if (alias.IsNullOrEmpty()) {
    params->Set_Value("Слой", Variant());
    return;
  }
  ComPtr<ILayer> summary = LayerParam(params, "СвоФорма");
  TStaticSet& row = *summary->GetData();
  // The list is keyed by four comma-joined parts: alias, method code, name of the obligation
  // status and kind code. Alias F with codes 2 and 5 and a status named X looks for "F,2,X,5".
  // Whoever fills the list must build its keys in exactly this form.
  const std::string key =
      alias.AsString() + "," + std::to_string(row.FieldByName("Код_Методика").AsInteger()) + "," +
      Manager()->GetEnumStore().GetValueNameByEnumName("Планирование.СтатусОбязательств",
                                                       static_cast<int32_t>(row.FieldByName("Код_СтатусОб").AsInteger())) +
      "," + std::to_string(row.FieldByName("Код_ВидБА").AsInteger());
  auto forms = QueryAs<IStringKeyMap>(params->Get_AsItf("СписокФорм").Get());
  // Sets no filter itself; when this controller runs as the extension of TGetCurrentDetailByAlias,
  // the filtering follows there.
  params->Set_AsItf("Слой", forms ? forms->Get(key) : ComPtr<IUnknown>());
}

void TRestoreSourceFilters::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СписокФормЛинейный"});
  auto forms = QueryAs<IStringKeyMap>(params->Get_AsItf("СписокФормЛинейный").Get());
  if (!forms) return;
  for (const std::string& key : forms->Keys()) {
    // Entries that are not layers are skipped, nested maps included, so the list has to be
    // flattened first, as TGetFormListLinerial does.
    auto layer = QueryAs<ILayer>(forms->Get(key).Get());
    if (!layer) continue;
    ComPtr<IVariables> context = layer->GetContextParams();
    if (!context->Has(kOriginalSourceFilter)) continue;
    const std::string filter = context->Get(kOriginalSourceFilter).AsString();
    // With the entry gone, the next balancing saves the layer's filter afresh instead of finding
    // this old one.
    context->Remove(kOriginalSourceFilter);
    TStaticSet& data = *layer->GetData();
    data.SetFilter(filter);
    // An empty saved text means the layer was not filtered before, so filtering is switched off.
    data.SetFiltered(!filter.empty());
  }
}

void TRestoreEditModeForSources::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СписокИсточников"});
  auto sources = QueryAs<IStringKeyMap>(params->Get_AsItf("СписокИсточников").Get());
  if (!sources) return;
  // Applies to each layer of the list, whether or not balancing touched it; other values are
  // skipped.
  for (const std::string& key : sources->Keys())
    if (auto layer = QueryAs<ILayer>(sources->Get(key).Get())) layer->GetCustomizer()->SetEditMode(1);
}

void RegisterBalancePivotFormControllers() {
  // One instance is registered per name and serves its calls, so these classes must not keep data
  // between calls.
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  const std::string prefix = kBalancePrefix;
  registrator->RegisterInstance(prefix + "ПодготовитьТаблицуБалансировки", MakeCom<TPrepareBalancePivotFormTable>());
  registrator->RegisterInstance(prefix + "ПолучитьСлойПоАлиасуИзСпискаФорм", MakeCom<TGetCurrentDetailByAlias>());
  registrator->RegisterInstance("ПланированиеБА.ГРБСБА.ПолучитьСлойПоАлиасуИзСпискаФорм", MakeCom<TBAGetCurrentDetailByAlias>());
  // The name ends in "ФОрме", as metadata writes it.
  registrator->RegisterInstance(prefix + "ПересчитатьРаспределенныеСуммыВСводнойФОрме",
                                MakeCom<TRecalcPivotTableSumBySources>());
  registrator->RegisterInstance("ПланированиеБА.ГРБСБА.БалансировкаСводныхФормПересчитатьРаспределенныеСуммы",
                                MakeCom<TBAUnionSourcesList>());
  registrator->RegisterInstance(prefix + "ПолучитьСписокФормВЛинейномВиде", MakeCom<TGetFormListLinerial>());
  registrator->RegisterInstance(prefix + "ВосстановитьФильтрыИсточников", MakeCom<TRestoreSourceFilters>());
  registrator->RegisterInstance(prefix + "ВосстановитьРежимРедактированияИсточников", MakeCom<TRestoreEditModeForSources>());
}

}  // namespace mv
