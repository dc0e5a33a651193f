// Committing a layer: TLayer::CommitUpdates, SaveChanges, ApplyUpdates and Rollback.

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/dataaccess/uRowVersionChecks.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerDetails.h"
#include "engine/layer/uLayerCommitProgress.h"
#include "engine/layer/uLayerPainterItf.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uFbError.h"
#include "platform/zelmar5/uDataSetStatements.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayer";
constexpr std::string_view kLayerParam = "Слой";
constexpr std::string_view kJoinedLayers = "JoinedLayers";
constexpr std::string_view kEnableCommitProgress = "$System.EnableCommitProgress";
constexpr int kResetEverythingButIndex = 30;
constexpr const char* kRowNotSaved =
    "Не удалось сохранить данные. Возможно, другой пользователь уже изменил или удалил сохраняемые данные.";

const char* QueryFormingEvent(ChangeStatus status) {
  switch (status) {
    case ChangeStatus::Inserted: return "ФормированиеЗапросовНаВставку";
    case ChangeStatus::Modified: return "ФормированиеЗапросовНаИзменение";
    case ChangeStatus::Deleted: return "ФормированиеЗапросовНаУдаление";
  }
  return "";
}

CommitRowKind RowKind(ChangeStatus status) {
  switch (status) {
    case ChangeStatus::Inserted: return CommitRowKind::Inserted;
    case ChangeStatus::Deleted: return CommitRowKind::Deleted;
    default: return CommitRowKind::Modified;
  }
}

// Restores the change order of the data when the passes end, also on failure.
class ChangeOrderGuard {
 public:
  explicit ChangeOrderGuard(TStaticSet& data) : data_(data), saved_(data.SaveChangeOrder()) { data.ClearChangeOrder(); }
  ~ChangeOrderGuard() { data_.RestoreChangeOrder(saved_); }

 private:
  TStaticSet& data_;
  std::vector<RecBuf> saved_;
};

// Detaches the data's cursor-move hook for the save, so that walking the change log fires no
// "СмещениеКурсора"; puts it back also on failure.
class CursorMoveGuard {
 public:
  explicit CursorMoveGuard(TStaticSet& data) : data_(data), hook_(std::move(data.OnCursorMove)) {
    data.OnCursorMove = nullptr;
  }
  ~CursorMoveGuard() { data_.OnCursorMove = std::move(hook_); }

 private:
  TStaticSet& data_;
  TStaticSet::SetHandler hook_;
};

}  // namespace

// The errors of one SaveChanges, each under the header of its record or detail.
class TLayer::TGatheredErrors {
 public:
  TGatheredErrors(ILayerCommitProgress* progress, bool gather) : progress_(progress), gather_(gather) {}
  // Runs `save`; while gathering, an ordinary error is reported, kept under `header` and the
  // save goes on. A cancelled progress, and anything outside the exception family, always stop it.
  void Run(const std::string& header, const std::function<void()>& save) {
    try {
      save();
    } catch (const ELayerCommitCancelled&) {
      throw;
    } catch (const std::exception& e) {
      if (!gather_) throw;
      if (progress_) progress_->ReportError(e.what(), true);
      Add(header, e.what());
    }
  }
  bool Gathering() const { return gather_; }
  void RaiseIfAny() const {
    if (!text_.empty()) throw EBaseException(kSender, text_, "SaveChanges");
  }

 private:
  void Add(const std::string& header, const std::string& message) {
    if (!text_.empty()) text_ += "\r\n\r\n";
    if (header != lastHeader_) {
      if (!text_.empty()) text_ += "\r\n";
      text_ += header + "\r\n";
      lastHeader_ = header;
    }
    text_ += message;
  }

  ILayerCommitProgress* progress_;
  bool gather_;
  std::string text_;
  std::string lastHeader_;
};

void TLayer::RefuseGroupedSave() {
  auto textOf = [this](const char* name) {
    return contextParams_ && contextParams_->Has(name) ? contextParams_->Get(name).AsString() : std::string();
  };
  const std::string prefix = "Слой \"" + Alias() + "\"";
  if (!textOf("$GroupClause").empty())
    throw EBaseException(kSender, prefix + " открыт с группировкой данных, сохранение невозможно!", "CommitUpdates");
  if (!textOf("$GroupBy.Fields").empty())
    throw EBaseException(kSender, prefix + " открыт с SQL-группировкой, сохранение невозможно!", "CommitUpdates");
}

