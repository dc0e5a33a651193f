/*
 * Carries registry nodes and single values out to XML files and back in, through the
 * IRegistryExchange that the project server answers. The script controller export first works out
 * where a value lives in the registry and which file it belongs to, then looks the value up, and
 * only then creates folders and writes. Its Execute fills the base folder and the block list that
 * ExportOne reads for each name. The import settles its source and asks for the right to modify
 * the registry before it logs and loads.
 */
#include "controllers/uRegistryExchangeControllers.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "engine/components/uBlockDescriptorsDefItf.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kBasePathProperty = "Платформа.Разработка.ПутьЭкспортаОписанийКомпонентов";
constexpr const char* kExportErrorCaption = "Ошибка экспорта реестра";
constexpr const char* kImportParts = "12";
constexpr int32_t kApplyToClients = 1;

// Items are trimmed and blank ones dropped, so "A, ,B" gives A and B; an item's place in the
// result can therefore differ from its place in the text.
std::vector<std::string> CommaList(const std::string& text) {
  std::vector<std::string> items;
  for (const std::string& item : SplitText(text, ','))
    if (std::string trimmed = Trim(item); !trimmed.empty()) items.push_back(std::move(trimmed));
  return items;
}

std::string Replaced(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

ComPtr<IRegistryExchange> Exchange() { return QueryAs<IRegistryExchange>(GetProjectServer()); }

// "a\b\c" -> {"a\b", "c"}: the node path and the value name.
std::pair<std::string, std::string> SplitAtLastBackslash(const std::string& path) {
  const size_t split = path.rfind('\\');
  // Without a "\" the whole text is the value name and the node path is empty.
  if (split == std::string::npos) return {std::string(), path};
  return {path.substr(0, split), path.substr(split + 1)};
}

// Whether the file `path` is written below the real place of `base`: its real folder (the
// symbolic links on the way followed) lies there, and the file itself is no symbolic link.
bool RealPlaceIsBelow(const std::filesystem::path& path, const std::filesystem::path& base) {
  // weakly_canonical resolves the part of the path that exists and keeps the rest as written, so
  // folders that are still to be created can be checked too.
  std::filesystem::path realBase = std::filesystem::weakly_canonical(base);
  // A base written with a trailing "/" ends in an empty path element. Dropping it gives "/out/"
  // and "/out" the same elements for the comparison below.
  if (!realBase.has_filename()) realBase = realBase.parent_path();
  const std::filesystem::path relative =
      std::filesystem::weakly_canonical(path.parent_path()).lexically_relative(realBase);
  // For a file directly in the base the relative path is ".", which passes; a first element ".."
  // means the folder lies outside, and an empty result means that no relative path exists. A file
  // that does not exist yet counts as no symbolic link.
  return !relative.empty() && *relative.begin() != ".." && !std::filesystem::is_symlink(path);
}

// `relative` (parts separated by "\" or "/") below `base`; refused when it would leave it, by
// its names or by where the symbolic links on its way lead.
std::filesystem::path PathBelow(const std::filesystem::path& base, const std::string& relative) {
  const std::string slashed = Replaced(relative, '\\', '/');
  const auto refuse = [&] {
    return EIllegalArgumentException("TABLContrExportController", "Имя файла выходит за пределы папки экспорта: " + relative,
                                     "Perform");
  };
  // Absolute names and names with a drive, such as "/x" or "C:x", are refused here, because the
  // loop below would skip the empty first part and quietly read "/x" as "x".
  if (slashed.starts_with('/') || (slashed.size() > 1 && slashed[1] == ':')) throw refuse();
  std::filesystem::path path = base;
  for (const std::string& part : SplitText(slashed, '/')) {
    // Doubled separators count as one. The default names rely on this: a controller without a
    // middle part gives "АБЛ\\Name.xml" with two separators in a row.
    if (part.empty()) continue;
    if (part == ".." || part == ".") throw refuse();
    path /= part;
  }
  // The names alone may look harmless while a symbolic link on the way leads out of the base, so
  // the resolved place is compared as well.
  if (!RealPlaceIsBelow(path, base)) throw refuse();
  return path;
}

void WarnExport(const std::string& text) {
  GetDialogService()->Ask({kExportErrorCaption, text, TDialogIcon::Warning, dbOK});
}

}  // namespace

std::vector<std::pair<std::string, int32_t>> BlockDescriptors() {
  std::vector<std::pair<std::string, int32_t>> blocks;
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  // With an empty list each controller name takes the branch without a block and goes below
  // "АБЛ\".
  if (!manager || !manager->LayerExists(kBlockDescriptorsLayer)) return blocks;
  ComPtr<ILayerEntityList> descriptors = manager->GetSystemEntityManager()->GetEntityList(kBlockDescriptorsLayer);
  for (int32_t i = 0; i < descriptors->Size(); ++i)
    if (auto descriptor = QueryAs<IBlockDescriptorDef>(descriptors->Get(i))) {
      const Variant area = descriptor->HasAttribute("ОбластьПрименения")
                               ? descriptor->Get_AttributeValue("ОбластьПрименения")
                               : Variant::Null();
      blocks.emplace_back(descriptor->Get_Name(), area.IsNullOrEmpty() ? 0 : area.AsInt32());
    }
  return blocks;
}

