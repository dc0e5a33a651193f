#pragma once
// Script controllers generated from import-scheme metadata (uImportSchemeDefsItf.h).
//
//   "Платформа.Импорт.СгенерироватьКонтроллерИмпортаДляСхемы" (TGenerateImport4Scheme): required
//       "СлойСхемИмпорта", the layer of import schemes positioned on the scheme. Prepares the
//       script controller <Название>Контроллер (its description row, Вид 2, with the parameter
//       row "ПользовательскиеПараметры", and its macro node in the settings registry) and writes
//       into the node a script that opens a change batch, calls the controller of every document
//       parity of the scheme in the scheme's order, and closes the batch whatever happens.
//   "Платформа.Импорт.СгенерироватьКонтроллерИмпортаДляСоответствия" (TGenerateImport4Parity):
//       required "СлойСоответствий", the layer of document parities positioned on the parity.
//       Prepares the controller (rows "ПулПриемников" and "ПользовательскиеПараметры") and leaves
//       the node's text to the developer.
// No answer is written. The controller's macro node: the dotted controller name with its dots
// made "\", below "%root%\Объекты\Контроллеры\" ("%root%" expanded); its last part is the node.
// An existing description row is kept as it is; the node is created when missing.
//
// Errors (EBaseException, method "Perform"): the framework's check of the required parameter;
// a Название that cannot name the script's routine (not an identifier of the script language
// after its last dot, or holding "\") or a parity Название that cannot stand in a string literal,
// refused before anything is written; "Схема под названием <name> не найдена" / "Соотвествие под
// названием <name> не найденo" when the metadata does not hold the name exactly once, after the
// row and the node are made; errors of the layer commit and of the settings registry pass as
// they are. Threads: the host thread.

#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kGenerateImport4SchemeName = "Платформа.Импорт.СгенерироватьКонтроллерИмпортаДляСхемы";
inline constexpr const char* kGenerateImport4ParityName =
    "Платформа.Импорт.СгенерироватьКонтроллерИмпортаДляСоответствия";

// Where a controller's script lives in the settings registry.
struct TControllerScriptPlace {
  std::string branch;  // "%root%" expanded, no trailing "\"
  std::string node;    // the part of the controller name after its last dot
};
TControllerScriptPlace ControllerScriptPlace(const std::string& controllerName);

// The script of a scheme controller whose routine is `routineName`, calling the controller of
// each parity named, in order. Lines end with CR alone, the last one with none. Raises when a
// parity name cannot stand in a string literal of the script language.
std::string SchemeControllerScript(const std::string& routineName, const std::vector<std::string>& parityNames);

class TGenerateImport4Scheme : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGenerateImport4Parity : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterImportControllers();

}  // namespace mv
