/*
 * Turns the dotted paths of a restriction into left joins. For each operand the manager walks the
 * path step by step: a builder on the layer reached so far finds the layer behind the next field
 * and combines link, layer and version conditions, and a second builder writes the SQL text. The
 * joined layer and its alias then become the main side of the next step. The manager remembers
 * prefixes and aliases between calls, so one manager goes with one main layer, one join text and
 * one value list.
 */
#include "engine/layer/uJoinQueryBuilder.h"

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uDetailRefFieldInfoItf.h"

namespace mv {

namespace {
constexpr const char* kSender = "TJoinQueryManager";
constexpr const char* kMainAlias = "ld";
constexpr int32_t kDetailFieldType = 14;
constexpr int32_t kCalculatedRole = 3;

std::string AliasOfLayer(ILayer& layer) {
  auto description = layer.GetDescription();
  return description ? description->Get_Alias() : std::string();
}

// Raises for a layer without a description, so callers need no null test.
ILayerFieldsDescription& FieldsOf(ILayer& layer) {
  auto description = layer.GetDescription();
  if (!description) throw EBaseException(kSender, "Построение джойна: у слоя нет описания", "BuildJoins");
  return *description->Fields();
}

// The conjunction of the parts that exist; empty when none does.
ComPtr<IDocCondition> AllOf(const std::vector<ComPtr<IDocCondition>>& parts) {
  std::vector<Variant> operands;
  ComPtr<IDocCondition> only;
  for (const auto& part : parts)
    if (part) {
      operands.emplace_back(part);
      only = part;
    }
  // Below two operands no conjunction is built: a single part is returned as it is, and no part
  // gives null.
  if (operands.size() < 2) return only;
  return GetConditionConstructor()->CreateCondition(coAnd, operands);
}
}  // namespace

std::string JoinAliasOf(const std::string& prefix) {
  std::string hash = std::to_string(TStringValue::HashOf(prefix));
  // The hash may be negative and a minus cannot stand in a plain SQL name: a hash of -42 gives
  // "ld_42".
  for (char& c : hash)
    if (c == '-') c = '_';
  return kMainAlias + hash;
}

// --- one join ---

TJoinQueryBuilder::TJoinQueryBuilder(std::string table, std::string joinAlias, ComPtr<IDocCondition> condition)
    : table_(CheckSqlTableName(table)), joinAlias_(CheckSqlName(joinAlias, "псевдонима")), condition_(std::move(condition)) {}

std::string TJoinQueryBuilder::GetText(std::vector<Variant>* values) {
  // With `values`, each call appends the condition's values again, so call it once for each time
  // the text enters a query.
  const std::string condition = values ? condition_->SqlText(*values) : condition_->Text();
  return "Left join " + table_ + " " + joinAlias_ + " on (" + condition + ")";
}

// --- the link behind one field ---

TJoinQueryBuilderOnLayer::TJoinQueryBuilderOnLayer(ComPtr<ILayer> mainLayer, std::string fieldName)
    : mainLayer_(std::move(mainLayer)), fieldName_(std::move(fieldName)) {
  ILayerFieldsDescription& fields = *FieldsOf(*mainLayer_).FindByName(fieldName_);
  if (fields.Get_FieldType() == kDetailFieldType) {
    detailField_ = true;
    auto manager = QueryAs<ILayersManager>(mainLayer_->GetManager().Get());
    if (!manager) throw EBaseException(kSender, "Построение джойна: менеджер слоев не определен", "Create");
    joinedLayer_ = manager->GetPrototype(Variant(fields.Get_ClsNameRaw()));
    return;
  }
  // A layer made without its linked fields makes the field's handler now.
  auto customizer = mainLayer_->GetCustomizer();
  ComPtr<IUnknown> handler = customizer ? customizer->LinkedFieldsList()->Get(fieldName_) : nullptr;
  if (!handler && customizer) handler = customizer->CreateLinkedField(fieldName_);
  // A field without a handbook handler leaves joinedLayer_ empty; the constructor lets that pass
  // and BuildJoin raises.
  if (auto handbook = QueryAs<ILayerHandbookObject>(handler.Get())) {
    handbook_ = handbook;
    joinedLayer_ = handbook->GetHandbookLayer();
  }
}

ComPtr<IJoinQueryBuilder> TJoinQueryBuilderOnLayer::BuildJoin(const std::string& mainAlias, const std::string& joinAlias) {
  // The aliases are stored first because the condition methods read them when they make their
  // columns.
  mainAlias_ = mainAlias;
  joinAlias_ = joinAlias;
  const std::string noLink = "Построение джойна: поле " + fieldName_ + " слоя " + AliasOfLayer(*mainLayer_) +
                             " не ссылается на другой слой";
  // Tested before the conditions are built, since they use joinedLayer_ without a null test.
  if (!joinedLayer_) throw EBaseException(kSender, noLink, "BuildJoin");
  ComPtr<IDocCondition> condition = AllOf({LinkCondition(), LayerCondition(), VersionCondition()});
  if (!condition) throw EBaseException(kSender, noLink, "BuildJoin");
  return MakeCom<TJoinQueryBuilder>(joinedLayer_->GetDescription()->GetTableName(), joinAlias_, condition);
}

ComPtr<IConditionOperandField> TJoinQueryBuilderOnLayer::Column(ILayer& layer, const std::string& alias,
                                                                 const std::string& field) {
  ComPtr<IConditionOperandField> operand = GetConditionConstructor()->CreateFieldOperand(field);
  operand->SetTableAlias(alias);
  // The operand is created under the field's name, but its SQL text is the database name from the
  // description of the layer that owns the field.
  operand->SetFieldText(FieldsOf(layer).FindByName(field)->Get_DBName());
  return operand;
}

ComPtr<IDocCondition> TJoinQueryBuilderOnLayer::ColumnsEqual(const std::string& mainField, const std::string& joinedField) {
  return GetConditionConstructor()->CreateCondition(
      coEqual, {Variant(Column(*mainLayer_, mainAlias_, mainField)), Variant(Column(*joinedLayer_, joinAlias_, joinedField))});
}

ComPtr<IDocCondition> TJoinQueryBuilderOnLayer::LinkCondition() {
  if (!FieldsOf(*mainLayer_).Find(fieldName_))
    throw EBaseException(kSender,
                         "Построение джойна: не могу найти поле " + fieldName_ + " в слое " + AliasOfLayer(*mainLayer_),
                         "BuildJoin");
  return detailField_ ? DetailLinkCondition() : HandbookLinkCondition();
}

ComPtr<IDocCondition> TJoinQueryBuilderOnLayer::DetailLinkCondition() {
  std::vector<ComPtr<IDocCondition>> parts;
  ComPtr<IList> links = mainLayer_->GetDetailLinkFields(fieldName_);
  for (int32_t i = 0; links && i < links->Size(); ++i) {
    auto link = QueryAs<IDetailRefFieldInfo>(links->Get(i).Get());
    // Entries without the flag are left out: their detail field has role 3, the calculated one, or
    // above.
    if (!link || !link->Flag()) continue;
    // For a literal entry MasterField holds the value itself, so this case must be settled before
    // the lookup below takes it for a field name.
    if (link->IsLiteral()) {
      parts.push_back(GetConditionConstructor()->CreateCondition(
          coEqual, {Variant(Column(*joinedLayer_, joinAlias_, link->DetailFieldName())), Variant(link->MasterField())}));
      continue;
    }
    // A calculated header field has no column of its own to compare with.
    if (FieldsOf(*mainLayer_).FindByName(link->MasterField())->Get_FieldRole() == kCalculatedRole)
      throw EBaseException(kSender,
                           "Построение джойна: вычислимое поле " + link->MasterField() + " слоя " +
                               AliasOfLayer(*mainLayer_) + " не может связывать детализацию " + fieldName_,
                           "BuildJoin");
    parts.push_back(ColumnsEqual(link->MasterField(), link->DetailFieldName()));
  }
  return AllOf(parts);
}

ComPtr<IDocCondition> TJoinQueryBuilderOnLayer::HandbookLinkCondition() {
  std::vector<ComPtr<IDocCondition>> parts;
  // handbook_ is set whenever this runs: a field that is no detail field gets joinedLayer_ only
  // together with handbook_.
  ComPtr<IList> fields = QueryAs<ILayerHandbookObject>(handbook_.Get())->GetHandbookFields();
  for (int32_t i = 0; fields && i < fields->Size(); ++i) {
    auto field = QueryAs<IHandbookField>(fields->Get(i).Get());
    // Only key fields link the two layers; with two of them the join compares both pairs.
    if (field && field->IsKey()) parts.push_back(ColumnsEqual(field->LayerFieldName(), field->HandbookFieldName()));
  }
  return AllOf(parts);
}

ComPtr<IDocCondition> TJoinQueryBuilderOnLayer::LayerCondition() {
  // Null adds nothing to the join, as AllOf drops empty parts; otherwise the joined rows must
  // carry the joined layer's id in LayerRef.
  if (!joinedLayer_->IsLayerDataClass()) return nullptr;
  ComPtr<IConditionOperandField> layerRef = GetConditionConstructor()->CreateFieldOperand("LayerRef");
  layerRef->SetTableAlias(joinAlias_);
  return GetConditionConstructor()->CreateCondition(coEqual, {Variant(layerRef), Variant(joinedLayer_->GetLayerID())});
}

ComPtr<IDocCondition> TJoinQueryBuilderOnLayer::VersionCondition() {
  if (mainLayer_->GetDescription()->Get_UseVersions() == 0) return nullptr;
  // The version values are gathered in a context of their own, so the joined layer's context stays
  // untouched until the tests below have passed.
  ComPtr<IVariables> versionContext = CoVariables::Create();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ОписаниеПередачи",
                    ComPtr<IAssignParamsEvent>(MakeCom<TAssignParamsEvent>(QueryAs<IObject>(mainLayer_.Get()),
                                                                          mainLayer_->GetContextParams(), versionContext, 3)));
  params->Set_AsString("ИмяПоля", fieldName_);
  // The context can be read only after this call, when the handlers of the event have had their
  // chance to fill it through the passed TAssignParamsEvent.
  mainLayer_->Get_ConnectionPoints()->FireEvent("ПередачаПараметров", params.Get());
  if (joinedLayer_->GetDescription()->Get_UseVersions() == 0 || !versionContext->Has("$Version.Сборка")) return nullptr;
  // Rows of every version are wanted: the joined layer is not restricted by version.
  if (!versionContext->Get("$Version.ВыбратьБезОграничений").IsNullOrEmpty()) return nullptr;
  // Past the tests above a version is known to be in force, so a missing data version raises
  // instead of quietly joining the rows of every version.
  if (!versionContext->Has("$Version.ВерсияДанных"))
    throw EBaseException(kSender,
                         "Построение джойна: версия данных слоя " + AliasOfLayer(*joinedLayer_) +
                             " не передана, а служба версий недоступна",
                         "BuildJoin");
  // This changes the joined layer itself. When the path goes on, that layer is the main layer of
  // the next step and offers these context values to its own event.
  joinedLayer_->GetContextParams()->Assign(versionContext.Get());
  ComPtr<IConditionOperandField> version = GetConditionConstructor()->CreateFieldOperand("LayerVersion");
  version->SetTableAlias(joinAlias_);
  return GetConditionConstructor()->CreateCondition(coEqual,
                                                    {Variant(version), versionContext->Get("$Version.ВерсияДанных")});
}

