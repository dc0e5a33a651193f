/*
 * Reads an exchange document into the manager's cached layers in two passes, then commits the
 * filled layers together. Import sets up the shared state and calls ImportDocument, which walks
 * the elements through ImportRecords and ImportObject twice: pass 0 finds or adds records and
 * numbers them, pass 1 finds the same records again to set their references. Both passes must meet
 * the elements in the same order, because the record counter is what ties an element to its
 * record. The reader calls ImportDocument back for component documents met midway, so the outer
 * document's flags, FUIDs and counter are put aside around such a run. Indexes by natural key and
 * by number spare walks over the layers.
 */
#include "sync/uExchangeDocumentImport.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/uController.h"
#include "sync/uSynchronizationManager.h"
#include "workflow/versions/uRegLayerInVersioning.h"

namespace mv {

namespace {

constexpr const char* kSender = "TSynchronizationManager";
constexpr const char* kIntegrityOff = "Платформа.ОтключитьКонтрольСсылочнойЦелостности";
constexpr const char* kEnableCommitProgress = "$System.EnableCommitProgress";
constexpr const char* kBeforeTransactionEnd = "ПередЗакрытиемТранзакции";
constexpr const char* kMoveData = "ПереместитьДанные";
constexpr const char* kRegisterInVersioning = "ЗарегистрироватьСлойВВерсионности";
constexpr const char* kCheckTables = "Платформа.Слои.Интерфейс.ПроверитьИзменениеТаблицИПолей";
constexpr const char* kCheckTablesSilently = "Платформа.Слои.Интерфейс.ПроверитьИзменениеТаблицИПолейБезЗапроса";

// A missing attribute, an empty one and "0" mean off; other text, "N" and "false" included, means
// on.
bool IsSwitchedOn(const std::optional<std::string>& text) { return text && !text->empty() && *text != "0"; }

int64_t IntegerAttribute(TXmlNode element, const char* name) {
  const std::string text = element.Attribute(name).value_or("");
  int64_t value = 0;
  // The parse has to use up the whole text: "12" gives 12, while "", "12a", "+12" and " 12" are
  // refused. A number beyond the range of int64 sets the error code and is refused too.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw EBaseException(kSender, "Значение атрибута " + std::string(name) + " «" + text + "» не является целым числом",
                         "ImportRecords");
  return value;
}

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

bool HasNaturalKeyFields(ILayer& layer) { return !layer.GetDescription()->GetNaturalKeyList(false).empty(); }

// The layer may be nil: a document whose root has no "Класс" fires its events as well, with a nil
// layer in "Слой".
ComPtr<IParamValues> LayerEventParams(TSynchronizationManager& manager, ILayer* layer) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Менеджер", Variant(ComPtr<ISynchronizationManager>(&manager)));
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(layer)));
  return params;
}

}  // namespace

// The callback passes insertOnly as false, so the records of a component met inside a document are
// matched by natural key even when the outer document may only insert.
TExchangeDocumentImport::TExchangeDocumentImport(TSynchronizationManager& manager)
    : manager_(manager),
      state_(manager.ImportState()),
      reader_(manager, state_, [this](IExchangeDocument& document) { return ImportDocument(document, false); }) {}

