/*
 * Carries new signatures from pending dataset rows to the signature database once the document's
 * own transaction has committed. InsertSignRecord appends a pending row, and AddSignatureSet puts
 * its dataset among the variables of the crypto layer that GetCryptoLayer joins to the document.
 * When the document is saved, TLayerSaveCrypto gathers those datasets and registers a hand-over,
 * which passes the inserted rows to the store after the commit. The update status of the rows is
 * the state they share: Inserted means still to be handed over. Reading back goes by a row's UUID
 * through the same store interface.
 */
#include "workflow/signatures/uSignatureStore.h"

#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/com/uGuid.h"
#include "platform/com/uHResult.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "workflow/signatures/uSignatureStreams.h"

namespace mv {

namespace {

// The sender whose name the connection messages of the signature database begin with.
constexpr const char* kAccountSender = "TCopyAttachFile";
constexpr const char* kCryptoLayerAlias = "Платформа.ОднаЗапись";
constexpr const char* kSaveCryptoController = "Платформа.ЭЦП.СохранитьКрипто";
constexpr const char* kSignUtilsVariable = "SignUtils";
// The document layer's query manager, whose commit the hand-over waits for.
constexpr const char* kDocumentQueriesVariable = "ЗапросыДокумента";

// A database reached through a server: "host:path" (a local path has no colon on this system).
bool NamesServerDatabase(const std::string& alias) { return alias.find(':') != std::string::npos; }

std::string NewUuid() {
  std::string text = LowerCase(GuidToString(NewGuid()));
  return text.substr(1, text.size() - 2);
}

struct TNewSignature {
  std::string document, signature, creator;
  int32_t fuid = 0, flag = 0;
  Variant state;
};

// The new rows of `set`, marked unchanged so that the set's own statements never insert them.
std::vector<TNewSignature> TakeNewSignatures(TStaticSet& set) {
  // This only reads the set: the rows keep the status Inserted, and HandOver changes it once they
  // have all been saved.
  std::vector<TNewSignature> taken;
  for (set.First(); !set.Eof(); set.Next()) {
    if (set.GetUpdateStatus() != UpdateStatus::Inserted) continue;
    TNewSignature row;
    row.document = set.FieldByName("DOCUMENTDATA").AsString();
    row.signature = set.FieldByName("SIGNDATA").AsString();
    row.creator = set.FieldByName("CREATERUSER").AsString();
    row.state = set.FieldByName("STATE").Value();
    row.flag = static_cast<int32_t>(set.FieldByName("FLAG").AsInteger());
    row.fuid = static_cast<int32_t>(set.FieldByName("FUID").AsInteger());
    taken.push_back(std::move(row));
  }
  return taken;
}

// Works set by set in the order save, mark, apply. If a set were applied while its rows still
// counted as Inserted, its own insert statement would write them a second time; if they were
// marked before Save, a failing Save would leave them looking stored.
void HandOver(ISignUtils& store, const std::vector<ComPtr<IUnknown>>& adapters) {
  for (const ComPtr<IUnknown>& adapter : adapters) {
    TStaticSet* set = DataSetOfAdapter(adapter.Get());
    if (!set) continue;
    for (const TNewSignature& row : TakeNewSignatures(*set)) {
      auto document = MakeCom<TMemoryStream>(row.document);
      auto signature = MakeCom<TMemoryStream>(row.signature);
      CheckHResult(store.Save(0, document.Get(), signature.Get(), row.fuid, kSignedDocumentType, row.flag, -1,
                              Variant(0), row.state, row.creator));
    }
    // Handed over: only the Flag changes of reset signatures are left for "[ModifyData]".
    for (set->First(); !set->Eof(); set->Next())
      if (set->GetUpdateStatus() == UpdateStatus::Inserted) set->SetUpdateStatus(UpdateStatus::Unmodified);
    set->ApplyUpdates();
  }
}

}  // namespace

// A failed attempt is kept instead of raised, and `connected_` is set last, so an exception on the
// way leaves it false. Afterwards a caller either asks Connected() and stops quietly, or calls
// Queries() and has the kept failure raised.
void TSignatureConnection::Ensure() {
  if (connected_) return;
  failure_.reset();
  try {
    const TSignatureAccount account = ReadSignatureAccount(kAccountSender, GetProjectServer().Get());
    // Only an alias with a colon needs a password here; a local database may go without one.
    if (NamesServerDatabase(account.alias) && account.password.empty())
      throw EBaseException("SignUtl", "Ошибка подключения к БД ЭЦП :не задан пароль базы (настройка 30)", "Connect");
    queries_ = ConnectSignatureDatabase(SignatureConnectionLines(account));
    connected_ = true;
  } catch (const EBaseException& e) {
    failure_ = e;
  } catch (const std::exception& e) {
    failure_ = EBaseException("SignUtl", std::string("Ошибка подключения к БД ЭЦП :") + e.what(), "Connect");
  }
}

ComPtr<IQueryManager> TSignatureConnection::Queries() const {
  if (connected_) return queries_;
  if (failure_) throw *failure_;
  throw EBaseException("SignUtl", "Не смогли подключиться", "Connect");
}

std::unique_ptr<TStaticSet> CreateSignDocRecordsSet(ComPtr<IQueryManager> queries) {
  auto set = std::make_unique<TStaticSet>();
  set->AddField("ID", FieldType::Integer);
  set->AddField("DOCUMENTDATA", FieldType::Blob);
  set->AddField("SIGNDATA", FieldType::Blob);
  set->AddField("FUID", FieldType::Integer);
  set->AddField("DOCUMENTTYPE", FieldType::Integer);
  set->AddField("STATE", FieldType::Integer);
  set->AddField("BEGINSTATE", FieldType::Integer);
  set->AddField("FLAG", FieldType::Integer);
  set->AddField("SENDERID", FieldType::Integer);
  // InsertSignRecord cuts the user name to this same length, so change both together.
  set->AddField("CREATERUSER", FieldType::String, 15);
  // The store numbers a document's signatures as zero-padded text, which sorts as the number.
  set->AddField("UNIQUENUMBER", FieldType::String, 64);
  set->AddField("UUID", FieldType::String, 50);
  set->SetIndexFieldNames("FUID;UniqueNumber");
  set->SetQueryManager(std::move(queries));
  set->SetSQL(kSignDocRecordsScript);
  return set;
}

// Takes only the UUID from the current row; the bytes come from the store, not from the set's own
// blobs. Mind the order of the streams: signature first, document second.
bool LoadSignRecordData(TStaticSet& set, ISignUtils& store, IStream& signature, IStream& document) {
  if (set.Eof()) return false;
  std::string uuid = set.FieldByName("UUID").AsString();
  if (uuid.find('#') != std::string::npos) uuid = "'" + uuid + "'";
  ComPtr<IUnknown> loaded;
  CheckHResult(store.Load(uuid, kSignatureLoadKind, -1, loaded));
  TStaticSet* data = DataSetOfAdapter(loaded.Get());
  if (!data) throw EBaseException("LoadSignRecordData", "Хранилище подписей не вернуло данных подписи " + uuid, "Load");
  ReplaceStreamBytes(document, data->FieldByName("DOCUMENTDATA").AsString());
  ReplaceStreamBytes(signature, data->FieldByName("SIGNDATA").AsString());
  return true;
}

void InsertSignRecord(TStaticSet& set, IEntity& document, const std::string& xml, IStream& signature) {
  auto connect = QueryAs<IDataBaseConnect>(GetProjectServer());
  if (!connect)
    throw EBaseException("InsertSignRecord", "Не могу получить системный интерфейс подключения к БД: IDataBaseConnect",
                         "saveSignToDB");
  // Read before Append, like the interface check above, so that a failure here leaves no
  // half-filled row in the set. The limit of 1 << 20 is 1,048,576 bytes.
  const std::string signatureBytes = ReadWholeStream(signature, 1 << 20, "Подпись");
  set.Append();
  set.FieldByName("SIGNDATA").SetAsString(signatureBytes);
  set.FieldByName("DOCUMENTDATA").SetAsString(xml);
  set.FieldByName("FUID").SetValue(document.Get_AttributeValue("ID"));
  set.FieldByName("DOCUMENTTYPE").SetAsInteger(kSignedDocumentType);
  set.FieldByName("STATE").SetValue(document.Get_AttributeValue("DocStateRef"));
  set.FieldByName("BEGINSTATE").SetAsInteger(0);
  set.FieldByName("FLAG").SetAsInteger(kNewSignatureFlag);
  // This belongs to the pending row only: HandOver does not pass it to Save, which gives the
  // stored row a UUID of its own.
  set.FieldByName("UUID").SetAsString(NewUuid());
  set.FieldByName("SENDERID").Clear();
  set.FieldByName("CREATERUSER").SetAsString(connect->GetUserName().substr(0, 15));
  set.Post();
}

TCryptoLayer GetCryptoLayer(ILayer& documentLayer) {
  auto join = MakeCom<TParamValues>();
  join->Set_AsString("АлиасСлоя", kCryptoLayerAlias);
  join->Set_AsItf("Заголовок", ComPtr<IUnknown>(static_cast<IUnknown*>(&documentLayer)));
  join->Set_AsBoolean("СоздатьСлой", true);
  CreateController("Платформа.Слои.ДобавитьСлойВОбъединенные")->Execute(join.Get());
  TCryptoLayer crypto{QueryAs<ILayer>(join->Get_AsItf("Слой")), {}};
  if (!crypto.layer) throw EBaseException("GetCryptoLayer", "Не удалось создать слой " + std::string(kCryptoLayerAlias), "Perform");
  // The wiring is done only when the joining controller reports a newly made layer, so a later
  // call for the same document neither connects the save controller twice nor adds another record.
  if (join->HasValue("СозданСлой") && join->Get_AsBoolean("СозданСлой")) {
    crypto.layer->ConnectController("ДоСохраненияИзменений", CreateController(kSaveCryptoController));
    // Its one record only makes every save of the document reach the crypto layer.
    crypto.layer->SetSkipOwnRows(true);
    crypto.layer->OpenEmpty();
    TStaticSet& data = *crypto.layer->GetData();
    data.Append();
    data.Post();
    // Kept for TLayerSaveCrypto, which has to wait for the commit of the document's query manager
    // and without this variable falls back to the crypto layer's own.
    crypto.layer->GetContextParams()->Set(
        kDocumentQueriesVariable, Variant(ComPtr<IUnknown>(documentLayer.GetCustomizer()->GetLayerQueryManager())));
  }
  crypto.variables = crypto.layer->GetContextParams();
  return crypto;
}

void AddSignatureSet(TCryptoLayer& crypto, std::unique_ptr<TStaticSet> set) {
  // The count serves as a fresh name: with three variables present the set becomes "3" and the
  // next one "4". This holds as long as no variable is removed.
  const std::string name = std::to_string(crypto.variables->Count());
  crypto.variables->Set(name, Variant(ComPtr<IUnknown>(GetOwningDataSetAdapter(GetProjectServer().Get(), std::move(set)))));
}

void TLayerSaveCrypto::Execute(IParamValues* params) {
  ComPtr<ILayer> crypto = RequiredLayerParam(ClassName(), params);
  ComPtr<IVariables> variables = crypto->GetContextParams();
  ComPtr<ISignUtils> store = variables->Has(kSignUtilsVariable)
                                 ? variables->Get(kSignUtilsVariable).AsInterface<ISignUtils>()
                                 : ComPtr<ISignUtils>();
  ComPtr<IQueryManager> documentQueries =
      variables->Has(kDocumentQueriesVariable) ? variables->Get(kDocumentQueriesVariable).AsInterface<IQueryManager>()
                                               : crypto->GetCustomizer()->GetLayerQueryManager();
  std::vector<ComPtr<IUnknown>> adapters;
  // Sets are recognised by their content, not by name; variables that yield no dataset drop out
  // here.
  for (int32_t i = 0; i < variables->Count(); ++i) {
    const Variant value = variables->ValueAt(i);
    if (value.IsUnknown() && DataSetOfAdapter(value.AsInterface<IUnknown>().Get()))
      adapters.push_back(value.AsInterface<IUnknown>());
  }
  // Checked before the store, so a document without signature sets can be saved even when
  // SignUtils was not provided.
  if (adapters.empty()) return;
  if (!store) throw EBaseException(ClassName(), "В слое подписей нет хранилища подписей (SignUtils)", "Perform");
  // Each attempt to save registers its own hand-over; an attempt undone hands over nothing.
  documentQueries->WhenCommitted([store, adapters](bool committed) {
    if (committed) HandOver(*store, adapters);
  });
}

}  // namespace mv
