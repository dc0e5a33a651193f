#pragma once
// TLayerExpressionCalculator: evaluates an expression of the system's expression language over
// the fields of a layer's current record, for controllers that check or compute something about
// the record being edited (the record check against the layer's inner filter, the rights
// checks).
//
// Names: TRUE is 1 and FALSE is 0 (constants of the language); every other name must be a field
// of the layer's dataset. Text, byte and blob fields are read as texts, all other fields as
// numbers (a null number reads 0, a null text ""); "F is null" tests the field itself. Values
// are read from the current record (the record being edited while the dataset edits one) when
// the evaluation needs them, never parsed: a field's value cannot change the expression.
//
// Threads: the layer's thread. Errors: plain EBaseException (no sender) with the messages below;
// syntax errors of the expression pass through as EExpressionError.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

struct ILayerExpressionCalculator : virtual IUnknown {
  MV_INTERFACE("{C329D2C3-31B5-4341-935E-884F1AF7BBBB}", IUnknown);
  // The expression's value for the current record: a number (comparisons and logic give 1 or 0)
  // as a float, a text as a string, otherwise Null. The expression is compiled on each call.
  // Raises "TLayerExpressionCalculator: Ошибка вычисления выражения: поле с именем <name> не
  // найдено в слое" for a name that is no field of the layer's dataset.
  virtual Variant Calculate(const std::string& expression) = 0;
};

class TLayerExpressionCalculator : public ComImplements<TBaseObject, ILayerExpressionCalculator> {
 public:
  explicit TLayerExpressionCalculator(ComPtr<ILayer> layer) : layer_(std::move(layer)) {}
  Variant Calculate(const std::string& expression) override;

 private:
  ComPtr<ILayer> layer_;
};

}  // namespace mv
