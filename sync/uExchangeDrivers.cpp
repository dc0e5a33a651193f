/*
 * Drives the synchronization manager in three ways: exporting a layer, importing the files of a
 * folder, and importing a document set given as text into an open layer. The folder import shares
 * its progress and its set of processed files with two event handlers, so that a component already
 * read along with another document is not imported again. The text import lets the manager fill a
 * layer without saving; CopyInsertedRecords then copies the new records with their property
 * details into the target, which is not committed here. Changes made for the duration of a step,
 * such as a filter or removed handlers, are undone through Finally on success and on failure.
 */
#include "sync/uExchangeDrivers.h"

#include <algorithm>
#include <fstream>
#include <functional>

#include "controllers/uControllerParams.h"
#include "controllers/uLayerDereferenceController.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "sync/uComponentFiles.h"
#include "sync/uExportImportControllers.h"
#include "sync/uFilesIterator.h"
#include "sync/uSynchronizationManager.h"

namespace mv {

namespace {

constexpr const char* kSyncPrefix = "Платформа.Синхронизация.ЭкспортИмпорт.";
constexpr const char* kRegistryFileRoot = "registry";
constexpr const char* kDocumentSetRoot = "Документы";
constexpr int32_t kPropertiesLink = 2;
constexpr int32_t kOwnerLink = 3;
constexpr int32_t kOwnerLikeLink = 4;

// Runs `work`; `finish` runs afterwards however `work` ends.
void Finally(const std::function<void()>& work, const std::function<void()>& finish) {
  try {
    work();
  } catch (...) {
    // The original exception goes on after the cleanup; if `finish` throws here, its exception
    // takes the place of the first one.
    finish();
    throw;
  }
  // Stands outside the try block, so a `finish` that throws is not run a second time.
  finish();
}

bool IsWholeNumber(const std::string& text) {
  // A lone "-" and an empty text fail because at least one digit has to follow the sign. "-15"
  // passes, "+15" and "1.5" do not.
  const size_t digits = text.starts_with('-') ? 1 : 0;
  return text.size() > digits && std::all_of(text.begin() + static_cast<ptrdiff_t>(digits), text.end(),
                                              [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// --- export ---

std::string CheckedRecordIDs(const std::string& text) {
  // The result becomes part of a filter expression, so nothing but whole numbers may get through:
  // "5, -7" comes out as "5,-7", while "5 or 1" is refused with the whole list.
  std::vector<std::string> ids;
  for (const std::string& item : SplitText(text, ',')) {
    std::string id = Trim(item);
    // 19 is the number of digits in the largest int64; a minus sign counts towards the limit.
    if (!IsWholeNumber(id) || id.size() > 19)
      throw EIllegalArgumentException("TExportController", "Неверный список идентификаторов записей: " + text, "Perform");
    ids.push_back(std::move(id));
  }
  return JoinText(ids, ",");
}

void TExportController::Execute(IParamValues* params) {
  ComPtr<ISynchronizationManager> manager = RequiredManagerParam("TExportController", params);
  ComPtr<ILayer> layer = RequiredLayerParam("TExportController", params);
  // The manager gets a set of its own with the parameters named here, so other parameters of the
  // caller do not reach it.
  auto exportParams = MakeCom<TParamValues>();
  exportParams->Set_Value("Слой", Variant(layer));
  exportParams->Set_Value("ТипЭкспорта", params->HasValue("ТипЭкспорта") ? params->Get_Value("ТипЭкспорта") : Variant());
  // A flag the caller did not give stays absent instead of becoming false, which leaves its
  // default to the manager.
  for (const char* flag : {"ЭкспортироватьВОдинФайл", "ИсключитьНекопируемыеПоля", "ИсключитьТолькоДляЧтения"})
    if (params->HasValue(flag)) exportParams->Set_AsBoolean(flag, params->Get_Value(flag).AsBoolOr(false));
  const std::string ids = params->HasValue("IDЗаписей") ? params->Get_AsString("IDЗаписей") : std::string();
  // A blank list means the layer as the caller has it, with its own filter untouched.
  if (Trim(ids).empty()) return manager->Export(exportParams.Get());
  // The IDs "5, 7" give the filter "ID in [5,7]".
  const std::string filter = "ID in [" + CheckedRecordIDs(ids) + "]";
  TStaticSet& data = *layer->GetData();
  // The caller's view is saved before the filter changes and put back before the update bracket
  // closes, also when the export fails.
  data.PushView();
  data.BeginUpdate();
  Finally(
      [&] {
        data.SetFilter(filter);
        data.SetFiltered(true);
        manager->Export(exportParams.Get());
      },
      [&] {
        data.PopView();
        data.EndUpdate();
      });
}

// --- the folder import ---

void ConnectStandardSyncHandlers(ISynchronizationManager& manager) {
  // Gives a manager the handlers the folder import relies on. They are connected by event name, so
  // the names have to match those the manager fires.
  manager.ConnectController("ПолучитьКлюч", CreateController(std::string(kSyncPrefix) + "ОпределитьНатуральныйКлюч"));
  manager.ConnectController("ПолучитьСписокПолей", CreateController(std::string(kSyncPrefix) + "ОпределитьСвойства"));
  manager.ConnectController("ОбработатьСсылку", MakeCom<TGetLayerFieldLinkedDataWithNaturalKey>());
  manager.ConnectController("ЗагрузкаОписаний", CreateController(std::string(kSyncPrefix) + "ЗагрузитьКомпонентСДиска"));
  manager.ConnectController("ПолучениеПараметра", CreateController("Платформа.ФайловаяСистема.ДиалогВыбораКаталога"));
}

void TFirstImportController::Execute(IParamValues* params) {
  ComPtr<ISynchronizationManager> manager;
  // A creation that throws and one that answers nil end in the same message below.
  try {
    manager = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  } catch (const std::exception&) {
  }
  if (!manager) throw EBaseException("TFirstImportController", "Невозможно создать объект импорта.", "Первичный импорт");
  progress_ = GetServerService();
  // The handlers and ImportFiles share this state, and the controller may be executed again; a
  // name left from an earlier run would make its file be skipped.
  processed_.clear();
  fileTotal_ = 0;
  if (progress_) progress_->Begin(1);
  Finally(
      [&] {
        // Comes before the first GetParameter call, so that the "ПолучениеПараметра" handler is in
        // place when the folder is asked for.
        ConnectStandardSyncHandlers(*manager);
        const std::filesystem::path folder = manager->GetParameter("Путь").AsString();
        // A first walk just counts the files, to give the progress its total. It includes files
        // that ImportFiles will skip later.
        for (auto files = MakeCom<TFilesIterator>(folder, true); files->HasNext(); files->Next()) ++fileTotal_;
        // Both handlers work on this controller's own progress and processed files, so they are of
        // use only while it is running.
        manager->ConnectController("ПередИмпортом", MakeCom<TBeforeImportController>(*this));
        manager->ConnectController("ПослеИмпортa", MakeCom<TAfterImportController>(*this));
        if (params->HasValue("Трансформация"))
          manager->ConnectController("Трансформация", CreateController(params->Get_AsString("Трансформация")));
        ImportFiles(*manager, manager->GetParameter("Путь").AsString());
        // Reached only when no file has failed: an exception goes straight to the cleanup.
        GetDialogService()->Ask({"Импорт", "Импорт выполнен успешно.", TDialogIcon::Information, dbOK});
      },
      [&] {
        fileTotal_ = 0;
        processed_.clear();
        if (progress_) progress_->Close();
        progress_.Reset();
        manager->Finalize();
      });
}

void TFirstImportController::ImportFiles(ISynchronizationManager& manager, const std::filesystem::path& folder) {
  for (auto files = MakeCom<TFilesIterator>(folder, true); files->HasNext();) {
    // Next answers the current file and moves on, so the `continue` branches below cannot hang on
    // one file.
    const std::string fileName = files->Next();
    // TAfterImportController adds names while manager.Import runs. If the first file refers to a
    // component that was read from its own file, that file is passed over when its turn comes. The
    // comparison is by text, so both sides have to spell the path alike.
    if (processed_.contains(fileName)) continue;
    auto document = MakeCom<TExchangeDocument>();
    document->Document() = TXmlDocument::LoadFromFile(fileName);
    TXmlNode root = document->Document().DocumentElement();
    // A file with this root is no exchange document; it goes to a controller of its own and never
    // reaches the manager.
    if (root && root.NameIs(kRegistryFileRoot)) {
      auto registry = MakeCom<TParamValues>();
      registry->Set_AsString("ИмяФайла", fileName);
      CreateController("Платформа.ЗагрузитьФайлРеестра")->Execute(registry.Get());
      continue;
    }
    auto importParams = MakeCom<TParamValues>();
    importParams->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(document)));
    importParams->Set_AsInteger("ЗапускСИнтерфейса", 1);
    // Saving is on by default, so each file is committed by itself: when the third file fails, the
    // first two stay saved.
    manager.Import(importParams.Get());
  }
}

void TBeforeImportController::Execute(IParamValues* params) {
  std::string key;
  // The text shows the natural key of the root's first child. Without a layer, or when the first
  // child is no element, it stays blank and the import goes on.
  if (params->HasValue("Слой"))
    if (ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>())
      if (TXmlNode root = ExchangeElementParam(params, "ХМЛДокумент"))
        if (TXmlNode first = root.FirstChild(); first && first.IsElement())
          key = RequiredManagerParam("TBeforeImportController", params)->GetObjectNaturalKey(first, layer.Get());
  if (IServerProgress* progress = import_.Progress()) {
    progress->SetPosition(counter_, import_.FileTotal());
    progress->SetText("Импорт документа: " + key);
  }
  // Counts fired events, not files. Component documents read in the middle of another fire the
  // event too, and it counts even when there is no progress to show.
  ++counter_;
}

void TAfterImportController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = params->HasValue("Слой") ? params->Get_Value("Слой").AsInterface<ILayer>() : ComPtr<ILayer>();
  // A document without a root class has no layer, and so no key from which a file name could be
  // worked out.
  if (!layer) return;
  TStaticSet& data = *layer->GetData();
  TField* key = data.FindField("NaturalKey");
  // Without a key column or a current record nothing is marked, and the file is imported in its
  // turn.
  if (!key || data.CurrentRecord() == kNoBuffer) return;
  ComPtr<ISynchronizationManager> manager = RequiredManagerParam("TAfterImportController", params);
  // The name is worked out from the key of the layer's current record, not from the file that was
  // read: this also covers components the manager fetched by itself.
  import_.MarkProcessed(ComponentImportFileName(*manager, key->AsString()).string());
}

// --- the import from an interface ---

std::vector<std::string> PropertyDetailFields(ILayerDescription& description) {
  // Details are copied recursively through these names. An empty list ends the recursion, because
  // CopyDetails then has nothing to go through.
  std::vector<std::string> names;
  ComPtr<IList> list = description.Fields()->GetFieldList();
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto field = QueryAs<ILayerFieldDescription>(list->Get(i)))
      if (field->Get_AggregationType() == kPropertiesLink && (field->Get_FieldType() == 14 || field->Get_FieldType() == 19))
        names.push_back(field->Get_FieldName());
  return names;
}

namespace {

// Pairs of target and source columns a copy writes.
std::vector<std::pair<TSector, TSector>> CopiedColumns(ILayer& target, ILayer& source) {
  // The pairs are worked out once per copy, so the loop over the records needs no search by name.
  std::vector<std::pair<TSector, TSector>> columns;
  TStaticSet& to = *target.GetData();
  TStaticSet& from = *source.GetData();
  ComPtr<ILayer> header = target.GetCaption();
  TStaticSet* headerData = header ? header->GetData() : nullptr;
  ComPtr<IList> list = target.GetDescription()->Fields()->GetFieldList();
  std::vector<ComPtr<ILayerFieldDescription>> fields;
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto field = QueryAs<ILayerFieldDescription>(list->Get(i))) fields.push_back(field);
  auto byID = [&](int32_t id) -> ILayerFieldDescription* {
    for (const auto& field : fields)
      if (field->Get_ID() == id) return field.Get();
    return nullptr;
  };
  for (const auto& field : fields) {
    const std::string name = field->Get_FieldName();
    const int32_t role = field->Get_FieldRole();
    // Fields with roles 1 to 3 are copied unless they are owner-like links: role 4 is left out,
    // and so is role 2 with kOwnerLikeLink. "ID" passes this test whatever its role.
    if ((role < 1 || role > 3 || field->Get_AggregationType() == kOwnerLikeLink) && !SameText(name, "ID")) continue;
    if (field->Get_LinkedField() != 0) {
      ILayerFieldDescription* link = byID(field->Get_LinkedField());
      // The field is shown through a link whose own field is not in the description, so there is
      // nothing to judge it by and it is left out.
      if (!link) continue;
      // The value comes from the header the target's records belong to.
      if (link->Get_AggregationType() == kOwnerLink && headerData && headerData->FindField(field->Get_LinkedName()))
        continue;
    }
    // A field that just one of the two layers has is left out without an error.
    TSector to_ = to.FindSector(name), from_ = from.FindSector(name);
    if (to_ && from_) columns.emplace_back(to_, from_);
  }
  return columns;
}

// Whether a record with the check value `value` is copied; asks once per value found in the target.
bool CheckValueAllows(TCopyContext& context, const std::string& value) {
  auto found = std::find_if(context.checkValues.begin(), context.checkValues.end(),
                            [&](const auto& entry) { return entry.first == value; });
  // A value the target did not hold before the copy cannot overwrite anything and needs no
  // question.
  if (found == context.checkValues.end()) return true;
  // -1 stands for not asked yet, 1 for copy and 0 for skip. If the target holds "A" and three
  // source records carry it, the first one raises the question and its answer serves the other
  // two.
  if (found->second == -1) {
    const TDialogButton answer = GetDialogService()->Ask(
        {"Изменение данных",
         "Данные для поля \"" + context.checkField + "\" " + value + " уже закачивались. Перезаписать?",
         TDialogIcon::Question, dbYes | dbNo | dbCancel});
    found->second = answer == dbYes ? 1 : 0;
  }
  return found->second == 1;
}

// Works on the details of the current records of both layers, so it has to be called while the two
// cursors still stand on the pair just copied.
void CopyDetails(ILayer& target, ILayer& source, const std::vector<std::string>& detailFields, TCopyContext& context) {
  for (const std::string& name : detailFields) {
    ComPtr<ILayer> targetDetail = target.GetDetail(name, false, false);
    ComPtr<ILayer> sourceDetail = source.GetDetail(name, false, false);
    if (!targetDetail || !sourceDetail) continue;
    TStaticSet& detailData = *targetDetail->GetData();
    // Delete takes the current record away and the next one moves up, so the loop goes on until
    // the set is empty. The copy thus replaces the details instead of adding to them.
    for (detailData.First(); !detailData.IsEmpty();) detailData.Delete();
    // The copy writes plain values: the detail's handlers stay off while it runs.
    ComPtr<IStringKeyMap> handlers = targetDetail->GetCustomizer()->LinkedFieldsList();
    // The handlers are held here while the layer's list is empty; without these references Clear
    // could release them.
    std::vector<std::pair<std::string, ComPtr<IUnknown>>> kept;
    for (const std::string& key : handlers->Keys()) kept.emplace_back(key, handlers->Get(key));
    handlers->Clear();
    Finally(
        [&] {
          // Level 1 switches off the check question and the replacement by natural key, which
          // concern the top records only.
          CopyInsertedRecords(*targetDetail, *sourceDetail, PropertyDetailFields(*targetDetail->GetDescription()), 1,
                              context);
        },
        [&] {
          for (auto& [key, handler] : kept) handlers->Put(key, handler);
        });
    // Runs after the handlers are back in place, over the detail as a whole.
    auto dereference = MakeCom<TParamValues>();
    dereference->Set_Value("Layer", Variant(targetDetail));
    context.dereference->Execute(dereference.Get());
  }
}

}  // namespace

