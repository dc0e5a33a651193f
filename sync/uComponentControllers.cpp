/*
 * Moves components between XML exchange documents and files, with the parameter collection as the
 * channel: a controller reads its inputs there and leaves its answers there, also for the
 * controllers it runs itself. The component export puts the class into the collection, lets the
 * naming controller add the file name, sets the owner attributes, then formats and saves. Paths
 * built from keys and block names pass through PathInsideRoot before they are used. The two
 * external controllers keep a synchronization manager between calls, while the descriptor export
 * keeps the user's answer. Formatting replaces the content of a document, so root nodes have to be
 * fetched again after it.
 */
#include "sync/uComponentControllers.h"

#include <filesystem>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uStream.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"
#include "sync/uBlobTextCodec.h"
#include "sync/uComponentFiles.h"
#include "sync/uSynchronizationManager.h"

namespace mv {

namespace {

// Serves twice: as the root element's name in a document set and as the parameter name under which
// a collection keeps its set.
constexpr const char* kDocumentSetRoot = "Документы";

// Refuses a parameter that yields no document. TCreateInterfaceCollection relies on this alone, as
// it makes no CheckRequiredParams call.
ComPtr<IExchangeDocument> RequiredDocument(const std::string& className, IParamValues* params) {
  ComPtr<IExchangeDocument> document = ExchangeDocumentParam(params);
  if (!document) throw EIllegalArgumentException(className, className + ": в ХМЛДокумент требуется документ XML", "Perform");
  return document;
}

TXmlNode RequiredRoot(const std::string& className, TXmlDocument& document) {
  TXmlNode root = document.DocumentElement();
  if (!root) throw EBaseException(className, className + ": документ XML пуст", "Perform");
  return root;
}

// "Класс" moves behind "Владелец"; "Имя" names the component.
void SetOwnerAttributes(TXmlNode root, const std::string& name) {
  // The value is read before the attribute is removed. A root without "Класс" stays without it and
  // does not get an empty one.
  const std::optional<std::string> className = root.Attribute("Класс");
  root.RemoveAttribute("Класс");
  root.SetAttribute("Владелец", kComponentOwner);
  if (className) root.SetAttribute("Класс", *className);
  root.SetAttribute("Имя", name);
}

// An absent value counts as false, so callers need not set the flag.
bool OptionalFlag(IParamValues* params, const char* name) {
  return params->HasValue(name) && params->Get_Value(name).AsBoolOr(false);
}

// Null when the parameter has no value; the callers then leave that event unconnected.
ComPtr<IController> OptionalControllerParam(IParamValues* params, const char* name) {
  return params->HasValue(name) ? params->Get_Value(name).AsInterface<IController>() : ComPtr<IController>();
}

ComPtr<ISynchronizationManager> NewManager() {
  return CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
}

TDialogButton Ask(const std::string& caption, const std::string& text, uint32_t buttons) {
  return GetDialogService()->Ask({caption, text, TDialogIcon::Question, buttons});
}

}  // namespace

// --- file names ---

void TExportImportFormatComponentFileName::Execute(IParamValues* params) {
  constexpr const char* kName = kComponentFileNameController;
  CheckRequiredParams(kName, params, {"Менеджер", "НатуральныйКлюч", "Класс"});
  ComPtr<ISynchronizationManager> manager = RequiredManagerParam(kName, params);
  const std::filesystem::path root = manager->GetParameter("Путь").AsString();
  const std::string key = params->Get_AsString("НатуральныйКлюч");
  // Sanitising leaves dots alone, so the key still splits into folders afterwards: "A/B.C" becomes
  // "A_B.C", then folder "A_B" and file "C.xml".
  const TKeyPath keyPath = NaturalKeyToPath(SanitizeFileName(key), "xml");
  // For class "X.Y" with an ordinary block "X" and key "A.B", the file ends up as
  // X/Компоненты/A/B.xml below the root.
  std::vector<std::string> parts = ComponentBlockFolder(params->Get_AsString("Класс"), ComponentBlocks());
  parts.insert(parts.end(), keyPath.folders.begin(), keyPath.folders.end());
  // The folder is checked before it is created, so a refused path leaves nothing on disk.
  const std::filesystem::path folder = PathInsideRoot(root, parts, key);
  std::filesystem::create_directories(folder);
  // The file name is checked as a part of its own, with the folder just made as the root.
  params->Set_AsString("ИмяФайла", PathInsideRoot(folder, {keyPath.fileName}, key).string());
}

void TExportComponentToFile::Execute(IParamValues* params) {
  constexpr const char* kName = "Платформа.Синхронизация.ЭкспортИмпорт.ЭкспортДокументаВФайл";
  CheckRequiredParams(kName, params, {"Менеджер", "ХМЛДокумент", "НатуральныйКлюч"});
  ComPtr<IExchangeDocument> document = RequiredDocument(kName, params);
  // The naming controller takes the block folder from "Класс" in the same collection, so this has
  // to be set before it runs. A root without the attribute gives an empty class, which leads to
  // the plain "Компоненты" folder.
  params->Set_AsString("Класс", RequiredRoot(kName, document->Document()).Attribute("Класс").value_or(""));
  CreateController(kComponentFileNameController)->Execute(params);
  // The naming controller is created by its registered name, so its answer is checked before the
  // document is changed.
  CheckRequiredParams(kName, params, {"ИмяФайла"});
  // Works on the same document through the shared collection, and must run before the save for the
  // owner attributes to reach the file.
  MakeCom<TFormatComponentXML>()->Execute(params);
  FormatXMLDocument(document->Document());
  SaveFormattedDocument(document->Document(), params->Get_AsString("ИмяФайла"));
}

void TExportComponentToFileDescriptiors::Execute(IParamValues* params) {
  constexpr const char* kName = "Платформа.Синхронизация.ЭкспортИмпорт.ЭкспортДокументаВФайл";
  CheckRequiredParams(kName, params, {"ХМЛДокумент", "НатуральныйКлюч"});
  ComPtr<IExchangeDocument> document = RequiredDocument(kName, params);
  const std::string key = params->Get_AsString("НатуральныйКлюч");
  // An empty optional means that the question has not been asked yet; a stored "no" is an answer
  // too and is not asked for again.
  if (!standardPath_)
    standardPath_ = Ask("Выгрузка", "Выгружать дескрипторы по стандартному пути экспорта?", dbYes | dbNo) == dbYes;
  std::string path;
  if (*standardPath_) {
    // A collection of its own keeps "ИмяБлока" and "результат" out of the caller's parameters.
    auto block = MakeCom<TParamValues>();
    block->Set_AsString("ИмяБлока", key);
    CreateController(kBlockExportPathController)->Execute(block.Get());
    // An unknown block leaves "результат" unset; the path then stays empty and the manager's
    // "Путь" takes over below.
    if (block->HasValue("результат")) path = block->Get_AsString("результат");
  }
  // The manager is needed only for this fallback, which is why "Менеджер" is not in the list
  // checked at the top.
  if (path.empty()) path = RequiredManagerParam(kName, params)->GetParameter("Путь").AsString();
  const std::string sanitized = SanitizeFileName(key);
  // The key is not split here: "A.B" gives the single file "A.B.xml", while the component export
  // would make a folder "A".
  const std::filesystem::path file = PathInsideRoot(path, {sanitized + ".xml"}, key);
  FormatXMLDocument(document->Document());
  std::filesystem::create_directories(path);
  // The root is fetched only now because FormatXMLDocument has replaced the document; a node taken
  // earlier would belong to the old content.
  SetOwnerAttributes(RequiredRoot(kName, document->Document()), sanitized);
  SaveFormattedDocument(document->Document(), file);
}

void TFormatComponentXML::Execute(IParamValues* params) {
  CheckRequiredParams("TFormatComponentXML", params, {"ХМЛДокумент", "НатуральныйКлюч"});
  ComPtr<IExchangeDocument> document = RequiredDocument("TFormatComponentXML", params);
  // Writes the key as given, whereas the descriptor export writes its sanitised form into "Имя".
  SetOwnerAttributes(RequiredRoot("TFormatComponentXML", document->Document()), params->Get_AsString("НатуральныйКлюч"));
}

void TGetBlockExportPath::Execute(IParamValues* params) {
  CheckRequiredParams("TGetBlockExportPath", params, {"ИмяБлока"});
  const std::string name = params->Get_AsString("ИмяБлока");
  // Held in a local because FindComponentBlock returns a pointer into this vector.
  const std::vector<TBlockFolderRule> blocks = ComponentBlocks();
  const TBlockFolderRule* block = FindComponentBlock(name, blocks);
  // Leaving "результат" unset is the answer for an unknown block; the descriptor export tests for
  // it.
  if (!block) return;
  const std::vector<std::string> parts = BlockFolderParts(*block);
  const std::string folder = PathInsideRoot(SystemProperties().Get(kComponentExportPathProperty), parts, name).string();
  // A client block named with a dot is the one answered without a closing separator.
  const bool dottedClient = parts.size() == 3;
  // Client block "A.B" has the parts "_Клиенты", "A", "B" and gets no final "/"; client block "A"
  // has two parts and gives a folder ending in "_Клиенты/A/".
  params->Set_AsString("результат", dottedClient ? folder : folder + "/");
}

void TFileStreamSourceDocumentImportController::Execute(IParamValues* params) {
  CheckRequiredParams("", params, {"Менеджер", "НатуральныйКлюч"});
  ComPtr<ISynchronizationManager> manager = RequiredManagerParam("TFileStreamSourceDocumentImportController", params);
  const std::filesystem::path file = ComponentImportFileName(*manager, params->Get_AsString("НатуральныйКлюч"));
  // Without such a file "ХМЛДокумент" is not set here and no error is raised; a directory of that
  // name counts as no file.
  if (!std::filesystem::is_regular_file(file)) return;
  auto document = MakeCom<TExchangeDocument>();
  document->Document() = TXmlDocument::LoadFromFile(file.string());
  params->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(document)));
}

