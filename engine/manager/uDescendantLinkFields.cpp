/*
 * Turns each metadata row that names a layer as generalized into a summed calculated field on that
 * layer's description. Keys, mapping and filter from the row are completed with defaults and
 * written into the text of the field's formula.
 */
#include "engine/manager/uDescendantLinkFields.h"

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {
constexpr const char* kDescendantLinksLayer = "Платформа.Слои.ОписаниеПодключенияСлоевПотомков";

std::string TrimmedText(IEntity& row, const char* name) {
  const Variant value = row.Get_AttributeValue(name);
  // A null value and one of blanks only both come out empty, so either counts as not given below.
  return value.IsNullOrEmpty() ? std::string() : Trim(value.AsString());
}
}  // namespace

void AddDescendantLinkFields(ILayersManager& manager, ILayerDescription& description) {
  if (!manager.HasLayer(kDescendantLinksLayer)) return;
  // The alias is a literal of the filter, never a piece of its syntax.
  ComPtr<IList> rows = manager.GetSystemEntityManager()
                           ->GetEntityList(kDescendantLinksLayer)
                           ->GetByFilter("АлиасСлоя=" + QuoteExprString(description.Get_Alias()));
  ComPtr<ILayerFieldsDescription> fields = description.Fields();
  for (int32_t i = 0; i < rows->Size(); ++i) {
    auto row = QueryAs<IEntity>(rows->Get(i));
    if (!row) continue;
    const std::string descendant = TrimmedText(*row, "АлиасСлояПотомка");
    std::string keys = TrimmedText(*row, "Ключи");
    std::string mapping = TrimmedText(*row, "Маппинг");
    const std::string filter = TrimmedText(*row, "Фильтр");
    // This must be decided before the defaults are filled in, as afterwards neither text is empty.
    const bool editable = keys.empty() && mapping.empty();
    // Key fields "A,B" give "ID,A,B".
    if (keys.empty()) keys = "ID," + description.GetKeyFieldList();
    const std::string id = std::to_string(manager.GetLayerID(descendant, true));
    const std::string name = "LayerRef_" + id;
    if (!mapping.empty()) mapping += ";";
    // For ID 57, a mapping "X=Y" becomes "X=Y;LayerRef_57=57"; an empty one becomes
    // "LayerRef_57=57" without a leading semicolon.
    mapping += name + "=" + id;
    fields->Append();
    fields->Set_FieldName(name);
    fields->Set_DisplayLabel(name);
    fields->Set_FieldType(4);
    fields->Set_FieldRole(FieldRole::CalculatedValue);
    fields->Set_AggregateFunc("sum");
    fields->Set_Formula("ВзятьИзСингл(\"" + descendant + "\",\"" + mapping + "\",\"" + keys + "\",1,\"" + filter +
                        "\",-1)");
    fields->Set_FieldPosition(990000000);
    fields->Set_Width(90);
    if (!editable) fields->SetReadOnly(true);
    fields->Post();
  }
}

}  // namespace mv
