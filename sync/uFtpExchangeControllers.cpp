/*
 * Moves exchange documents between local folders and an FTP server, driven by a named row of the
 * settings layer. For export, one controller saves the document to a local file and another works
 * out the same kind of file name again and uploads it, so saving has to come first. For import,
 * one controller fetches the server's files into the local download folder and another lists the
 * XML files found there. The steps hand work on through files on disk and the settings row, not by
 * calling each other.
 */
#include "sync/uFtpExchangeControllers.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "sync/uComponentFiles.h"
#include "sync/uFtpFileTransfer.h"
#include "sync/uSynchronizationManager.h"

namespace mv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogCategory = "FTP";
constexpr const char* kMessageCaption = "Обмен через FTP";
constexpr const char* kDocumentSetRoot = "Документы";
constexpr const char* kExtraParamsInterface =
    "Платформа.Интерфейсы.Синхронизация.ИнтерфейсЭкспортаИмпортаДокументовЧерезFTPДопПараметры";

// One row of the FTP settings layer, read and written by field name.
class TFtpSettings {
 public:
  // The set `name`; none when the layer holds no row of that name.
  static std::optional<TFtpSettings> Find(const std::string& name) {
    ComPtr<ILayer> layer = RequiredLayersManager("TFtpSettings")->CreateLayer(Variant(kFtpSettingsLayer));
    layer->Open(nullptr, false);
    // Locate leaves the layer standing on the found row, and the later reads and the write go to
    // the layer's current row. Code that moves this layer would silently switch to another
    // settings set.
    if (!layer->GetData()->Locate("НаименованиеНастроекСервера", Variant(name))) return std::nullopt;
    return TFtpSettings(std::move(layer));
  }

  std::string Text(const char* field) const { return layer_->GetData()->FieldByName(field).AsString(); }
  // A null number reads as 0, so switches compared with 1 are off when the field was not filled
  // in.
  int64_t Integer(const char* field) const {
    const TField& value = layer_->GetData()->FieldByName(field);
    return value.IsNull() ? 0 : value.AsInteger();
  }
  TFileServer Server() const {
    return {Text("Хост"), static_cast<int32_t>(Integer("Порт")), Text("Пользователь"), Text("Пароль")};
  }
  // Remembers the export file chosen with extra parameters, saved at once.
  void StoreCurrentExportFile(const std::string& name) {
    // The change goes to the row Find stopped on. Edit opens it, Post closes the edit, and only
    // then are the updates committed.
    TStaticSet& data = *layer_->GetData();
    data.Edit();
    data.FieldByName("ТекущийФайлВыгрузки").SetAsString(name);
    data.Post();
    layer_->CommitUpdates(false);
  }

 private:
  explicit TFtpSettings(ComPtr<ILayer> layer) : layer_(std::move(layer)) {}
  ComPtr<ILayer> layer_;
};

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The date is that of the machine's local time zone. The text takes ten characters and a
  // terminator, for example 2024-03-05, which fits the buffer.
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string Stem(const TFtpSettings& settings) {
  return ExportFileStem(settings.Text("НазванияВыгружаемыхФайлов"), Today(), settings.Text("КодРайона"));
}

// The alias of the optional "Слой"; empty without one.
std::string OptionalLayerAlias(const std::string& className, IParamValues* params) {
  // A parameter that is absent and one that is present but empty are treated alike, so the
  // required-parameter read below is reached only with a value.
  if (!params->HasValue("Слой") || params->Get_Value("Слой").IsNullOrEmpty()) return {};
  return RequiredLayerParam(className, params)->GetDescription()->Get_Alias();
}

