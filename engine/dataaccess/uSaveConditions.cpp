/*
 * Builds SQL check conditions as small trees of operands and runs them through queries that are
 * reused from record to record. The equality and null helpers make the leaves, AndConditions joins
 * them, and RunCheckQuery puts the joined tree on a query just for the length of one run. The
 * context and restriction functions ask the layer's event handlers instead: they put an event
 * object into a named parameter set, fire the event on the layer, and then use what the handlers
 * left in the shared context or the result.
 */
#include "engine/dataaccess/uSaveConditions.h"

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/components/uConditionDelegate.h"
#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"

namespace mv {

namespace {

constexpr int32_t kControlContextVariant = 7;

ComPtr<TConditionConstructor> Conditions() { return MakeCom<TConditionConstructor>(); }

Variant Field(const std::string& column) { return Variant(Conditions()->CreateFieldOperand(column)); }

Variant Param(ComPtr<IQueryParam> param) { return Variant(Conditions()->CreateParamOperand(std::move(param))); }

// The handlers write into `target` through the event object, so the returned pointer is the one
// passed in. CreateControlContext relies on this and ignores the result.
ComPtr<IVariables> PassedContext(ILayer& layer, ComPtr<IVariables> target, int32_t variant) {
  auto event = MakeCom<TAssignParamsEvent>(ComPtr<IObject>(QueryAs<IObject>(&layer)), layer.GetContextParams(), target,
                                           variant);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("ОписаниеПередачи", ComPtr<IAssignParamsEvent>(event));
  QueryAs<IConnectionPoints>(&layer)->FireEvent("ПередачаПараметров", params.Get());
  return target;
}

}  // namespace

std::string ColumnExpression(const std::string& dbName) {
  std::string expression;
  // The replacement is made character by character and blanks are kept: "A,B" gives "A||B", while
  // a name without a comma comes back unchanged.
  for (char c : dbName) expression += c == ',' ? std::string("||") : std::string(1, c);
  return expression;
}

ComPtr<IDocCondition> EqualsParamCondition(TStaticSet& data, const std::string& fieldName, const std::string& column,
                                           bool useOldData) {
  return EqualsParamCondition(column, MakeCom<TSectorQueryParam>(data, fieldName, useOldData));
}

ComPtr<IDocCondition> EqualsParamCondition(const std::string& column, ComPtr<IQueryParam> param) {
  return Conditions()->CreateCondition(coEqual, {Field(column), Param(std::move(param))});
}

ComPtr<IDocCondition> EqualsValueCondition(const std::string& column, const Variant& value) {
  return Conditions()->CreateCondition(coEqual, {Field(column), value});
}

ComPtr<IDocCondition> AndConditions(ComPtr<IDocCondition> left, ComPtr<IDocCondition> right) {
  // A missing side returns the other object itself, not a copy, and two missing sides give an
  // empty pointer. Callers can therefore chain optional conditions without testing them first.
  if (!left) return right;
  if (!right) return left;
  return Conditions()->CreateCondition(coAnd, {Variant(left), Variant(right)});
}

ComPtr<IDocCondition> NullCondition(const std::string& column, bool alsoEmpty) {
  ComPtr<IDocCondition> isNull = Conditions()->CreateCondition(coIsNull, {Field(column)});
  if (!alsoEmpty) return isNull;
  // Both tests use the same column expression, so for "A||B" the concatenation is compared, not
  // each column by itself.
  return Conditions()->CreateCondition(coOr, {Variant(isNull), Variant(EqualsValueCondition(column, Variant("")))});
}

ComPtr<IDocCondition> NullableEqualsCondition(ILayer& layer, const std::string& fieldName) {
  // One parameter object serves both branches, so the two comparisons read the same field of the
  // record.
  ComPtr<IQueryParam> param = MakeCom<TSectorQueryParam>(*layer.GetData(), fieldName, false);
  auto conditions = Conditions();
  ComPtr<IDocCondition> equal = conditions->CreateCondition(coEqual, {Field(fieldName), Param(param)});
  // In SQL a null field never equals a parameter, so this branch covers a reference stored as null
  // but held as 0 in the record. A null field with parameter 0 matches here, field 5 with
  // parameter 5 matches through `equal`, and a null field with parameter 5 matches neither.
  ComPtr<IDocCondition> bothEmpty = conditions->CreateCondition(
      coAnd, {Variant(conditions->CreateCondition(coIsNull, {Field(fieldName)})),
              Variant(conditions->CreateCondition(coEqual, {Param(param), Variant(0)}))});
  return conditions->CreateCondition(coOr, {Variant(equal), Variant(bothEmpty)});
}

ComPtr<IVariables> CreatePassParamsContext(ILayer& layer, int32_t variant) {
  return PassedContext(layer, CoVariables::Create(), variant);
}

ComPtr<IVariables> CreateControlContext(ILayer& eventLayer, ILayer& savedLayer) {
  ComPtr<IVariables> context = CoVariables::Create();
  // The alias is set before the event fires, so the handlers that fill this context can already
  // read which layer is being checked.
  context->Set("$System.ControlLayerAlias", Variant(savedLayer.GetDescription()->Get_Alias()));
  PassedContext(eventLayer, context, kControlContextVariant);
  // These two values are set after the handlers have run, so they replace anything the handlers
  // stored under the same names. Moving them above the event would let a handler override them.
  context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
  context->Set("$Version.ВыбратьБезОграничений", Variant(1));
  return context;
}

ComPtr<IDocCondition> GetLayerRestriction(ILayer& layer, IVariables* context) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ОписаниеОграничений",
                    ComPtr<IConditionEvent>(MakeCom<TConditionEvent>(ComPtr<IUnknown>(QueryAs<IUnknown>(&layer)),
                                                                     ComPtr<IUnknown>(context), 1)));
  // The handlers get the same context twice, inside the condition event and as a parameter of its
  // own.
  params->Set_Value("Контекст", ComPtr<IUnknown>(context));
  QueryAs<IConnectionPoints>(&layer)->FireEvent("ПолучениеОграниченийДляСлоя", params.Get());
  ComPtr<IDocCondition> restriction = QueryAs<IDocCondition>(params->Get_AsItf("Результат").Get());
  if (!restriction) return {};
  // Handlers name the layer's fields; the check queries read its table.
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  ComPtr<IConditionOperandFieldList> operands = restriction->FieldOperands();
  for (int32_t i = 0; i < operands->Count(); ++i) {
    ComPtr<IConditionOperandField> operand = operands->Item(i);
    // Find has to come before Get_DBName, which takes no name and reads the field just found. The
    // new text is set on the operands of the answered condition itself, and an operand whose name
    // the layer does not know keeps its text.
    if (fields->Find(operand->FieldName())) operand->SetFieldText(ColumnExpression(fields->Get_DBName()));
  }
  return restriction;
}