void TExchangeDocumentImport::Import(IParamValues* params) {
  CheckRequiredParams("Импорт описаний", params, {"ХМЛДокумент"});
  if (params->HasValue("РазрешитьДублированиеЗаписей"))
    state_.allowDuplicateRecords = params->Get_AsBoolean("РазрешитьДублированиеЗаписей");
  // The cache has to be emptied before the "Слой" block below, or the cached layer that receives
  // the merged fields would be dropped at once.
  if (params->HasValue("СброситьКэшДанных") && params->Get_AsString("СброситьКэшДанных") == "1") {
    manager_.ClearLayerCache();
    if (auto refreshable = QueryAs<IRefreshable>(manager_.EntityManager().Get())) refreshable->Refresh();
  }
  if (params->HasValue("Слой"))
    if (ComPtr<ILayer> given = params->Get_Value("Слой").AsInterface<ILayer>()) {
      ComPtr<ILayer> cached = manager_.GetLayer(AliasOf(*given), nullptr);
      // A caller may hand in the cached layer itself; merging its fields into themselves is
      // skipped.
      if (cached.Get() != given.Get())
        cached->GetDescription()->Fields()->Data().GroupData(&given->GetDescription()->Fields()->Data(), "keys=ID");
    }
  state_.withUI = OptionalBoolParam(*params, "ЗапускСИнтерфейса", false);
  state_.enums = &RequiredLayersManager(kSender)->GetEnumStore();
  // The state belongs to the manager and outlives one import. A depth other than 0 here would make
  // ImportDocument take the top document for a nested one.
  state_.depth = 0;

  auto transform = MakeCom<TParamValues>();
  transform->Set_Value("ХМЛДокумент", params->Get_Value("ХМЛДокумент"));
  manager_.FireEvent("Трансформация", transform.Get());
  // The document is read back from the event's parameters, so a handler of "Трансформация" can put
  // another one in its place.
  ComPtr<IExchangeDocument> document = ExchangeDocumentParam(transform.Get());
  if (!document) throw EBaseException(kSender, "В параметре ХМЛДокумент нет документа обмена", "Импорт описаний");
  // An earlier import that filled layers without saving leaves them in this list; without the
  // clearing they would be committed together with this document's layers.
  state_.commitList.clear();
  try {
    if (params->HasValue("СлойЗаголовков"))
      if (ComPtr<ILayer> header = params->Get_Value("СлойЗаголовков").AsInterface<ILayer>())
        UseHeaderLayer(*header, document->Document().DocumentElement());
    const bool insertOnly = OptionalBoolParam(*params, "РазрешитьДублированиеЗаголовков", false);
    if (!OptionalBoolParam(*params, "СохранятьВБазуДанных", true)) {
      // Returns before the commit, so the changes stay pending in the layers. The keys are not
      // kept either, since KeepKeys takes saved layers only.
      params->Set_Value("Слой", Variant(ImportDocument(*document, insertOnly)));
      return;
    }
    ImportDocument(*document, insertOnly);
    CommitLayers();
    // Has to follow the commit: KeepKeys passes over a layer that still has pending changes.
    KeepKeys();
  } catch (...) {
    // Half-read records would otherwise stay in the cached layers and be matched by the elements
    // of a later import.
    manager_.ClearLayerCache();
    throw;
  }
}

// Two passes are needed because a reference may point to a record that stands further on in the
// document; by pass 1 pass 0 has added them all. A document without a root element answers nil and
// fires no event.
ComPtr<ILayer> TExchangeDocumentImport::ImportDocument(IExchangeDocument& document, bool insertOnly) {
  TXmlNode root = document.Document().DocumentElement();
  if (!root) return {};
  // A component document read in the middle of another leaves the outer document's flags as they were.
  class TDocumentFlags {
   public:
    // A depth above 0 means that this run began while another document was being read, which is
    // the case for the reader's callback.
    explicit TDocumentFlags(TImportState& state)
        : state_(state), nested_(state.depth > 0), version_(state.version),
          byNaturalKey_(state.matchByNaturalKey), byFUID_(state.matchByFUID) {}
    bool Nested() const { return nested_; }
    ~TDocumentFlags() {
      // A top-level document leaves its flags in the state; the next document overwrites them
      // before it reads a record.
      if (!nested_) return;
      state_.version = version_;
      state_.matchByNaturalKey = byNaturalKey_;
      state_.matchByFUID = byFUID_;
    }

   private:
    TImportState& state_;
    bool nested_;
    int version_;
    bool byNaturalKey_, byFUID_;
  } flags(state_);
  manager_.SetNoNaturalKeyControl(IsSwitchedOn(root.Attribute("ОтключитьКонтрольНатуральногоКлюча")));
  // The three values from here on may be overwritten because `flags` has copied the outer ones
  // already; keep its construction above these lines.
  state_.version = ExchangeDocumentVersion(document.Document());
  state_.matchByNaturalKey = IsSwitchedOn(root.Attribute("MatchByNaturalKey"));
  state_.matchByFUID = IsSwitchedOn(root.Attribute("MatchByFUID"));
  const std::string alias = root.Attribute(kExchangeClass).value_or("");
  // Without a "Класс" there is no root layer. Such a document may hold "Коллекция" elements, which
  // bring their own layers, but an Объект directly under the root is refused in ImportRecords.
  ComPtr<ILayer> layer = alias.empty() ? ComPtr<ILayer>() : GetImportLayer(alias, root);
  PrepareLayerDescriptionsImport(layer.Get(), root);

  ComPtr<IParamValues> before = LayerEventParams(manager_, layer.Get());
  before->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeElement>(MakeCom<TExchangeElement>(root))));
  manager_.FireEvent("ПередИмпортом", before.Get());

  // A component document read in the middle of another keeps its own FUIDs.
  std::unordered_map<std::string, std::string> outerFuids;
  outerFuids.swap(fuids_);
  // A component read while the outer document's references are resolved numbers its elements
  // above the outer ones, and the outer pass goes on with its own numbers afterwards.
  const int64_t outerCounter = state_.recordCounter;
  // Example: numbering began at 0, the outer document has 10 elements and its pass 1 stands at
  // number 3. unusedNumber is 10, so a component with 2 elements numbers them 10 and 11, and the
  // outer pass goes on from 3.
  if (flags.Nested()) state_.recordCounter = state_.unusedNumber;
  const int64_t start = state_.recordCounter;
  RunPass(root, layer.Get(), 0, insertOnly);
  // Pass 1 counts the same elements again, so it has to start from the number pass 0 started from.
  state_.recordCounter = start;
  // Drops any index built before pass 0 wrote its numbers; the first lookup of pass 1 then reads
  // the fresh ones.
  ForgetNumbers();
  RunPass(root, layer.Get(), 1, insertOnly);
  if (flags.Nested()) state_.recordCounter = outerCounter;
  fuids_.swap(outerFuids);

  ComPtr<IParamValues> after = LayerEventParams(manager_, layer.Get());
  after->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(&document)));
  manager_.FireEvent("ПослеИмпортa", after.Get());
  return layer;
}

