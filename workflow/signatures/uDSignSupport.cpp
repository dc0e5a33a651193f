#include "workflow/signatures/uDSignSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/com/uHResult.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostItf.h"
#include "platform/host/uServerLoader.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"
#include "platform/orvanta/uStateWorkflowItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "sync/uExportImportControllers.h"
#include "sync/uSynchronizationManagerItf.h"
#include "workflow/signatures/uCryptoParams.h"
#include "workflow/signatures/uSignatureRecovery.h"
#include "workflow/signatures/uSignatureStreams.h"
#include "workflow/signatures/uSignedXml.h"
#include "workflow/states/uLayerStatefulDocument.h"

namespace mv {

namespace {

constexpr const char* kSender = "TDoSignDocument";
constexpr const char* kJumpSettingsAlias = "Платформа.ЭЦП.НастройкиНаПереходы";
constexpr const char* kCheckListAlias = "Платформа.ЭЦП.ПроверкаДокументов";
constexpr const char* kJumpSettingsKey = "АлиасСлоя;ИмяПерехода;ИДНачальногоСостояния;ИДКонечногоСостояния";
constexpr const char* kNoStoredSignature = "В крипто базе нет данных по документу";
constexpr const char* kNotExamined = "Не рассматривалась";
constexpr const char* kDebugFolderProperty = "Платформа.ЭЦП.КаталогОтладки";
constexpr const char* kRemoteSkipProperty = "Платформа.ЭЦП.НеПодписыватьУдаленно";
constexpr const char* kSyncPrefix = "Платформа.Синхронизация.ЭкспортИмпорт.";

ComPtr<TDoSignDocument>& SharedSigner() {
  static ComPtr<TDoSignDocument> signer;
  return signer;
}

bool SigningSkippedHere() { return IsRemoteWorkplaceHost() && SystemProperties().Get(kRemoteSkipProperty) == "1"; }

template <class I>
ComPtr<I> CreateSignatureServer(const GUID& clsid, const char* name) {
  ComPtr<I> server = CreateRegisteredObject(*HostClassRegistry(), clsid).As<I>();
  if (!server) throw EBaseException(kSender, std::string("Сервер ") + name + " не даёт своего интерфейса", "Perform");
  return server;
}

void WriteDebugXml(ILayer& layer, const std::string& text) {
  if (!LayersIniSwitchOn(layer.GetManager().Get(), LayersIniSwitch::EDSSaveXML)) return;
  const std::string folder = SystemProperties().Get(kDebugFolderProperty);
  if (folder.empty()) return;
  std::string alias = layer.GetDescription()->Get_Alias();
  for (char& c : alias)
    if (c == '/' || c == '\\') c = '_';
  const std::string file = (std::filesystem::path(folder) / ("EDS_Debug_" + alias + ".xml")).string();
  // Signed documents are data of the users: the file is its owner's alone.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);
  const ssize_t written = ::write(fd, text.data(), text.size());
  (void)written;
  ::close(fd);
}

struct TJumpSettings {
  bool found = false, sign = false, check = false, keep = false;
  int32_t count = 1;
};

TJumpSettings FindJumpSettings(ILayer& settings, const std::string& alias, IJump& jump) {
  TJumpSettings found;
  TStaticSet& rows = *settings.GetData();
  const Variant key = Variant::MakeArray({Variant(alias), Variant(jump.Get_Name()),
                                          Variant(jump.Get_StartState()->Get_Code()),
                                          Variant(jump.Get_FinalState()->Get_Code())});
  if (!rows.Locate(kJumpSettingsKey, key)) return found;
  const auto flag = [&](const char* name) {
    TField* field = rows.FindField(name);
    return field && !field->IsNull() && field->AsInteger() != 0;
  };
  found.found = true;
  found.sign = flag("ПодписыватьВПланировании");
  found.check = flag("Проверять") || found.sign;
  found.keep = flag("НеСбрасывать");
  TField* count = rows.FindField("СколькоПроверять");
  found.count = count && !count->IsNull() && count->AsInteger() > 0 ? static_cast<int32_t>(count->AsInteger()) : 1;
  return found;
}

// What a run keeps while it goes over the documents.
struct TSigningRun {
  ComPtr<ILayer> layer;
  TStaticSet* data = nullptr;
  ComPtr<ISynchronizationManager> sync;
  std::shared_ptr<std::string> exported = std::make_shared<std::string>();
  ComPtr<ISignUtils> store;
  ComPtr<IDSign> signer;
  TCryptoLayer crypto;
  TAttributeNames excluded;
};

IDSign& SignerOf(TSigningRun& run) {
  if (!run.signer) {
    run.signer = CreateSignatureServer<IDSign>(kDSignClassID, "DSign");
    CheckHResult(run.signer->Initialise());
    const std::string params = PrjUserCryptoParams();
    if (!params.empty()) CheckHResult(run.signer->SetCryptoParams(params));
  }
  return *run.signer;
}

ComPtr<ISynchronizationManager> ExportManager(std::shared_ptr<std::string> exported) {
  auto sync = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  if (!sync) throw EBaseException(kSender, "Невозможно создать менеджер синхронизации", "Perform");
  sync->ConnectController("ПолучитьСписокПолей", CreateController(std::string(kSyncPrefix) + "ОпределитьСвойства"));
  sync->ConnectController("ПолучитьСписокПолей", MakeCom<TAppendSystemFieldsForExport>(0));
  sync->ConnectController("ОбработатьСсылку", CreateController(std::string(kSyncPrefix) + "ПолучитьДанныеПоСсылке"));
  sync->ConnectController(
      "ПолучениеПараметра",
      MakeCom<TAbstractControllerCaller>(
          CreateController(std::string(kSyncPrefix) + "ОпределитьИмяКорневогоЭлемента"),
          "ИмяПараметра<Параметры:ИмяПараметра,ИмяКорневогоЭлемента<Константа:Документ,Результат>Параметры:Результат"));
  sync->ConnectController("ЭкспортХМЛДокумента", MakeCom<TSaveXMLforSign>(std::move(exported)));
  return sync;
}

// The export of the document's record alone.
std::string ExportDocument(TSigningRun& run, const Variant& id) {
  run.exported->clear();
  run.data->SetFilter("ID=" + id.AsString());
  run.data->SetFiltered(true);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Слой", ComPtr<IUnknown>(run.layer));
  params->Set_AsInteger("ТипЭкспорта", 0);
  params->Set_AsInteger("ОстановитьсяНаОшибку", 1);
  try {
    run.sync->Export(params.Get());
  } catch (...) {
    run.data->SetFiltered(false);
    throw;
  }
  run.data->SetFiltered(false);
  if (run.exported->empty()) throw EBaseException(kSender, "Документ ID=" + id.AsString() + " не выгружен для подписи", "Perform");
  return *run.exported;
}

// One examined slot as the grid's check list shows it: 1 correct, 3 incorrect.
struct TSlotResult {
  std::string message;
  int32_t result;
};

struct TSlotsOutcome {
  int32_t status;
  bool allCorrect = true;
  std::string text;
  std::vector<TSlotResult> slots;
};

// The last `count` stored signatures of the document (the new one last when signing), examined
// in order; a slot after a failed one is not examined.
TSlotsOutcome RunSignatureSlots(TSigningRun& run, TStaticSet& signatures, IEntity& document, std::string current,
                                int32_t count, bool sign, int32_t status) {
  TSlotsOutcome outcome{status};
  auto xml = MakeCom<TMemoryStream>();
  auto signature = MakeCom<TMemoryStream>();
  const int32_t stored = signatures.RecordCount();
  const int32_t first = std::max(1, stored - count + 1 + (sign ? 1 : 0));
  signatures.First();
  while (!signatures.Eof() && signatures.RecNo() != first) signatures.Next();
  if (count < 1) {
    // Nothing examined is no proof of a signature.
    outcome.status = kCryptoStatusIncorrect;
    outcome.text = kNoStoredSignature;
    outcome.slots.push_back({kNoStoredSignature, 3});
    return outcome;
  }
  for (int32_t slot = 1; slot <= count; ++slot) {
    std::string message;
    bool examine = outcome.allCorrect;
    if (!outcome.allCorrect) {
      message = kNotExamined;
    } else if (LoadSignRecordData(signatures, *run.store, *signature, *xml)) {
      current = AlignSignedXml(current, ReadWholeStream(*xml, kMaxSignedXmlBytes, "Подписанный документ"), run.excluded);
      WriteDebugXml(*run.layer, current);
      ReplaceStreamBytes(*xml, current);
    } else if (sign && slot == count) {
      ReplaceStreamBytes(*xml, current);
      ReplaceStreamBytes(*signature, {});
      bool done = false;
      CheckHResult(SignerOf(run).Sign(xml.Get(), signature.Get(), done));
      if (done) InsertSignRecord(signatures, document, current, *signature);
      ReplaceStreamBytes(*xml, current);
    } else {
      message = kNoStoredSignature;
      examine = false;
      outcome.allCorrect = false;
      outcome.status = kCryptoStatusIncorrect;
    }
    if (examine) {
      bool valid = false;
      CheckHResult(SignerOf(run).Verify(xml.Get(), signature.Get(), message, valid));
      if (valid && outcome.allCorrect) outcome.status = kCryptoStatusCorrect;
      if (!valid) {
        outcome.allCorrect = false;
        outcome.status = kCryptoStatusIncorrect;
      }
    }
    const bool slotCorrect = examine && outcome.allCorrect;
    outcome.slots.push_back({message, slotCorrect ? 1 : 3});
    if (count < 2) outcome.text = message;
    else outcome.text += std::to_string(slot) + ". " + message + "\r\n";
    ReplaceStreamBytes(*signature, {});
    if (!signatures.Eof()) signatures.Next();
  }
  return outcome;
}

bool SameStatus(const Variant& stored, int32_t status) { return !stored.IsNullOrEmpty() && stored.AsInt32() == status; }

// Writes the document's own record: its status and, when given, the check text.
void WriteStatus(TSigningRun& run, const Variant& id, int32_t status, const std::string* text) {
  TStaticSet& data = *run.data;
  if (!data.Locate("ID", id)) throw EBaseException(kSender, "Документ ID=" + id.AsString() + " не найден в слое", "Perform");
  data.Edit();
  TField& statusField = data.FieldByName("CRYPTOSTATUS");
  TFieldWriteGuard writable(statusField);  // a system field: the user may not edit it, the signing does
  statusField.SetAsInteger(status);
  if (text) data.FieldByName(kCheckInfoField).SetAsString(text->substr(0, kCheckInfoSize));
  data.Post();
}

void ResetSignatures(TSigningRun& run, TStaticSet& signatures, const Variant& id, const Variant& storedStatus) {
  for (signatures.First(); !signatures.Eof(); signatures.Next()) {
    signatures.Edit();
    signatures.FieldByName("FLAG").SetAsInteger(kResetSignatureFlag);
    signatures.Post();
  }
  if (!SameStatus(storedStatus, 0)) WriteStatus(run, id, 0, nullptr);
}

}  // namespace

void TConnectDSignToWorkflow::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаСостояний", "Слой"});
  ComPtr<IStateWorkflow> workflow = QueryAs<IStateWorkflow>(params->Get_AsItf("СхемаСостояний"));
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  if (!workflow) throw EBaseException(ClassName(), "Параметр \"СхемаСостояний\" не является схемой состояний", "Perform");
  TStaticSet& data = *layer->GetData();
  if (!data.FindField(kCheckInfoField)) data.AddField(kCheckInfoField, FieldType::String, kCheckInfoSize);
  ComPtr<TDoSignDocument> signer = SharedSigner();
  if (!signer) throw EBaseException(ClassName(), "Контроллер подписи документов не зарегистрирован", "Perform");
  if (!SigningSkippedHere()) signer->EnsureConnected();
  ComPtr<IList> jumps = workflow->Get_Jumps();
  for (int32_t i = 0; i < jumps->Size(); ++i)
    if (auto jump = QueryAs<IEventedObject>(jumps->Get(i)))
      jump->ConnectController("ПроверкаНаКомандуПерехода", ComPtr<IController>(signer));
}

