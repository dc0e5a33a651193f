/*
 * Builds, connects and runs the query that refuses a record whose natural key another row already
 * carries. Attaching gathers the key's field names, builds one check query with the layer's fixed
 * scope as its condition, and hooks a controller to the insert or modify query. The conditions for
 * single key fields travel in the check query's Params as maps by field name, and the controller's
 * constructor unpacks them. For each record the controller then goes from cheap to dear: an
 * unchanged stored key, the batch's answer, and last a query of its own.
 */
#include "engine/dataaccess/uNaturalKeyCheck.h"

#include "engine/dataaccess/uNaturalKey.h"
#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uSaveConditions.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"

namespace mv {

namespace {

constexpr int32_t kReferenceFieldType = 13;
constexpr int32_t kStringFieldType = 3;
// CreateNaturalKeyCheckQuery stores its three maps under these names and the constructor of
// TRunCheckNaturalKeyQuery reads them back, so both must keep to the same ones.
constexpr const char* kFieldNames = "FieldNames";
constexpr const char* kEqualConstraints = "EqualConstraints";
constexpr const char* kNullConstraints = "NullConstraints";

bool IsKeyRole(int32_t role) { return role == FieldRole::Key || role == FieldRole::Value; }

// The condition text names the column already (the restriction brought it).
bool Mentions(IDocCondition* condition, const std::string& column) {
  // A substring search without regard to case: "t.budgetref = 5" mentions "BudgetRef". A null
  // condition mentions nothing, so the caller then adds its own.
  return condition && UpperCase(condition->Text()).find(UpperCase(column)) != std::string::npos;
}

// The two halves are joined by OR, so rows with BudgetRef 0 stay in scope whatever budget the
// first half asks for.
ComPtr<IDocCondition> BudgetCondition(ILayer& layer) {
  return MakeCom<TConditionConstructor>()->CreateCondition(
      coOr, {Variant(NullableEqualsCondition(layer, "BudgetRef")), Variant(EqualsValueCondition("BudgetRef", Variant(0)))});
}

// The fixed part of the check: the layer's restriction, its budget, version and amendment group.
ComPtr<IDocCondition> LayerScope(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  TStaticSet& data = *layer.GetData();
  // The restriction comes first because the steps below search its text and add a column's
  // condition only where it is not named yet.
  ComPtr<IDocCondition> scope = GetLayerRestriction(layer, CreatePassParamsContext(layer).Get());
  if (!Mentions(scope.Get(), "BudgetRef") && description->IsMultiBudget())
    scope = AndConditions(scope, BudgetCondition(layer));
  if (!Mentions(scope.Get(), "LayerVersion") && description->Get_UseVersions() != 0)
    scope = AndConditions(scope, EqualsParamCondition(data, "LayerVersion", "LayerVersion"));
  ComPtr<IVariables> context = layer.GetContextParams();
  // `context` may be null and is tested before Has. Only the presence of the variable counts here,
  // not its value.
  if (!Mentions(scope.Get(), "UpdateGroupIndex") && layer.IsLayerDataClass() && context &&
      context->Has("$Modification.ВыбратьПоправкиСОсновнымиДанными"))
    scope = AndConditions(scope, NullableEqualsCondition(layer, "UpdateGroupIndex"));
  return scope;
}

// ID <> the record's: a modified record does not collide with its own row.
ComPtr<IDocCondition> OtherRowCondition(TStaticSet& data) {
  auto conditions = MakeCom<TConditionConstructor>();
  // The ID is a parameter read from the record, not a fixed value, so one condition serves each
  // record the query is run for.
  return conditions->CreateCondition(
      coNotEqual, {Variant(conditions->CreateFieldOperand("ID")),
                   Variant(conditions->CreateParamOperand(MakeCom<TSectorQueryParam>(data, "ID", false)))});
}

// For layer "L" with Code = "A1" and an empty Name, the header is followed by the lines "Code" =
// A1 and "Name" пустой.
std::string KeyMessage(const std::string& layerName, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string message = "Нарушена уникальность натурального ключа в слое \"" + layerName + "\":\r\n";
  for (const auto& [label, value] : values)
    message += "\r\n\"" + label + "\"" + (value.empty() ? std::string(" пустой") : " = " + value);
  return message;
}

}  // namespace

void AddNaturalKeyFieldNames(ILayer& layer, ILayerFieldsDescription& fields, std::vector<std::string>& names) {
  const int32_t aggregation = fields.Get_AggregationType();
  // A field is passed over only when both tests fail: NaturalKey 0 with aggregation type 3 still
  // takes part.
  if (fields.Get_NaturalKey() == 0 && aggregation != 3 && aggregation != 4) return;
  if (fields.Get_FieldType() == kReferenceFieldType) {
    // A reference stands for its linked fields. Those of other roles are skipped silently, whereas
    // a plain field of another role raises the error below; the role of the reference itself is
    // not looked at.
    ComPtr<IList> linked = fields.GetLinkedFieldList(fields.Get_FieldName());
    for (int32_t i = 0; i < linked->Size(); ++i) {
      ComPtr<ILayerFieldDescription> field = linked->Get(i).As<ILayerFieldDescription>();
      if (field && IsKeyRole(field->Get_FieldRole())) names.push_back(field->Get_FieldName());
    }
    return;
  }
  if (!IsKeyRole(fields.Get_FieldRole()))
    throw EBaseException("AddNaturalKeyFieldNames",
                         "В слое \"" + layer.GetDescription()->Get_Name() +
                             "\" неверно настроен натуральный ключ. Поле \"" + fields.Get_FieldName() +
                             "\" не может быть частью натурального ключа.",
                         "AddNaturalKeyFieldNames");
  names.push_back(fields.Get_FieldName());
}

ComPtr<IModifyRecordQuery> CreateNaturalKeyCheckQuery(ILayer& layer, const std::vector<std::string>& keyFields,
                                                      bool ownRow) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  TStaticSet& data = *layer.GetData();
  ComPtr<IModifyRecordQuery> query = NewExistsCheckQuery(layer, "Проверка уникальности натурального ключа для записи слоя: ", 0);

