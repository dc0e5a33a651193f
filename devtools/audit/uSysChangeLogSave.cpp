/*
 * Walks the pending records of the layer being saved and copies each one into a row of a separate
 * audit layer, which is committed once at the end. Cheap checks come first: excluded layers,
 * inactive data and a layer with no pending records return before user names, header link or audit
 * layer are asked for. The way to the header is worked out once per call, while the header ID
 * itself is resolved for each record. The user names stay in the controller between calls.
 */
#include "devtools/audit/uSysChangeLogSave.h"

#include <unistd.h>

#include <array>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uLog.h"
#include "platform/host/uHostItf.h"
#include "platform/host/uHostUsers.h"
#include "platform/orvanta/uController.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

// The names are kept as the workplace keeps them: at most 50 characters.
constexpr size_t kNameLimit = 50;

std::string Limited(std::string text) {
  if (text.size() > kNameLimit) text.resize(kNameLimit);
  return text;
}

std::string ComputerName() {
  // The buffer starts zeroed and the call may fill all but its last byte, so the text stays
  // terminated even when the host name is cut.
  std::array<char, 256> buffer{};
  if (gethostname(buffer.data(), buffer.size() - 1) != 0) return {};
  return Limited(buffer.data());
}

// Layers whose saves are history or audit themselves.
bool NeverAudited(ILayer& layer) {
  // The table checks cover each layer stored in those tables, the alias checks one layer apiece.
  // Listing the audit layer keeps its own commit from being audited in turn.
  ComPtr<ILayerDescription> description = layer.GetDescription();
  const std::string alias = description->Get_Alias();
  const std::string table = description->GetTableName();
  return SameText(table, "CalcData") || SameText(table, "LayerData_Backup") ||
         SameText(alias, "Платформа.УстановленныеКомпоненты") ||
         SameText(alias, "Платформа.Состояния.ИсторияПереходов") || SameText(alias, kChangeAuditLayer);
}

// How an audited record finds its header record: through a field that refers to an owner of
// another layer than the header layer, or through the header layer's current record.
struct THeaderLink {
  std::string field;
  // 0 means no header record was found; HeaderIDOf turns it into a null value.
  int64_t headerID = 0;
};

// Only the first owner field is considered, and it wins over the header's current record. If it
// refers to the header layer itself, `field` stays empty and the header's ID is taken instead.
// With neither available the link stays empty and the rows get a null header.
THeaderLink FindHeaderLink(ILayer& layer) {
  THeaderLink link;
  ComPtr<ILayerFieldsDescription> owners =
      layer.GetDescription()->Fields()->CloneFiltered("(AggregationType=3) AND (FieldType=13)");
  owners->First();
  ComPtr<ILayer> header = layer.GetCaption();
  if (!owners->Eof()) {
    const bool otherThanHeader =
        !header || !SameText(header->GetDescription()->Get_Alias(), owners->Get_ClsName());
    if (otherThanHeader) link.field = owners->Get_FieldName();
  }
  if (link.field.empty() && header && header->GetData()->Active() && !header->GetData()->IsEmpty()) {
    const TField& id = header->GetData()->FieldByName("ID");
    if (!id.IsNull()) link.headerID = id.AsInteger();
  }
  return link;
}

Variant HeaderIDOf(ILayer& layer, const THeaderLink& link) {
  // Without a link field every record shares the ID read beforehand. With one, the owner is looked
  // up anew for each record, since records of one save may have different owners; an owner that is
  // not found gives null.
  if (link.field.empty()) return link.headerID != 0 ? Variant(link.headerID) : Variant();
  bool found = false;
  ComPtr<ILayer> owner = layer.FindHandbookForRecord(link.field, kNoBuffer, found);
  if (!found || !owner || !owner->GetData()->Active() || owner->GetData()->IsEmpty()) return {};
  return owner->GetData()->FieldByName("ID").Value();
}

// A layer without an "ID" or "NaturalKey" field is still audited, with null in that column.
Variant ValueOrNull(TStaticSet& data, const char* name) {
  const TField* field = data.FindField(name);
  return field ? field->Value() : Variant();
}

}  // namespace

void TSysChangeLogSave::ReadUserNames() {
  if (!workplaceUser_.empty()) return;
  osUser_ = Limited(OperatingSystemLogin());
  computer_ = ComputerName();
  if (auto rights = QueryAs<IRightInfo>(GetProjectServer())) workplaceUser_ = rights->GetCurrentLogin();
}

void TSysChangeLogSave::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  if (NeverAudited(*layer)) return;
  TStaticSet& data = *layer->GetData();
  if (!data.Active()) return;

  ComPtr<IQueryManager> queries = layer->GetCustomizer()->GetLayerQueryManager();
  // Remembered before the audit does any work, so that the handler clears only an error flag
  // raised during the audit and leaves one the save already had.
  const bool failedBefore = queries && queries->GetUpdateError();
  try {
    // Both guards live inside the try block, so they are released on the early return and before
    // the catch body runs.
    TViewGuard view(data);
    TPositionGuard position(data, true);
    data.ResetView(ViewReset::All);
    // From here the loop sees pending records only, so reaching Eof right after First means there
    // is nothing to audit.
    data.SetUpdateRecordTypes(UpdateKinds::Modified | UpdateKinds::Inserted | UpdateKinds::Deleted);
    data.First();
    if (data.Eof()) return;
    ReadUserNames();
    const THeaderLink link = FindHeaderLink(*layer);

    ComPtr<ILayersManager> manager = QueryAs<ILayersManager>(layer->GetManager());
    if (!manager) manager = RequiredLayersManager(ClassName());
    ComPtr<ILayer> audit = manager->CreateLayer(Variant(std::string(kChangeAuditLayer)));
    audit->OpenEmpty();
    audit->GetContextParams()->Set("$System.EnableCommitProgress", Variant(-1));
    TStaticSet& rows = *audit->GetData();
    for (; !data.Eof(); data.Next()) {
      rows.Append();
      // The status goes into the database as its number, so renumbering the enum would change the
      // meaning of rows already stored.
      rows.FieldByName("Действие").SetAsInteger(static_cast<int32_t>(data.GetUpdateStatus()));
      rows.FieldByName("ИДЗаписи").SetValue(ValueOrNull(data, "ID"));
      rows.FieldByName("ИДЗаголовка").SetValue(HeaderIDOf(*layer, link));
      rows.FieldByName("НК").SetValue(ValueOrNull(data, "NaturalKey"));
      rows.FieldByName("ИДСлоя").SetAsInteger(layer->GetLayerID());
      rows.FieldByName("ПользовательОС").SetAsString(osUser_);
      rows.FieldByName("Компьютер").SetAsString(computer_);
      rows.FieldByName("Пользователь").SetAsString(workplaceUser_);
      rows.Post();
    }
    // A single commit after the loop means that an exception at any record leaves none of this
    // call's rows committed.
    audit->CommitUpdates(false);
  } catch (const std::exception& e) {
    // The audit's own bracket is undone by now; the save it serves must not fail for it.
    if (queries && !failedBefore) queries->SetUpdateError(false);
    const std::string message = std::string(kChangeAuditFailure) + "\r\n" + e.what();
    Log::Write(LogLevel::Warning, ClassName(), message);
    ShowWarning(message, ClassName());
  }
}

}  // namespace mv
