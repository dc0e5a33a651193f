/*
 * Changes records of a fields description through its cursor, each change being an Append or Edit
 * closed by a Post. The two walking routines start at First and leave the cursor past the last
 * record, so a caller positions it again before writing. Deletion works on the underlying dataset
 * instead, through an index range.
 */
#include "amendments/uTruncTableUtils.h"

#include <algorithm>
#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uText.h"

namespace mv {

void AppendColumn(ILayerFieldsDescription& fields, const TNewColumn& column) {
  // Find moves the cursor to a match, so a repeated call adds no duplicate and leaves the existing
  // attributes unchanged.
  if (fields.Find(column.name)) return;
  fields.Append();
  fields.Set_ID(column.id);
  fields.Set_FieldName(column.name);
  fields.Set_FieldType(column.type);
  fields.Set_FieldRole(column.role);
  fields.Set_DisplayLabel(column.label);
  fields.FieldByName("ReadOnly").SetAsInteger(column.readOnly);
  fields.SetHidden(column.hidden);
  fields.Set_Width(column.width);
  fields.Set_Required(false);
  fields.Set_FieldPosition(column.position);
  if (!column.aggregate.empty()) fields.Set_AggregateFunc(column.aggregate);
  if (!column.handler.empty()) fields.Set_HandlerName(column.handler);
  if (column.linkedField != 0) fields.Set_LinkedField(column.linkedField);
  // A handler's role may be named before the column it feeds exists.
  if (column.linkedField != 0 || !column.linkedName.empty()) fields.Set_LinkedName(column.linkedName);
  fields.Post();
}

void SetReadOnlyCode(ILayerFieldsDescription& fields, int32_t code) {
  fields.Edit();
  fields.FieldByName("ReadOnly").SetAsInteger(code);
  fields.Post();
}

void DeleteGeneratedFieldDescriptions(ILayerFieldsDescription& fields) {
  TStaticSet& data = fields.Data();
  // Taken before the view is altered, so that the caller's filter and range come back on leaving.
  TViewGuard view(data);
  // A filter left on would hide generated records from the deletion.
  data.SetFiltered(false);
  data.SetIndexFieldNames("FieldPosition");
  // The range applies to the index chosen above, and Clear then removes only what lies inside it.
  data.SetRange({Variant(kGeneratedPositionBase + 1)}, {Variant(kLastFieldPosition)});
  data.Clear();
}

void ClearAllLinkedFields(ILayerFieldsDescription& fields) {
  for (fields.First(); !fields.Eof(); fields.Next()) {
    TField& linked = fields.FieldByName("LinkedField");
    // Records already null are skipped, which spares an edit and a post.
    if (linked.IsNull()) continue;
    fields.Edit();
    linked.Clear();
    fields.Post();
  }
}

void LockFieldsInRangeExcept(ILayerFieldsDescription& fields, int32_t low, int32_t high, const std::string& exceptNames) {
  const std::vector<std::string> spared = ReadCommaList(exceptNames);
  for (fields.First(); !fields.Eof(); fields.Next()) {
    const int32_t role = fields.Get_FieldRole();
    const int32_t position = fields.Get_FieldPosition();
    if (role == FieldRole::System || role == FieldRole::HiddenSystem || position < low || position > high) continue;
    if (IndexOfSameText(fields.Get_FieldName(), spared) >= 0) continue;
    SetReadOnlyCode(fields, ReadOnlyCode::Locked);
  }
}

}  // namespace mv
