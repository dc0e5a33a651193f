/*
 * Finds the budget a layer works in and turns it into a restriction, either as a condition object
 * for the layer's query or as SQL text. GetLayerBudgetID takes the budget from the layer's context
 * and falls back to the current budget; TBudgetConditionController feeds that number to
 * BudgetCondition and widens the result for the versions layer. BudgetRefCondition builds its text
 * from a value the caller supplies and does not look at a layer.
 */
#include "controllers/uBudgetConditions.h"

#include "controllers/uLayerHelpers.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kVersionsLayer = "Платформа.Версионность.ОписаниеВерсий";
constexpr const char* kExternalBudget = "Платформа.ТекущийБюджетВнешнийИД";

ComPtr<IDocCondition> BudgetIs(const Variant& value) {
  auto constructor = ConditionConstructor();
  return constructor->CreateCondition(coEqual, {Variant(constructor->CreateFieldOperand("BUDGETREF")), value});
}

ComPtr<IDocCondition> Either(const ComPtr<IDocCondition>& left, const ComPtr<IDocCondition>& right) {
  return ConditionConstructor()->CreateCondition(coOr, {Variant(left), Variant(right)});
}

// The condition of a layer working in budget `budget`; empty for none.
ComPtr<IDocCondition> BudgetCondition(int32_t budget) {
  auto constructor = ConditionConstructor();
  if (budget >= 1) return Either(BudgetIs(Variant(budget)), BudgetIs(Variant(int32_t{0})));
  const std::string external = SystemProperties().Get(kExternalBudget);
  if (external.empty()) return {};
  ComPtr<IConditionOperandField> field = constructor->CreateFieldOperand("BUDGETREF");
  // The list operand is quoted comma text: an external ID of 12 gives "0","12". Null needs its own
  // test because IN does not match it.
  return Either(constructor->CreateCondition(coIsNull, {Variant(field)}),
                constructor->CreateCondition(coIn, {Variant(field), Variant("\"0\",\"" + external + "\"")}));
}

}  // namespace

int32_t GetCurrentBudgetID() {
  const std::string property = SystemProperties().Get("Платформа.ТекущийБюджет");
  if (!property.empty()) return Variant(property).AsInt32();
  return GetCurrentBudget();
}

int32_t GetLayerBudgetID(ILayer* layer) {
  ComPtr<ILayerDescription> description = layer ? layer->GetDescription() : nullptr;
  if (!description || !description->IsMultiBudget()) return -1;
  ComPtr<IVariables> context = layer->GetContextParams();
  const Variant budget = context ? context->Get("$BudgetRef") : Variant();
  // Text made of spaces is caught by Trim before the integer conversion, so it also means the
  // current budget.
  if (budget.IsNullOrEmpty() || Trim(budget.AsString()).empty()) return GetCurrentBudgetID();
  const int32_t id = budget.AsInt32();
  return id == -2 ? GetCurrentBudgetID() : id;
}

std::string BudgetRefCondition(const Variant& budget) {
  const bool given = !budget.IsNullOrEmpty();
  // A missing budget is carried as 0, and the given flag keeps it apart from a real number in the
  // tests below.
  const int64_t id = given ? budget.AsInt64() : 0;
  if (given && id == -1) return {};
  int32_t external = -1;
  TryTextToInteger(SystemProperties().Get(kExternalBudget), external);
  // With external ID 12, budget 7 gives "(BudgetRef=7) or (BudgetRef=0)", while 12, 0 and Null go
  // on to the last line and also take in rows without a budget.
  if (given && id != 0 && id != external) return "(BudgetRef=" + std::to_string(id) + ") or (BudgetRef=0)";
  return "(BudgetRef is NULL) or (BudgetRef in (0," + std::to_string(external) + "))";
}

std::string GetMultiVersionLayerAliases() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) return {};
  ComPtr<ILayer> layers = manager->CreateLayerWithConditions(Variant("Платформа.Слои.ОписанияСлоев"));
  if (!layers) return {};
  layers->Open(nullptr, false);
  TStaticSet& data = *layers->GetData();
  // The IS NULL part is needed because a Null flag does not equal 0, and such a layer would
  // otherwise be left out.
  data.SetFilter("(Многоверсионный<>0) AND ((Многобюдж=0) or (Многобюдж IS NULL))");
  data.SetFiltered(true);
  std::string aliases;
  TField& alias = data.FieldByName("АлиасСлоя");
  for (RecBuf record : data.VisibleRecords()) aliases += "\"" + alias.Sector().AsString(record) + "\",";
  data.SetFiltered(false);
  // Each alias was added with a comma behind it, so the last one is cut off; an empty list has
  // none to cut.
  if (!aliases.empty()) aliases.pop_back();
  return aliases;
}

ComPtr<IDocCondition> TBudgetConditionController::GetCondition(IConditionEvent* event) {
  // No event, or a sender that is no layer, means no restriction.
  auto layer = QueryAs<ILayer>(event ? event->GetSender().Get() : nullptr);
  if (!layer) return {};
  const int32_t budget = GetLayerBudgetID(layer.Get());
  if (budget == -1) return {};
  ComPtr<IDocCondition> condition = BudgetCondition(budget);
  if (!condition || layer->GetDescription()->Get_Alias() != kVersionsLayer) return condition;
  // The list is kept for the controller's life, so layers described later are not noticed. An
  // empty result is not remembered and is read again on the next call.
  if (aliases_.empty()) aliases_ = GetMultiVersionLayerAliases();
  auto constructor = ConditionConstructor();
  // The alias test is joined by OR, so it adds rows to those of the budget and takes none away.
  return Either(condition,
                constructor->CreateCondition(coIn, {Variant(constructor->CreateFieldOperand("АлиасСлоя")), Variant(aliases_)}));
}

}  // namespace mv
