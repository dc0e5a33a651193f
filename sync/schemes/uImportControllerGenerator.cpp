#include "sync/schemes/uImportControllerGenerator.h"

#include <optional>

#include "engine/components/uControllersDef.h"
#include "engine/components/uMetadataRowFactory.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uAblLexer.h"
#include "platform/orvanta/uController.h"
#include "sync/schemes/uImportSchemeDefsItf.h"

namespace mv {

namespace {

constexpr const char* kControllerSuffix = "Контроллер";
constexpr const char* kControllersBranch = "%root%\\Объекты\\Контроллеры\\";

constexpr const char* kScriptHead =
    "включить \"\\библиотеки\\libru.lib\";\rвключить \"\\библиотеки\\Base.lib\";\rвключить "
    "\"\\библиотеки\\Layers.lib\";\rвключить \"\\библиотеки\\Reports.lib\";\rвключить "
    "\"\\библиотеки\\LayersDataFlow.lib\";\rвключить \"\\Макросы\\Слои\\ПоддержкаКонтроллеров.abl\";\r\r";

constexpr const char* kScriptOpening[] = {
    "переменные",
    "  ПользовательскиеПараметры : IVariables;",
    "  ПулПриемников : IVariables;",
    "  ОбъектСлойница : Слойница;",
    "  ПараметрыВызова : IVariables;",
    "начало",
    "  Если Параметры.ПараметрСуществует(\"ПользовательскиеПараметры\") тогда",
    "    ПользовательскиеПараметры := Параметры.Значение(\"ПользовательскиеПараметры\")",
    "  иначе",
    "    ПользовательскиеПараметры := CreateVariables;",
    "  ПулПриемников := СоздатьХэшКартуОбъектовПоСтрКлючам;",
    "  ОбъектСлойница := ПолучитьСлойницу;",
    "  // Открываем транзакцию",
    "  ОбъектСлойница.НачатьИзменения;",
    "  попытка",
};

constexpr const char* kScriptClosing =
    "  обязательно\r    // Закрываем транзакцию с применением изменений.\r    ОбъектСлойница.ЗавершитьИзменения;\r"
    "  конец;\rконец.";

// A parameter row of a controller description; no `required` leaves the column at its default.
struct TParamRow {
  const char* name;
  std::optional<bool> required;
};

// Whether `name` is one identifier of the script language (no keyword, nothing around it).
bool IsScriptIdentifier(const std::string& name) {
  try {
    const auto tokens = TokenizeAbl(name, "имя");
    return tokens.size() == 2 && tokens[0].kind == TAblTok::Identifier && tokens[0].text == name;
  } catch (const std::exception&) {
    return false;
  }
}

// The text of a string literal holding `text`: a quote doubled. A line break or another control
// character cannot stand in a literal.
std::string ScriptLiteral(const std::string& text) {
  std::string literal = "\"";
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20)
      throw EBaseException("TGenerateImport4Scheme",
                           "Название соответствия \"" + AblShownText(text) +
                               "\" нельзя записать в сценарий: в нём управляющий символ",
                           "Perform");
    literal += c;
    if (c == '"') literal += '"';
  }
  return literal + "\"";
}

// A controller name whose macro node the registry path would not reach as written is refused.
void CheckControllerName(const std::string& sender, const std::string& name, bool routineNamed) {
  const TControllerScriptPlace place = ControllerScriptPlace(name + kControllerSuffix);
  const bool pathSafe = !Trim(name).empty() && name.find('\\') == std::string::npos;
  if (pathSafe && (!routineNamed || IsScriptIdentifier(place.node))) return;
  throw EBaseException(sender,
                       "Название \"" + AblShownText(name) + "\" не годится для имени контроллера сценария: " +
                           (pathSafe ? "\"" + place.node + "\" не является идентификатором языка сценариев"
                                     : std::string("пустое или содержит \"\\\"")),
                       "Perform");
}

// `text` with every dot made a backslash.
std::string DotsToBackslashes(std::string text) {
  for (char& c : text)
    if (c == '.') c = '\\';
  return text;
}

// The "Название" of the row the layer stands on.
std::string CurrentName(const std::string& sender, IParamValues* params, const char* layerParam) {
  ComPtr<ILayer> layer = params->Get_Value(layerParam).AsInterface<ILayer>();
  if (!layer) throw EBaseException(sender, std::string("Параметр \"") + layerParam + "\" не содержит слоя", "Perform");
  return layer->GetData()->FieldByName("Название").AsString();
}

// Appends a row to the open layer's data, fills it and posts it; answers the row's new ID.
template <class Fill>
int32_t AppendRow(ILayer& layer, Fill&& fill) {
  TStaticSet& data = *layer.GetData();
  data.Append();
  // The layer gives a new record its ID when it describes one; ИД takes the same number.
  TField* id = data.FindField("ID");
  const int32_t newID = id && !id->IsNull() ? static_cast<int32_t>(id->AsInteger()) : GenerateIdentifier();
  data.FieldByName("ИД").SetAsInteger(newID);
  fill(data);
  data.Post();
  return newID;
}