// The post-processing controller named for the settings set and the alias; empty when none.
std::string PostProcessingController(const std::string& settingsName, const std::string& alias) {
  ComPtr<ILayer> layer = RequiredLayersManager("TSaveDocumentToFileFTP")->CreateLayer(Variant(kFtpPostProcessingLayer));
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  // Both fields must match: the order of the values follows the order of the field names in the
  // key. No match gives an empty name, which the caller takes as "no post-processing".
  if (!data.Locate("НаименованиеНастроекСервера;НазваниеСлоя", Variant::MakeArray({Variant(settingsName), Variant(alias)})))
    return {};
  return data.FieldByName("ОбработчикХМЛПослеВыгрузки").AsString();
}

void Tell(const std::string& text, TDialogIcon icon) { GetDialogService()->Ask({kMessageCaption, text, icon, dbOK}); }

// Called while another failure is already being handled, so an error here is swallowed in order
// not to replace the answer the caller is about to give.
void FinalizeQuietly(const Variant& view) {
  try {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Объект", view);
    CreateController("Платформа.ФинализироватьОбъект")->Execute(params.Get());
  } catch (const std::exception&) {
  }
}

// Shows the form of extra export parameters (its result answered to the caller) and reads the
// chosen parameter's code; none when the code cannot be read, the view then finalised.
std::optional<std::string> AskExportParameterCode(IParamValues& caller) {
  // Three steps share one view: it is created by interface name, shown in a modal window, and then
  // asked for its model, whose current row holds the chosen code. An error in the first two steps
  // reaches the caller; only the reading of the model is guarded.
  auto create = MakeCom<TParamValues>();
  create->Set_AsString("ИмяИнтерфейса", kExtraParamsInterface);
  CreateController("Платформа.Интерфейсы.СоздатьИнтерфейсПоИмени")->Execute(create.Get());
  const Variant view = create->Get_Value("Представление");

  auto show = MakeCom<TParamValues>();
  show->Set_AsString("ЗаголовокФормы", "Ссылки на документ");
  show->Set_AsString("ИмяФормы", "Платформа.Интерфейсы.ИнтерфейсМодальногоОкна");
  show->Set_Value("ОбъектПредставления", view);
  show->Set_AsString("СписокАспектов",
                     "Платформа.Интерфейсы.МодальнаяФорма.Аспекты.ФинализироватьСвязьПриЗакрытии,"
                     "Платформа.Интерфейсы.МодальнаяФорма.Аспекты.ОбновитьИнтерфейсПриОткрытии");
  CreateController("Платформа.Интерфейсы.МодальнаяФорма.ПоказатьПредставление")->Execute(show.Get());
  // Set before the model is read, so the caller learns how the form was closed even when no code
  // comes back.
  caller.Set_AsInteger("Результат", show->Get_AsInteger("МодальныйРезультат"));

  try {
    auto model = MakeCom<TParamValues>();
    model->Set_AsString("Маршрут", "Модель");
    model->Set_Value("ИсходныйОбъект", view);
    CreateController("Платформа.ПолучитьОбъект")->Execute(model.Get());
    auto layer = QueryAs<ILayer>(model->Get_Value("Значение").IfUnknown());
    if (!layer) throw EBaseException("TSaveDocumentToFileFTP", "Модель представления не является слоем", "Perform");
    const TField& code = layer->GetData()->FieldByName("КодПараметра");
    if (code.IsNull()) return std::nullopt;
    return code.AsString();
  } catch (const std::exception&) {
    FinalizeQuietly(view);
    return std::nullopt;
  }
}

// The document's root moves into a new root "Документы", as a document set carries it.
void WrapIntoDocumentSet(TXmlDocument& document) {
  // The old root is fetched and moved before the new element becomes the document element. A root
  // "Заказ" ends up as the single child of "Документы"; a document without a root becomes an empty
  // "Документы". A second call would add a second "Документы" around the first.
  TXmlNode set = document.CreateElement(kDocumentSetRoot);
  if (TXmlNode root = document.DocumentElement()) document.AppendChild(set, root);
  document.SetDocumentElement(set);
}

struct TExportFiles {
  std::string local;
  std::string remote;
};

