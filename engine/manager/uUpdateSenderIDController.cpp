/*
 * Before a save, clears the sent mark on changed rows so that they go out again. Execute saves the
 * data's filter and position, silences its events, walks all rows with the filter off, and puts
 * everything back on both the normal and the failing path.
 */
#include "engine/manager/uUpdateSenderIDController.h"

#include <array>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr std::array<int, 3> kQuietEvents{SetEvents::Actions, SetEvents::FieldChanges, SetEvents::CalcFields};

// The detail fields whose changes count as changes of their row: types 14 and 19 of aggregation type 2.
std::vector<std::string> DetailFields(ILayer& layer) {
  std::vector<std::string> names;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const int32_t type = fields->Get_FieldType();
    if ((type == 14 || type == 19) && fields->Get_AggregationType() == 2) names.push_back(fields->Get_FieldName());
  }
  return names;
}

bool RowChanged(ILayer& layer, TStaticSet& data, const std::vector<std::string>& details) {
  // The row's own status is tested first, so its details are asked about only when the row itself
  // is not modified.
  if (data.GetUpdateStatus() == UpdateStatus::Modified) return true;
  for (const std::string& detail : details)
    if (layer.HasChangedDetails(detail, -1)) return true;
  return false;
}
}  // namespace

void TUpdateSenderIDController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  auto layer = QueryAs<ILayer>(params->Get_AsItf("Слой"));
  if (!layer || layer->GetCaption()) return;
  TStaticSet& data = *layer->GetData();
  TField* mark = data.FindField(kSenderIDCheckField);
  // Leaving here, before anything is switched off, means there is nothing to restore.
  if (!mark || !data.Active() || data.IsEmpty()) return;

  const std::string filter = data.Filter();
  const bool filtered = data.Filtered();
  const TBookmark position = data.GetBookmark();
  data.BeginUpdate();
  data.DisableControls();
  for (int kind : kQuietEvents) data.DisableEvents(kind);
  auto restore = [&] {
    for (int kind : kQuietEvents) data.EnableEvents(kind);
    // The filter returns before the bookmark, since the position was taken under that filter.
    // Controls come back last but for EndUpdate, so they do not follow the intermediate moves.
    data.SetFilter(filter);
    data.SetFiltered(filtered);
    data.GotoBookmark(position);
    data.EnableControls();
    data.EndUpdate();
  };
  try {
    const std::vector<std::string> details = DetailFields(*layer);
    // Rows hidden by the filter may have changed too, so the walk must reach them.
    data.SetFiltered(false);
    for (data.First(); !data.Eof(); data.Next()) {
      if (mark->IsNull()) continue;
      // An edit still open on the row is posted first, so that the status read next takes it into
      // account.
      if (data.State() == DataSetState::Edit || data.State() == DataSetState::Insert) data.Post();
      if (!RowChanged(*layer, data, details)) continue;
      data.Edit();
      mark->Clear();
      data.Post();
    }
  } catch (...) {
    restore();
    // The failure is passed on after the restore, so the caller still learns of it.
    throw;
  }
  restore();
}

}  // namespace mv
