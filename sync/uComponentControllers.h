#pragma once
// Controllers that move metadata components and document sets between exchange documents and
// files (paths: uComponentFiles.h). Registered by name in the exchange's catalogue
// (uExportImportControllers.h); each reads its inputs from the collection it runs with and
// writes its answers into it.
//
//   TExportImportFormatComponentFileName  "Менеджер", "НатуральныйКлюч", "Класс" → "ИмяФайла": the
//       component's file below the manager's "Путь", its folders created.
//   TExportComponentToFile  "Менеджер", "ХМЛДокумент", "НатуральныйКлюч" → "Класс", "ИмяФайла":
//       names the file through "…СформироватьИмяФайлаКомпонента", sets the owner attributes and
//       writes the formatted document there.
//   TExportComponentToFileDescriptiors  "ХМЛДокумент", "НатуральныйКлюч", "Менеджер": writes a block
//       descriptor to "<path>/<key>.xml"; asks once per instance whether the standard export path
//       of blocks ("…ОпределитьПутьВыгрузкиДляБлока") is used, else the manager's "Путь".
//   TFormatComponentXML  "ХМЛДокумент", "НатуральныйКлюч": root attributes "Владелец", "Класс" (moved
//       behind it) and "Имя".
//   TGetBlockExportPath  "ИмяБлока" → "результат": the export folder of a block descriptor below
//       the system property of the components' export path; nothing for an unknown block.
//   TFileStreamSourceDocumentImportController  "Менеджер", "НатуральныйКлюч" → "ХМЛДокумент": the
//       component's file read (bounded), nothing when there is no such file.
//   TInstallComponentsExternal / TReadComponentsExternal  import / export through a manager of the
//       controller's own ("СброситьКэш" true makes a fresh one), wired as the caller asks.
//   TCreateInterfaceCollection  "ХМЛДокумент", "Коллекция": moves the document's root into the
//       collection's document set "Документы".
//   TSaveDocumentToFile  "ХМЛДокумент": saves the document into a file the user picks, inside a
//       "Документы" set; asks whether to append to a file that holds a set already.
//   TSaveBlobValueToXML  "ХМЛЭлемент", "Слой", "ИмяПоля": the BLOB field's value as codec text.
//
// Missing required parameters are refused through CheckRequiredParams under the class name
// (TFileStreamSourceDocumentImportController: under an empty name). Questions and file dialogs go
// through the project's dialog service. Threads: the caller's.

#include <optional>
#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "sync/uSynchronizationManagerItf.h"

namespace mv {

inline constexpr const char* kComponentFileNameController =
    "Платформа.Синхронизация.ЭкспортИмпорт.СформироватьИмяФайлаКомпонента";
inline constexpr const char* kBlockExportPathController = "Платформа.Синхронизация.ОпределитьПутьВыгрузкиДляБлока";
inline constexpr const char* kFieldListController = "Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьСвойства";
inline constexpr const char* kFolderDialogController = "Платформа.ФайловаяСистема.ДиалогВыбораКаталога";

class TExportImportFormatComponentFileName : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TExportComponentToFile : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TExportComponentToFileDescriptiors : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  std::optional<bool> standardPath_;  // the user's answer, asked once per instance
};

class TFormatComponentXML : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetBlockExportPath : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TFileStreamSourceDocumentImportController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TInstallComponentsExternal : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  ComPtr<ISynchronizationManager> manager_;
};

class TReadComponentsExternal : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  ComPtr<ISynchronizationManager> manager_;
};

class TCreateInterfaceCollection : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSaveDocumentToFile : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSaveBlobValueToXML : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
