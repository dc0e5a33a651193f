/*
 * Changes a layer's field description and then has the layer set itself up again from it. The
 * description works like a dataset with a cursor: each change is made on the current row between
 * Edit or Append and Post. Customize comes last, once all the rows are posted, and is given the
 * layer's own options so that they stay as they were.
 */
#include "controllers/uShowRigthForDocuments.h"

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// The rights layer's own value columns, which the document form replaces.
bool IsReplacedField(const std::string& name) {
  return SameText(name, "ВыводитьВОтчет") || SameText(name, "Значение") || SameText(name, "Ключ");
}

void HideReplacedFields(ILayerFieldsDescription& fields) {
  for (fields.First(); !fields.Eof(); fields.Next()) {
    if (!IsReplacedField(fields.Get_FieldName())) continue;
    // The row is hidden, not deleted, so the field remains in the description.
    fields.Edit();
    fields.SetHidden(true);
    fields.Post();
  }
}

// Appends a field row with the settings every added field has; `more` sets the rest.
template <class More>
void AppendField(ILayerFieldsDescription& fields, int32_t id, const char* name, const char* label, bool hidden,
                 int32_t type, int32_t role, More more) {
  // The callback runs between Append and Post, so a field's special settings land in the same row
  // as the common ones.
  fields.Append();
  fields.Set_ID(id);
  fields.Set_FieldName(name);
  fields.Set_DisplayLabel(label);
  fields.SetHidden(hidden);
  fields.Set_FieldPosition(0);
  fields.Set_FieldType(type);
  fields.Set_FieldRole(role);
  more();
  fields.Post();
}

}  // namespace

void TShowRigthForDocuments::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  HideReplacedFields(*fields);
  AppendField(*fields, -200, "СправочникСлоев", "СправочникСлоев", true, 13, 5, [&] {
    fields->Set_ClsName("Платформа.Слои.ОписанияСлоев");
    fields->Set_AggregationType(1);
  });
  AppendField(*fields, -100, "Документ", "Документ", false, 3, 4, [&] {
    fields->SetReadOnly(false);
    fields->Set_DBName("STRFIELD09");
    fields->Set_Width(450);
    // Links by ID to the reference field appended just above, so -200 must be the same in both
    // places; the linked name picks the alias from that reference.
    fields->Set_LinkedField(-200);
    fields->Set_LinkedName("АлиасСлоя");
  });
  AppendField(*fields, -300, "Разрешить", "Разрешить прикрепление?", false, 7, 2, [&] {
    fields->SetReadOnly(false);
    fields->Set_DBName("INTFIELD15");
    fields->Set_DefaultValue("0");
    fields->Set_Width(100);
  });
  layer->Customize(layer->GetLayerOptions());
}

}  // namespace mv