ComPtr<IModifyRecordQuery> NewExistsCheckQuery(ILayer& layer, const std::string& descriptionPrefix, int32_t expectedRows) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  auto query = MakeCom<TModifyRecordQuery>(description->GetTableName());
  query->SetDescription(descriptionPrefix + description->Get_Alias());
  query->SetExpectedRowsAffected(expectedRows);
  query->SetCheckCanExecute(false);
  query->SetProcessor(MakeCom<TExistSQLQueryProcessor>(layer.GetCustomizer()->GetLayerQueryManager()));
  return query;
}

bool RunCheckQuery(IModifyRecordQuery& query, ComPtr<IDocCondition> condition, RecBuf data, RecBuf oldData) {
  // The query's own condition is held here because SetCondition replaces it. If it were not put
  // back, conditions would pile up: a second run with c2 would test c2 and (c1 and own) instead of
  // c2 and own.
  const ComPtr<IDocCondition> own = query.GetCondition();
  query.SetCondition(AndConditions(std::move(condition), own));
  // Parameters left from an earlier run belong to the condition of that run, so they are cleared
  // once the new condition is in place.
  query.SetParams({});
  bool passed = false;
  try {
    passed = query.GetProcessor()->ProcessQuery(&query, data, oldData);
  } catch (...) {
    // A failed run must leave the query as reusable as a successful one, so the condition goes
    // back before the exception travels on.
    query.SetCondition(own);
    throw;
  }
  query.SetCondition(own);
  return passed;
}

}  // namespace mv
