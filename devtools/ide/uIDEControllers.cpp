/*
 * Lets developers open, create and run script macros and see which factories serve which class
 * names, through controllers that take their input from, and leave their results in, one parameter
 * set. The three macro controllers turn a name or path into a folder and a node, and
 * CheckMacroPath must pass before the editor or the script executor gets them. The class-map
 * controllers pass the map along under "Карта", so the building step has to run before the steps
 * that read it. The one piece of shared state is the pointer to the function that shows the tree,
 * set from outside and null until then.
 */
#include "devtools/ide/uIDEControllers.h"

#include <memory>

#include "devtools/ide/uClassFactoriesTree.h"
#include "devtools/ide/uMacroImport.h"
#include "engine/components/uControllersStd.h"
#include "engine/components/uFactoryMetadataSourceItf.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr int32_t kStringFieldType = 3;
constexpr int kClassNameFieldSize = 255;
// The one "ТипКонтроллера" value that TEditABLController accepts when the parameter is given.
constexpr int32_t kABLControllerType = 2;

TClassFactoriesMapShower classFactoriesMapShower = nullptr;

std::string TextParam(IParamValues* params, const char* name) {
  return params->HasValue(name) ? params->Get_AsString(name) : std::string();
}

// The caller passes its own class name so that the error names the controller whose "Карта" is
// missing or of another type.
ComPtr<IStringKeyMap> MapParam(const char* className, IParamValues* params) {
  auto map = QueryAs<IStringKeyMap>(params->Get_Value("Карта").AsUnknown());
  if (!map) throw EBaseException(className, "Параметр \"Карта\" не содержит карту классов", "Execute");
  return map;
}

// Builds the map into "Карта" and answers it.
ComPtr<IStringKeyMap> BuildMap(IParamValues* params) {
  // Execute returns nothing, so the map is read back from the same params. As a side effect
  // "Карта" stays there for the caller.
  MakeCom<TGetClassFactoriesMap>()->Execute(params);
  return MapParam("TGetClassFactoriesMap", params);
}

}  // namespace

// "%root%\A\M" gives folder "%root%\A" and node "M"; a path ending in "\" gives an empty node,
// which this function does not reject.
TMacroLocation SplitMacroPath(const std::string& path) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// "A.B.C" becomes "A\B\C", so the node is "C" and the folder "%root%\Объекты\Контроллеры\A\B". For
// plain "C" the folder part is empty, and the constant's own trailing "\" must be cut, or joining
// folder and node again would double it.
TMacroLocation ControllerMacroLocation(const std::string& name) {
  std::string path = name;
  ReplaceTextAll(path, ".", "\\");
  TMacroLocation location = SplitMacroPath(path);
  location.folder = kControllerMacrosFolder + location.folder;
  if (!location.folder.empty() && location.folder.back() == '\\') location.folder.pop_back();
  return location;
}

void CheckMacroPath(const std::string& path) {
  const std::vector<std::string> parts = SplitText(ExpandRootMacro(path), '\\');
  // The size test comes first so that front() is not reached on an empty list. In the loop below,
  // valid can only go from true to false, so one bad part refuses the whole path.
  bool valid = parts.size() >= 2 && SameText(parts.front(), GetSystemRootBranch());
  for (const std::string& part : parts) valid = valid && !part.empty() && part != "." && part != "..";
  if (!valid) throw EBaseException("CheckMacroPath", "Недопустимый путь макроса: \"" + path + "\"", "CheckMacroPath");
}

