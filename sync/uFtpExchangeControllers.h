#pragma once
// The exchange through an FTP-mirrored folder: a regional office saves its exchange documents
// into its export folder and uploads them; the centre downloads them into its import folder and
// lists them for the folder import. Settings come from the metadata layer
// "Платформа.Синхронизация.ЭкспортИмпортДокументовЧерезFTP", one row per set named by
// "НаименованиеНастроекСервера" (the set "ZoruduzeDIV" unless a parameter names another).
//
//   TSaveDocumentToFileFTP ("...ЭкспортИмпорт.СохранитьДокументНаСерверЧерезFTP"): "ХМЛДокумент",
//       optional "Слой". Wraps the document into "Документы", formats it and saves it as
//       "ПутьЛокальныйВыгрузка" + stem + "-" + layer alias + ".xml" (see ExportFileStem). With
//       "ЗапроситьДопПараметрыВыгрузки" = 1 the user picks a parameter in a modal form first
//       ("Результат" := the form's result); its "КодПараметра" names the file stem + code +
//       ".xml", written back into "ТекущийФайлВыгрузки". Runs the post-processing controller of
//       "...ЭкспортИмпортДокументовЧерезFTPПостОбработка" for the set and alias with
//       "ЛокальныйПутьФайла". Without settings raises "Не заданы настройки FTP-сервера ZoruduzeDIV".
//   TUploadFileToServerFTP ("...ЭкспортИмпорт.ЗакачатьФайлНаСерверЧерезFTP"): optional "Слой".
//       Uploads that file and tells the user "Файл закачали на сервер", or "Ошибка при закачке
//       файла \r\n" + the server's response. Without settings does nothing.
//   TDownloadFileServerFTP ("...ЭкспортИмпорт.СкачатьФайлFTPСервера"): optional
//       "НаименованиеНастроек". Fetches the files matching "НаименованиеЗагружаемыхФайлов" of each
//       folder of "ПутьУдаленныйЗагрузка" (a comma text) into "ПутьЛокальныйЗагрузка"; answers
//       "Результат" (a line per file: "Файл %s успешно закачан\n\r", "Не удалось скачать файл
//       %s\n\r", or "Не найдены файлы на сервере") and "Статус" (1: the files since the last good
//       first file of a folder arrived, 2: some failed after such a success, 0: failures without
//       one; unset when nothing was found). "ЗагружатьВсеФайлыИзПапки" = 1 skips every folder.
//       "УдалитьФайлыЛокально" = 1 first deletes the files directly inside the download folder,
//       which must then be an existing absolute folder (else the download refuses and says so in
//       "Результат"); "УдалитьФайлыУдаленно" = 1 deletes each fetched file on the server. Without
//       settings does nothing.
//   TGetNamesFilesToImportFTP ("Платформа.Интерфейсы.РедакторДокументов.ПолучитьИменаФайловДляИмпортаFTP"):
//       "ФайлыДляЗагрузки" := the *.xml files of "ПутьЛокальныйЗагрузка" as a comma text of
//       paths, by name; empty without settings or files.
//
// Failures of a transfer never raise: they are reported as above. The password of the settings
// is used for the login only.
//
// Threads: the caller's; every call opens and closes its own connections.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kFtpSettingsLayer = "Платформа.Синхронизация.ЭкспортИмпортДокументовЧерезFTP";
inline constexpr const char* kFtpPostProcessingLayer = "Платформа.Синхронизация.ЭкспортИмпортДокументовЧерезFTPПостОбработка";
inline constexpr const char* kFtpDefaultSettings = "ZoruduzeDIV";

// "НазванияВыгружаемыхФайлов" with every "%date%" replaced by `date` (yyyy-mm-dd) and every
// "%region%" by `region`, letter case ignored.
std::string ExportFileStem(const std::string& pattern, const std::string& date, const std::string& region);

class TSaveDocumentToFileFTP : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TUploadFileToServerFTP : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDownloadFileServerFTP : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetNamesFilesToImportFTP : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