void TExchangeDocumentImport::RunPass(TXmlNode root, ILayer* layer, int pass, bool insertOnly) {
  try {
    ImportRecords(root, layer, pass, insertOnly);
  } catch (const std::exception& e) {
    // Wraps a failure with the trace of what was being read. An exception not derived from
    // std::exception passes through unchanged.
    std::string message = "\r\n" + std::string(e.what());
    if (!state_.stack.empty()) {
      message += "\r\n\r\nСтек импорта: \r\n";
      for (const std::string& line : state_.stack) message += line + "\r\n";
      message += "\r\n";
      // A failure of a nested document travels up through the outer document's RunPass too; with
      // the stack cleared here, the same lines are not listed a second time.
      state_.stack.clear();
    }
    throw EBaseException(kSender, message, pass == 0 ? "Вставка данных документа: " : "Проставление ссылок в документе: ");
  }
}

ComPtr<ILayer> TExchangeDocumentImport::GetImportLayer(const std::string& alias, TXmlNode element) {
  // A missing layer is not yet a failure: a handler of the event gets the chance to act on it, and
  // unless it answers true in "Результат" the code goes on to GetLayer.
  if (!RequiredLayersManager(kSender)->LayerExists(alias)) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Менеджер", Variant(ComPtr<ISynchronizationManager>(&manager_)));
    params->Set_AsString("АлиасСлоя", alias);
    manager_.FireEvent("ОписаниеСлояОтсутствует", params.Get());
    if (OptionalBoolParam(*params, "Результат", false))
      throw EBaseException(kSender, "Описание слоя: " + alias + " отсутсвует.", "Импорт описаний");
  }
  // The element's attributes become the variables the layer is asked for with. "LayerVersion" is
  // passed on as text, "BudgetRef" has to be a whole number or IntegerAttribute throws; an absent
  // or empty attribute sets no variable.
  ComPtr<IVariables> vars = CoVariables::Create();
  if (element) {
    if (std::string version = element.Attribute("LayerVersion").value_or(""); !version.empty())
      vars->Set("$Version.ВерсияДанных", Variant(version));
    if (!element.Attribute("BudgetRef").value_or("").empty())
      vars->Set("$BudgetRef", Variant(IntegerAttribute(element, "BudgetRef")));
  }
  return manager_.GetLayer(alias, vars.Get());
}