bool TLayer::HasChangesToSave() {
  return (data_->Active() && data_->UpdatesPending()) || (changedDetails_ && !changedDetails_->IsEmpty());
}

void TLayer::FireWithoutParams(std::string_view eventName) {
  if (HasHandlers(eventName)) FireEvent(eventName, MakeCom<TParamValues>().Get());
}

void TLayer::ReportCommitFailure(const std::string& message) {
  ComPtr<ILayerCommitProgress> progress = QueryAs<ILayerCommitProgress>(commitProgress_.Get());
  if (progress && reportingSave_) {
    reportingSave_ = false;
    progress->ReportError(message, false);
    progress->EndSave();
  }
  FireWithoutParams("ОшибкаСохраненияИзменений");
}

void TLayer::CommitUpdates(bool nested) {
  RefuseGroupedSave();
  if (data_->Active()) data_->CheckBrowseMode();
  // A detail line still being typed is part of what the user saves.
  details_->PostEdits();
  if (!nested)
    if (ComPtr<ILayer> header = GetCaption()) header->CommitUpdates(false);
  if (!HasChangesToSave()) return;
  if (!nested) TakeCommitProgressFromFactory();

  ComPtr<IQueryManager> queryManager = customizer_->GetLayerQueryManager();
  queryManager->BeginUpdates();
  data_->PushView();
  data_->BeginUpdate();
  auto restoreView = [this] {
    data_->PopView();
    data_->EndUpdate();
  };
  std::exception_ptr failure;
  try {
    data_->ResetView(kResetEverythingButIndex);
    FireWithLayer(LayerEvent::BeforeCommit);
    data_->ResetView(kResetEverythingButIndex);
    {
      CursorMoveGuard detached(*data_);
      SaveChanges();
    }
    FireWithLayer("ПередЗакрытиемТранзакции");
    FireWithoutParams("ДоПримененияИзмененийВСлое");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Whatever failed, nothing of the batch may stay in the database.
    queryManager->SetUpdateError(true);
    try {
      ReportCommitFailure(ExceptionMessage(failure));
    } catch (...) {
      // The save's own failure is the one to report.
    }
    try {
      queryManager->EndUpdates();
    } catch (...) {
      // The bracket is closed either way; the first failure is reported.
    }
    restoreView();
    std::rethrow_exception(failure);
  }

  // The transaction closes before anything is accepted: a failed commit keeps the edits pending.
  bool kept = false;
  try {
    kept = queryManager->EndUpdates();
  } catch (...) {
    restoreView();
    ReportCommitFailure(ExceptionMessage(std::current_exception()));
    throw;
  }
  restoreView();
  if (!kept) {
    ReportCommitFailure("Изменения слоя не сохранены: транзакция отменена");
    throw EBaseException(kSender, "Слой \"" + Alias() + "\": изменения не сохранены, транзакция отменена",
                         "CommitUpdates");
  }
  if (painter_) PainterOf(painter_)->ApplyUpdates();
  if (!nested) ApplyDetailsAndJoined();
  if (ComPtr<IVariables> joined = JoinedLayers()) joined->Clear();
  FireWithoutParams("ПослеСохраненияИзменений");
}

void TLayer::TakeCommitProgressFromFactory() {
  if (commitProgress_) return;
  // The screens register the reporter as a class of the root factory. Asked for a name it does
  // not hold, the root would go on to the layers factory, which rereads every layer alias: a
  // save without screens would pay a query for nothing.
  ComPtr<IObjectFactory> reporters = ObjectFactory()->FindChild(kLayerCommitProgressName);
  if (!reporters) return;
  auto layers = QueryAs<ILayersManager>(manager_.Get());
  if (!layers) return;
  const Variant request = contextParams_ && contextParams_->Has(kEnableCommitProgress)
                              ? contextParams_->Get(kEnableCommitProgress)
                              : Variant();
  if (!layers->GetLayersIniSetting(LayersIniSwitch::LayerCommitProgress, request).AsBoolOr(false)) return;
  if (auto progress = CreateObjectAs<ILayerCommitProgress>(kLayerCommitProgressName, nullptr, reporters.Get()))
    commitProgress_ = ComPtr<IUnknown>(progress);
}

ComPtr<ILayerCommitProgress> TLayer::StartCommitProgress() {
  ComPtr<ILayerCommitProgress> progress = QueryAs<ILayerCommitProgress>(commitProgress_.Get());
  if (progress) {
    progress->BeginSave(description_->Get_Name());
    reportingSave_ = true;
  }
  return progress;
}

