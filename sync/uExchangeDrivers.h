#pragma once
// The drivers of whole exchanges through a synchronization manager:
//
//   TExportController ("Платформа.Синхронизация.ЭкспортИмпорт.Экспорт"): "Менеджер", "Слой",
//       "ТипЭкспорта"; optional "ЭкспортироватьВОдинФайл", "ИсключитьНекопируемыеПоля",
//       "ИсключитьТолькоДляЧтения" (Booleans) and "IDЗаписей" (whole numbers separated by commas:
//       only those records are exported; anything else is refused with EIllegalArgumentException
//       "Неверный список идентификаторов записей: <text>"). Runs the manager's Export; the layer's
//       dataset view comes back on every way out. Nothing is answered.
//   TFirstImportController ("Платформа.Синхронизация.ЭкспортИмпорт.Импорт"): imports every file of
//       the folder the manager's "Путь" names (normally the folder dialog's answer), with its
//       subfolders, through a fresh manager wired by ConnectStandardSyncHandlers; optional
//       "Трансформация" names a controller connected to the manager's "Трансформация". A registry
//       file goes to "Платформа.ЗагрузитьФайлРеестра" (which checks the user's right), a component
//       that an earlier document brought in as a reference is not imported again. Progress goes to
//       the host's IServerProgress when it has one. Ends with the message "Импорт выполнен
//       успешно."; a manager that cannot be made raises "Невозможно создать объект импорта."
//       (method "Первичный импорт").
//   TImportFromInterfaceController ("Платформа.Синхронизация.ЭкспортИмпорт.ИмпортСИнтерфейса"):
//       "Объект" (a document set "Документы" as text), "Менеджер", "Слой"; optional "ЛогФайл",
//       "ЗаменятьДублированыеЗаписиНовойВерсией", "ПроверкаВставляемыхДанныхПоСпискуПолей",
//       "ВерсияДанных", "РазрешитьДублированиеЗаписей", "СписокЗначенийПолей". Imports the
//       documents of the target layer's class without saving them and copies the new records, with
//       their details, into the target (asking once per value of the check field whether records
//       loaded before are loaded again). Structural problems are written to "ЛогФайл"; a text that
//       does not parse is written there too and raised. Answers "СлойОбработанный" with
//       "ВерсияДанных".
//
// TBeforeImportController and TAfterImportController are what the folder import connects to the
// manager's "ПередИмпортом" and "ПослеИмпортa": the progress text, and the set of component files
// already imported.
//
// Threads: the caller's. Errors: EBaseException family, Russian messages.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uControllerItf.h"
#include "sync/uSynchronizationManagerItf.h"

namespace mv {

class TExportController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The record IDs of an "IDЗаписей" text joined by commas; raises when an item is no whole number.
std::string CheckedRecordIDs(const std::string& text);

// Connects the standard import handlers to the manager's events: natural keys, field lists,
// references by natural key, components from disk and the folder dialog for "Путь".
void ConnectStandardSyncHandlers(ISynchronizationManager& manager);

class TFirstImportController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

  // For the handlers of one run.
  IServerProgress* Progress() const { return progress_.Get(); }
  int32_t FileTotal() const { return fileTotal_; }
  void MarkProcessed(const std::string& fileName) { processed_.insert(fileName); }

 private:
  void ImportFiles(ISynchronizationManager& manager, const std::filesystem::path& folder);

  ComPtr<IServerProgress> progress_;
  int32_t fileTotal_ = 0;
  std::set<std::string> processed_;
};

class TBeforeImportController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TBeforeImportController(TFirstImportController& import) : import_(import) {}
  void Execute(IParamValues* params) override;

 private:
  TFirstImportController& import_;
  int32_t counter_ = 0;
};

class TAfterImportController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TAfterImportController(TFirstImportController& import) : import_(import) {}
  void Execute(IParamValues* params) override;

 private:
  TFirstImportController& import_;
};

// The detail fields of link kind 2 whose records travel inside the record (types 14 and 19).
std::vector<std::string> PropertyDetailFields(ILayerDescription& description);

// What one import from an interface keeps while records are copied.
struct TCopyContext {
  std::string checkField;  // empty: every inserted record is copied
  // Values of the check field already in the target: -1 not asked yet, 1 load again, 0 leave out.
  std::vector<std::pair<std::string, int32_t>> checkValues;
  bool replaceByNewVersion = false;
  ComPtr<IController> dereference;
  ComPtr<IServerProgress> progress;
};

// Copies the inserted records of `source` into `target` (values straight into the record
// buffers), with the detail fields' records recursively (level 1 and below); answers how many
// records were copied at this level.
int32_t CopyInsertedRecords(ILayer& target, ILayer& source, const std::vector<std::string>& detailFields, int level,
                            TCopyContext& context);

class TImportFromInterfaceController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
