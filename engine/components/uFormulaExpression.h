#pragma once
// Formula expressions and the formula controllers.
//
// A formula expression is a text of the expression language whose identifiers are names of named
// formulas ("Доходы - Расходы"): each identifier is made by "System.NamedFormula" as an
// INamedFormula when the expression is built, and calculated for the expression's object every
// time the expression is. A named formula whose calculation method uses the expression calculator
// is thus an expression over other named formulas; a chain of such formulas that leads back to a
// formula being calculated raises "Формула \"<name>\" вычисляется через саму себя: <chain>"
// instead of recursing, and chains deeper than 64 formulas are refused.
//
// Controllers (registered by RegisterControllersStd):
//   "Платформа.ФормулыВычислений.ВычислитьВыражение"  TFormulaExpressionCalculator: a value parser
//       (text = the expression, source = the object) and, through its base, a controller
//       ("Значение", "ИсходныйОбъект" -> "Результат");
//   "Платформа.ФормулыВычислений.ВычислитьФормулу"    TCalcFormulaWithCalculator: required
//       "Формула" and "ИмяВычислителя" (a calculation method), optional "ИсходныйОбъект";
//       "Результат" := the method's parse of the formula for the object;
//   "Платформа.ФормулыВычислений.ПротестироватьФормулу" TTestFormula: as above, and the result
//       shown to the user in a message box; nothing happens for an empty formula or method.
// Threads: the host thread.

#include <memory>
#include <string>
#include <vector>

#include "engine/components/uFormulas.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uValueParserController.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

class TFormulaExpressionList : public ComImplements<TBaseObject, ICalculateTask> {
 public:
  // Parses the text (its syntax errors pass through); raises "TFormulaExpressionCalculator: не
  // могу создать формулу: <identifier>" for an identifier "System.NamedFormula" makes no formula of.
  TFormulaExpressionList(const std::string& text, ComPtr<IObject> object);
  // A number for a numeric result, a string for a text one, else Null. An identifier gives its
  // formula's value as a number or a text as the expression asks; in "is null" tests a Null
  // value counts 1, anything else 0.
  Variant Calculate() override;

 private:
  void FormulaValue(ExprIdentifier& identifier, ExprValue& value);

  ComPtr<IObject> object_;
  std::unique_ptr<TExpressionList> expression_;
  ComPtr<IList> formulas_;
};

class TFormulaExpressionCalculator : public ComImplements<TAbstractValueParserController> {
 public:
  Variant Parse(const std::string& text, IUnknown* source) override;
};

class TCalcFormulaWithCalculator : public ComImplements<TBaseObject, IController> {
 public:
  // Raises "TCalcFormulaWithCalculator: не найдено описание вычислителя формул: <name>" for an
  // unknown calculation method.
  void Execute(IParamValues* params) override;
};

class TTestFormula : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