// Copies the records that were inserted into the source since it was opened and answers how many.
// The source may hold details at several depths: CopyDetails calls back here for each of them with
// a higher level.
int32_t CopyInsertedRecords(ILayer& target, ILayer& source, const std::vector<std::string>& detailFields, int level,
                            TCopyContext& context) {
  const std::vector<std::pair<TSector, TSector>> columns = CopiedColumns(target, source);
  const std::string alias = target.GetDescription()->Get_Alias();
  TStaticSet& to = *target.GetData();
  TStaticSet& from = *source.GetData();
  if (context.progress) {
    context.progress->Begin(1);
    context.progress->SetText("Вставка записей в слой: " + alias);
  }
  int32_t copied = 0;
  Finally(
      [&] {
        TField* checkField = level == 0 && !context.checkField.empty() ? from.FindField(context.checkField) : nullptr;
        TField* naturalKey = from.FindField("NaturalKey");
        for (from.First(); !from.Eof(); from.Next()) {
          // Records the source already had before the import have another status; they are not new
          // data and are passed over.
          if (from.GetUpdateStatus() != UpdateStatus::Inserted) continue;
          if (checkField && !CheckValueAllows(context, checkField->AsString())) continue;
          // The older record has to go before the new one is appended, or the target would hold
          // two records with one natural key.
          if (level == 0 && context.replaceByNewVersion && naturalKey && to.FindField("NaturalKey") &&
              to.Locate("NaturalKey", Variant(naturalKey->AsString())))
            to.Delete();
          const RecBuf record = from.CurrentRecord();
          to.Append();
          for (const auto& [toColumn, fromColumn] : columns)
            if (!fromColumn.IsNull(record)) toColumn.SetVariant(to.ActiveBuffer(), fromColumn.AsVariant(record));
          if (context.progress) {
            context.progress->SetText("Вставка записи в слой: " + alias + "\n\r элемента: " +
                                      (naturalKey ? naturalKey->AsString() : std::string()));
            // The total counts the source's records of every status, so the position may end below
            // it.
            context.progress->SetPosition(copied, from.RecordCount());
          }
          ++copied;
          // The record is posted before its details are filled, so that they belong to a record
          // that exists in the set.
          to.Post();
          CopyDetails(target, source, detailFields, context);
        }
      },
      [&] {
        if (context.progress) context.progress->Close();
      });
  return copied;
}

