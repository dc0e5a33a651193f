#include "devtools/backups/uBackupMerge.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "controllers/uControllerParams.h"
#include "devtools/designer/uTableCatalogue.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr int32_t kIntegerFieldType = 1;
constexpr int32_t kBlobFieldType = 16;
constexpr int32_t kTextBlobFieldType = 17;

bool IsComparable(const TBackupColumn& column) {
  for (const char* skipped : {"ID", "LayerVersion", "BudgetRef", "Backup_RecordID", "Backup_DocumentID"})
    if (SameText(column.fieldName, skipped)) return false;
  return (column.role == 1 || column.role == 2) && column.type != kBlobFieldType && column.type != kTextBlobFieldType;
}

// The copy's rows of one layer, as values of the layer's fields.
struct TCopyRows {
  std::vector<std::string> fields;  // compared fields, in catalogue order
  bool incomplete = false;          // a field of the copy the layer no longer has
  std::unordered_map<int64_t, std::vector<Variant>> byID;
  std::vector<int64_t> order;
};

TCopyRows ReadCopyRows(IQueryManager& queries, const TBackupLayerInfo& info, int32_t copyID, TStaticSet& data) {
  const auto table = ReadTableColumns(queries, kBackupTable);
  if (!table) throw EUnknownTableName(std::string("В базе данных нет таблицы ") + kBackupTable);
  TCopyRows rows;
  std::vector<size_t> columnsPerField;
  std::string select = "select SourceID";
  for (const TBackupColumn& column : info.columns) {
    if (!IsComparable(column)) continue;
    if (!data.FindField(column.fieldName)) {
      rows.incomplete = true;
      continue;
    }
    for (const std::string& name : column.backupColumns) {
      const auto found = std::find_if(table->begin(), table->end(),
                                      [&](const TTableColumn& c) { return SameText(c.name, name); });
      if (found == table->end() || !IsCatalogueIdentifier(found->name))
        throw EUnknownTableName("Нет столбца " + name + " в таблице " + kBackupTable);
      select += ", " + found->name;
    }
    rows.fields.push_back(column.fieldName);
    columnsPerField.push_back(column.backupColumns.size());
  }
  TStaticSet stored;
  queries.FetchInto(select + " from LayerData_Backup where LayerRef = ? and DocumentID = ? order by SourceID",
                    {Variant(info.backupLayerID), Variant(copyID)}, stored);
  for (stored.First(); !stored.Eof(); stored.Next()) {
    const int64_t id = stored.Fields(0).AsInteger();
    std::vector<Variant> values;
    int column = 1;
    for (size_t count : columnsPerField) {
      if (count == 1) {
        values.push_back(stored.Fields(column).Value());
      } else {
        // A long text spread over several columns reads back joined.
        std::string text;
        for (size_t i = 0; i < count; ++i) text += stored.Fields(column + static_cast<int>(i)).AsString();
        values.emplace_back(text);
      }
      column += static_cast<int>(count);
    }
    rows.order.push_back(id);
    rows.byID.emplace(id, std::move(values));
  }
  return rows;
}

// Writes the copy's values into the current row (in edit or insert); answers whether some
// value's text changed.
bool WriteCopyValues(TStaticSet& data, const TCopyRows& copy, const std::vector<Variant>& values) {
  bool changed = false;
  for (size_t i = 0; i < copy.fields.size(); ++i) {
    TField& field = data.FieldByName(copy.fields[i]);
    const TFieldWriteGuard writable(field);
    const std::string before = field.AsString();
    if (values[i].IsNullOrEmpty()) field.Clear();
    else field.SetValue(values[i]);
    changed = changed || field.AsString() != before;
  }
  return changed;
}

void KeepSnapshot(ILayersManager& manager, ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  if (!context || context->Has(kBackupSourceLayerKey)) return;
  ComPtr<ILayer> snapshot = manager.CreateLayer(Variant(layer.GetDescription()->Get_Alias()));
  snapshot->OpenEmpty();
  snapshot->GetData()->PumpData(*layer.GetData(), UpdateStatus::Unmodified);
  context->Set(kBackupSourceLayerKey, Variant(ComPtr<IUnknown>(snapshot)));
}

}  // namespace

bool MarksRowsOnlyNow(int32_t compareType, bool caption) {
  return compareType == 0 || compareType == 2 || (compareType == 1 && !caption);
}

void EnsureBackupStatusField(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  if (data.FindField(kBackupStatusField)) return;
  TStaticSet rows;
  rows.AssignFields(data);
  rows.Open();
  rows.PumpData(data, UpdateStatus::Unmodified);
  data.Close();
  LayerFieldTypes().GetFieldType(kIntegerFieldType).CreateField(data, kBackupStatusField);
  data.Open();
  data.PumpData(rows, UpdateStatus::Unmodified);
}

bool MergeBackupIntoLayer(ILayersManager& manager, ILayer& layer, int32_t copyID, int32_t compareType) {
  TBackupLayerInfo info;
  if (!PrepareBackupLayer(manager, layer, copyID, true, false, info)) return false;
  TStaticSet& data = *layer.GetData();
  const TCopyRows copy = ReadCopyRows(*manager.GetQueryManager(), info, copyID, data);
  KeepSnapshot(manager, layer);
  EnsureBackupStatusField(layer);
  const bool markOnlyNow = MarksRowsOnlyNow(compareType, info.caption);

  std::unordered_map<int64_t, bool> seen;
  TField& id = data.FieldByName("ID");
  for (data.First(); !data.Eof(); data.Next()) {
    const auto row = copy.byID.find(id.AsInteger());
    data.Edit();
    int32_t mark = bmSame;
    if (row == copy.byID.end()) {
      if (markOnlyNow) mark = bmOnlyNow;
    } else {
      seen[row->first] = true;
      if (WriteCopyValues(data, copy, row->second) || copy.incomplete) mark = bmChanged;
    }
    data.FieldByName(kBackupStatusField).SetAsInteger(mark);
    data.Post();
  }
  for (int64_t rowID : copy.order) {
    if (seen.contains(rowID)) continue;
    data.Append();
    {
      const TFieldWriteGuard writable(id);
      id.SetAsInteger(rowID);
    }
    if (TField* layerRef = data.FindField("LayerRef")) {
      const TFieldWriteGuard writable(*layerRef);
      layerRef->SetAsInteger(layer.GetLayerID());
    }
    WriteCopyValues(data, copy, copy.byID.at(rowID));
    data.FieldByName(kBackupStatusField).SetAsInteger(bmOnlyInCopy);
    data.Post();
  }
  // The layer shows the copy; it has nothing to save.
  data.CommitUpdates();
  data.First();
  return true;
}

void TApplyBackupToLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДКопии", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  MergeBackupIntoLayer(*RequiredLayersManager(ClassName()), *layer, params->Get_AsInteger("ИДКопии"),
                       OptionalIntParam(*params, "ТипСопоставления", 0));
}

}  // namespace mv
