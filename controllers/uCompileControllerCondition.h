#pragma once
// TCompileControllerCondition: compiles the condition texts of controller callers into a flat
// array of operations once, and evaluates that array against each call.
//
// The language: quoted texts ('…' or "…", no escapes), numbers, null, references "%источник:имя"
// (no source: the caller's container), parentheses, the comparisons = <> > < >= <=, the
// containment test <<, and the keywords и, или, иили (exclusive or) and не, in any letter case.
// Operators have no precedence: inside one pair of parentheses they apply strictly from left to
// right, each two-operand operator taking the result of the one before as its left operand.
// A reference runs up to a comparison sign, so a logical operator after it needs parentheses:
// "(%Поле = 1) и (%Другое = 2)". Texts compare ignoring case; <, >, <= and >= order them by the
// Russian alphabet (CollateText). Parentheses nest at most 200 deep: a deeper text is refused
// with the place of the "(" that goes too deep. Compiling takes one pass over the text.
//
// Condition mode answers true or false. Value mode, chosen by a leading "=", keeps the value of
// the last operation as the answer's value (TAbstractControllerCaller::ConditionValue).
//
// Compile errors raise EBaseException with the message; a warning is shown first. An error
// while evaluating is shown as a warning and makes the answer false (a condition that could not
// be evaluated does not hold); the value then stays Null.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerCallerCondition.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCompileControllerCondition : public ComImplements<TBaseObject, IController, IControllerConditionCompiler> {
 public:
  // Empties the condition whose handle is in "Объект", so that it holds.
  void Execute(IParamValues* params) override;
  bool Compile(const std::string& text, TControllerCallerCondition& condition) override;
  bool Evaluate(TAbstractControllerCaller* caller, IParamValues* params, TControllerCallerCondition& condition) override;
};

// Registers the compiler in "System.Controllers" as "Платформа.Системные.СкомпилироватьУсловиеВызова".
void RegisterCompileControllerCondition();

}  // namespace mv