  auto fieldParams = MakeCom<TStringKeyMap>();
  auto equal = MakeCom<TStringKeyMap>();
  auto null = MakeCom<TStringKeyMap>();
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  for (const std::string& name : keyFields) {
    // FindByName moves the cursor, and the Get_ calls below read the field it stands on, so it has
    // to come first in each round.
    fields->FindByName(name);
    const std::string column = ColumnExpression(fields->Get_DBName());
    equal->Put(name, EqualsParamCondition(data, name, column));
    null->Put(name, NullCondition(column, fields->Get_FieldType() == kStringFieldType));
    fieldParams->Put(name, MakeCom<TSectorQueryParam>(data, name, false));
  }
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf(kFieldNames, fieldParams);
  params->Set_AsItf(kNullConstraints, null);
  params->Set_AsItf(kEqualConstraints, equal);
  query->SetParams(params);

  // The scope is joined to the condition the query came with rather than replacing it. The key
  // conditions are left out here, since which of them apply depends on each record's empty values.
  ComPtr<IDocCondition> condition = AndConditions(LayerScope(layer), query->GetCondition());
  if (ownRow) condition = AndConditions(condition, OtherRowCondition(data));
  query->SetCondition(condition);
  return query;
}

TRunCheckNaturalKeyQuery::TRunCheckNaturalKeyQuery(ComPtr<IModifyRecordQuery> checkQuery, ILayer& layer, bool ownRow)
    : query_(std::move(checkQuery)), layerName_(layer.GetDescription()->Get_Name()) {
  ComPtr<IParamValues> params = query_->GetParams();
  ComPtr<IStringKeyMap> fieldParams = params->Get_AsItf(kFieldNames).As<IStringKeyMap>();
  ComPtr<IStringKeyMap> equal = params->Get_AsItf(kEqualConstraints).As<IStringKeyMap>();
  ComPtr<IStringKeyMap> null = params->Get_AsItf(kNullConstraints).As<IStringKeyMap>();
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  // The order of the map's keys becomes the order of keyFields_, and so of the lines in the
  // refusal message.
  for (const std::string& name : fieldParams->Keys()) {
    fields->FindByName(name);
    keyFields_.push_back({name, fields->Get_DisplayLabel(), fieldParams->Get(name).As<IQueryParam>(),
                          ColumnExpression(fields->Get_DBName()), equal->Get(name).As<IDocCondition>(),
                          null->Get(name).As<IDocCondition>()});
  }
  TStaticSet& data = *layer.GetData();
  // A column the dataset lacks gives an empty sector and is left out, so KeepsStoredKey compares
  // only the scope fields that exist.
  for (const char* name : {"BudgetRef", "LayerVersion", "UpdateGroupIndex"})
    if (const TSector sector = data.FindSector(name)) scopeFields_.push_back(sector);
  // The batch holds references to the check query and to keyFields_, so it is made once they are
  // filled. batch_ is the last member declared and therefore destroyed before them. A modify check
  // gets no batch.
  if (!ownRow)
    batch_ = std::make_unique<TNaturalKeyBatchCheck>(
        *query_, keyFields_, data, NewExistsCheckQuery(layer, "Проверка уникальности натуральных ключей новых записей слоя: ", 0),
        layer.GetCustomizer()->GetLayerQueryManager());
}