void TExchangeDocumentImport::PrepareLayerDescriptionsImport(ILayer* layer, TXmlNode root) {
  if (!layer || AliasOf(*layer) != kLayerDescriptionsAlias) return;
  // Descriptions of layers never change without the check of their tables and fields.
  const ComPtr<IController> check = FindController(kCheckTables);
  const ComPtr<IController> checkSilently = FindController(kCheckTablesSilently);
  // Stands outside the try block below on purpose of effect: a missing check stops the import,
  // while a failure inside that block does not.
  if (!check || !checkSilently)
    throw EBaseException(kSender,
                         "Импорт описаний слоёв невозможен: не зарегистрирована проверка изменения таблиц и полей \"" +
                             std::string(!check ? kCheckTables : kCheckTablesSilently) + "\"",
                         "Импорт описаний");
  try {
    auto variables = QueryAs<ILayerAttributes>(layer);
    if (!variables) return;
    std::string move = root.Attribute(kMoveData).value_or("");
    // The user's setting wins over the attribute of the document, even over an explicit "0".
    if (GetUserBoolSetting("Updater.ВсегдаПереноситьДанные")) move = "1";
    // The attribute also marks that a check is connected. A cached layer can come here again with
    // the next document, and without this test the check would be connected twice.
    if (!variables->HasAttribute(kMoveData)) {
      if (state_.withUI) {
        layer->ConnectController(kBeforeTransactionEnd, check);
        variables->SetAttribute(kMoveData, Variant(1));
      } else if (!move.empty() && move != "0") {
        layer->ConnectController(kBeforeTransactionEnd, checkSilently);
        variables->SetAttribute(kMoveData, Variant(2));
      }
    }
    // A registration left by an earlier document was built from that document's source. It is
    // taken off first, so that the layer does not carry it next to the new one.
    if (variables->HasAttribute(kRegisterInVersioning)) {
      if (auto registered = variables->GetAttribute(kRegisterInVersioning).AsInterface<IController>())
        layer->DisconnectController(kBeforeTransactionEnd, registered.Get());
      variables->SetAttribute(kRegisterInVersioning, Variant::Null());
    }
    if (std::string source = root.Attribute(kRegisterInVersioning).value_or(""); !source.empty()) {
      ComPtr<IController> registration = MakeCom<TRegLayerInVersioning>(source);
      layer->ConnectController(kBeforeTransactionEnd, registration);
      variables->SetAttribute(kRegisterInVersioning, Variant(registration));
    }
  } catch (const std::exception&) {
    // Preparing the descriptions' extras never stops their import.
  }
}

// Values travel both ways. The root's attributes go into the header's context, then the context's
// non-empty values go back to the root, where GetImportLayer reads them. So a root without
// "LayerVersion", read into a header open with version 7, gets LayerVersion="7" and the layer is
// asked for with the version the header has.
void TExchangeDocumentImport::UseHeaderLayer(ILayer& header, TXmlNode root) {
  ComPtr<IVariables> context = header.GetContextParams();
  if (std::string version = root.Attribute("LayerVersion").value_or(""); !version.empty())
    context->Set("$Version.ВерсияДанных", Variant(version));
  if (!root.Attribute("BudgetRef").value_or("").empty())
    context->Set("$BudgetRef", Variant(IntegerAttribute(root, "BudgetRef")));
  // Has to happen before ImportDocument asks the manager for the layer of this alias, and after
  // the context has taken the root's values.
  manager_.CacheLayer(&header, nullptr);
  const std::pair<const char*, const char*> written[] = {{"LayerVersion", "$Version.ВерсияДанных"},
                                                         {"BudgetRef", "$BudgetRef"}};
  for (const auto& [attribute, variable] : written)
    if (context->Has(variable))
      if (std::string text = context->Get(variable).AsString(); !text.empty()) root.SetAttribute(attribute, text);
}

// Calls itself for each nested "Коллекция", which takes its layer from its own attributes and not
// from the container. Elements with other names are skipped without an error.
void TExchangeDocumentImport::ImportRecords(TXmlNode container, ILayer* layer, int pass, bool insertOnly) {
  TImportDepth depth(state_, container.Name());
  const std::vector<TXmlNode> children = ExchangeChildElements(container);
  // Only pass 0 appends records, so only there are new IDs worth drawing.
  if (layer && pass == 0) ReserveNewRecordIDs(children, *layer, insertOnly);
  for (TXmlNode child : children) {
    if (child.NameIs(kExchangeObject)) {
      if (!layer)
        throw EBaseException(kSender, "Элемент Объект вне коллекции: у корня документа нет атрибута Класс", "ImportRecords");
      ImportObject(child, *layer, pass, insertOnly);
    } else if (child.NameIs("Коллекция")) {
      ComPtr<ILayer> nested = GetImportLayer(child.Attribute(kExchangeClass).value_or(""), child);
      ImportRecords(child, nested.Get(), pass, insertOnly);
    }
  }
  if (pass == 1) state_.AddToCommitList(layer);
}

