/*
 * Evaluates expressions whose identifiers are named formulas, and offers this to controllers.
 * Building a TFormulaExpressionList creates one formula object per identifier reported by the
 * parser; Calculate then asks those objects for values through FormulaValue. A formula may itself
 * use the expression calculator, so evaluation can re-enter this code through a new list, and a
 * per-thread chain of names shared by all lists stops cycles. TCalcFormulaWithCalculator picks the
 * calculator by method name, and TTestFormula runs it and shows the result.
 */
#include "engine/components/uFormulaExpression.h"

#include "engine/components/uControllerFactory.h"
#include "engine/components/uNameChainGuard.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr size_t kMaxFormulaDepth = 64;

// The named formulas being calculated on this thread, outermost first.
thread_local std::vector<std::string> formulasInProgress;
}  // namespace

// The formulas_ list has to exist before the text is parsed, because the callback below fills it
// during parsing.
TFormulaExpressionList::TFormulaExpressionList(const std::string& text, ComPtr<IObject> object)
    : object_(std::move(object)), formulas_(MakeCom<TArrayList>()) {
  ComPtr<IObjectFactory> formulaFactory = ObjectFactory()->GetFactory(kNamedFormulaFactoryName);
  expression_ = CreateExpressionList(text, [&](ExprIdentifier& identifier) {
    ComPtr<INamedFormula> formula;
    // Without the factory the formula stays empty, so a missing factory and an unknown name end in
    // the same error.
    if (formulaFactory) formula = CreateObjectAs<INamedFormula>(identifier.name, nullptr, formulaFactory.Get());
    if (!formula)
      throw EBaseException(ClassName(), "TFormulaExpressionCalculator: не могу создать формулу: " + identifier.name,
                           "Create");
    // The tag is the formula's index in formulas_, so it must be taken before Add: the first
    // identifier gets 0, the second 1. FormulaValue uses it to find the formula again, hence items
    // must not be removed or reordered.
    identifier.tag = formulas_->Size();
    formulas_->Add(formula);
  });
}

void TFormulaExpressionList::FormulaValue(ExprIdentifier& identifier, ExprValue& value) {
  auto formula = formulas_->Get(static_cast<int32_t>(identifier.tag)).As<INamedFormula>();
  const std::string name = formula->Get_Name();
  // Must precede Calculate, which may come back here on the same thread through another list. If A
  // is "B + 1" and B is "A", calculating A reaches B, then A again while A is still in the chain,
  // and the guard raises.
  TNameChainGuard guard(formulasInProgress, name, kMaxFormulaDepth, "TFormulaExpressionCalculator",
                        "Формула \"" + name + "\" вычисляется через саму себя",
                        "Формулы вложены глубже " + std::to_string(kMaxFormulaDepth));
  const Variant result = formula->Calculate(object_.Get());
  // The expression sets the wanted kind beforehand and only the matching field is filled. With
  // "Доходы" at 100 and "Расходы" Null, "Доходы - Расходы" reads 100 and 0 and gives 100, whereas
  // an "is null" test on "Расходы" gets 1.
  switch (value.kind) {
    case ExprValueKind::Number: value.number = result.AsDoubleOr(0); break;
    case ExprValueKind::String: value.text = result.IsNullOrEmpty() ? std::string() : result.AsString(); break;
    case ExprValueKind::IsNullTest: value.number = result.IsNullOrEmpty() ? 1 : 0; break;
    case ExprValueKind::None: break;
  }
}

Variant TFormulaExpressionList::Calculate() {
  const ExprValue result = CalcExpressionList(
      *expression_, [this](ExprIdentifier& identifier, ExprValue& value) { FormulaValue(identifier, value); });
  switch (result.kind) {
    case ExprValueKind::Number: return Variant(result.number);
    case ExprValueKind::String: return Variant(result.text);
    default: return Variant::Null();
  }
}

Variant TFormulaExpressionCalculator::Parse(const std::string& text, IUnknown* source) {
  // A source that does not support IObject becomes an empty pointer, and the formulas are then
  // calculated with a null object. The text is parsed anew on each call.
  ComPtr<IObject> object = ComPtr<IUnknown>(source).As<IObject>();
  return MakeCom<TFormulaExpressionList>(text, object)->Calculate();
}

void TCalcFormulaWithCalculator::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Формула", "ИмяВычислителя"});
  const std::string methodName = params->Get_AsString("ИмяВычислителя");
  auto calculator = FindCalcMethod(methodName);
  if (!calculator)
    throw EBaseException(ClassName(), "TCalcFormulaWithCalculator: не найдено описание вычислителя формул: " + methodName,
                         "Execute");
  const Variant source = params->Get_Value("ИсходныйОбъект");
  // The source object is optional: a value that holds no interface is passed on as null, not
  // reported.
  ComPtr<IObject> object = source.IsUnknown() ? source.AsInterface<IObject>() : nullptr;
  params->Set_Value("Результат", calculator->Parse(params->Get_AsString("Формула"), object.Get()));
}

void TTestFormula::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Формула", "ИмяВычислителя"});
  // Tested before calculating, so an empty method name ends quietly here and does not raise the
  // "не найдено описание" error.
  for (const char* name : {"Формула", "ИмяВычислителя"}) {
    const Variant value = params->Get_Value(name);
    if (value.IsNullOrEmpty() || value.AsString().empty()) return;
  }
  // Works on the caller's own parameters, so "Результат" stays there after the message box, or
  // when a Null result shows none.
  MakeCom<TCalcFormulaWithCalculator>()->Execute(params);
  const Variant result = params->Get_Value("Результат");
  if (result.IsNullOrEmpty()) return;
  GetDialogService()->Ask({"", result.AsString(), TDialogIcon::Information, dbOK});
}

}  // namespace mv
