/*
 * Keeps one filtered and rewritten list of budgets and hands out copies of it. The first Get in
 * multi-budget mode runs Read, which deletes the rows the user has no right to and lets MarkRow
 * adjust the others; later calls copy the kept rows until Clear. SetCurrentBudget changes only the
 * kept rows, so lists handed out earlier keep their old mark.
 */
#include "engine/manager/uBudgetsList.h"

#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayerDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uHostItf.h"

namespace mv {

namespace {
constexpr const char* kBudgetsLayer = "Платформа.СправочникБюджетов";
constexpr int32_t kBudgetsRight = 13000000;
constexpr int32_t kBudgetObjectKind = 4;
constexpr int32_t kAllBudgets = 0;

void AddExternalIDField(TStaticSet& data) {
  // The early return makes a repeated call harmless when the layer already has the column.
  if (data.FindField("IDExt")) return;
  data.AddField("IDExt", FieldType::Integer).SetDisplayLabel("IDExt");
}

bool Granted(IRightInfo& rights, int32_t budgetID) {
  return rights.CheckRight(kBudgetsRight, Variant::Null(), budgetID, kBudgetObjectKind);
}

// Writes the row's values in place: the list is the engine's own, never saved.
void MarkRow(TStaticSet& data, RecBuf record, int32_t currentBudget) {
  const TSector id = data.SectorByName("ID");
  const TSector current = data.SectorByName("CURRENTBUDGET");
  const TSector level = data.SectorByName("BUDGETLEVEL");
  // The original ID is saved before it can be overwritten: a row with ID 57 marked current ends
  // with ID 0 and IDExt 57.
  data.SectorByName("IDExt").SetInteger(record, id.AsInteger(record));
  if (!current.IsNull(record) && current.AsInteger(record) == 1) {
    id.SetInteger(record, 0);
    if (currentBudget != -1) current.SetInteger(record, 0);
  } else if (!level.IsNull(record) && level.AsInteger(record) == -1) {
    id.SetInteger(record, -1);
  }
  // This compares the rewritten ID. For that row 57, a current budget of 0 sets the mark just
  // cleared above, while a current budget of 12 leaves it cleared and marks the row whose ID is
  // 12.
  if (!id.IsNull(record) && id.AsInteger(record) == currentBudget) current.SetInteger(record, 1);
}
}  // namespace

ComPtr<ILayer> TBudgetsList::Read(ILayersManager& manager, IUnknown* project) {
  auto rights = QueryAs<IRightInfo>(project);
  if (!rights)
    throw EBaseException("TLayersManager", "GetBudgetsList.GetRightInfo: не могу получить интерфейс IRightInfo",
                         "GetBudgetsList");
  const bool seesAll = Granted(*rights, kAllBudgets);
  ComPtr<ILayer> layer = manager.CreateLayer(Variant(kBudgetsLayer));
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  AddExternalIDField(data);
  const int32_t currentBudget = GetCurrentBudget();
  // A snapshot of the rows: deleting one moves the cursor on, and no row may escape its check.
  const std::vector<RecBuf> records = data.VisibleRecords();
  const TSector id = data.SectorByName("ID");
  for (RecBuf record : records) {
    data.GotoRecord(record);
    // The right is asked on the database ID, so the check must come before MarkRow replaces it.
    // The right on every budget, asked once above, spares the check per row.
    if (!seesAll && !Granted(*rights, static_cast<int32_t>(id.AsInteger(record))))
      data.Delete();
    else
      MarkRow(data, record, currentBudget);
  }
  data.CommitUpdates();
  data.Synchronize();
  return layer;
}

ComPtr<ILayer> TBudgetsList::Get(ILayersManager& manager, IUnknown* project) {
  if (!IsMultiBudgetEnabled()) return {};
  if (!rows_) rows_ = Read(manager, project);
  manager.GetLayerID(kBudgetsLayer, true);
  ComPtr<ILayer> copy = manager.CreateLayer(Variant(kBudgetsLayer));
  copy->OpenEmpty();
  TStaticSet& data = *copy->GetData();
  // The copy needs the added column before the rows are pumped in, so that IDExt has somewhere to
  // go.
  AddExternalIDField(data);
  data.PumpData(*rows_->GetData(), UpdateStatus::Unmodified);
  data.SetQueryManager({});
  data.First();
  return copy;
}

void TBudgetsList::SetCurrentBudget(int32_t budgetID) {
  if (!rows_) return;
  TStaticSet& data = *rows_->GetData();
  const TSector id = data.SectorByName("ID");
  const TSector current = data.SectorByName("CURRENTBUDGET");
  bool cleared = false;
  for (RecBuf record : data.VisibleRecords()) {
    // Clearing and marking share one pass, in either order of rows: the new row may be marked
    // before the old one is cleared, and choosing the same budget again clears the row and marks
    // it at once. IDs are the rewritten ones, so 0 means the row the database marked. An unknown
    // ID leaves no row marked by this call.
    if (!cleared && !current.IsNull(record) && current.AsInteger(record) == 1) {
      current.SetInteger(record, 0);
      cleared = true;
    }
    if (!id.IsNull(record) && id.AsInteger(record) == budgetID) current.SetInteger(record, 1);
  }
  data.Synchronize();
}

}  // namespace mv
