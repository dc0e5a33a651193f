/*
 * Builds the layer behind the inspector's tree and fills it from the collected rows.
 * MakeControlsListLayer measures the rows' texts, describes the fields from one table, registers
 * that description as a prototype and answers a clone; WriteControlsRows then writes the rows into
 * such a layer. Both should get the same rows, because the text fields are sized for the longest
 * text found at registration.
 */
#include "devtools/ide/uControlsListLayer.h"

#include <algorithm>

#include "controllers/uCalcFormulaInLayers.h"
#include "engine/manager/uLayerDescription.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr int32_t kIntegerField = 1;
constexpr int32_t kStringField = 3;
constexpr int32_t kDataRole = 1;
constexpr size_t kUsualTextSize = 255;

struct TStructureField {
  const char* name;
  int32_t type;
  bool hidden;
  const char* label;  // none: the field's name is its label
  int32_t position;
};

// WriteControlsRows looks these fields up by name, so a field renamed here must be renamed there
// too.
constexpr TStructureField kStructureFields[] = {
    {"ID_", kIntegerField, true, "ID", 0},
    {"ParentID", kIntegerField, true, "ParentID", 0},
    {"Значение", kStringField, false, "Значение", 10000000},
    {"Имя", kStringField, false, "Имя", 20000000},
    {"ТипОбъекта", kIntegerField, true, nullptr, 10000000},
    {"Заблокировано", kIntegerField, true, nullptr, 10000000},
};

// Characters, as text fields count them; never below a text field's usual size.
int32_t LongestText(const TControlsListRows& rows) {
  // A longest name of 300 characters gives 300 for both text fields; one of 40 leaves them at 255.
  size_t longest = kUsualTextSize;
  for (const TControlsRow& row : rows.Rows())
    longest = std::max({longest, ToCodePoints(row.value).size(), ToCodePoints(row.name).size()});
  return static_cast<int32_t>(longest);
}

ComPtr<ILayerDescription> StructureDescription(ILayersManager& manager, int32_t textSize) {
  auto description = MakeCom<TLayerDescription>();
  description->Data().Open();
  const int32_t id = DescribeCalcDataLayer(*description, manager, kControlsListLayerAlias, false);
  ILayerFieldsDescription& fields = *description->Fields();
  fields.Data().Open();
  for (const TStructureField& field : kStructureFields) {
    fields.Append();
    // Ties the field to the layer described above through the number DescribeCalcDataLayer
    // answered.
    fields.FieldByName("RecordIndex").SetAsInteger(id);
    fields.Set_FieldName(field.name);
    fields.Set_FieldType(field.type);
    fields.Set_FieldRole(kDataRole);
    fields.SetHidden(field.hidden);
    if (field.label) fields.Set_DisplayLabel(field.label);
    fields.Set_FieldPosition(field.position);
    if (field.type == kStringField) fields.Set_FieldSize(textSize);
    fields.Post();
  }
  return description;
}

}  // namespace

ComPtr<ILayer> MakeControlsListLayer(ILayersManager& manager, const TControlsListRows& rows) {
  ComPtr<ILayer> prototype = manager.RegisterPrototype(StructureDescription(manager, LongestText(rows)).Get(), true, false);
  // The clone is the inspector's own layer, while the prototype stays with the manager.
  return QueryAs<ILayer>(prototype->Clone().Get());
}

void WriteControlsRows(ILayer& layer, const TControlsListRows& rows) {
  layer.OpenEmpty();
  TStaticSet& data = *layer.GetData();
  // Looked up before BeginUpdates, so a lookup that throws leaves no updates open.
  TField &id = data.FieldByName("ID_"), &parentID = data.FieldByName("ParentID"), &value = data.FieldByName("Значение"),
         &name = data.FieldByName("Имя"), &kind = data.FieldByName("ТипОбъекта"),
         &locked = data.FieldByName("Заблокировано");
  layer.BeginUpdates();
  try {
    for (const TControlsRow& row : rows.Rows()) {
      data.Append();
      id.SetAsInteger(row.id);
      parentID.SetAsInteger(row.parentID);
      value.SetAsString(row.value);
      name.SetAsString(row.name);
      kind.SetAsInteger(row.kind);
      locked.SetAsInteger(row.locked);
      data.Post();
    }
  } catch (...) {
    // The row under way is given up and the updates are closed before the failure passes on,
    // because BeginUpdates needs its EndUpdates on this way out too.
    data.Cancel();
    layer.EndUpdates();
    throw;
  }
  layer.EndUpdates();
  data.First();
}

}  // namespace mv
