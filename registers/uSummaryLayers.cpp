/*
 * Derives two in-memory layers from a summary form: a calculation layer, whose formulas fetch and
 * add up the figures of the sources, and a control layer, which sets the form's figures beside the
 * calculated ones and checks the difference. Each is registered once as a prototype, from which
 * later calls create layers. TCalcBuilder first marks fields for removal, lets the sources claim
 * those they need, and removes the rest last. The control prototype is cloned from the calculation
 * one, which must therefore exist first. Two controllers pass the form's parameters on by way of
 * names prefixed "$SummaryLayer.".
 */
#include "registers/uSummaryLayers.h"

#include <fmt/format.h>

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerChecker.h"
#include "engine/fields/uLayerCheckerItf.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uAssignParamsEventItf.h"

namespace mv {

namespace {

constexpr const char* kSender = "TSummaryLayersHelper";
// The distance between neighbouring fields in the control layer. The two value offsets below are
// smaller than one step, so the columns of one sum stay together ahead of the next field.
constexpr int32_t kPositionStep = 10'000'000;
constexpr int32_t kSummaryValueOffset = 100'000;
constexpr int32_t kCalcValueOffset = 200'000;
constexpr int32_t kAuxiliaryPosition = 990'000'000;
// A temporary role: MarkKeyField and AddTermToSumFormula overwrite it, and RemoveUnmarked deletes
// the fields that still have it.
constexpr int32_t kRemoveMark = -2;
// Fields the calculation layer has no use for go at once, before the key and sum fields are marked.
constexpr int32_t kDropMark = -1000;

namespace Role {
constexpr int32_t Key = 1;
constexpr int32_t Sum = 2;
// A helper field with one part of a sum. The control layer drops these, since it reads finished
// totals.
constexpr int32_t Term = 3;
constexpr int32_t Auxiliary = 5;
}  // namespace Role

ComPtr<ILayersManager> Manager() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

[[noreturn]] void FieldMissing(const std::string& field, const std::string& alias) {
  throw EBaseException(kSender, "Не найдено поле \"" + field + "\" в сводной форме \"" + alias + "\"");
}

void SetDescriptionColumn(TStaticSet& row, const char* column, const Variant& value) {
  // A column the description lacks is passed over silently.
  if (TField* field = row.FindField(column)) field->SetValue(value);
}

// Removes every field description of the role (filter, clear, unfilter).
void RemoveFieldsOfRole(ILayerFieldsDescription& fields, int32_t role) {
  TStaticSet& data = fields.Data();
  // The filter has to be on before Clear, as it confines the removal to one role. A filter the
  // caller had set is not restored; the set ends up unfiltered.
  data.SetFilter("FieldRole=" + std::to_string(role));
  data.SetFiltered(true);
  data.Clear();
  data.SetFiltered(false);
  data.SetFilter("");
}

// Builds the calculation layer's description over a clone of the summary form's.
class TCalcBuilder {
 public:
  // Keeps a reference to the definition, which must outlive the builder, and edits the fields of
  // the passed description in place.
  TCalcBuilder(ISummaryTableInfoDef& definition, ILayerDescription& description)
      : definition_(definition), alias_(definition.GetLayerAlias()), fields_(description.Fields()) {}

  // Strips the cloned fields of their own formulas, links and handlers and marks them for removal.
  // No field is claimed as key or sum yet; AddSource does that afterwards.
  void KeepKeysAndSums() {
    TStaticSet& data = fields_->Data();
    // The walk follows the stored order, so the positions it changes do not move rows under it.
    const std::string index = data.IndexFieldNames();
    data.SetIndexFieldNames("");
    data.SetUpdateRecordTypes(UpdateKinds::All);
    for (fields_->First(); !fields_->Eof(); fields_->Next()) {
      if (data.GetUpdateStatus() == UpdateStatus::Deleted) continue;
      const int32_t role = fields_->Get_FieldRole();
      const int32_t type = fields_->Get_FieldType();
      fields_->Edit();
      // Only the role changes here. The rows are removed after the loop, so that the walk does not
      // lose its place.
      if (role == 3 || role == 4 || role == 5 || (type >= 13 && type <= 17) || type == 19) {
        fields_->Set_FieldRole(kDropMark);
      } else {
        fields_->Set_Formula("");
        fields_->FieldByName("LinkedField").Clear();
        fields_->Set_HandlerName("");
        fields_->Set_LinkedName("");
        fields_->Set_Required(false);
        // Integer division rounds down to a whole step: 23,456,789 becomes 20,000,000.
        fields_->Set_FieldPosition(fields_->Get_FieldPosition() / kPositionStep * kPositionStep);
        // A field whose role is 0 or less gets no mark and so survives RemoveUnmarked without
        // being claimed.
        if (role > 0) fields_->Set_FieldRole(kRemoveMark);
      }
      fields_->Post();
    }
    data.SetUpdateRecordTypes(UpdateKinds::Live);
    data.SetIndexFieldNames(index);
    RemoveFieldsOfRole(*fields_, kDropMark);
    data.CommitUpdates();
  }

