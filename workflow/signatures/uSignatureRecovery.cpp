/*
 * Fills in signature information that is missing from the transition history. A run connects to
 * the signature database, readies the two signature servers and walks the signing jumps. For a
 * jump, the shared history layer is reopened with that jump's filter, its rows are matched to
 * documents and signatures, and the edits are committed before the next jump reopens the layer.
 * Documents go through one opener that lives for the whole run, so the opening it remembers
 * carries over from jump to jump.
 */
#include "workflow/signatures/uSignatureRecovery.h"

#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/com/uDateTime.h"
#include "platform/com/uHResult.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uServerLoader.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"
#include "workflow/signatures/uCryptoParams.h"
#include "workflow/signatures/uSignatureStore.h"
#include "workflow/signatures/uSignatureStreams.h"

namespace mv {

namespace {

constexpr const char* kSender = "TSignDocumentInfoRecovery";
// The signatures of a document made within two minutes of a moment: Flag 1 first, then the
// nearest in time.
constexpr const char* kSignaturesNear =
    "select ID, DocumentData, SignData, FUID, UniqueNumber, DocumentType, State, BeginState, Flag, SenderId, "
    "CreaterUser, UUID from SignDocRecords where DocumentType = 46 and FUID = ? and CreateDate between "
    "DATEADD(-2 MINUTE TO CAST(? AS TIMESTAMP)) and DATEADD(2 MINUTE TO CAST(? AS TIMESTAMP)) "
    "order by case when Flag = 1 then 0 else 1 end, abs(datediff(second from CreateDate to CAST(? AS TIMESTAMP)))";
constexpr const char* kNoSignature = "В крипто базе нет данных по документу";

void WriteLog(const std::string& line) { Log::Write(LogLevel::Info, kSignatureLogCategory, line); }

// A missing field, a null and an empty text all come back as an empty string; RecoverJump relies
// on this when it looks for rows without information.
std::string Text(TStaticSet& data, const char* field) {
  TField* found = data.FindField(field);
  return found && !found->IsNull() ? found->AsString() : std::string();
}

std::string MomentText(TStaticSet& data, const char* field) {
  TField* found = data.FindField(field);
  if (!found || found->IsNull()) return {};
  const DateParts p = DecodeDateTime(found->AsDateTime());
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
  return text;
}

// The document layer of the history row, reopened only when the row names another version or document.
class TDocumentOpener {
 public:
  explicit TDocumentOpener(ILayersManager& manager) : manager_(manager) {}

  // Remembers a single opening: rows of one document with versions 1, 2, 1 open it three times,
  // versions 1, 1, 2 only twice. The returned layer is held by `layer_`, and a later call with
  // another alias replaces it, so use the reference before calling again.
  ILayer& Open(const std::string& alias, const Variant& version, const std::string& naturalKey) {
    if (!layer_ || layer_->GetDescription()->Get_Alias() != alias) {
      layer_ = manager_.CreateLayerEx(Variant(alias), 1);
      // A new layer has nothing opened yet, so the remembered version and key must not count as a
      // match.
      opened_ = false;
    }
    if (!opened_ || !SameVariant(version_, version) || naturalKey_ != naturalKey) {
      ComPtr<IVariables> context = CoVariables::Create();
      if (!version.IsNullOrEmpty()) context->Set("$Version.ВерсияДанных", version);
      context->Set("$Layer.NaturalKey", Variant(naturalKey));
      layer_->Open(context.Get(), false);
      version_ = version;
      naturalKey_ = naturalKey;
      opened_ = true;
    }
    return *layer_;
  }

 private:
  static bool SameVariant(const Variant& a, const Variant& b) {
    // Two empty versions match, an empty and a filled one never do; filled ones are compared as
    // text.
    if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return a.IsNullOrEmpty() && b.IsNullOrEmpty();
    return a.AsString() == b.AsString();
  }