namespace {

void WriteLog(const std::string& fileName, const std::string& text) {
  // The file is started anew each time, so it holds the last message only.
  std::ofstream log(fileName, std::ios::binary | std::ios::trunc);
  log << text << "\n";
}

ComPtr<ILayer> TargetLayer(ILayer& layer, IParamValues* params) {
  // Without a data version the records go straight into the caller's open layer; with one, a
  // second layer of the same alias is opened.
  if (!params->HasValue("ВерсияДанных")) return ComPtr<ILayer>(&layer);
  ComPtr<ILayer> target =
      RequiredLayersManager("TImportFromInterfaceController")->CreateLayer(Variant(layer.GetDescription()->Get_Alias()));
  ComPtr<IVariables> context = CoVariables::Create();
  // The caller's context is copied first and the version set after it; the other way round the
  // caller's own version would win.
  if (ComPtr<IVariables> own = layer.GetContextParams()) context->Assign(own.Get());
  context->Set("$Version.ВерсияДанных", params->Get_Value("ВерсияДанных"));
  target->Open(context.Get(), false);
  return target;
}

// Lists the distinct values the target shows before the copy, each marked as not asked yet. They
// have to be collected up front: records added by the copy must not count as data that was there
// before.
std::vector<std::pair<std::string, int32_t>> CheckValuesOf(ILayer& target, const std::string& field) {
  std::vector<std::pair<std::string, int32_t>> values;
  TStaticSet& data = *target.GetData();
  TSector column = data.FindSector(field);
  if (!column) throw EIllegalArgumentException("TImportFromInterfaceController", "Поле " + field + " не найдено", "Perform");
  for (RecBuf record : data.VisibleRecords()) {
    const std::string value = column.AsString(record);
    if (std::none_of(values.begin(), values.end(), [&](const auto& entry) { return entry.first == value; }))
      values.emplace_back(value, -1);
  }
  return values;
}

// The field values the caller gives the target's current record; a field shown through a
// handbook link is written with the handbook's handler off, so the link is not looked up again.
void SetGivenValues(ILayer& target, IParamValues& values) {
  TStaticSet& data = *target.GetData();
  ComPtr<ILayerFieldsDescription> fields = target.GetDescription()->Fields();
  ComPtr<IStringKeyMap> handlers = target.GetCustomizer()->LinkedFieldsList();
  // An empty target has no record to write to.
  if (data.CurrentRecord() == kNoBuffer) return;
  data.Edit();
  for (const std::string& name : values.Names()) {
    TField* field = data.FindField(name);
    // A name the target does not have is ignored.
    if (!field) continue;
    std::string linkName;
    {
      // Find and the loop below move the cursor of the fields' description, which others use as
      // well; the guard puts it back.
      TPositionGuard position(fields->Data());
      if (fields->Find(name) && fields->Get_LinkedField() != 0) {
        // The link is read before the loop, because the loop moves away from the field it belongs
        // to.
        const int32_t link = fields->Get_LinkedField();
        for (fields->First(); !fields->Eof(); fields->Next())
          if (fields->Get_ID() == link) linkName = fields->Get_FieldName();
      }
    }
    if (linkName.empty()) {
      field->SetValue(values.Get_Value(name));
      continue;
    }
    ComPtr<IUnknown> handler = handlers->Get(linkName);
    // Where the link has no handbook handler the value is not written at all.
    if (!QueryAs<ILayerHandbookObject>(handler)) continue;
    handlers->Remove(linkName);
    Finally([&] { field->SetValue(values.Get_Value(name)); }, [&] { handlers->Put(linkName, handler); });
  }
  data.Post();
}

}  // namespace

