#include "controllers/uLayerExpressionCalculator.h"

#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

TField& FieldOfIdentifier(const ExprIdentifier& identifier) { return *static_cast<TField*>(identifier.data.get()); }

// The field's value of the current record as the expression asks for it.
void ReadField(ExprIdentifier& identifier, ExprValue& value) {
  const TField& field = FieldOfIdentifier(identifier);
  if (identifier.kind == ExprValueKind::IsNullTest) {
    value.number = field.IsNull() ? 1 : 0;
  } else if (identifier.kind == ExprValueKind::String) {
    value.text = field.IsNull() ? std::string() : field.AsString();
  } else {
    value.number = field.IsNull() ? 0 : field.AsFloat();
  }
}

}  // namespace

Variant TLayerExpressionCalculator::Calculate(const std::string& expression) {
  TStaticSet* data = layer_ ? layer_->GetData() : nullptr;
  auto list = CreateExpressionList(expression, [data](ExprIdentifier& identifier) {
    TField* field = data ? data->FindField(identifier.name) : nullptr;
    if (!field)
      throw EBaseException({}, "TLayerExpressionCalculator: Ошибка вычисления выражения: поле с именем " +
                                   identifier.name + " не найдено в слое");
    // The field is not owned: the dataset keeps it for as long as the compiled list lives.
    identifier.data = std::shared_ptr<void>(field, [](void*) {});
    if (identifier.kind == ExprValueKind::Number && IsTextType(field->DataType())) identifier.kind = ExprValueKind::String;
  });
  const ExprValue result = CalcExpressionList(*list, ReadField);
  switch (result.kind) {
    case ExprValueKind::Number: return Variant(result.number);
    case ExprValueKind::String: return Variant(result.text);
    default: return Variant::Null();
  }
}

}  // namespace mv