// --- import and export through an own manager ---

void TInstallComponentsExternal::Execute(IParamValues* params) {
  CheckRequiredParams("TInstallComponentsExternal", params, {"ХМЛДокумент"});
  // Controllers are connected only when a manager is made. A later call that passes another
  // "ЗапросКомпонента" or "СохранениеСсылкиНаКомпонент" must also set "СброситьКэш", or the
  // earlier ones stay in use.
  if (!manager_ || OptionalFlag(params, "СброситьКэш")) {
    manager_ = NewManager();
    manager_->ConnectController("ПолучитьСписокПолей", CreateController(kFieldListController));
    if (ComPtr<IController> request = OptionalControllerParam(params, "ЗапросКомпонента"))
      manager_->ConnectController("ЗагрузкаОписаний", request);
    if (ComPtr<IController> keep = OptionalControllerParam(params, "СохранениеСсылкиНаКомпонент"))
      manager_->ConnectController("ИдентификацияСсылкиНаКомпонент", keep);
  }
  manager_->Import(params);
}

void TReadComponentsExternal::Execute(IParamValues* params) {
  CheckRequiredParams("TReadComponentsExternal", params, {"Слой"});
  // The same rule as for the import: "ИспользоватьФайловуюСистему" and "СохранениеКомпонента" are
  // read only while a new manager is being wired, so changing them takes "СброситьКэш".
  if (!manager_ || OptionalFlag(params, "СброситьКэш")) {
    manager_ = NewManager();
    manager_->ConnectController("ПолучитьСписокПолей", CreateController(kFieldListController));
    manager_->ConnectController("ОбработатьСсылку",
                                CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ПолучитьДанныеПоСсылке"));
    // Every document's root element is "Компонент".
    manager_->ConnectController(
        "ПолучениеПараметра",
        MakeCom<TAbstractControllerCaller>(
            CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьИмяКорневогоЭлемента"),
            "ИмяПараметра<Параметры:ИмяПараметра,ИмяКорневогоЭлемента<Константа:Компонент,Результат>Параметры:Результат"));
    // "Путь" from the developers' export path, asked only when that is empty.
    if (OptionalFlag(params, "ИспользоватьФайловуюСистему"))
      manager_->ConnectController(
          "ПолучениеПараметра",
          MakeCom<TAbstractControllerCaller>(
              CreateController(kFolderDialogController),
              "ИмяПараметра<Параметры:ИмяПараметра,ПутьКПараметрам<Константа:Платформа.Разработка."
              "ПутьЭкспортаОписанийКомпонентов,СпрашиватьПутьЕслиЗначениеОтсутсвует<Константа:0,Результат>Параметры:"
              "Результат"));
    if (ComPtr<IController> save = OptionalControllerParam(params, "СохранениеКомпонента"))
      manager_->ConnectController("ЭкспортХМЛДокумента", save);
  }
  // Set on each call, also with a kept manager, and replaces any value the caller passed.
  params->Set_AsInteger("ТипЭкспорта", 0);
  manager_->Export(params);
}

// --- document sets ---

void TCreateInterfaceCollection::Execute(IParamValues* params) {
  ComPtr<IExchangeDocument> document = RequiredDocument("TCreateInterfaceCollection", params);
  ComPtr<IParamValues> collection =
      params->HasValue("Коллекция") ? params->Get_Value("Коллекция").AsInterface<IParamValues>() : ComPtr<IParamValues>();
  if (!collection)
    throw EIllegalArgumentException("TCreateInterfaceCollection", "TCreateInterfaceCollection: в Коллекция требуется набор параметров",
                                    "Perform");
  // Looks for the set left by an earlier call, so three calls with one collection give a single
  // "Документы" root with three children.
  ComPtr<IExchangeDocument> set = ExchangeDocumentParam(collection.Get(), kDocumentSetRoot);
  if (!set) {
    set = MakeCom<TExchangeDocument>();
    // A new document has no root, and the append below needs one to hang the component on.
    set->Document().SetDocumentElement(set->Document().CreateElement(kDocumentSetRoot));
    collection->Set_Value(kDocumentSetRoot, Variant(set));
  }
  set->Document().AppendChild(set->Document().DocumentElement(),
                              RequiredRoot("TCreateInterfaceCollection", document->Document()));
}

void TSaveDocumentToFile::Execute(IParamValues* params) {
  CheckRequiredParams("TSaveDocumentToFile", params, {"ХМЛДокумент"});
  ComPtr<IExchangeDocument> exchange = RequiredDocument("TSaveDocumentToFile", params);
  TXmlDocument& document = exchange->Document();
  TXmlNode root = RequiredRoot("TSaveDocumentToFile", document);
  auto dialogs = QueryAs<IFileDialogs>(GetDialogService());
  // The dialog service need not offer file dialogs; without them the save is refused before the
  // user is asked anything.
  if (!dialogs) throw EClassNotSupported("IFileDialogs");
  // Goes into the dialog as the proposed name and comes back as the user's choice. Class "X.Y"
  // proposes "X.Y.xml".
  std::string fileName = root.Attribute("Класс").value_or("") + ".xml";
  // The append-or-replace question below stands for the overwrite warning.
  TSaveFileRequest request{"Выбор папки и имени файла для сохранения документов", "XML files (*.xml)", "*.xml", "xml"};
  request.confirmOverwrite = false;
  // Cancelling ends the call before the document is changed.
  if (!dialogs->AskSaveFile(request, fileName)) return;
  if (std::filesystem::is_regular_file(fileName)) {
    TXmlDocument existing = TXmlDocument::LoadFromFile(fileName);
    // Appending is offered only when the file's root is already a document set, its name compared
    // without regard to case. With another root, or on the answer "no", control goes on to the
    // replacement below.
    if (existing.DocumentElement() && SameText(existing.DocumentElement().Name(), kDocumentSetRoot) &&
        Ask("Подтверждение",
            "Выбранный файл существует и уже содержит документы. Дописать выгружаемые документы? (Да - дописать "
            "документы, Нет - заменить документы)",
            dbYes | dbNo) == dbYes) {
      // The file's own document is the one extended, formatted and saved here, so the sets it
      // already held are kept.
      existing.AppendChild(existing.DocumentElement(), root);
      FormatXMLDocument(existing);
      SaveFormattedDocument(existing, fileName);
      return;
    }
  }
  // Wraps the root within the caller's own document: a root X becomes "Документы" with X as its
  // child, and that is what the document holds after the save.
  TXmlNode set = document.CreateElement(kDocumentSetRoot);
  document.AppendChild(set, root);
  document.SetDocumentElement(set);
  FormatXMLDocument(document);
  SaveFormattedDocument(document, fileName);
}

void TSaveBlobValueToXML::Execute(IParamValues* params) {
  CheckRequiredParams("TSaveBlobValueToXML", params, {"ХМЛЭлемент", "Слой", "ИмяПоля"});
  TXmlNode element = ExchangeElementParam(params, "ХМЛЭлемент");
  ComPtr<ILayer> layer = RequiredLayerParam("TSaveBlobValueToXML", params);
  TStaticSet* data = layer->GetData();
  TField* field = data ? data->FindField(params->Get_AsString("ИмяПоля")) : nullptr;
  // A missing element or field, an inactive data set or a field of another type ends the call
  // quietly and leaves the element's text alone.
  if (!element || !field || !data->Active() ||
      (field->DataType() != FieldType::Blob && field->DataType() != FieldType::Bytes))
    return;
  // A null field clears the text, so an old value does not remain in the element.
  if (field->IsNull()) return element.SetText({});
  // The codec reads from a stream and seeks to its start itself, so the position after
  // construction does not matter.
  auto bytes = MakeCom<TMemoryStream>(field->AsString());
  // The codec answers in windows-1251 while the element takes UTF-8: the letter for value 62 is
  // the byte 0xC0 and becomes 0xD0 0x90.
  element.SetText(Cp1251ToUtf8(BlobToText(bytes.Get())));
}

}  // namespace mv