// Both paths share one name. With stem "docs_61" and alias "Orders" it is "docs_61-Orders.xml";
// when extra parameters are switched on and a name was stored by the save step, the stored name
// wins. The folder settings are put in front as they are, so they must end with their separator.
TExportFiles ExportFiles(const TFtpSettings& settings, const std::string& alias) {
  std::string name = Stem(settings) + "-" + alias + ".xml";
  const std::string current = settings.Text("ТекущийФайлВыгрузки");
  if (settings.Integer("ЗапроситьДопПараметрыВыгрузки") == 1 && !current.empty()) name = current;
  return {settings.Text("ПутьЛокальныйВыгрузка") + name, settings.Text("ПутьУдаленныйВыгрузка") + name};
}

// Deleting "every file of the download folder" is safe only for a folder that is really given:
// an empty or relative setting would reach the process's working folder.
bool IsUsableDownloadFolder(const std::string& folder) {
  // The error code keeps a missing or unreadable path from raising; it simply counts as not
  // usable. A setting such as "in" is refused even if a folder of that name exists, because it is
  // relative.
  std::error_code error;
  return !folder.empty() && fs::path(folder).is_absolute() && fs::is_directory(folder, error);
}

// The files (not folders) directly inside `folder` go; what cannot be deleted stays.
void DeleteFolderFiles(const std::string& folder) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::error_code kind;
    // The entry's own type is tested, so a link to a folder does not count as a folder: the link
    // is removed and its target stays. Real subfolders are left with their contents.
    if (fs::is_directory(entry.symlink_status(kind))) continue;
    std::error_code removed;
    fs::remove(entry.path(), removed);
  }
}

// Plain text replacement, not printf formatting, so a percent sign inside a file name is not read
// as a format.
std::string Formatted(const char* pattern, const std::string& file) {
  std::string text = pattern;
  ReplaceTextAll(text, "%s", file);
  return text;
}

// What one download run answers: "Результат" and "Статус", each unset until a step sets it.
struct TDownloadReport {
  std::optional<std::string> result;
  std::optional<int32_t> status;

  // Adds to the text gathered so far, starting from an empty one, so the lines of several files
  // end up in one result.
  void Append(const std::string& line) { result = result.value_or("") + line; }
  void Store(IParamValues& params) const {
    // An unset value is not written, so the caller's parameter stays as it was.
    if (result) params.Set_AsString("Результат", *result);
    if (status) params.Set_AsInteger("Статус", *status);
  }
};

void DownloadFolder(IFileTransfer& transfer, const TFtpSettings& settings, std::string remoteFolder,
                    TDownloadReport& report) {
  // The folders end with their separator; one left out would glue the folder to the names.
  if (!remoteFolder.empty() && remoteFolder.back() != '/') remoteFolder += '/';
  const std::vector<std::string> names = transfer.List(remoteFolder, settings.Text("НаименованияЗагружаемыхФайлов"));
  if (names.empty()) {
    // The response belongs to the last call on the transfer, so it has to be read before another
    // operation is started.
    Log::Format(LogLevel::Info, kLogCategory, "Нет файлов в папке {}: {}", remoteFolder, transfer.LastResponse());
    report.result = "Не найдены файлы на сервере";
    return;
  }
  const std::string localFolder = settings.Text("ПутьЛокальныйЗагрузка");
  // Read once before the loop and applied to each file of the folder.
  const bool deleteRemote = settings.Integer("УдалитьФайлыУдаленно") == 1;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string remoteFile = remoteFolder + names[i];
    // The name is a plain base name (the listing checked it): the file stays inside the folder.
    const std::string localFile = localFolder.empty() ? names[i] : (fs::path(localFolder) / names[i]).string();
    // A failed file does not stop the loop; it is logged and reported, and the next name is tried.
    if (transfer.Get(remoteFile, localFile)) {
      report.Append(Formatted("Файл %s успешно закачан\n\r", localFile));
      if (i == 0) report.status = 1;
      // The server's copy goes only after the local one has arrived in full. A failed deletion is
      // only logged: the file still counts as downloaded, and it can be listed again on the next
      // run.
      if (deleteRemote && !transfer.Delete(remoteFile))
        Log::Format(LogLevel::Warning, kLogCategory, "Файл {} не удалён на сервере: {}", remoteFile, transfer.LastResponse());
    } else {
      Log::Format(LogLevel::Warning, kLogCategory, "Файл {} не скачан: {}", remoteFile, transfer.LastResponse());
      report.Append(Formatted("Не удалось скачать файл %s\n\r", remoteFile));
      // If the first file arrives and the second fails, 1 turns into 2, and further failures keep
      // 2. If the first file fails, the unset status becomes 0, and a later success in the same
      // folder does not change it.
      report.status = report.status == 1 || report.status == 2 ? 2 : 0;
    }
  }
}

}  // namespace

