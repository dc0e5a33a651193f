/*
 * Takes one import scheme from its definition row to a finished run and prints the stages to a
 * stream. The generator first writes the scheme's controller, the head of its script is read back
 * from the registry, and the layer cache is reset before that controller is created by name. One
 * variables object then ties the run together: it goes to the parity controller under one name, to
 * the import controller under another, and is read for the key counts before the closing call.
 */
#include "demo/uDemoImportSchemes.h"

#include "demo/uDemoWorkplace.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"
#include "sync/schemes/uImportControllerGenerator.h"
#include "sync/schemes/uImportSchemeDefsItf.h"
#include "sync/schemes/uLayerRecordImportControl.h"

namespace mv {

namespace {

constexpr const char* kNatKeysControl = "Платформа.КонтрольИмпортаЗаписейСлоев";
constexpr size_t kShownScriptLines = 10;
constexpr const char* kDemoImportRows = "Справочник.КБК";

// Runs the generator on the scheme's row, as the scheme editor's command would.
void GenerateSchemeController(ILayersManager& manager) {
  ComPtr<ILayer> schemes = manager.CreateLayer(Variant(kImportSchemesLayer));
  schemes->Open(nullptr, false);
  // Locate also makes the found row current. That position is all that tells the generator which
  // scheme is meant, since only the layer is passed to it.
  if (!schemes->GetData()->Locate("Название", Variant(kDemoImportScheme)))
    throw EBaseException("Демо", std::string("Нет схемы импорта ") + kDemoImportScheme, "GenerateSchemeController");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("СлойСхемИмпорта", Variant(schemes));
  CreateController(kGenerateImport4SchemeName)->Execute(params.Get());
}

void PrintScriptHead(const std::string& controllerName, std::ostream& out) {
  const TControllerScriptPlace place = ControllerScriptPlace(controllerName);
  ComPtr<IRegistryNode> node = EnsureABLMacroNode(place.branch, place.node, nullptr);
  out << "Контроллер «" << controllerName << "» записан в узел " << place.branch << "\\" << place.node << "\n";
  // The total printed counts the pieces of this split, while the loop stops at kShownScriptLines:
  // a script of 4 lines prints all 4, one of 50 prints the first 10 after "50".
  const std::vector<std::string> lines = SplitText(node->Value().AsString(), '\r');
  out << "Первые строки его сценария (" << lines.size() << " строк всего):\n";
  for (size_t i = 0; i < lines.size() && i < kShownScriptLines; ++i) out << "  " << lines[i] << "\n";
}

// The parameter object is local to the call, so anything a controller returns through it is lost;
// what a later step needs has to travel in `cache`.
void RunController(const char* name, const char* cacheName, const ComPtr<IVariables>& cache) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(cacheName, Variant(cache));
  CreateController(name)->Execute(params.Get());
}

}  // namespace

void PrintImportSchemeController(ILayersManager& manager, std::ostream& out) {
  // The name is composed here, not returned by the generator, so it has to match the one the
  // generator writes the script under.
  const std::string controllerName = std::string(kDemoImportScheme) + "Контроллер";
  out << "\nСхема импорта «" << kDemoImportScheme << "»: контроллер импорта сгенерирован по метаданным\n";
  GenerateSchemeController(manager);
  PrintScriptHead(controllerName, out);
  // The controller factory reads the new description row once the metadata lists are read anew.
  CreateController("Платформа.Слои.СброситьКэш")->Execute(MakeCom<TParamValues>().Get());

  // The rows handed to the import: the codes the expense lines name, keyed by their code.
  ComPtr<ILayer> codes = manager.CreateLayer(Variant(kDemoImportRows));
  codes->Open(nullptr, false);
  ComPtr<IVariables> user = CoVariables::Create();
  user->Set("Слой", Variant(codes));
  user->Set("Строки", Variant(GetDataSetAdapter(GetProjectServer().Get(), *codes->GetData(), codes)));
  RunController((std::string(kNatKeysControl) + ".СоздатьДанныеНатКлючей").c_str(), "Кэш", user);
  RunController(controllerName.c_str(), "ПользовательскиеПараметры", user);

  auto answer = MakeCom<TParamValues>();
  answer->Set_Value("Кэш", Variant(user));
  // Spelled out instead of going through RunController because the result comes back in the
  // parameter object itself.
  CreateController(std::string(kNatKeysControl) + ".ПолучитьДанныеНатКлючей")->Execute(answer.Get());
  // A plain pointer to a set reached through `answer`, so the counts are read to the end before
  // the key data is destroyed below.
  TStaticSet* counts = DataSetOfValue(answer->Get_Value("ДанныеНатКлючей"));
  out << "Натуральные ключи строк «" << kDemoImportRows
      << "», которые сосчитал контроллер соответствия «Демо.РасходыКонтроллер»:\n";
  for (counts->First(); !counts->Eof(); counts->Next())
    out << "  " << counts->FieldByName("NAT_KEY").AsString() << " — " << counts->FieldByName("COUNT").AsInteger() << "\n";
  RunController((std::string(kNatKeysControl) + ".УничтожитьДанныеНатКлючей").c_str(), "Кэш", user);
}

}  // namespace mv