// --- the joins of one restriction ---

void TJoinQueryManager::BuildJoins(ILayer* mainLayer, IDocCondition* restriction, std::string& joinText,
                                   std::vector<Variant>* values) {
  if (!mainLayer || !restriction) return;
  // The operands are rewritten in place, so take the restriction's SQL text after this call. Their
  // order also sets the order of the joins and, with it, of the bound values, which must match the
  // "?" marks.
  ComPtr<IConditionOperandFieldList> operands = restriction->FieldOperands();
  for (int32_t i = 0; i < operands->Count(); ++i) ResolveOperand(mainLayer, *operands->Item(i), joinText, values);
}

void TJoinQueryManager::ResolveOperand(ILayer* mainLayer, IConditionOperandField& operand, std::string& joinText,
                                       std::vector<Variant>* values) {
  const std::string path = operand.FieldName();
  std::vector<std::string> steps = SplitText(path, '.');
  // A plain name belongs to the main layer and needs no join.
  if (steps.size() < 2) return;
  // The last part is a field and no step: 33 parts make 32 steps and pass, 34 raise.
  if (steps.size() - 1 > kMaxPathSteps)
    throw EBaseException(kSender,
                         "Построение джойна: путь " + path.substr(0, 200) + " длиннее " + std::to_string(kMaxPathSteps) +
                             " шагов",
                         "BuildJoins");
  ComPtr<ILayer> layer(mainLayer);
  std::string prefix, mainAlias = kMainAlias;
  TJoinQueryBuilderOnLayer* builder = nullptr;
  // For "A.B.C" the prefixes are "A" and "A.B": the first joins to "ld", the second to the alias
  // of the first, and C is then read as a column of the second.
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    prefix += (i ? "." : "") + steps[i];
    builder = &BuilderFor(layer.Get(), prefix, steps[i], mainAlias, joinText, values);
    layer = builder->GetJoinedLayer();
    mainAlias = builder->JoinAlias();
  }
  // At least two parts are certain here, so the loop has run and `builder` is set.
  operand.SetTableAlias(builder->JoinAlias());
  operand.SetFieldText(FieldsOf(*layer).FindByName(steps.back())->Get_DBName());
}