void TLayer::FinishCommitProgress(ILayerCommitProgress* progress) {
  if (!progress) return;
  reportingSave_ = false;
  progress->FinishSave();
}

void TLayer::SaveChanges() {
  if (data_->Active()) data_->CheckBrowseMode();
  ComPtr<ILayerCommitProgress> progress = StartCommitProgress();
  TGatheredErrors errors(progress.Get(), LayersIniSwitchOn(manager_.Get(), LayersIniSwitch::GatherAllErrors));
  if (!skipOwnRows_ && data_->Active()) {
    CheckNoWritesAwaitingCommit(*data_, "CommitUpdates");
    ChangeOrderGuard order(*data_);
    const std::vector<TChangeLogEntry> log = data_->ChangeLog();
    KeepRowsUntilCommitted(log);
    if (HasHandlers("СохранениеИзменений")) FireEvent("СохранениеИзменений", MakeCom<TParamValues>().Get());
    else SaveRows(log, progress.Get(), errors);
    errors.RaiseIfAny();
    // The data accept what was written once the transaction commits.
    if (!log.empty()) AcceptWhenCommitted(*data_, *customizer_->GetLayerQueryManager(), log);
  }
  // The detail rows that the deletion of records left for the save (TLayerDetails::DeleteRowsAtSave).
  std::vector<int64_t> deleted;
  if (const TSector id = data_->Active() ? data_->FindSector("ID") : TSector())
    for (const TChangeLogEntry& change : data_->ChangeLog()) {
      const RecBuf row = change.oldBuffer != kNoBuffer ? change.oldBuffer : change.buffer;
      if (change.status == ChangeStatus::Deleted && !id.IsNull(row)) deleted.push_back(id.AsInteger(row));
    }
  for (const ComPtr<ILayer>& detail : details_->OpenDetailsOfDeletedRecords(deleted))
    errors.Run("[Детализация Алиас=" + detail->GetDescription()->Get_Alias() + "]", [&] { detail->CommitUpdates(true); });
  SaveChangedDetails(progress.Get(), errors);
  errors.RaiseIfAny();
  CommitJoinedLayers(progress.Get());
  FinishCommitProgress(progress.Get());
}

// The save writes into the rows it saves (the values the database filled in, natural keys): a
// transaction undone must take that back with it, or the retry would check row versions the
// database never kept.
void TLayer::KeepRowsUntilCommitted(const std::vector<TChangeLogEntry>& log) {
  std::vector<RecBuf> rows;
  rows.reserve(log.size());
  for (const TChangeLogEntry& change : log) rows.push_back(change.buffer);
  RestoreWhenRolledBack(*data_, *customizer_->GetLayerQueryManager(), rows);
}

namespace {

// The deleted rows `rows` (positions in `log`) of the layer many per statement; the rows of a
// chunk the statement did not delete whole go one by one through `saveRow`, so the row that
// fails fails as it always did.
void DeleteInBatches(ILayer& layer, TBatchDelete& batch, const std::vector<TChangeLogEntry>& log,
                     const std::vector<int32_t>& rows, ILayerCommitProgress* progress, bool gatheringErrors,
                     const std::function<void(int32_t)>& saveRow) {
  const int32_t count = static_cast<int32_t>(log.size());
  const TSector id = layer.GetData()->FindSector("ID");
  std::vector<RecBuf> chunk;
  for (size_t from = 0; from < rows.size(); from += TBatchDelete::kRecordsPerStatement) {
    const size_t to = std::min(rows.size(), from + TBatchDelete::kRecordsPerStatement);
    chunk.clear();
    for (size_t k = from; k < to; ++k) chunk.push_back(log[static_cast<size_t>(rows[k])].oldBuffer);
    bool deleted = false;
    try {
      deleted = batch.Delete(chunk);
    } catch (const EDatabaseError& e) {
      // A row held by a transaction beside this one: row by row, the save would wait for it once
      // more only to end with this very refusal (TLayer::SaveRow); gathering every error, it
      // goes on past the row.
      if (e.ConcurrentUpdate() && !gatheringErrors)
        throw EBaseException(kSender, ConcurrentUpdateMessage(layer, e), "SaveChanges");
    }
    for (size_t k = from; k < to; ++k) {
      const int32_t i = rows[k];
      if (!deleted) saveRow(i);
      else if (progress)
        progress->ReportRecord(i, count, CommitRowKind::Deleted, id.AsVariant(log[static_cast<size_t>(i)].buffer));
    }
  }
}

}  // namespace