// A stored record saved with the key values and the budget, version and amendment group it was
// read with keeps the key its row already holds in the table: another row with that key could
// only be a duplicate the table held before, which this save neither makes nor can mend. Asking
// the table again for every such row would read the layer's rows once per saved record.
bool TRunCheckNaturalKeyQuery::KeepsStoredKey(RecBuf record, RecBuf old) const {
  // Without a separate old buffer there is nothing to compare with, so the answer is false and the
  // record goes on to be checked.
  if (old == kNoBuffer || old == record) return false;
  for (const NaturalKeyField& field : keyFields_)
    if (field.param->IsNull(record) != field.param->IsNull(old) || field.param->AsString(record) != field.param->AsString(old))
      return false;
  for (const TSector& sector : scopeFields_)
    if (!sector.GetColumn().SameValue(record, old)) return false;
  return true;
}

void TRunCheckNaturalKeyQuery::Execute(IParamValues* params) {
  const RecBuf record = static_cast<RecBuf>(params->Get_Value("Данные").AsInt64());
  if (params->HasValue("СтарыеДанные") && KeepsStoredKey(record, static_cast<RecBuf>(params->Get_Value("СтарыеДанные").AsInt64())))
    return;
  // The batch vouches for a record only once; asked again about the same record, it says no and
  // the query below runs.
  if (batch_ && batch_->KnownUnique(record)) return;
  ComPtr<IDocCondition> key;
  std::vector<std::pair<std::string, std::string>> values;
  for (const NaturalKeyField& field : keyFields_) {
    const std::string text = field.param->AsString(record);
    // With Code = "A1" and an empty Name the key condition becomes Code = the record's value AND
    // the null condition of Name. The choice is made anew for each record.
    key = AndConditions(key, text.empty() ? field.null : field.equal);
    values.emplace_back(field.label, text);
  }
  const bool unique = RunCheckQuery(*query_, key, record, record);
  if (!unique) throw EBaseException(ClassName(), KeyMessage(layerName_, values), "Execute");
}

void AttachNaturalKeyCheck(ILayer& layer, IUpdateQuery& query, bool ownRow) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  if (!description->IsDefineNaturalKey() || (layer.GetLayerOptions() & NaturalKeyOptions::NoUniquenessCheck)) return;
  std::vector<std::string> names;
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  // A wrongly configured key field throws in this loop, before anything has been connected to the
  // query.
  for (fields->First(); !fields->Eof(); fields->Next()) AddNaturalKeyFieldNames(layer, *fields, names);
  ComPtr<IModifyRecordQuery> check = CreateNaturalKeyCheckQuery(layer, names, ownRow);
  QueryAs<IConnectionPoints>(&query)->ConnectController(kCanExecuteQueryEvent,
                                                        MakeCom<TRunCheckNaturalKeyQuery>(check, layer, ownRow));
  // The connected controller is asked only when the query has this switch on.
  query.SetCheckCanExecute(true);
}

}  // namespace mv