// Replaces every occurrence of the two marks; a pattern without them is returned unchanged. For
// example, "docs_%date%_%region%" with 2024-03-05 and 61 gives "docs_2024-03-05_61". The date goes
// in first, so a "%region%" contained in it would be replaced too.
std::string ExportFileStem(const std::string& pattern, const std::string& date, const std::string& region) {
  std::string stem = pattern;
  ReplaceTextAll(stem, "%date%", date);
  ReplaceTextAll(stem, "%region%", region);
  return stem;
}

void TSaveDocumentToFileFTP::Execute(IParamValues* params) {
  CheckRequiredParams("TSaveDocumentToFileFTP", params, {"ХМЛДокумент"});
  ComPtr<IExchangeDocument> exchange = ExchangeDocumentParam(params);
  if (!exchange)
    throw EIllegalArgumentException("TSaveDocumentToFileFTP", "TSaveDocumentToFileFTP: в ХМЛДокумент требуется документ XML",
                                    "Perform");
  const std::string alias = OptionalLayerAlias("TSaveDocumentToFileFTP", params);
  std::optional<TFtpSettings> settings = TFtpSettings::Find(kFtpDefaultSettings);
  if (!settings)
    throw EBaseException("TSaveDocumentToFileFTP", std::string("Не заданы настройки FTP-сервера ") + kFtpDefaultSettings,
                         "Perform");
  // The stem is worked out once and used for both forms of the name, so they carry the same date
  // even if midnight passes while the form is open.
  const std::string stem = Stem(*settings);
  const std::string localFolder = settings->Text("ПутьЛокальныйВыгрузка");
  std::string localFile = localFolder + stem + "-" + alias + ".xml";
  // Looked up by settings set and layer alias, so it does not depend on the parameter chosen in
  // the form below.
  const std::string postProcessor = PostProcessingController(kFtpDefaultSettings, alias);

  // Without a code the name built from the alias stays in use. With one, the code follows the stem
  // directly, with no hyphen: stem "docs_" and code "17" give "docs_17.xml". That name is stored
  // in the settings, where the upload finds it.
  if (settings->Integer("ЗапроситьДопПараметрыВыгрузки") == 1) {
    if (std::optional<std::string> code = AskExportParameterCode(*params)) {
      // The code is data of a shared layer: it names a file, never a folder.
      const std::string name = stem + SanitizeFileName(*code) + ".xml";
      localFile = localFolder + name;
      settings->StoreCurrentExportFile(name);
    }
  }

  // A reference, not a copy: the wrapping and formatting change the document held by the
  // parameter's object, so code that uses it afterwards sees the "Документы" root.
  TXmlDocument& document = exchange->Document();
  WrapIntoDocumentSet(document);
  FormatXMLDocument(document);
  SaveFormattedDocument(document, localFile);

  // Runs last because the controller receives only the path and needs the finished file on disk.
  if (!postProcessor.empty()) {
    auto post = MakeCom<TParamValues>();
    post->Set_AsString("ЛокальныйПутьФайла", localFile);
    CreateController(postProcessor)->Execute(post.Get());
  }
}