  // Claims the source's keys, then gives each of its sums a term. If two sources feed "Сумма", the
  // first makes its formula "S0" and the second, with the next free number, "S0+S1".
  void AddSource(ISummaryTableSourceDef& source) {
    ComPtr<IStringKeyMap> keys = source.GetKeyMap();
    for (const std::string& key : keys->Keys()) MarkKeyField(Trim(key));
    ComPtr<IStringKeyMap> sums = source.GetSumMap();
    // The map is read with the name as stored and the field is found with the trimmed one. Adding
    // the term moves the current record, so the sum field is looked up afresh afterwards.
    for (const std::string& sum : sums->Keys()) AddTermToSumFormula(Trim(sum), AddSourceSumTerm(source, *sums, sum));
    if (!source.GetParamMapping().empty()) AddParamTerm(source);
    AddContextMapping(source.GetSourceAlias(), source.GetContextMapping());
  }

  // Throws when the form has no such field or KeepKeysAndSums dropped it. Sources may repeat a
  // key, since marking it again changes nothing.
  void MarkKeyField(const std::string& name) {
    if (!fields_->Find(name)) FieldMissing(name, alias_);
    fields_->Edit();
    fields_->Set_FieldRole(Role::Key);
    fields_->Post();
  }

  // Must come after the last source and the designation field: a field removed too early would
  // make a later lookup throw FieldMissing.
  void RemoveUnmarked() { RemoveFieldsOfRole(*fields_, kRemoveMark); }

  ComPtr<IStringKeyMap> ContextMappings() const { return contextMappings_; }

 private:
  // ",<designation field>='<designation>'" when rows carry their source, else empty.
  std::string FilterSuffix(ISummaryTableSourceDef& source) {
    // The leading comma lets the text be joined directly to a key mapping, as in
    // "Код=КодИсточника,Источник='Ф1'".
    const std::string field = definition_.GetSourceNameField();
    return field.empty() ? std::string() : "," + field + "='" + source.GetSourceDesignation() + "'";
  }

  // Leaves the new record unposted, so the caller can still set more on it and has to call Post
  // itself.
  void AppendTerm(const std::string& name, int32_t type, int32_t role, const std::string& formula) {
    fields_->Append();
    fields_->Set_FieldName(name);
    fields_->Set_DisplayLabel(name);
    fields_->Set_FieldType(type);
    fields_->Set_FieldRole(role);
    fields_->Set_AggregateFunc("sum");
    fields_->Set_Formula(formula);
    fields_->Set_FieldPosition(kAuxiliaryPosition);
    fields_->Set_Width(100);
  }

  std::string AddSourceSumTerm(ISummaryTableSourceDef& source, IStringKeyMap& sums, const std::string& sum) {
    // The counter is shared with FoldLongFormula and never reset, so the names S0, S1, S2 do not
    // repeat within one layer.
    const std::string name = "S" + std::to_string(sumTerms_++);
    const std::string keys = source.GetKeyMapping() + FilterSuffix(source);
    const std::string filter = source.GetFilter();
    const std::string value = MapValue(sums, sum);
    // For the source "Ф1", the mapping "Сумма=СуммаИсп" and the key "Код", with no designation
    // field, the formula is ВзятьИз("Ф1","СуммаИсп","Код",1). A source filter selects the other
    // function and goes in as its last argument.
    AppendTerm(name, 4, Role::Term,
               filter.empty() ? fmt::format("ВзятьИз(\"{}\",\"{}\",\"{}\",1)", source.GetSourceAlias(), value, keys)
                              : fmt::format("ВзятьИзСФильтром(\"{}\",\"{}\",\"{}\",1,\"{}\")", source.GetSourceAlias(),
                                            value, keys, filter));
    fields_->Post();
    return name;
  }