void TExchangeDocumentImport::ReserveNewRecordIDs(const std::vector<TXmlNode>& children, ILayer& layer,
                                                  bool insertOnly) {
  // Example: 10 elements to import and 7 records in the layer. At most 7 elements can find a
  // match, so at least 3 records are new and 3 IDs are drawn. In insert-only mode without FUID
  // matching, or in a layer without natural key fields, it is all 10. Elements that delete are not
  // counted.
  int64_t added = 0;
  for (TXmlNode child : children)
    if (child.NameIs(kExchangeObject) && child.Attribute("Internal_DeleteRecord").value_or("") != "Y") ++added;
  const bool matches = state_.matchByFUID || (!insertOnly && HasNaturalKeyFields(layer));
  if (matches) added -= layer.GetData()->RecordCount();
  // The difference may be negative when the layer holds more records than the document; then
  // nothing is reserved.
  if (added < 2) return;
  if (ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer())
    customizer->ReserveRecordIDs(static_cast<int>(std::min<int64_t>(added, std::numeric_limits<int>::max())));
}

// Handles one element in either pass. It leaves the layer's cursor on the record found or
// appended, because the reader and the number column work on the current record.
void TExchangeDocumentImport::ImportObject(TXmlNode object, ILayer& layer, int pass, bool insertOnly) {
  TStaticSet& data = *layer.GetData();
  const std::string alias = AliasOf(layer);
  const TSector number = data.FindSector("$FieldProcessedNum");
  if (!number)
    throw EBaseException(kSender, "Слой " + alias + " не подготовлен к импорту: нет поля $FieldProcessedNum", "ImportRecords");
  bool found = false;
  std::string key;
  const std::string fuid = object.Attribute("FUID").value_or("");
  if (state_.matchByFUID && !fuid.empty()) {
    const Variant value(IntegerAttribute(object, "FUID"));
    // A hit puts the cursor on the record, which ReadRecord then overwrites; the natural key is
    // not tried any more.
    found = data.Locate(data.FindField("FUID") ? "FUID" : "ID", value);
  }
  if (object.Attribute("Internal_DeleteRecord").value_or("") != "Y") {
    if (pass == 0) {
      if (!found) {
        if (insertOnly || !HasNaturalKeyFields(layer)) {
          data.Append();
        } else {
          // The key is worked out just where a lookup needs it. It stays empty after a FUID match
          // and in insert-only mode.
          key = manager_.GetObjectNaturalKey(object, &layer);
          if (!LocateByKey(layer, key)) data.Append();
        }
      }
      if (!fuid.empty()) {
        // The duplicate message below names both elements, so a key that was not needed for the
        // lookup is worked out here.
        const std::string named = key.empty() ? manager_.GetObjectNaturalKey(object, &layer) : key;
        // The alias is part of the map's key: FUID 5 may occur once in each of two layers. emplace
        // leaves an existing entry alone, so `seen` still names the first element.
        auto [seen, first] = fuids_.emplace(alias + ";" + fuid, named);
        if (!first)
          throw EBaseException(kSender,
                               "Два элемента Объект документа обмена в слое " + alias + " имеют один FUID " + fuid +
                                   ": [" + seen->second + "] и [" + named + "]",
                               "ImportRecords");
      }
      {
        TImportStackLine line(state_, "Импорт документа [" + alias + "]: " + key);
        reader_.ReadRecord(object, layer, 0);
      }
      // Pass 1 finds the record by this number, so it has to be the counter's value before the
      // increment below.
      number.SetInteger(data.CurrentRecord(), state_.recordCounter);
    } else {
      key = manager_.GetObjectNaturalKey(object, &layer);
      TImportStackLine line(state_, "Проставление ссылок в документе [" + alias + "]: " + key);
      const RecBuf current = data.CurrentRecord();
      // The cursor may already stand on the right record, for instance in a layer with a single
      // one; then the lookup is saved.
      if (current == kNoBuffer || number.IsNull(current) || number.AsInteger(current) != state_.recordCounter)
        if (!LocateByNumber(layer, state_.recordCounter))
          throw EBaseException(kSender, "Внутренняя ошибка импорта: не удалось найти запись для проставления ссылок",
                               "ImportRecords");
      reader_.ReadRecord(object, layer, 1);
    }
  } else {
    if (!found) {
      // Without a FUID match the natural key is the one way left to find the record, and here it
      // may not be used or does not exist.
      if (insertOnly || !HasNaturalKeyFields(layer))
        throw EBaseException(kSender, "Попытка удалить запись без натурального ключа или в режиме только вставки",
                             "ImportRecords");
      key = manager_.GetObjectNaturalKey(object, &layer);
      found = LocateByKey(layer, key);
    }
    if (found && data.GetUpdateStatus() != UpdateStatus::Deleted) {
      TImportStackLine line(state_, "Удаление документа [" + alias + "]: " + key);
      data.Delete();
    }
  }
  // The counter moves for deleting elements too; otherwise the numbers of the two passes would
  // drift apart after the first deletion. unusedNumber keeps the highest value reached, also while
  // pass 1 counts again from the start.
  state_.unusedNumber = std::max(state_.unusedNumber, ++state_.recordCounter);
  const DataSetState state = data.State();
  // Posts what the branches above left open: the record's values with its number in pass 0, its
  // references in pass 1.
  if (state == DataSetState::Edit || state == DataSetState::Insert || state == DataSetState::SetKey) data.Post();
  if (pass == 0) RememberKey(layer);
}

