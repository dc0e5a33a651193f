#pragma once
// The developers' controllers over the object factory and the script macros, registered in
// "System.Controllers" by RegisterIDEControllers (slot "RegisterIDEControllers"), each a stateless
// singleton that first checks its required parameters under its class name:
//
//   "Платформа.Контроллеры.РедактироватьАБЛКонтроллер" TEditABLController ("ИмяКонтроллера";
//     "ТипКонтроллера", "ИмяШаблона"): opens the script of the ABL controller of that dotted name
//     (ControllerMacroLocation), creating it through the metadata's initialiser
//     "Платформа.Контроллеры.ИнициализироватьАБЛКонтроллер" when it is missing. A type other than
//     2 raises "Неверный тип контроллера"; an empty name does nothing.
//   "Платформа.Контроллеры.РедактироватьАБЛМакрос" TEditABLMacro ("Путь"): opens the macro at the
//     path for editing, creating it when missing; an empty path does nothing.
//   "Платформа.Разработка.ПолучитьИменаЗарегистрированныхКлассов" TGetClassNamesList: "Карта" (the
//     class-factories map) and "ИменаКлассов", a script adapter over a set of rows "Имя", "Вид"
//     (the name and the factory's text), one per name and factory, names ascending.
//   "Платформа.Разработка.ПоказатьДеревоЗарегистрированныхКлассов" TBuildAndShowClassFactoriesMap:
//     builds "Карта" and shows it as a tree (uClassFactoriesTree.h) in the screens' window.
//   "Платформа.Компоненты.ПолучитьИнформациюОбОписанииКомпонента" TGetClassDefInfo
//     ("ИмяКомпонента"): for a child factory described by a metadata layer, "АлиасСлоя" and
//     "ИмяПоляИдентификатора"; nothing for any other name.
//   "Платформа.Контроллеры.ВыполнитьМакрос" TRunABLMacro ("Путь"; "Параметры"): runs the macro
//     through "Платформа.ВыполнитьАБЛ" with "Путь" (the folder), "Узел" and "Параметры".
//   "Платформа.Контроллеры.ИмпортироватьМакросыНаУРМ" TImportMacrosesToURM (uMacroImport.h).
//
// The class-factories map is an IStringKeyMap: a registered class name → an IList of the dynamic
// child factories of the object factory that serve it, in the order met. A factory that cannot
// list its names (its metadata layer is missing) is left out with a warning in the log.
//
// Macro paths are registry paths: a folder, "\" and the node. Every path a controller reaches is
// checked first (CheckMacroPath). Errors: a missing parameter (CheckRequiredParams); a refused
// path; what EditABLMacros, ExecABL and the script executor raise. GUI thread (the tree window
// is modal).

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kControllerMacrosFolder = "%root%\\Объекты\\Контроллеры\\";
inline constexpr const char* kControllerInitialiserName = "Платформа.Контроллеры.ИнициализироватьАБЛКонтроллер";

struct TMacroLocation {
  std::string folder;  // may begin with "%root%"
  std::string node;
};

// The folder is everything before the last "\", the node everything after it; without a "\" the
// folder is empty and the node is the whole path.
TMacroLocation SplitMacroPath(const std::string& path);
// Where the script of the ABL controller `name` lives: its dots become "\", the last part is the
// node and the rest is appended to kControllerMacrosFolder (whose trailing "\" goes when there
// is no rest).
TMacroLocation ControllerMacroLocation(const std::string& name);
// Refuses, with EBaseException "Недопустимый путь макроса: \"<path>\"", a path whose first part
// (once "%root%" is expanded) is not this system's root branch, or that has an empty part, "." or
// "..": a macro path from metadata or a script never leaves the system's own branch.
void CheckMacroPath(const std::string& path);

class TEditABLController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TEditABLMacro : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Not registered: builds the class-factories map into "Карта".
class TGetClassFactoriesMap : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Not registered: shows "Карта" in the class tree window.
class TShowClassFactoriesMap : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetClassNamesList : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TBuildAndShowClassFactoriesMap : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetClassDefInfo : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TRunABLMacro : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Shows a class-factories map modally; the screens set it (devtools/qt). Without one, showing
// raises "Дерево зарегистрированных классов недоступно: экранные формы не запущены".
using TClassFactoriesMapShower = void (*)(IStringKeyMap& map);
void SetClassFactoriesMapShower(TClassFactoriesMapShower shower);

void RegisterIDEControllers();

}  // namespace mv