// Traced example: name "X.Y.A.B.C" with block "X.Y" of area 1 leaves the rest "A.B.C" and the
// middle "A.B", so the result is "_Клиенты\X\Y\АБЛ\Контроллеры\X\Y\A\B". The last part, "C", is
// not in the result; ExportOne adds the value name as the file name.
std::string ABLControllerExportFolder(const std::string& name,
                                      const std::vector<std::pair<std::string, int32_t>>& blocks) {
  const std::pair<std::string, int32_t>* block = nullptr;
  for (const auto& candidate : blocks) {
    const std::string& d = candidate.first;
    // The length test comes first so that the index stays inside the name. Asking for a "." right
    // after the block name makes it match whole parts only: "Sales" fits "Sales.Calc" but not
    // "SalesTax.Calc". Among blocks of equal length the first one found stays.
    if (name.size() > d.size() && name[d.size()] == '.' && SameText(std::string_view(name).substr(0, d.size()), d) &&
        (!block || d.size() > block->first.size()))
      block = &candidate;
  }
  std::string folder;
  std::string middle;
  if (block) {
    const std::string& d = block->first;
    const std::string rest = name.substr(d.size() + 1);
    const size_t lastDot = rest.rfind('.');
    middle = lastDot == std::string::npos ? std::string() : rest.substr(0, lastDot);
    const size_t dot = d.find('.');
    if (block->second != kApplyToClients)
      folder = d + "\\АБЛ\\Контроллеры\\" + d + "\\";
    else if (dot == std::string::npos)
      folder = "_Клиенты\\" + d + "\\АБЛ\\Контроллеры\\";
    else {
      // Only the first dot becomes a separator: "X.Y" gives "X\Y", and "X.Y.Z" gives "X\Y.Z".
      const std::string xy = d.substr(0, dot) + "\\" + d.substr(dot + 1);
      folder = "_Клиенты\\" + xy + "\\АБЛ\\Контроллеры\\" + xy + "\\";
    }
  } else {
    const size_t lastDot = name.rfind('.');
    middle = lastDot == std::string::npos ? std::string() : name.substr(0, lastDot);
    folder = "АБЛ\\";
  }
  return folder + Replaced(middle, '.', '\\');
}

// --- TRegistryExportController ---

void TRegistryExportController::Execute(IParamValues* params) {
  CheckRequiredParams("TRegistryExportController", params, {"Узел"});
  const std::vector<std::string> nodes = CommaList(params->Get_AsString("Узел"));
  std::string fileName = params->HasValue("Файл") ? params->Get_AsString("Файл") : std::string();
  if (fileName.empty()) {
    auto dialog = QueryAs<IFileDialogs>(GetDialogService());
    if (!dialog) throw EClassNotSupported("IFileDialogs");
    // A cancelled dialog returns before the exchange is asked for, so nothing is written.
    if (!dialog->AskSaveFile({"Export registry node to...", "XML-files", "*.xml", "xml"}, fileName)) return;
  }
  ComPtr<IRegistryExchange> exchange = Exchange();
  if (!exchange)
    throw EBaseException("TRegistryExportController", "Не удалось получить интерфейс обмена данных с реестром", "Perform");
  for (size_t i = 0; i < nodes.size(); ++i) {
    const int32_t flags = i == 0 ? RegistryExchangeFlags::WithSubnodes
                                 : RegistryExchangeFlags::WithSubnodes | RegistryExchangeFlags::AddToFile;
    // A failed node ends the loop with an exception, and nothing here takes back the nodes
    // exported before it.
    CheckHResult(exchange->ExportNode(fileName, nodes[i], Variant::Null(), flags));
  }
}

// --- TABLContrExportController ---

void TABLContrExportController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TABLContrExportController";
  CheckRequiredParams(kClassName, params, {"ИмяКонтроллера"});
  const std::vector<std::string> names = CommaList(params->Get_AsString("ИмяКонтроллера"));
  const std::vector<std::string> files =
      params->HasValue("ИмяФайла") ? CommaList(params->Get_AsString("ИмяФайла")) : std::vector<std::string>();
  // Names and files are paired by index. CommaList drops blank items, so "a.xml,,c.xml" for three
  // controllers counts as two files and is refused here instead of shifting the pairs.
  if (!files.empty() && files.size() != names.size())
    throw EBaseException(kClassName,
                         std::string(kClassName) +
                             ": количество переданных имён файлов не совпадает с количеством имён контроллеров",
                         "Perform");
  const bool isPath = params->HasValue("ПереданПуть") && params->Get_Value("ПереданПуть").AsBoolOr(false);
  // Tested once before the loop, because ExportOne uses the IRegistry answer without a test of its
  // own.
  if (!QueryAs<IRegistry>(GetProjectServer()))
    throw EBaseException("uProjectUtils", "uProjectUtils.EditABLMacros: Не могу получить интерфейс IRegistry",
                         "EditABLMacros");
  base_ = Replaced(SystemProperties().Find(kBasePathProperty).value_or(""), '\\', '/');
  // A missing property becomes an empty text above and ends here; with an empty base the target
  // paths would be relative to the working folder.
  if (Trim(base_).empty()) throw EBaseException(kClassName, "Не задан путь экспорта описаний компонентов", "Perform");
  blocks_ = BlockDescriptors();
  for (size_t i = 0; i < names.size(); ++i) ExportOne(names[i], files.empty() ? std::string() : files[i], isPath);
}