TExchangeDocumentImport::TLayerRecords& TExchangeDocumentImport::RecordsOf(ILayer& layer) {
  // References to elements of an unordered_map stay valid when it grows, so the answer can still
  // be used after other layers have been added.
  TLayerRecords& records = records_[&layer];
  if (!records.layer) records.layer = ComPtr<ILayer>(&layer);
  return records;
}

bool TExchangeDocumentImport::LocateByKey(ILayer& layer, const std::string& key) {
  TStaticSet& data = *layer.GetData();
  const TSector keys = data.FindSector("NaturalKey");
  if (!keys) return data.Locate("NaturalKey", Variant(key));
  TLayerRecords& records = RecordsOf(layer);
  // The first lookup in a layer reads the keys of its visible records, unless an earlier import
  // left them; later lookups cost one hash search. Of several records with one key emplace keeps
  // the first.
  if (!records.keysRead) {
    if (!TakeKeptKeys(layer, records))
      for (RecBuf record : data.VisibleRecords())
        if (!keys.IsNull(record)) records.byKey.emplace(keys.AsString(record), record);
    records.keysRead = true;
  }
  // Every record's key is remembered once it is read or posted: a key not there is on no record.
  const auto found = records.byKey.find(key);
  if (found == records.byKey.end()) return false;
  // An entry goes stale when its record has gone or its key was changed since. Then the record
  // cannot be reached or shows another key, and the plain search decides.
  if (data.GotoRecord(found->second) && !keys.IsNull(found->second) && keys.AsString(found->second) == key) return true;
  return data.Locate("NaturalKey", Variant(key));
}

void TExchangeDocumentImport::RememberKey(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  const TSector keys = data.FindSector("NaturalKey");
  const RecBuf record = data.CurrentRecord();
  TLayerRecords& records = RecordsOf(layer);
  // Until the layer's keys have been read there is nothing to add to: the first LocateByKey will
  // read this record with the others.
  if (!keys || !records.keysRead || record == kNoBuffer || keys.IsNull(record)) return;
  records.byKey.emplace(keys.AsString(record), record);
}

namespace {

// What must not have changed for kept keys to hold: the rows (TRelation::Version moves with every
// record added, removed, reverted or marked, and a saved layer's records are all unmodified, so an
// edit marks its record) and what the view shows of them.
std::string KeptKeysView(TStaticSet& data) {
  // Example: version 12, the filter "ID > 5" switched on, order by "Name" and 40 visible records
  // give "12|1ID > 5|Name|40".
  return std::to_string(data.Relation().Version()) + "|" + (data.Filtered() ? "1" : "0") + data.Filter() + "|" +
         data.IndexFieldNames() + "|" + std::to_string(data.ViewRecords().size());
}

}  // namespace

