/*
 * Turns the choice made in a handbook dialog into entities of the handbook. The dialog works on a
 * copy, so marks sit in the copy's selection column and each chosen row is traced back to the
 * handbook by ID. The column must exist before CollectChosen runs, which AddSelectionColumn sees
 * to.
 */
#include "engine/fields/uHandbookSelection.h"

#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerHandbookObject";
constexpr const char* kSelection = "$Selection";

// Marks 1, 3 and 5 count as checked; null and other numbers do not.
bool IsChecked(const TField& selection) {
  if (selection.IsNull()) return false;
  const int64_t mark = selection.AsInteger();
  return mark == 1 || mark == 3 || mark == 5;
}

}  // namespace

// Leaves the handbook standing on the located row, since GetCurrentEntity answers for the current
// record.
ComPtr<IEntity> ChosenHandbookEntity(ILayer& handbook, const Variant& id) {
  auto list = QueryAs<ILayerEntityListEx>(handbook.GetEntityList().Get());
  if (!list || !handbook.GetData()->Locate("ID", id))
    throw EBaseException(kSender,
                         "TLayerHandbookObject.ShowHandbookForMultiselect: внутренняя ошибка: не удалось найти в кэше "
                         "запись с ID=" + id.AsString(),
                         "ShowHandbookForMultiselect");
  return list->GetCurrentEntity();
}

void AddSelectionColumn(ILayer& copy) {
  TStaticSet& data = *copy.GetData();
  if (!data.FindField(kSelection)) data.AddField(kSelection, FieldType::Integer);
  auto description = copy.GetDescription();
  ComPtr<ILayerFieldsDescription> fields = description ? description->Fields() : nullptr;
  // Without a description the column still exists in the data, which is all CollectChosen needs.
  if (!fields) return;
  fields->Append();
  fields->Set_FieldName(kSelection);
  fields->Set_DBName(kSelection);
  fields->Set_DisplayLabel(kSelection);
  fields->Set_FieldType(1);
  fields->Set_FieldRole(-1);
  // Keeps the mark out of the database; it matters only while the dialog's result is being
  // collected.
  fields->Set_SaveIntoDB(0);
  fields->SetHidden(true);
  fields->Post();
}

// In multiple mode the checked rows are collected and `fill` is not called. In single mode, or
// when nothing was checked, the copy's current record is the choice and is also passed to `fill`.
void CollectChosen(ILayer& copy, ILayer& handbook, bool multi, IList& chosen, const std::function<void(IEntity&)>& fill) {
  TStaticSet& data = *copy.GetData();
  TField& selection = data.FieldByName(kSelection);
  if (multi) {
    // Puts the copy back on its current record after the scan, because the fallback below relies
    // on that position.
    TPositionGuard position(data);
    for (data.First(); !data.Eof(); data.Next())
      if (IsChecked(selection)) chosen.Add(ComPtr<IUnknown>(ChosenHandbookEntity(handbook, data.FieldByName("ID").Value())));
  }
  if (chosen.Size() > 0) return;
  // The mark is a scratch column of the copy, not an edit of the handbook: the form shows its
  // records read-only, and the choice must be marked all the same.
  const bool readOnly = data.ReadOnly();
  data.SetReadOnly(false);
  try {
    data.Edit();
    selection.SetAsInteger(1);
    data.Post();
  } catch (...) {
    // The flag is restored on failure too, so the copy does not stay editable when the error
    // passes on.
    data.SetReadOnly(readOnly);
    throw;
  }
  data.SetReadOnly(readOnly);
  ComPtr<IEntity> entity = ChosenHandbookEntity(handbook, data.FieldByName("ID").Value());
  chosen.Add(ComPtr<IUnknown>(entity));
  fill(*entity);
}

}  // namespace mv