void TLayer::SaveRows(const std::vector<TChangeLogEntry>& log, ILayerCommitProgress* progress,
                      TGatheredErrors& errors) {
  const int32_t count = static_cast<int32_t>(log.size());
  const TSector id = data_->FindSector("ID");
  const auto saveRow = [&](int32_t i) {
    const TChangeLogEntry& change = log[static_cast<size_t>(i)];
    const std::string header = "[Запись ID=" + (id ? id.AsString(change.buffer) : std::string()) + "]";
    errors.Run(header, [&] { SaveRow(change, i, count, progress); });
  };
  // Deleted rows first: a new row may take the natural key a deleted one frees.
  std::vector<int32_t> deleted;
  for (int32_t i = 0; i < count; ++i)
    if (log[static_cast<size_t>(i)].status == ChangeStatus::Deleted) deleted.push_back(i);
  // Many at once where nothing but the main delete runs per row (TBatchDelete): rows the
  // database has under their IDs as read.
  const auto stored = [&](int32_t i) {
    const RecBuf read = log[static_cast<size_t>(i)].oldBuffer;
    return read != kNoBuffer && !id.IsNull(read);
  };
  std::unique_ptr<TBatchDelete> batch;
  if (deleted.size() > 1 && id && std::all_of(deleted.begin(), deleted.end(), stored))
    batch = TBatchDelete::Of(*this, QueriesFor(ChangeStatus::Deleted));
  if (batch) {
    DeleteInBatches(*this, *batch, log, deleted, progress, errors.Gathering(), saveRow);
  } else {
    for (int32_t i : deleted) saveRow(i);
  }
  for (int32_t i = 0; i < count; ++i)
    if (log[static_cast<size_t>(i)].status != ChangeStatus::Deleted) saveRow(i);
}

void TLayer::SaveRow(const TChangeLogEntry& change, int32_t position, int32_t count, ILayerCommitProgress* progress) {
  IList& queries = QueriesFor(change.status);
  if (progress) {
    const TSector id = data_->FindSector("ID");
    progress->ReportRecord(position, count, RowKind(change.status), id ? id.AsVariant(change.buffer) : Variant());
  }
  // A deleted row is removed by its values as read, the key it has in the database.
  const bool deleted = change.status == ChangeStatus::Deleted && change.oldBuffer != kNoBuffer;
  const RecBuf values = deleted ? change.oldBuffer : change.buffer;
  bool saved = false;
  try {
    saved = ProcessUpdates(queries, values, change.oldBuffer);
  } catch (const EDatabaseError& e) {
    // The row was written, or is held under a record lock, by a transaction running beside
    // this one: the user must see the other's change, or wait for the lock to go, before his
    // own can be saved.
    if (!e.ConcurrentUpdate()) throw;
    throw EBaseException(kSender, ConcurrentUpdateMessage(*this, e), "SaveChanges");
  }
  if (!saved) throw EBaseException(kSender, kRowNotSaved, "SaveChanges");
}

IList& TLayer::QueriesFor(ChangeStatus status) {
  ComPtr<IList>& list = status == ChangeStatus::Inserted  ? insertQueries_
                        : status == ChangeStatus::Deleted ? deleteQueries_
                                                          : modifyQueries_;
  if (list) return *list;
  auto params = MakeCom<TParamValues>();
  auto queries = MakeCom<TParamValues>();
  params->Set_Value(kLayerParam, ComPtr<ILayer>(Self()));
  params->Set_AsItf("Запросы", queries);
  params->Set_AsInteger("СтатусЗаписи", static_cast<int32_t>(status));
  params->Set_Value("ОбъектСлоя", ComPtr<ILayer>(Self()));
  FireEvent(QueryFormingEvent(status), params.Get());
  ComPtr<IList> built = MakeCom<TArrayList>();
  MergeUpdateQueriesByOrder(CollectUpdateQueries(queries.Get()).Get(), *built);
  list = built;
  return *list;
}

void TLayer::DropQueries(ComPtr<IList>& list) {
  if (!list) return;
  for (int32_t i = 0; i < list->Size(); ++i)
    if (ComPtr<IObject> query = list->Get(i).As<IObject>()) query->Finalize();
  list.Reset();
}