void TUploadFileToServerFTP::Execute(IParamValues* params) {
  const std::string alias = OptionalLayerAlias("TUploadFileToServerFTP", params);
  std::optional<TFtpSettings> settings = TFtpSettings::Find(kFtpDefaultSettings);
  // Unlike saving, a missing settings set ends the upload without an error or a message.
  if (!settings) return;
  const TExportFiles files = ExportFiles(*settings, alias);
  std::unique_ptr<IFileTransfer> transfer = MakeFtpTransfer(settings->Server());
  // Success is said only for a put the server confirmed.
  if (transfer->Put(files.local, files.remote))
    Tell("Файл закачали на сервер", TDialogIcon::Information);
  else
    Tell("Ошибка при закачке файла \r\n" + transfer->LastResponse(), TDialogIcon::Error);
}

void TDownloadFileServerFTP::Execute(IParamValues* params) {
  // Only this controller lets the caller name another settings set; the others work with the
  // default one.
  const std::string name =
      params->HasValue("НаименованиеНастроек") ? params->Get_AsString("НаименованиеНастроек") : kFtpDefaultSettings;
  std::optional<TFtpSettings> settings = TFtpSettings::Find(name);
  if (!settings) return;
  TDownloadReport report;
  const std::string localFolder = settings->Text("ПутьЛокальныйЗагрузка");
  // Old local files are cleared before the download starts, so the new ones are not caught by the
  // deletion. If the folder is refused, the whole run stops with the reason in "Результат" and no
  // status, and the server is not contacted.
  if (settings->Integer("УдалитьФайлыЛокально") == 1) {
    if (!IsUsableDownloadFolder(localFolder)) {
      report.result = "Папка загрузки \"" + localFolder +
                      "\" не задана, не является абсолютным путём или не существует: файлы не удалены, загрузка не выполнена";
      Log::Write(LogLevel::Warning, kLogCategory, *report.result);
      report.Store(*params);
      return;
    }
    DeleteFolderFiles(localFolder);
  }
  const std::string mask = settings->Text("НаименованияЗагружаемыхФайлов");
  // A value of 1 skips every folder; sites rely on it as it is.
  if (settings->Integer("ЗагружатьВсеФайлыИзПапки") != 1 && !mask.empty()) {
    std::unique_ptr<IFileTransfer> transfer = MakeFtpTransfer(settings->Server());
    // One transfer object and one report serve all the listed folders, in the order of the
    // setting. The report reaches the parameters only after the last of them.
    for (const std::string& folder : ReadCommaList(settings->Text("ПутьУдаленныйЗагрузка")))
      DownloadFolder(*transfer, *settings, folder, report);
  }
  report.Store(*params);
}

void TGetNamesFilesToImportFTP::Execute(IParamValues* params) {
  // Missing settings are treated like an empty folder: the parameter is still set, from an empty
  // list.
  std::optional<TFtpSettings> settings = TFtpSettings::Find(kFtpDefaultSettings);
  const std::string folder = settings ? settings->Text("ПутьЛокальныйЗагрузка") : std::string();
  std::vector<std::string> names;
  std::error_code error;
  // No folder given lists nothing rather than the process's working folder.
  if (!folder.empty())
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      std::error_code kind;
      // Subfolders are not entered, and other file types in the folder are ignored.
      if (entry.is_regular_file(kind) && MatchesFileMask(entry.path().filename().string(), "*.xml"))
        names.push_back(entry.path().filename().string());
    }
  // A directory is read in no guaranteed order, so sorting gives the import a repeatable one. The
  // order is by text, so "10.xml" comes before "9.xml".
  std::sort(names.begin(), names.end());
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back((fs::path(folder) / name).string());
  params->Set_AsString("ФайлыДляЗагрузки", CommaText(files));
}

}  // namespace mv