  ILayersManager& manager_;
  ComPtr<ILayer> layer_;
  Variant version_;
  std::string naturalKey_;
  bool opened_ = false;
};

struct TRecoveryServers {
  ComPtr<IQueryManager> queries;
  ComPtr<ISignUtils> store;
  ComPtr<IDSign> signer;
};

// The information of the signature made for the history row's document, or none.
std::optional<std::string> SignatureInfoFor(TRecoveryServers& servers, int64_t documentID, double createDate) {
  TStaticSet found;
  const Variant moment = Variant::FromDate(createDate);
  // The values follow the order of the question marks: the document, then the moment for the lower
  // bound, the upper bound and the distance in time.
  servers.queries->FetchInto(kSignaturesNear, {Variant(documentID), moment, moment, moment}, found);
  found.First();
  // Only the first row counts: a Flag 1 signature 100 seconds away wins over a Flag 0 one 5
  // seconds away, and one 130 seconds away is not selected at all.
  if (found.Eof()) return std::nullopt;
  auto document = MakeCom<TMemoryStream>();
  auto signature = MakeCom<TMemoryStream>();
  LoadSignRecordData(found, *servers.store, *signature, *document);
  std::string info;
  bool valid = false;
  CheckHResult(servers.signer->SignatureInfo(document.Get(), signature.Get(), info, valid));
  return info;
}

void RecoverJump(TRecoveryServers& servers, TStaticSet& jump, ILayer& history, TDocumentOpener& documents) {
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.ЭЦПИнфо", Variant(""));
  context->Set("$Layer.ЭЦПИнфо.Ограничение", Variant("NULL"));
  context->Set("$Layer.АлиасСлоя", Variant(Text(jump, "АлиасСлоя")));
  context->Set("$Layer.НазваниеСхемы", Variant(Text(jump, "СхемаСостояний")));
  context->Set("$Layer.НазваниеНачальногоСостояния", Variant(Text(jump, "НачальноеСостояние")));
  context->Set("$Layer.НазваниеКонечногоСостояния", Variant(Text(jump, "КонечноеСостояние")));
  history.Open(context.Get(), false);
  TStaticSet& rows = *history.GetData();
  // Sorting brings the rows of one document together, which lets the opener skip reopenings. The
  // field edited below is not part of this order, so posting it does not move the row under the
  // loop.
  rows.SetIndexFieldNames("Документ");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // Information already present is not overwritten, even if the filter lets such a row through.
    if (!Text(rows, "ЭЦПИнфо").empty()) continue;
    const std::string naturalKey = Text(rows, "Документ");
    ILayer& document = documents.Open(Text(jump, "АлиасСлоя"), rows.FieldByName("ВерсияДокумента").Value(), naturalKey);
    TStaticSet& data = *document.GetData();
    data.First();
    // A row whose document yields no record is passed over before anything is logged, so it leaves
    // no line in the log.
    if (data.Eof()) continue;
    const int64_t id = data.FieldByName("ID").AsInteger();
    WriteLog(Text(rows, "АлиасСлоя") + " <" + naturalKey + "> " + MomentText(rows, "Дата") + " Версия: " +
        Text(rows, "ВерсияДокумента") + " КодДокумента: " + std::to_string(id) + " Схема: " +
        Text(jump, "НачальноеСостояние") + "->" + Text(jump, "КонечноеСостояние") + "`" + Text(jump, "СхемаСостояний"));
    TField& created = rows.FieldByName("CreateDate");
    // Without a CreateDate there is no moment to search around, so the row counts as having no
    // signature and is logged that way.
    const std::optional<std::string> info =
        created.IsNull() ? std::nullopt : SignatureInfoFor(servers, id, created.AsDateTime());
    if (info) {
      rows.Edit();
      rows.FieldByName("ЭЦПИнфо").SetAsString(*info);
      rows.Post();
    }
    WriteLog("\t" + info.value_or(kNoSignature));
  }
  // One commit serves the whole jump: an exception inside the loop skips it, and the edits posted
  // for this jump are then not committed here.
  history.CommitUpdates(false);
}

}  // namespace

void TSignDocumentInfoRecovery::Execute(IParamValues*) {
  TSignatureConnection connection;
  connection.Ensure();
  if (!connection.Connected()) return;
  ComPtr<ILayersManager> manager = RequiredLayersManager(kSender);
  ComPtr<IVariables> signing = CoVariables::Create();
  signing->Set("$Layer.ПодписыватьВПланировании", Variant(1));
  ComPtr<ILayer> settings = manager->CreateLayer(Variant("Платформа.ЭЦП.НастройкиНаПереходы"));
  settings->Open(signing.Get(), false);
  ComPtr<ILayer> history = manager->CreateLayer(Variant("Платформа.Состояния.ИсторияПереходов"));

  TRecoveryServers servers{connection.Queries(), {}, {}};
  servers.store = CreateRegisteredObject(*HostClassRegistry(), kSignUtilsClassID).As<ISignUtils>();
  servers.signer = CreateRegisteredObject(*HostClassRegistry(), kDSignClassID).As<IDSign>();
  if (!servers.store || !servers.signer)
    throw EBaseException(kSender, "Серверы электронной подписи не дают своих интерфейсов", "Perform");
  // The store needs its database before the first signature is loaded, and the signer must be
  // initialised before it is given parameters.
  CheckHResult(servers.store->Attach(servers.queries.Get(), 0));
  CheckHResult(servers.signer->Initialise());
  // The trusted certificates the information's verdict is checked against.
  if (const std::string params = PrjUserCryptoParams(); !params.empty()) CheckHResult(servers.signer->SetCryptoParams(params));
  TDocumentOpener documents(*manager);

  WriteLog("Измененные записи в истории переходов.");
  TStaticSet& jumps = *settings->GetData();
  for (jumps.First(); !jumps.Eof(); jumps.Next()) {
    TField* sign = jumps.FindField("ПодписыватьВПланировании");
    if (!sign || sign->IsNull() || sign->AsInteger() != 1) continue;
    RecoverJump(servers, jumps, *history, documents);
  }
}

}  // namespace mv