void TDoSignDocument::EnsureConnected() { connection_.Ensure(); }

namespace {

// What one run goes over: the documents of a jump's contexts, or the records selected in a grid.
struct TSigningRequest {
  ComPtr<ILayer> layer;
  ComPtr<IJump> jump;
  ComPtr<IList> contexts;
  std::vector<std::string> ids;
  bool sign = false, check = false;
  bool FromGrid() const { return !jump; }
};

TSigningRequest JumpRequest(const std::string& sender, IParamValues* params) {
  CheckRequiredParams(sender, params, {"Документы"});
  TSigningRequest request;
  request.jump = QueryAs<IJump>(params->Get_AsItf("Переход"));
  request.contexts = QueryAs<IList>(params->Get_AsItf("Документы"));
  if (!request.jump || !request.contexts) throw EBaseException(sender, "TDoSignDocument: нет перехода или документов", "Perform");
  if (request.contexts->IsEmpty()) return request;
  auto firstContext = QueryAs<IDocContext>(request.contexts->Get(0));
  auto owner = firstContext ? QueryAs<ILayerEntity>(firstContext->Get_Document()) : ComPtr<ILayerEntity>();
  request.layer = owner ? owner->GetOwnerLayer() : ComPtr<ILayer>();
  if (!request.layer) throw EBaseException(sender, "TDoSignDocument: документ перехода не является записью слоя", "Perform");
  return request;
}

bool BoolParam(IParamValues* params, const char* name) {
  return params->HasValue(name) && params->Get_Value(name).AsBoolOr(false);
}

TSigningRequest GridRequest(const std::string& sender, IParamValues* params) {
  CheckRequiredParams(sender, params, {"Грид", "Слой"});
  TSigningRequest request;
  request.layer = RequiredLayerParam(sender, params);
  request.sign = BoolParam(params, "Подписать");
  request.check = BoolParam(params, "Проверить") || request.sign;
  auto selection = MakeCom<TParamValues>();
  selection->Set_Value("Грид", params->Get_Value("Грид"));
  selection->Set_Value("Слой", Variant(ComPtr<IUnknown>(request.layer)));
  selection->Set_AsString("Поля", "ID");
  selection->Set_AsString("РазделительСтрок", ",");
  CreateController("Платформа.Слои.Грид.ПолучитьЗначенияПолейПоВыделеннымДокументам")->Execute(selection.Get());
  const std::string selected = selection->HasValue("результат") ? selection->Get_AsString("результат") : std::string();
  if (!selected.empty())
    for (const std::string& item : SplitText(selected, ',')) request.ids.push_back(Trim(item));
  if (request.ids.empty() || std::any_of(request.ids.begin(), request.ids.end(), [](const std::string& id) { return id.empty(); }))
    throw EBaseException(sender, "TDoSignDocument: Пустой ID документа", "Perform");
  return request;
}

int32_t SystemInteger(const char* name) {
  try {
    const std::string text = Trim(SystemProperties().Get(name));
    return text.empty() ? 0 : std::stoi(text);
  } catch (const std::exception&) {
    return 0;
  }
}

// How many of a document's stored signatures a check from the grid examines.
int32_t GridSlotCount(const TSigningRequest& request, TStaticSet& signatures) {
  if (request.sign) return 1;
  if (SystemInteger("Платформа.МультиЭЦП") + SystemInteger("Платформа.МультиЭЦП_Проверка") < 1) return 1;
  return signatures.RecordCount();
}

// The check list of a run from the grid: one row per examined slot, never saved.
void AddCheckRows(ILayer& list, IEntity& document, const std::vector<TSlotResult>& slots) {
  TStaticSet& rows = *list.GetData();
  for (const TSlotResult& slot : slots) {
    rows.Append();
    rows.FieldByName("Информация").SetAsString(slot.message);
    rows.FieldByName("НомерДокумента").SetValue(document.Get_AttributeValue("ID"));
    if (document.HasAttribute("NaturalKey")) rows.FieldByName("НатуральныйКлюч").SetValue(document.Get_AttributeValue("NaturalKey"));
    rows.FieldByName("ControlResult").SetAsInteger(slot.result);
    if (slot.result > 1) rows.FieldByName("ControlMessage").SetAsString(slot.message);
    rows.Post();
    rows.SetUpdateStatus(UpdateStatus::Unmodified);
  }
}

void ShowCheckList(ILayer& list) {
  auto show = MakeCom<TParamValues>();
  show->Set_Value("Слой", Variant(ComPtr<IUnknown>(ComPtr<ILayer>(&list))));
  show->Set_AsString("Заголовок", "Проверка электронной подписи");
  show->Set_Value("Контрольная", Variant(true));
  CreateController("Платформа.ПоказатьСправочникМодально")->Execute(show.Get());
}

// One document of a run: signs and checks its slots, or resets its signatures, as `found` says,
// and writes its status; a run from the grid lists the examined slots in `checkList`.
void SignOneDocument(TSigningRun& run, const ComPtr<IQueryManager>& queries, IEntity& document, TJumpSettings found,
                     const TSigningRequest& request, IDocContext* context, ILayer* checkList) {
  const Variant id = document.Get_AttributeValue("ID");
  const Variant storedStatus = document.Get_AttributeValue("CryptoStatus");
  int32_t status = storedStatus.IsNullOrEmpty() ? 0 : storedStatus.AsInt32();

  std::unique_ptr<TStaticSet> owned = CreateSignDocRecordsSet(queries);
  TStaticSet& signatures = *owned;
  signatures.SetParam("FUID", id.AsString());
  signatures.Open();
  AddSignatureSet(run.crypto, std::move(owned));
  if (request.FromGrid()) found.count = GridSlotCount(request, signatures);

  std::string text;
  if (found.found && (found.sign || found.check)) {
    const TSlotsOutcome outcome =
        RunSignatureSlots(run, signatures, document, ExportDocument(run, id), found.count, found.sign, status);
    status = outcome.status;
    text = outcome.text;
    if (checkList) AddCheckRows(*checkList, document, outcome.slots);
    if (!outcome.allCorrect && context) context->AddError("Некорректная ЭЦП: \r\n" + text, false, 1);
  } else if (!found.keep) {
    ResetSignatures(run, signatures, id, storedStatus);
  }
  if (request.FromGrid()) text.clear();  // the check text belongs to a jump's history
  if ((found.sign || found.check) && (found.sign || !SameStatus(storedStatus, status) || !text.empty()))
    WriteStatus(run, id, status, text.empty() ? nullptr : &text);
}

// The documents of the request in order, each with its settings: a jump's contexts with the
// jump's settings row, or the grid's selected records (an ID no longer in the layer skipped).
void ForEachDocument(TSigningRun& run, const TSigningRequest& request, ILayer* settings,
                     const std::function<void(IEntity&, const TJumpSettings&, IDocContext*)>& sign) {
  if (!request.FromGrid()) {
    const std::string alias = run.layer->GetDescription()->Get_Alias();
    for (int32_t i = 0; i < request.contexts->Size(); ++i) {
      ComPtr<IDocContext> context = QueryAs<IDocContext>(request.contexts->Get(i));
      ComPtr<IEntity> document = context ? QueryAs<IEntity>(context->Get_Document()) : ComPtr<IEntity>();
      if (document) sign(*document, FindJumpSettings(*settings, alias, *request.jump), context.Get());
    }
    return;
  }
  const TJumpSettings chosen{true, request.sign, request.check, false, 1};
  for (const std::string& id : request.ids) {
    run.data->SetFiltered(false);
    if (!run.data->Locate("ID", Variant(id))) continue;
    ComPtr<IEntity> document = QueryAs<IEntity>(GetLayerStatefulDocument(run.layer.Get(), nullptr));
    if (document) sign(*document, chosen, nullptr);
  }
}

void RunSigning(TSignatureConnection& connection, const TSigningRequest& request, const std::string& sender) {
  TSigningRun run;
  run.layer = request.layer;
  run.data = run.layer->GetData();
  // A layer without them stops the run with the dataset's own "field not found".
  run.data->FieldByName("CRYPTOSTATUS");
  if (!request.FromGrid()) run.data->FieldByName(kCheckInfoField);
  auto manager = QueryAs<ILayersManager>(run.layer->GetManager());
  if (!manager) throw EBaseException(sender, "TDoSignDocument: у слоя нет менеджера слоёв", "Perform");

  ComPtr<ILayer> settings;
  ComPtr<ILayer> checkList;
  if (request.FromGrid()) {
    if (SigningSkippedHere()) throw EBaseException(sender, "ЭЦП на этом рабочем месте недоступна", "Perform");
    checkList = manager->CreateLayer(Variant(kCheckListAlias));
    checkList->Open(CoVariables::Create().Get(), true);
  } else {
    settings = manager->CreateLayer(Variant(kJumpSettingsAlias));
    settings->Open(CoVariables::Create().Get(), true);
    if (SigningSkippedHere()) {
      ForEachDocument(run, request, settings.Get(), [](IEntity&, const TJumpSettings& found, IDocContext* context) {
        if (context && (found.sign || found.check))
          context->AddError("ЭЦП на этом рабочем месте недоступна: переход требует подписи документа", false, 1);
      });
      return;
    }
  }

  ComPtr<ILayerDescription> description = run.layer->GetDescription();
  const int32_t readOnly = description->Get_ReadOnly();
  const auto setReadOnly = [&](int32_t value) {
    description->Edit();
    description->FieldByName("ReadOnly").SetAsInteger(value);
    description->Post();
  };
  setReadOnly(1);
  run.data->BeginUpdate();
  run.data->PushView();
  run.data->ResetView(30);
  const auto restore = [&] {
    run.data->PopView();
    run.data->EndUpdate();
    setReadOnly(readOnly);
    if (run.signer) run.signer->Finalise();
  };
  try {
    run.sync = ExportManager(run.exported);
    if (!connection.Connected()) connection.Ensure();
    ComPtr<IQueryManager> queries = connection.Queries();
    run.store = CreateSignatureServer<ISignUtils>(kSignUtilsClassID, "SignUtils");
    CheckHResult(run.store->Attach(queries.Get(), 0));
    run.crypto = GetCryptoLayer(*run.layer);
    if (!run.crypto.variables->Has("SignUtils") || run.crypto.variables->Get("SignUtils").IsNullOrEmpty())
      run.crypto.variables->Set("SignUtils", Variant(ComPtr<IUnknown>(run.store)));
    run.excluded = SignatureExclusions();
    ForEachDocument(run, request, settings.Get(), [&](IEntity& document, const TJumpSettings& found, IDocContext* context) {
      SignOneDocument(run, queries, document, found, request, context, checkList.Get());
    });
    if (checkList) ShowCheckList(*checkList);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

}  // namespace

void TDoSignDocument::Execute(IParamValues* params) {
  TSigningRequest request =
      params->HasValue("Переход") ? JumpRequest(ClassName(), params) : GridRequest(ClassName(), params);
  if (!request.layer) return;  // a jump without documents
  if (running_) throw EBaseException(ClassName(), "TDoSignDocument: подпись документов уже выполняется", "Perform");
  running_ = true;
  struct TRunning {
    bool& flag;
    ~TRunning() { flag = false; }
  } running{running_};
  RunSigning(connection_, request, ClassName());
}
void TSaveXMLforSign::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ХМЛДокумент"});
  ComPtr<IExchangeDocument> document = params->Get_Value("ХМЛДокумент").AsInterface<IExchangeDocument>();
  if (!document) throw EBaseException(ClassName(), "Параметр \"ХМЛДокумент\" не является документом обмена", "Perform");
  RemoveExcludedAttributes(document->Document(), SignatureExclusions());
  *text_ = SignedTextOf(document->Document());
}

void TLayerEDSGetImageIndex::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = QueryAs<ILayer>(params->Get_AsItf("Слой"));
  TField* field = layer && layer->GetData() ? layer->GetData()->FindField("CryptoStatus") : nullptr;
  const int64_t status = field && !field->IsNull() ? field->AsInteger() : 0;
  int32_t index = 2;
  const char* hint = "Документ без ЭЦП";
  if (status == kCryptoStatusCorrect) {
    index = 0;
    hint = "Подпись использовалась и она корректна";
  } else if (status > 0) {
    index = 1;
    hint = "Подпись использовалась но она некорректна";
  }
  params->Set_AsInteger("Индекс", index);
  params->Set_AsString("Хинт", hint);
}

void RegisterDSignControllers() {
  SharedSigner() = MakeCom<TDoSignDocument>();
  auto controllers = ControllersFactory()->Registrator();
  const std::pair<const char*, ComPtr<IController>> kControllers[] = {
      {"Платформа.ЭЦП.ПодключитьЭЦПКСхемеСостояний", MakeCom<TConnectDSignToWorkflow>()},
      {"Платформа.ЭЦП.ПодписатьДокумент", ComPtr<IController>(SharedSigner())},
      {"Платформа.ЭЦП.ОпределитьИндексКартинки", MakeCom<TLayerEDSGetImageIndex>()},
      {"Платформа.ЭЦП.СохранитьКрипто", MakeCom<TLayerSaveCrypto>()},
      {"Платформа.ЭЦП.ВосстановитьПодписиДокументов", MakeCom<TSignDocumentInfoRecovery>()},
  };
  for (const auto& [name, controller] : kControllers) controllers->RegisterInstance(name, controller);
}

}  // namespace mv