void TABLContrExportController::ExportOne(const std::string& name, const std::string& fileName, bool isPath) {
  std::string nodePath;
  std::string valueName;
  // A "\" in the name is enough to treat it as a registry path, even when the caller did not set
  // the flag.
  if (isPath || name.find('\\') != std::string::npos) {
    std::tie(nodePath, valueName) = SplitAtLastBackslash(ExpandRootMacro(name));
  } else {
    // "Sales.Calc.Run" becomes "Sales\Calc\Run" and splits into the node "Sales\Calc" and the
    // value "Run"; the node is then placed below the controllers branch of the system root.
    std::tie(nodePath, valueName) = SplitAtLastBackslash(Replaced(name, '.', '\\'));
    nodePath = GetSystemRootBranch() + "\\Объекты\\Контроллеры\\" + nodePath;
  }
  // The target is settled before the registry is searched. A refused file name throws and ends the
  // whole call, whereas a missing node or value below only warns and lets Execute go on with the
  // next name.
  const std::filesystem::path target =
      fileName.empty() ? PathBelow(base_, ABLControllerExportFolder(name, blocks_) + "\\" + valueName + ".xml")
                       : PathBelow(base_, fileName);

  ComPtr<IRegistryNode> node = QueryAs<IRegistry>(GetProjectServer())->Root()->FindNode(nodePath);
  if (!node) return WarnExport("Не найден путь в реестре: " + nodePath);
  ComPtr<IRegistryNode> value = node->FindNode(valueName);
  if (valueName.empty() || !value || value->ValueType() == rvtNone)
    return WarnExport("Макрос не найден в реестре: " + nodePath + "\\" + valueName);

  // Folders are made only after the value was found, so a skipped name leaves no empty folders
  // behind.
  std::filesystem::create_directories(target.parent_path());
  if (ComPtr<IRegistryExchange> exchange = Exchange())
    CheckHResult(exchange->ExportNode(target.string(), nodePath, Variant(valueName), RegistryExchangeFlags::SingleValue));
}

// --- TRegFileImportController ---

void TRegFileImportController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TRegFileImportController";
  ComPtr<IRegistryExchange> exchange = Exchange();
  if (!exchange) return;
  const std::string fileName = params && params->HasValue("ИмяФайла") ? params->Get_AsString("ИмяФайла") : std::string();
  // The XML document is looked at only when no file name was given, so the file wins when both are
  // passed.
  auto document = fileName.empty() && params && params->HasValue("XMLDOM")
                      ? params->Get_Value("XMLDOM").AsInterface<IXMLDOMDocument>()
                      : ComPtr<IXMLDOMDocument>();
  if (fileName.empty() && !document) return;

  auto rights = QueryAs<IRightInfo>(GetProjectServer());
  if (!rights || !rights->CheckRight(kRightModify, Variant::Null(), 0, kObjectKindSettingsRegistry))
    throw EBaseException(kClassName, "Нет права на изменение реестра: загрузка файла реестра запрещена", "Perform",
                         E_ACCESSDENIED);
  // Written before the import starts, so an attempt that fails later also leaves its entry in the
  // log.
  Log::Write(LogLevel::Warning, "Реестр",
             "Загрузка в реестр пользователем " + rights->GetCurrentLogin() + ": " +
                 (fileName.empty() ? std::string("документ XML") : fileName));
  if (!fileName.empty())
    CheckHResult(exchange->ImportFile(fileName, kImportParts, 0, RegistryExchangeFlags::ReplaceValues));
  else
    exchange->ImportStream(document->Get_xml(), 0, 0);
}

void RegisterRegistryExchangeControllers() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.ВыгрузитьУзелРеестра", MakeCom<TRegistryExportController>());
  // One object serves the calls to this name and keeps base_ and blocks_ between them; Execute
  // fills both again before ExportOne reads them.
  registrator->RegisterInstance("Платформа.Контроллеры.ВыгрузитьАБЛКонтроллеры", MakeCom<TABLContrExportController>());
  registrator->RegisterInstance("Платформа.ЗагрузитьФайлРеестра", MakeCom<TRegFileImportController>());
}

}  // namespace mv