void TEditABLController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяКонтроллера"});
  const std::string name = params->Get_AsString("ИмяКонтроллера");
  if (name.empty()) return;
  // A missing type is accepted; only a given one that differs from 2 raises. The empty-name exit
  // above comes earlier, so an empty name with a wrong type still returns quietly.
  if (params->HasValue("ТипКонтроллера") && params->Get_AsInteger("ТипКонтроллера") != kABLControllerType)
    throw EBaseException(ClassName(), "Неверный тип контроллера", "Execute");
  const TMacroLocation location = ControllerMacroLocation(name);
  // Folder and node are joined again because the check needs the full path. The name is free text:
  // "A." ends up with an empty node, which the check refuses.
  CheckMacroPath(location.folder + "\\" + location.node);
  const std::string templateName = TextParam(params, "ИмяШаблона");
  // Prepared on each call, before it is known whether the script exists. The argument text carries
  // the template and controller names as constants; without "ИмяШаблона" the template constant is
  // empty.
  auto initialiser = MakeCom<TStdControllerCaller>(
      ComPtr<IObject>(), "АБЛЭлемент<Параметры:АБЛЭлемент,ИмяШаблона<Константа:" + templateName +
                             ",ИмяКонтроллера<Константа:" + name,
      CreateController(kControllerInitialiserName));
  EditABLMacros(location.folder, location.node, initialiser.Get(), true);
}

void TEditABLMacro::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Путь"});
  const std::string path = params->Get_AsString("Путь");
  if (path.empty()) return;
  // Checked before the split, on the path exactly as given, so a refused path does not reach the
  // editor.
  CheckMacroPath(path);
  const TMacroLocation location = SplitMacroPath(path);
  EditABLMacros(location.folder, location.node, nullptr, true);
}

// Turns "factory to names" into "name to factories": if factories F1 and F2 both list "X", the
// entry "X" holds F1, then F2. Repeats are not filtered, so a factory that lists a name twice
// appears twice under it.
void TGetClassFactoriesMap::Execute(IParamValues* params) {
  auto map = MakeCom<TStringKeyMap>();
  ComPtr<IDynamicObjectFactoryEx> root = ObjectFactory();
  for (const std::string& childName : root->GetSupportedClassNames()) {
    auto factory = QueryAs<IDynamicObjectFactory>(root->FindChild(childName));
    if (!factory) continue;
    // Declared outside the try so that just the listing is guarded; an error while filling the map
    // still reaches the caller.
    std::vector<std::string> names;
    try {
      names = factory->GetSupportedClassNames();
    } catch (const std::exception& e) {
      // A factory over a metadata layer this database lacks: the others are still worth showing.
      Log::Write(LogLevel::Warning, "TGetClassFactoriesMap", childName + ": " + e.what());
      continue;
    }
    for (const std::string& name : names) {
      auto list = QueryAs<IList>(map->Get(name));
      if (!list) {
        list = MakeCom<TArrayList>();
        map->Put(name, list);
      }
      // The list is not put back after the addition, so this relies on the map holding the same
      // list object, not a copy.
      list->Add(factory);
    }
  }
  params->Set_AsItf("Карта", ComPtr<IStringKeyMap>(map));
}

void TShowClassFactoriesMap::Execute(IParamValues* params) {
  // The map is checked before the window, so a bad "Карта" is reported even when no screens are
  // running.
  ComPtr<IStringKeyMap> map = MapParam(ClassName().c_str(), params);
  if (!classFactoriesMapShower)
    throw EBaseException(ClassName(), "Дерево зарегистрированных классов недоступно: экранные формы не запущены",
                         "Execute");
  classFactoriesMapShower(*map);
}

void TBuildAndShowClassFactoriesMap::Execute(IParamValues* params) {
  // The two steps share nothing but params: the first writes "Карта", the second reads it.
  MakeCom<TGetClassFactoriesMap>()->Execute(params);
  MakeCom<TShowClassFactoriesMap>()->Execute(params);
}