void TImportFromInterfaceController::Execute(IParamValues* params) {
  constexpr const char* kName = "TImportFromInterfaceController";
  const std::string text = params->HasValue("Объект") ? params->Get_AsString("Объект") : std::string();
  ComPtr<ISynchronizationManager> manager = RequiredManagerParam(kName, params);
  ComPtr<ILayer> layer = RequiredLayerParam(kName, params);
  const std::string logFile = params->HasValue("ЛогФайл") ? params->Get_AsString("ЛогФайл") : std::string();
  std::string errorText;
  // Works with or without a text to import: a data version given by the caller opens its layer in
  // either case.
  ComPtr<ILayer> target = TargetLayer(*layer, params);

  TCopyContext context;
  if (params->HasValue("ПроверкаВставляемыхДанныхПоСпискуПолей")) {
    context.checkField = params->Get_AsString("ПроверкаВставляемыхДанныхПоСпискуПолей");
    // Read before anything is copied, so that the question is asked for older data only.
    context.checkValues = CheckValuesOf(*target, context.checkField);
  }
  context.replaceByNewVersion = OptionalBoolParam(*params, "ЗаменятьДублированыеЗаписиНовойВерсией", false);

  auto mayInsert = MakeCom<TParamValues>();
  mayInsert->Set_Value("Слой", Variant(target));
  target->Get_ConnectionPoints()->FireEvent("МожноВставить", mayInsert.Get());
  // Inserting is allowed unless a handler of "МожноВставить" says otherwise; no answer counts as
  // yes.
  const bool allowed = !mayInsert->HasValue("ВставкаРазрешена") || mayInsert->Get_Value("ВставкаРазрешена").AsBoolOr(true);
  if (allowed && !text.empty()) {
    context.dereference = MakeCom<TLayerDereferenceController>(false);
    context.progress = GetServerService();
    TXmlDocument set;
    try {
      set = TXmlDocument::LoadFromText(text, logFile.empty() ? std::string("(набор документов)") : logFile);
    } catch (const std::exception& e) {
      // A set that cannot be read is no empty import: the caller learns why.
      if (!logFile.empty()) WriteLog(logFile, e.what());
      throw;
    }
    TXmlNode root = set.DocumentElement();
    // A wrong root is noted and not thrown; the text goes to the log at the end if a log file was
    // given.
    if (!root || !root.NameIs(kDocumentSetRoot)) {
      errorText = "В загружаемом xml-файле (" + logFile + ") отсутствует тег \"Документы\"";
    } else {
      // One parameter set serves all the documents. Import puts the root layer it filled into
      // "Слой", where the next call and the copy below find it.
      auto importParams = MakeCom<TParamValues>();
      if (params->HasValue("РазрешитьДублированиеЗаписей"))
        importParams->Set_Value("РазрешитьДублированиеЗаписей", params->Get_Value("РазрешитьДублированиеЗаписей"));
      // The manager only fills a layer; what reaches the target is decided by CopyInsertedRecords.
      importParams->Set_AsBoolean("СохранятьВБазуДанных", false);
      // Every element becomes a new record, and the copy depends on that: it takes records with
      // the status Inserted and no others.
      importParams->Set_AsBoolean("РазрешитьДублированиеЗаголовков", true);
      importParams->Set_Value("Слой", Variant(target));
      const std::string alias = target->GetDescription()->Get_Alias();
      const std::vector<TXmlNode> children = root.Children();
      for (size_t i = 0; i < children.size(); ++i) {
        TXmlNode child = children[i];
        if (!child.IsElement()) continue;
        if (!(child.NameIs("Компонент") || child.NameIs("Коллекция")) ||
            !SameText(child.Attribute("Класс").value_or(""), alias)) {
          // The child is passed over and the remaining ones are still imported; of several such
          // errors the last one is logged.
          errorText = "В загружаемом xml-файле (" + logFile + ") отсутствует тег \"Компонент\" или \"Коллекция\"";
          continue;
        }
        auto document = MakeCom<TExchangeDocument>();
        // Import reads the class and the flags from the root of a document, so each child becomes
        // the root of one of its own.
        document->Document().SetDocumentElement(child);
        // Emptied for child 0 and kept for those after it, so the records of several components
        // gather in the same cached layer and are copied in one go.
        importParams->Set_AsString("СброситьКэшДанных", i == 0 ? "1" : "0");
        importParams->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(document)));
        manager->Import(importParams.Get());
      }
      ComPtr<ILayer> filled = importParams->Get_Value("Слой").AsInterface<ILayer>();
      // If no child was imported, "Слой" still holds the target itself and there is nothing to
      // copy.
      if (filled && filled.Get() != target.Get()) {
        TStaticSet& data = *target->GetData();
        data.DisableControls();
        Finally(
            [&] {
              CopyInsertedRecords(*target, *filled, PropertyDetailFields(*target->GetDescription()), 0, context);
              {
                // Dereferencing may move the cursor. The guard keeps it on the record copied last,
                // which SetGivenValues edits next.
                TPositionGuard position(data);
                auto dereference = MakeCom<TParamValues>();
                dereference->Set_Value("Layer", Variant(target));
                context.dereference->Execute(dereference.Get());
              }
              if (params->HasValue("СписокЗначенийПолей"))
                if (auto values = params->Get_Value("СписокЗначенийПолей").AsInterface<IParamValues>())
                  SetGivenValues(*target, *values);
              // The records now live in the target; left pending in the filled layer, they would
              // be there a second time.
              filled->GetData()->CancelUpdates();
            },
            [&] { data.EnableControls(); });
      }
    }
  }
  // A layer opened here for another version is unknown to the caller, who gets it through this
  // parameter together with its unsaved records.
  if (params->HasValue("ВерсияДанных")) params->Set_Value("СлойОбработанный", Variant(target));
  if (!logFile.empty() && !errorText.empty()) WriteLog(logFile, errorText);
}

}  // namespace mv