// The controller's description row (with its parameter rows) when missing, and its macro node.
ComPtr<IRegistryNode> PrepareController(const std::string& controllerName, const std::vector<TParamRow>& paramRows) {
  ComPtr<ILayersManager> manager = GetLayersManager(nullptr);
  ComPtr<ILayer> controllers = manager->CreateLayer(Variant(kControllerDefsLayer));
  controllers->Open(nullptr, false);
  if (!controllers->GetData()->Locate("Наименование", Variant(controllerName))) {
    const int32_t controllerID = AppendRow(*controllers, [&](TStaticSet& data) {
      data.FieldByName("Наименование").SetAsString(controllerName);
      data.FieldByName("Вид").SetAsInteger(ckScript);
    });
    controllers->CommitUpdates(false);
    ComPtr<ILayer> params = manager->CreateLayer(Variant(kControllerParamDefsLayer));
    params->Open(nullptr, false);
    for (const TParamRow& row : paramRows)
      AppendRow(*params, [&](TStaticSet& data) {
        data.FieldByName("Тип").SetAsString("Объект");
        data.FieldByName("Наименование").SetAsString(row.name);
        data.FieldByName("ИДКонтроллера").SetAsInteger(controllerID);
        if (row.required) data.FieldByName("Обязательный").SetAsInteger(*row.required ? 1 : 0);
      });
    params->CommitUpdates(false);
  }
  const TControllerScriptPlace place = ControllerScriptPlace(controllerName);
  return EnsureABLMacroNode(place.branch, place.node, nullptr);
}

// The one definition of `layerName` whose Название is `name` (compared as a value, so that no
// character of the name can change the lookup); none when there are none or several.
template <class I>
ComPtr<I> SingleDefinition(const char* layerName, const std::string& name, const std::string& sender) {
  ComPtr<ILayerEntityList> list = SystemEntityManager(sender, "Perform")->GetEntityList(layerName);
  ComPtr<I> found;
  int count = 0;
  for (int32_t i = 0; i < list->Size(); ++i) {
    ComPtr<I> definition = QueryAs<I>(list->Get(i));
    if (definition && definition->Get_Name() == name) {
      found = definition;
      ++count;
    }
  }
  return count == 1 ? found : ComPtr<I>();
}

}  // namespace

TControllerScriptPlace ControllerScriptPlace(const std::string& controllerName) {
  const size_t lastDot = controllerName.rfind('.');
  TControllerScriptPlace place;
  place.node = lastDot == std::string::npos ? controllerName : controllerName.substr(lastDot + 1);
  const std::string folders = lastDot == std::string::npos ? std::string() : controllerName.substr(0, lastDot);
  std::string branch = std::string(kControllersBranch) + DotsToBackslashes(folders);
  while (!branch.empty() && branch.back() == '\\') branch.pop_back();
  place.branch = ExpandRootMacro(branch);
  return place;
}

std::string SchemeControllerScript(const std::string& routineName, const std::vector<std::string>& parityNames) {
  std::string text = kScriptHead;
  text += routineName + "(Параметры: IVariables);\r";
  for (const char* line : kScriptOpening) text += std::string(line) + "\r";
  for (const std::string& parity : parityNames) {
    text += "    ПараметрыВызова := CreateVariables;\r";
    text += "    ПараметрыВызова.Значение(\"ПулПриемников\") := ПулПриемников;\r";
    text += "    ПараметрыВызова.Значение(\"ПользовательскиеПараметры\") := ПользовательскиеПараметры;\r";
    text += "    ВызватьКонтроллер(" + ScriptLiteral(parity + kControllerSuffix) + ", ПараметрыВызова);\r";
  }
  return text + kScriptClosing;
}

void TGenerateImport4Scheme::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СлойСхемИмпорта"});
  const std::string name = CurrentName(ClassName(), params, "СлойСхемИмпорта");
  CheckControllerName(ClassName(), name, true);
  const std::string controllerName = name + kControllerSuffix;
  ComPtr<IRegistryNode> node = PrepareController(controllerName, {{"ПользовательскиеПараметры", false}});
  ComPtr<IImportSchemeDef> scheme = SingleDefinition<IImportSchemeDef>(kImportSchemesLayer, name, ClassName());
  if (!scheme) throw EBaseException(ClassName(), "Схема под названием " + name + " не найдена", "Perform");
  std::vector<std::string> parityNames;
  ComPtr<IList> parities = scheme->Get_Parities();
  for (int32_t i = 0; i < parities->Size(); ++i) parityNames.push_back(QueryAs<IDocsParityDef>(parities->Get(i))->Get_Name());
  node->SetValue(Variant(SchemeControllerScript(ControllerScriptPlace(controllerName).node, parityNames)));
}

void TGenerateImport4Parity::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СлойСоответствий"});
  const std::string name = CurrentName(ClassName(), params, "СлойСоответствий");
  CheckControllerName(ClassName(), name, false);
  PrepareController(name + kControllerSuffix, {{"ПулПриемников", std::nullopt}, {"ПользовательскиеПараметры", false}});
  if (!SingleDefinition<IDocsParityDef>(kDocsParitiesLayer, name, ClassName()))
    // The message ends in a Latin "o": callers that match the text expect it so.
    throw EBaseException(ClassName(), "Соотвествие под названием " + name + " не найденo", "Perform");
}

void RegisterImportControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance(kGenerateImport4SchemeName, MakeCom<TGenerateImport4Scheme>());
  registrator->RegisterInstance(kGenerateImport4ParityName, MakeCom<TGenerateImport4Parity>());
}

}  // namespace mv