TJoinQueryBuilderOnLayer& TJoinQueryManager::BuilderFor(ILayer* layer, const std::string& prefix, const std::string& head,
                                                        const std::string& mainAlias, std::string& joinText,
                                                        std::vector<Variant>* values) {
  // A known prefix adds neither text nor values: "A.B" and "a.C" share the join of "A".
  if (auto found = builders_.find(prefix); found != builders_.end()) return *found->second;
  auto builder = MakeCom<TJoinQueryBuilderOnLayer>(ComPtr<ILayer>(layer), head);
  // Shorter prefixes come first on the walk, so a join condition names only its own alias and one
  // already in the text.
  joinText += builder->BuildJoin(mainAlias, UniqueAlias(prefix))->GetText(values) + "\r\n";
  // Stored only after the join text is added, so a prefix whose join raised is not taken for a
  // joined one. The returned reference is to the builder object, which stays in place when the map
  // grows.
  return *builders_.emplace(prefix, builder).first->second;
}

std::string TJoinQueryManager::UniqueAlias(const std::string& prefix) {
  std::string alias = JoinAliasOf(prefix);
  // If "ld_42" is taken by another prefix, the next gets "ld_42_2", then "ld_42_3"; a shared alias
  // would make the joined columns ambiguous.
  for (int n = 2; aliases_.contains(alias); ++n) alias = JoinAliasOf(prefix) + "_" + std::to_string(n);
  aliases_.insert(alias);
  return alias;
}

}  // namespace mv
