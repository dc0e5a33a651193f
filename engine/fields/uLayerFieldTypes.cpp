#include "engine/fields/uLayerFieldTypes.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

TField& TLayerFieldTypeBase::CreateField(TStaticSet& owner, const std::string& name) {
  throw ENotImplemented("TLayerFieldTypeBase", "Не реализовано", "CreateField");
}
TGridColumn& TLayerFieldTypeBase::AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore* enums) {
  throw ENotImplemented("TLayerFieldTypeBase", "Не реализовано", "AddColumn");
}
void TLayerFieldTypeBase::SetFieldText(TField& field, const std::string& text) { field.SetAsString(text); }

TLayerFieldTypes::TLayerFieldTypes() {}
TLayerFieldTypeBase& TLayerFieldTypes::GetFieldType(int32_t code) const {
  throw EBaseException("TLayerFieldTypes", "TLayerFieldTypes.GetFieldType: Неизвестный тип поля " + std::to_string(code),
                       "GetFieldType");
}
void TLayerFieldTypes::RegisterFieldType(int32_t code, std::unique_ptr<TLayerFieldTypeBase> type) {
  types_[code] = std::move(type);
}
std::vector<int32_t> TLayerFieldTypes::Codes() const { return {}; }
const TLayerFieldTypes& LayerFieldTypes() {
  static const TLayerFieldTypes types;
  return types;
}
TField& CreateLayerField(TStaticSet& owner, ILayerFieldsDescription& fields) {
  return LayerFieldTypes().GetFieldType(fields.Get_FieldType()).CreateField(owner, fields);
}
TField& CreateLayerField(TStaticSet& owner, int32_t typeCode, const std::string& name) {
  return LayerFieldTypes().GetFieldType(typeCode).CreateField(owner, name);
}
bool IsStringFieldType(int32_t typeCode) { return false; }
bool IsTableOfLayerDataClass(const std::string& tableName) { return false; }
std::u32string ValidCharsFromMask(const std::string& mask) { return {}; }

}  // namespace mv
