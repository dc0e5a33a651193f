/*
 * Two controllers that fill fields of a layer's current record. Both first work out whether and
 * what to write, then do it through WriteCurrentRecord, which leaves posting to the caller when
 * the record is already being edited or inserted.
 */
#include "controllers/uNewRecordSetters.h"

#include <functional>

#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/com/uDateTime.h"
#include "platform/com/uHResult.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

// Runs `write` on the current record, inside an edit the routine opens and posts when the set
// is browsing.
void WriteCurrentRecord(TStaticSet& data, const std::function<void()>& write) {
  // The state is read before Edit, because Edit itself ends browsing; the saved answer decides
  // whether to post.
  const bool browsing = data.State() == DataSetState::Browse;
  if (browsing) data.Edit();
  write();
  if (browsing) data.Post();
}

}  // namespace

void TFillSystemFieldsForNewOper::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TFillSystemFieldsForNewOper", params, "СлойОпераций");
  TStaticSet& data = *layer->GetData();
  ComPtr<ILayer> header = layer->GetCaption();
  const TField& stateField = (header ? *header->GetData() : data).FieldByName("DocStateRef");
  const Variant state = stateField.IsNull() ? Variant::Null() : Variant(static_cast<int32_t>(stateField.AsInteger()));
  // The connection and the user name are obtained before the record is opened, so a project
  // without the interface raises with the record untouched.
  auto connection = QueryAs<IDataBaseConnect>(layer->GetCustomizer()->GetProjectObject());
  if (!connection) throw EComError(E_FAIL, "TFillSystemFieldsForNewOper: не могу получить интерфейс IDataBaseConnect");
  const std::string author = connection->GetUserName();
  WriteCurrentRecord(data, [&] {
    data.FieldByName("ТипОперации").SetAsInteger(2);
    data.FieldByName("ТипОперации_Имя").SetAsString(kOperationKindName);
    data.FieldByName("НачальноеСостояние").SetValue(state);
    data.FieldByName("Автор").SetAsString(author);
  });
}

void TSetCreateDateInNewRecord::Execute(IParamValues* params) {
  if (!params || !params->HasValue("Слой")) return;
  ComPtr<ILayer> layer = RequiredLayerParam("TSetCreateDateInNewRecord", params);
  TStaticSet& data = *layer->GetData();
  TField& created = data.FieldByName("ДатаСоздания");
  // A date already present is kept, and the record is then neither edited nor posted, so a second
  // run changes nothing.
  if (created.AsInteger() != 0) return;
  WriteCurrentRecord(data, [&] { created.SetAsInteger(DateEx(Today())); });
}

}  // namespace mv