void TLayer::DropUpdateQueries() {
  for (ComPtr<IList>* list : {&insertQueries_, &modifyQueries_, &deleteQueries_}) DropQueries(*list);
}

void TLayer::SaveChangedDetails(ILayerCommitProgress* progress, TGatheredErrors& errors) {
  if (!changedDetails_) return;
  // Saving a detail may change another one (a handbook saved into a request writes the request's
  // change rows): a detail that joins the list on the way is saved in this round too, not
  // accepted afterwards without ever being written.
  for (int32_t index = 0; index < changedDetails_->Size(); ++index) {
    ComPtr<ILayer> detail = changedDetails_->Get(index).As<ILayer>();
    if (!detail) continue;
    const std::string header = "[Детализация Алиас=" + detail->GetDescription()->Get_Alias() + "]";
    errors.Run(header, [&] {
      LocateForDetail(detail.Get());
      if (progress) {
        const TSector id = data_->FindSector("ID");
        const RecBuf current = data_->CurrentRecord();
        progress->ReportDetail(detail->GetDescription()->Get_Name(), id && current != kNoBuffer ? id.AsVariant(current) : Variant(),
                               changedDetails_->Size(), index);
        detail->SetCommitProgress(ComPtr<IUnknown>(progress));
      }
      detail->CommitUpdates(true);
    });
  }
}

ComPtr<IVariables> TLayer::JoinedLayers() {
  if (!contextParams_ || !contextParams_->Has(kJoinedLayers)) return {};
  return contextParams_->Get(kJoinedLayers).AsInterface<IVariables>();
}

std::vector<std::pair<std::string, ComPtr<ILayer>>> TLayer::JoinedLayerList() {
  std::vector<std::pair<std::string, ComPtr<ILayer>>> layers;
  if (ComPtr<IVariables> joined = JoinedLayers())
    for (int32_t i = 0; i < joined->Count(); ++i) {
      const Variant value = joined->ValueAt(i);
      if (ComPtr<ILayer> layer = value.IsUnknown() ? value.AsInterface<ILayer>() : ComPtr<ILayer>())
        layers.emplace_back(joined->NameAt(i), layer);
    }
  return layers;
}

void TLayer::CommitJoinedLayers(ILayerCommitProgress* progress) {
  const auto layers = JoinedLayerList();
  const int32_t count = static_cast<int32_t>(layers.size());
  for (int32_t i = 0; i < count; ++i) {
    const auto& [name, layer] = layers[static_cast<size_t>(i)];
    if (progress) {
      progress->ReportAttachedLayer(name, i, count);
      layer->SetCommitProgress(ComPtr<IUnknown>(progress));
    }
    layer->CommitUpdates(true);
  }
}

void TLayer::ApplyDetailsAndJoined() {
  if (changedDetails_) {
    for (int32_t i = 0; i < changedDetails_->Size(); ++i)
      if (ComPtr<ILayer> detail = changedDetails_->Get(i).As<ILayer>()) detail->ApplyUpdates();
    details_->ClearChanged();
  }
  details_->ForgetDeletedRecords();
  for (const auto& joined : JoinedLayerList()) joined.second->ApplyUpdates();
  customizer_->SetRecordRevertForbidden(false);
}

void TLayer::ApplyUpdates() {
  if (data_->Active()) data_->CommitUpdates();
  ApplyDetailsAndJoined();
}

void TLayer::Rollback(bool nested) {
  if (!nested)
    if (ComPtr<ILayer> header = GetCaption()) header->Rollback(false);
  if (!HasChangesToSave()) return;
  FireWithLayer(LayerEvent::BeforeRollback);
  CancelChanges();
  if (ComPtr<IVariables> joined = JoinedLayers()) joined->Clear();
  FireWithoutParams("ПослеОтменыИзменений");
  customizer_->SetRecordRevertForbidden(false);
}

void TLayer::CancelChanges() {
  if (data_->Active()) data_->CancelUpdates();
  details_->ForgetDeletedRecords();
  if (painter_) PainterOf(painter_)->CancelUpdates();
  if (changedDetails_) {
    for (int32_t i = 0; i < changedDetails_->Size(); ++i)
      if (ComPtr<ILayer> detail = changedDetails_->Get(i).As<ILayer>()) detail->Rollback(true);
    details_->ClearChanged();
  }
  for (const auto& joined : JoinedLayerList()) joined.second->Rollback(true);
}

}  // namespace mv
