#pragma once
// "Платформа.Слои.ВычислитьФормулуВиртуальногоПоля" (TCalcFormulaCalcField): the value of a
// formula for the current record of a layer, as a virtual field of that layer would show it.
//
// Execute: "ИмяПоляФормулы", when given, becomes the name of the formula field from then on (the
// registered instance keeps it for later calls); "Результат" := the parse of "Значение" (the
// formula, required) against "ИсходныйОбъект" (the source layer).
//
// Parse(formula, source layer): a copy of the description of the layer "ФормулыВычислений.Авто."
// + the source's alias (the prototype registered under that alias, else the source's own) becomes
// a calculated layer (temporary ID, table "CalcData", versioned) whose formula field (type 3,
// role 3; appended when the copy lacks it) holds the formula. It replaces the prototype of that
// alias, and a clone of it, holding the source's rows of the current record's natural key, set up
// and given the context by the source (as the formula parser's context layer) is calculated; the
// answer is the display text of the formula field of its current record. Raises
// "TCalcFormulaCalcField.ParseValue: ИсходныйОбъект(SourceObject) должен иметь значение" without
// a source and "TCalcFormulaCalcField.ParseValue: В параметрах должен быть задан слой" for a
// source that is no layer. Threads: the host thread.

#include <string>

#include "platform/orvanta/uValueParserController.h"

namespace mv {

class TCalcFormulaCalcField : public ComImplements<TAbstractValueParserController> {
 public:
  void Execute(IParamValues* params) override;
  Variant Parse(const std::string& text, IUnknown* source) override;
  ComPtr<IObject> Clone() override { return MakeCom<TCalcFormulaCalcField>(); }

  const std::string& FormulaField() const { return formulaField_; }

 private:
  std::string formulaField_ = "Result";
};

}  // namespace mv