  void AddTermToSumFormula(const std::string& field, const std::string& term) {
    if (!fields_->Find(field)) FieldMissing(field, alias_);
    // An empty formula means that no source has fed this field yet, which holds because
    // KeepKeysAndSums cleared the form's own formulas.
    const std::string formula = fields_->Get_Formula();
    fields_->Edit();
    fields_->Set_FieldRole(Role::Sum);
    // The formula is stored inside double quotes, so a further term replaces the closing quote:
    // "S0" loses it, gains +S1 and is closed again as "S0+S1".
    fields_->Set_Formula(formula.empty() ? "\"" + term + "\"" : formula.substr(0, formula.size() - 1) + "+" + term + "\"");
    fields_->Post();
    FoldLongFormula();
  }

  // The current field's quoted sum, once it reaches the limit, becomes a term of its own.
  void FoldLongFormula() {
    // Relies on the sum field still being the current record. If "S0+S1+S2" reaches the limit, the
    // field becomes "S3" and a new term S3 takes over "S0+S1+S2"; the next source then extends the
    // short formula to "S3+S4".
    const std::string formula = fields_->Get_Formula();
    if (CharacterCount(formula) < kFoldFormulaLength) return;
    const std::string inner = formula.substr(1, formula.size() - 2);
    const std::string name = "S" + std::to_string(sumTerms_++);
    // The field is shortened before the term is appended, because appending makes the new term the
    // current record.
    fields_->Edit();
    fields_->Set_Formula("\"" + name + "\"");
    fields_->Post();
    AppendTerm(name, 4, Role::Term, "\"" + inner + "\"");
    fields_->Post();
  }

  void AddParamTerm(ISummaryTableSourceDef& source) {
    // One hidden field per source with a parameter mapping, numbered apart from the sum terms: D0,
    // D1 and so on.
    const std::string name = "D" + std::to_string(paramTerms_++);
    const std::string mapping = source.GetParamMapping();
    AppendTerm(name, 1, Role::Auxiliary,
               fmt::format("ВзятьИзСингл(\"{}\",\"{}\",\"{}{}\",нет,\"{}\",1)", source.GetSourceAlias(), mapping,
                           source.GetKeyMapping(), FilterSuffix(source), source.GetFilter()));
    fields_->SetHidden(true);
    fields_->Post();
    // The summary fields on the left of the mapping become keys, which also saves them from
    // RemoveUnmarked. This follows Post because finding a field moves the current record.
    for (const std::string& item : ReadCommaList(mapping)) MarkKeyField(Trim(ExtractPairName(item)));
  }

  void AddContextMapping(const std::string& sourceAlias, const std::string& mapping) {
    if (mapping.empty()) return;
    auto map = MakeCom<TStringKeyMap>();
    for (const std::string& item : ReadCommaList(mapping))
      map->Put(ExtractPairName(item), MakeCom<TStringValue>(ExtractPairValue(item, false)));
    // Stored under the upper-case alias; TAssignSourceParamsByMapping converts the receiver's
    // alias the same way, so letter case does not matter.
    contextMappings_->Put(UpperCase(sourceAlias), map);
  }