void TGetClassNamesList::Execute(IParamValues* params) {
  ComPtr<IStringKeyMap> map = BuildMap(params);
  auto set = std::make_unique<TStaticSet>();
  for (const char* name : {"Имя", "Вид"})
    LayerFieldTypes().GetFieldType(kStringFieldType).CreateField(*set, name).SetSize(kClassNameFieldSize);
  set->Open();
  // The reference is taken before the set is moved into the adapter. The rows below are added
  // through it while the adapter, already placed in params, owns the set.
  TStaticSet& rows = *set;
  params->Set_AsItf("ИменаКлассов", GetOwningDataSetAdapter(GetProjectServer().Get(), std::move(set)));
  for (const std::string& name : SortedClassNames(*map)) {
    auto factories = QueryAs<IList>(map->Get(name));
    // A name whose entry is not a list adds no rows. An entry that is not an IObject still gets
    // its row, with an empty "Вид".
    for (int32_t i = 0; factories && i < factories->Size(); ++i) {
      auto factory = QueryAs<IObject>(factories->Get(i));
      rows.Append();
      rows.FieldByName("Имя").SetAsString(name);
      rows.FieldByName("Вид").SetAsString(factory ? factory->ToString() : std::string());
      rows.Post();
    }
  }
}

void TGetClassDefInfo::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяКомпонента"});
  auto source = QueryAs<IFactoryMetadataSource>(ObjectFactory()->FindChild(params->Get_AsString("ИмяКомпонента")));
  // An unknown component, or one whose factory has no metadata source, is no error: both output
  // parameters stay as they were, so the caller has to test for them.
  if (!source) return;
  params->Set_AsString("АлиасСлоя", source->MetadataLayerName());
  params->Set_AsString("ИмяПоляИдентификатора", source->NameFieldName());
}

void TRunABLMacro::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Путь"});
  const std::string path = params->Get_AsString("Путь");
  if (path.empty()) return;
  CheckMacroPath(path);
  const TMacroLocation location = SplitMacroPath(path);
  ComPtr<IParamValues> arguments;
  if (params->HasValue("Параметры")) arguments = QueryAs<IParamValues>(params->Get_Value("Параметры").AsUnknown());
  // Covers both a missing "Параметры" and one that is not a parameter set, so the script gets an
  // empty set instead of null.
  if (!arguments) arguments = MakeCom<TParamValues>();
  // A separate set is needed because "Путь" means the whole path in params but just the folder in
  // this call; reusing params would overwrite the caller's value.
  auto call = MakeCom<TParamValues>();
  call->Set_AsString("Путь", location.folder);
  call->Set_AsString("Узел", location.node);
  call->Set_AsItf("Параметры", arguments);
  CreateController("Платформа.ВыполнитьАБЛ")->Execute(call.Get());
}

// Replaces the previous function; null makes showing the map raise its "недоступно" error again.
void SetClassFactoriesMapShower(TClassFactoriesMapShower shower) { classFactoriesMapShower = shower; }

// One instance serves all calls under a name, so a controller added here must not keep data of a
// call in its fields.
void RegisterIDEControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Контроллеры.РедактироватьАБЛКонтроллер", MakeCom<TEditABLController>());
  registrator->RegisterInstance("Платформа.Контроллеры.РедактироватьАБЛМакрос", MakeCom<TEditABLMacro>());
  registrator->RegisterInstance("Платформа.Разработка.ПолучитьИменаЗарегистрированныхКлассов",
                                MakeCom<TGetClassNamesList>());
  registrator->RegisterInstance("Платформа.Разработка.ПоказатьДеревоЗарегистрированныхКлассов",
                                MakeCom<TBuildAndShowClassFactoriesMap>());
  registrator->RegisterInstance("Платформа.Компоненты.ПолучитьИнформациюОбОписанииКомпонента",
                                MakeCom<TGetClassDefInfo>());
  registrator->RegisterInstance("Платформа.Контроллеры.ВыполнитьМакрос", MakeCom<TRunABLMacro>());
  registrator->RegisterInstance("Платформа.Контроллеры.ИмпортироватьМакросыНаУРМ", MakeCom<TImportMacrosesToURM>());
}

}  // namespace mv