bool TExchangeDocumentImport::TakeKeptKeys(ILayer& layer, TLayerRecords& records) {
  const auto kept = state_.keptKeys.find(&layer);
  if (kept == state_.keptKeys.end()) return false;
  const bool holds = kept->second.view == KeptKeysView(*layer.GetData());
  if (holds) records.byKey = std::move(kept->second.byKey);
  // The entry is removed whether it holds or not: its map has either been moved out or is out of
  // date, and KeepKeys stores a new one after a successful save.
  state_.keptKeys.erase(kept);
  return holds;
}

void TExchangeDocumentImport::KeepKeys() {
  for (auto& [address, records] : records_) {
    TStaticSet& data = *records.layer->GetData();
    // Only a layer whose changes are kept and all saved: an edit of a record modified already, or
    // of a set that keeps no changes, moves no version.
    if (!records.keysRead || !data.HasOption(SetOptions::CachedUpdates) || data.Relation().PendingCount() != 0)
      continue;
    // The entry holds the layer itself, so the address that serves as its key cannot pass to
    // another layer in the meantime.
    state_.keptKeys[address] = {records.layer, KeptKeysView(data), std::move(records.byKey)};
  }
}

bool TExchangeDocumentImport::LocateByNumber(ILayer& layer, int64_t number) {
  TStaticSet& data = *layer.GetData();
  const TSector numbers = data.FindSector("$FieldProcessedNum");
  TLayerRecords& records = RecordsOf(layer);
  // The index is built at the first lookup after ForgetNumbers, from the numbers pass 0 wrote.
  if (numbers && !records.numbersRead) {
    for (RecBuf record : data.VisibleRecords())
      if (!numbers.IsNull(record)) records.byNumber.emplace(numbers.AsInteger(record), record);
    records.numbersRead = true;
  }
  if (numbers)
    if (const auto found = records.byNumber.find(number); found != records.byNumber.end())
      if (data.GotoRecord(found->second) && !numbers.IsNull(found->second) && numbers.AsInteger(found->second) == number)
        return true;
  return data.Locate("$FieldProcessedNum", Variant(number));
}

void TExchangeDocumentImport::ForgetNumbers() {
  // A nested document drops the outer document's index as well. That costs one more reading, since
  // the outer numbers still stand in the records.
  for (auto& [layer, records] : records_) {
    records.byNumber.clear();
    records.numbersRead = false;
  }
}

void TExchangeDocumentImport::CommitLayers() {
  class TIntegritySwitch {
   public:
    // The old value is read before it is overwritten. The object is declared before the bracket
    // opens, so its destructor runs after EndUpdates and the setting still holds while the bracket
    // closes.
    TIntegritySwitch() : kept_(SystemProperties().Get(kIntegrityOff)) { SystemProperties().Set(kIntegrityOff, "1"); }
    ~TIntegritySwitch() { SystemProperties().Set(kIntegrityOff, kept_); }

   private:
    std::string kept_;
  } integrityOff;
  ComPtr<IQueryManager> queries = RequiredLayersManager(kSender)->GetQueryManager();
  queries->BeginUpdates();
  try {
    for (const ComPtr<ILayer>& layer : state_.commitList) {
      auto params = MakeCom<TParamValues>();
      params->Set_Value("Слой", Variant(layer));
      manager_.FireEvent("ПередКомитом", params.Get());
      ComPtr<IVariables> context = layer->GetContextParams();
      // Set just for this layer's commit and removed on both ways out, because the context belongs
      // to the layer and lives on after it.
      context->Set(kEnableCommitProgress, Variant(-1));
      try {
        layer->CommitUpdates(false);
      } catch (...) {
        context->Remove(kEnableCommitProgress);
        throw;
      }
      context->Remove(kEnableCommitProgress);
    }
  } catch (...) {
    // The layers committed before the failing one go back with it.
    queries->SetUpdateError(true);
    try {
      queries->EndUpdates();
    } catch (...) {
      // The commit's own failure is the one to report.
    }
    throw;
  }
  // A bracket can also fail without an exception: false means that nothing was saved, and it must
  // not pass for success.
  if (!queries->EndUpdates())
    throw EBaseException(kSender, "Импортированные данные не сохранены: транзакция отменена", "Import");
}

}  // namespace mv
