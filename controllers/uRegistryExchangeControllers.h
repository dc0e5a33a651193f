#pragma once
// Moving registry content between databases as files, through the project's registry exchange
// (IRegistryExchange, platform/host/uHostItf.h). RegisterRegistryExchangeControllers registers
// three singletons in "System.Controllers":
//
// "Платформа.ВыгрузитьУзелРеестра" (TRegistryExportController): "Узел" (required), a comma list
// of registry node paths; "Файл", the file. Without "Файл" the project's save-file box asks for
// it ("Export registry node to...", "XML-files" "*.xml"); a cancel ends the call quietly. The
// nodes are written in order into the one file, the first with flags 1 (new file, with subnodes),
// every further one with 3 (added). Without an exchange: "Не удалось получить интерфейс обмена
// данных с реестром".
//
// "Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры" (TABLContrExportController): "ИмяКонтроллера"
// (required), a comma list of script controller names (dotted) or registry paths; "ИмяФайла", a
// comma list of file names relative to the base folder, one per controller; "ПереданПуть" (false
// by default): the names are registry paths. The base folder is the system property
// "Платформа.Разработка.ПутьЭкспортаОписанийКомпонентов". A name N is read from:
//   - a registry path (ПереданПуть, or N holds "\"): "%root%" replaced by the root branch; the
//     part after the last "\" is the value, the part before it the node;
//   - a dotted name: "." replaced by "\", split the same way, the node below
//     "<root>\Объекты\Контроллеры\".
// A missing node or value is shown in a warning box "Ошибка экспорта реестра" ("Не найден путь в
// реестре: <node>" / "Макрос не найден в реестре: <node>\<value>") and the name is skipped. The
// value goes with flags 16 to base/F, or to base/R/<value>.xml (R: ABLControllerExportFolder);
// the folder is created first. Without an exchange nothing is written. Registry paths keep "\";
// file paths use "/" ("\" in file names and in the base folder are read as "/").
//
// "Платформа.ЗагрузитьФайлРеестра" (TRegFileImportController): "ИмяФайла", a file, or else
// "XMLDOM", an XML document object (IXMLDOMDocument), whose text is imported as a stream. A file
// is imported with the text "12" and flags 1. Without an exchange, or with neither parameter,
// nothing happens.
//
// Safety. An imported registry brings script controllers that layers run later, so importing is
// allowed only to a user who holds the right to change the settings registry (kRightModify on
// kObjectKindSettingsRegistry, object 0, asked through the project's IRightInfo); anyone else, or
// a project that cannot answer, gets "Нет права на изменение реестра: загрузка файла реестра
// запрещена" before anything is read. Every import is logged with the user and the file. A file
// name of the export that leaves the base folder (absolute, or with a ".." part) is refused with
// "Имя файла выходит за пределы папки экспорта: <name>" before anything is written.
//
// Other errors: a missing required parameter (CheckRequiredParams); "TABLContrExportController:
// количество переданных имён файлов не совпадает с количеством имён контроллеров"; without the
// registry "uProjectUtils.EditABLMacros: Не могу получить интерфейс IRegistry"; without the base
// folder "Не задан путь экспорта описаний компонентов"; the exchange's failures as exceptions
// carrying its message; folder creation errors.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TRegistryExportController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TABLContrExportController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  void ExportOne(const std::string& name, const std::string& fileName, bool isPath);
  std::string base_;  // the export base folder of the current call
  std::vector<std::pair<std::string, int32_t>> blocks_;  // the block descriptors of the current call
};

class TRegFileImportController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The folder, relative to the export base and written with "\", that the script controller `name`
// goes to. `blocks` are the block descriptors: name and "ОбластьПрименения". The longest block
// name D that `name` begins with, followed by ".", chooses the folder (M: what lies between D's
// "." and the name's last "."):
//   area other than 1:  D\АБЛ\Контроллеры\D\M
//   area 1, D plain:    _Клиенты\D\АБЛ\Контроллеры\M
//   area 1, D = X.Y:    _Клиенты\X\Y\АБЛ\Контроллеры\X\Y\M
// Without a block: АБЛ\M, M being the name up to its last ".". The dots of M become "\".
std::string ABLControllerExportFolder(const std::string& name, const std::vector<std::pair<std::string, int32_t>>& blocks);
// The block descriptors of the system ("Платформа.ДескрипторыБлоков") by name with their area of
// application (0 when not given); none without a layers manager or without the layer.
std::vector<std::pair<std::string, int32_t>> BlockDescriptors();

void RegisterRegistryExchangeControllers();

}  // namespace mv