  ISummaryTableInfoDef& definition_;
  std::string alias_;
  ComPtr<ILayerFieldsDescription> fields_;
  // Source alias to a map of summary parameter name to source parameter name. Shared with the
  // controller, which keeps it after the builder is gone.
  ComPtr<IStringKeyMap> contextMappings_ = MakeCom<TStringKeyMap>();
  int sumTerms_ = 0;
  int paramTerms_ = 0;
};

// The description of a new in-memory layer `alias` over a clone of `from`, under a fresh
// temporary ID.
ComPtr<ILayerDescription> CloneAs(ILayerDescription& from, const std::string& alias, bool calculation) {
  // Working on a clone leaves the description of `from` unchanged. The new ID also matters to the
  // control layer, whose rules are filed under it.
  ComPtr<ILayerDescription> description = from.CloneDescription();
  TStaticSet& row = description->Data();
  row.First();
  row.Edit();
  SetDescriptionColumn(row, "Alias", Variant(alias));
  SetDescriptionColumn(row, "ID", Variant(NextTemporaryID()));
  // The control layer passes false but is cloned from the calculation layer, so it inherits these
  // three values.
  if (calculation) {
    SetDescriptionColumn(row, "TableName", Variant(std::string("CalcData")));
    SetDescriptionColumn(row, "ReadOnly", Variant(1));
    SetDescriptionColumn(row, "MacrosName", Variant(std::string()));
  }
  row.Post();
  return description;
}

// The three columns of one sum field of the control layer and what they fetch.
void AddControlColumns(ILayerFieldsDescription& fields, const std::string& summaryAlias, const std::string& keys) {
  // Expects the sum field as the current record and reads everything needed before the first
  // Append moves away from it.
  const std::string name = fields.Get_FieldName();
  const std::string label = fields.Get_DisplayLabel();
  const int32_t position = fields.Get_FieldPosition();
  const int32_t type = fields.Get_FieldType();
  const int32_t width = fields.Get_Width();
  fields.Edit();
  // A sum placed at 510,000,000 gives the caption at 510,000,000, the form's figure at 510,100,000
  // and the calculated one at 510,200,000.
  fields.Set_FieldPosition(position + kSummaryValueOffset);
  fields.Set_DisplayLabel("Свод");
  fields.Set_Formula(fmt::format("ВзятьИз(\"{}\",\"{}\",\"{}\",1)", summaryAlias, name, keys));
  fields.Post();
  fields.Append();
  fields.Set_FieldName(name + "$Caption");
  fields.Set_DisplayLabel(label);
  fields.Set_FieldType(1);
  fields.Set_FieldRole(Role::Auxiliary);
  fields.Set_FieldPosition(position);
  fields.Post();
  fields.Append();
  fields.Set_FieldName(name + "_Calc");
  fields.Set_DisplayLabel("Источники");
  fields.Set_FieldType(type);
  fields.Set_FieldRole(Role::Sum);
  fields.Set_FieldPosition(position + kCalcValueOffset);
  fields.Set_Width(width);
  fields.Set_Formula(fmt::format("ВзятьИз(\"{}\",\"{}\",\"{}\",1)", summaryAlias + kCalcLayerSuffix, name, keys));
  fields.Post();
}

std::string ControlRule(const std::string& sum, const std::string& designationField) {
  const std::string rule = fmt::format("((({0} - {0}_Calc) <= 0,005) and (({0} - {0}_Calc) >= -0,005))", sum);
  return designationField.empty() ? rule : rule + " or (" + designationField + " is null)";
}

}  // namespace

// Never returns null, so callers may dereference the result at once.
ComPtr<ISummaryTableInfoDef> RequireSummaryDef(const std::string& alias) {
  ComPtr<ISummaryTableInfoDef> definition = FindSummaryDef(alias);
  if (!definition) throw EBaseException(kSender, "Не найдено описание сводной формы \"" + alias + "\"");
  return definition;
}

void TSummaryLayersHelper::BuildCalcPrototype(ISummaryTableInfoDef& definition) {
  const std::string alias = definition.GetLayerAlias();
  const std::string calcAlias = alias + kCalcLayerSuffix;
  ComPtr<ILayersManager> manager = Manager();
  // An existing prototype is kept, so definitions changed after it was registered do not alter it.
  if (manager->FindPrototype(Variant(calcAlias))) return;
  ComPtr<ILayer> summary = manager->CreateLayer(Variant(alias));
  ComPtr<ILayerDescription> description = CloneAs(*summary->GetDescription(), calcAlias, true);
  TCalcBuilder builder(definition, *description);
  builder.KeepKeysAndSums();
  ComPtr<IList> sources = definition.GetSources();
  for (int32_t i = 0; i < sources->Size(); ++i) {
    auto source = QueryAs<ISummaryTableSourceDef>(sources->Get(i).Get());
    if (source) builder.AddSource(*source);
  }
  // The designation field need not occur in a key mapping, yet the formulas refer to it through
  // FilterSuffix; unmarked, it would be removed in the next step.
  if (const std::string designation = definition.GetSourceNameField(); !designation.empty())
    builder.MarkKeyField(designation);
  builder.RemoveUnmarked();
  // Registered only when complete: an exception from the builder leaves no prototype behind, and
  // the next call starts over.
  ComPtr<ILayer> prototype = manager->RegisterPrototype(description.Get(), false, true);
  if (ComPtr<IStringKeyMap> mappings = builder.ContextMappings(); mappings->Size() > 0)
    prototype->ConnectController("ПередачаПараметров", MakeCom<TAssignSourceParamsByMapping>(mappings));
}

void TSummaryLayersHelper::BuildControlPrototype(ISummaryTableInfoDef& definition) {
  BuildCalcPrototype(definition);
  const std::string alias = definition.GetLayerAlias();
  const std::string controlAlias = alias + kControlLayerSuffix;
  ComPtr<ILayersManager> manager = Manager();
  if (manager->FindPrototype(Variant(controlAlias))) return;
  ComPtr<ILayer> calc = manager->GetPrototype(Variant(alias + kCalcLayerSuffix));
  ComPtr<ILayerDescription> description = CloneAs(*calc->GetDescription(), controlAlias, false);
  const int32_t controlID = description->Get_ID();
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  // The control layer fetches totals from the calculation layer, so the single terms behind them
  // are not needed.
  RemoveFieldsOfRole(*fields, Role::Term);
  std::string keys;
  std::vector<std::string> sums;
  {
    TStaticSet& data = fields->Data();
    const std::string index = data.IndexFieldNames();
    // The walk goes by stored order, as the positions it rewrites would otherwise move rows under
    // the cursor.
    data.SetIndexFieldNames("");
    int32_t keyCount = 0;
    for (fields->First(); !fields->Eof(); fields->Next()) {
      const int32_t role = fields->Get_FieldRole();
      if (role != Role::Key && role != Role::Sum) continue;
      const std::string name = fields->Get_FieldName();
      fields->Edit();
      if (role == Role::Key) {
        // Both layers name their keys alike, so each key maps to itself: "Код=Код,Год=Год".
        keys += (keys.empty() ? "" : ",") + name + "=" + name;
        fields->Set_FieldPosition(++keyCount * kPositionStep);
      } else {
        // Names are only collected here. Adding columns during the walk would bring in new "_Calc"
        // fields with the sum role, which the walk could then meet as well.
        sums.push_back(name);
        // Keys take 10,000,000, 20,000,000 and so on; the first sum gets (50 + 1) steps,
        // 510,000,000, which leaves room for fifty keys before it.
        fields->Set_FieldPosition((50 + static_cast<int32_t>(sums.size())) * kPositionStep);
      }
      fields->Post();
    }
    data.SetIndexFieldNames(index);
  }
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  // The rules are reached through the concrete class, so a checker of another class registered
  // under this name is refused like a missing one.
  auto* rulesOwner = dynamic_cast<TLayerChecker*>(checker.Get());
  if (!rulesOwner) throw EClassNotSupported(kLayerCheckerName);
  TLayerControlRules& rules = rulesOwner->GetRules(controlID);
  rules.Clear();
  const std::string designation = definition.GetSourceNameField();
  for (size_t j = 0; j < sums.size(); ++j) {
    // Looked up on every pass, because AddControlColumns leaves the current record on the last
    // column it appended.
    if (!fields->Find(sums[j])) FieldMissing(sums[j], alias);
    AddControlColumns(*fields, alias, keys);
    rules.Append();
    rules.FieldByName("ID").SetAsInteger(static_cast<int64_t>(j + 1));
    rules.FieldByName("ControlMessage").SetAsString(kSummaryControlMessage);
    rules.FieldByName("ControlRule").SetAsString(ControlRule(sums[j], designation));
    if (definition.GetSoftControl()) rules.FieldByName("SoftControl").SetAsInteger(1);
    rules.Post();
  }
  manager->RegisterPrototype(description.Get(), false, true);
}

// Returns a new layer on each call; only the prototype behind it is shared. An unknown form throws
// before anything is built.
ComPtr<ILayer> TSummaryLayersHelper::CreateCalcLayer(const std::string& summaryAlias) {
  ComPtr<ISummaryTableInfoDef> definition = RequireSummaryDef(summaryAlias);
  BuildCalcPrototype(*definition);
  return Manager()->CreateLayer(Variant(summaryAlias + kCalcLayerSuffix));
}

ComPtr<ILayer> TSummaryLayersHelper::CreateControlLayer(const std::string& summaryAlias) {
  ComPtr<ISummaryTableInfoDef> definition = RequireSummaryDef(summaryAlias);
  BuildControlPrototype(*definition);
  return Manager()->CreateLayer(Variant(summaryAlias + kControlLayerSuffix));
}

// --- parameter passing ---

void TAssignSourceParamsByMapping::Execute(IParamValues* params) {
  auto receiver = QueryAs<ILayer>(params->Get_AsItf("ПринимающийСлой").Get());
  auto event = QueryAs<IAssignParamsEvent>(params->Get_AsItf("ОписаниеПередачи").Get());
  if (!receiver || !event) return;
  // A receiver without a mapping is normal and is left alone, as is an event that lacks a receiver
  // or either parameter set.
  auto mapping = QueryAs<IStringKeyMap>(mappings_->Get(UpperCase(receiver->GetDescription()->Get_Alias())).Get());
  if (!mapping) return;
  ComPtr<IVariables> source = event->GetSourceParams();
  ComPtr<IVariables> target = event->GetTargetParams();
  if (!source || !target) return;
  for (const std::string& summaryName : mapping->Keys()) {
    // With "Год" mapped to "ГодОтчета", the value of "$SummaryLayer.Год" is set as
    // "$Layer.ГодОтчета". The companion ending in ".Ограничение" follows only if the parameter
    // itself is present.
    const std::string from = "$SummaryLayer." + summaryName;
    if (!source->Has(from)) continue;
    const std::string to = "$Layer." + MapValue(*mapping, summaryName);
    target->Set(to, source->Get(from));
    if (source->Has(from + ".Ограничение")) target->Set(to + ".Ограничение", source->Get(from + ".Ограничение"));
  }
}

void TAssignSourceParamsForControl::Execute(IParamValues* params) {
  auto receiver = QueryAs<ILayer>(params->Get_AsItf("ПринимающийСлой").Get());
  auto event = QueryAs<IAssignParamsEvent>(params->Get_AsItf("ОписаниеПередачи").Get());
  if (!receiver || !event || !event->GetTargetParams()) return;
  // Only receivers with the calculation suffix in their alias are served. They get the form's
  // parameters and the same two solver settings that CalculateSummaryFromSources sets.
  if (receiver->GetDescription()->Get_Alias().find(kCalcLayerSuffix) == std::string::npos) return;
  ComPtr<IVariables> target = event->GetTargetParams();
  CopySummaryLayerParams(target.Get(), summaryContext_.Get());
  target->Set("$Solver.ОтключитьОптимизацию", Variant(1));
  target->Set("$Solver.ПроставитьЗначенияПоУмолчанию", Variant(1));
}

// Copies "$Layer.Год" as "$SummaryLayer.Год" and skips names without that exact prefix. The cut
// begins one character before the prefix ends, which keeps the dot. Does nothing if either side is
// null.
void CopySummaryLayerParams(IVariables* target, IVariables* source) {
  if (!target || !source) return;
  constexpr std::string_view kLayerPrefix = "$Layer.";
  for (int32_t i = 0; i < source->Count(); ++i) {
    const std::string name = source->NameAt(i);
    if (name.compare(0, kLayerPrefix.size(), kLayerPrefix) != 0) continue;
    target->Set("$SummaryLayer" + name.substr(kLayerPrefix.size() - 1), source->ValueAt(i));
  }
}

}  // namespace mv
