#include "demo/uDemoWorkplace.h"

#include <fstream>
#include <sstream>

#include "engine/components/uAblControllers.h"
#include "engine/components/uAblEngineRoutines.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/uGroupData.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv {

namespace {
// Until the layers manager exists, this stands in for the little the project utilities ask of it:
// the project it is bound to.
class TDemoManagerLink : public ComImplements<TBaseObject, ILayersManagerProject> {
 public:
  explicit TDemoManagerLink(ComPtr<IUnknown> project) : project_(std::move(project)) {}
  ComPtr<IUnknown> GetProject() override { return project_; }
  void SetCurrentBudget(int32_t) override {}

 private:
  ComPtr<IUnknown> project_;
};

// Answers "Результат": whether the amount being saved stays within the limit.
class TDemoLimitCheck : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Сумма", "Лимит"});
    params->Set_AsBoolean("Результат", params->Get_AsFloat("Сумма") <= params->Get_AsFloat("Лимит"));
  }
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void CreateDatabase(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::remove(file);
  ConnectionSettings settings;
  settings.database = file.string();
  FbConnection connection = FbConnection::CreateDatabase(settings);
  RunSqlScript(connection, ReadFile(std::filesystem::path(MV_DB_SCHEMA_DIR) / "schema.sql"));
}

void FillMetadata(IQueryManager& queries) {
  const char* aliases[][2] = {{"Бюджет.Доходы", "Доходы бюджета"},
                              {"Бюджет.Расходы", "Расходы бюджета"},
                              {"Бюджет.Источники", "Источники финансирования"},
                              {"Справочник.Статьи", "Статьи расходов"},
                              {"Платформа.Свойства", "Свойства системы"}};
  queries.BeginUpdates();
  int id = 1;
  for (const auto& [alias, name] : aliases)
    queries.Execute("insert into Layers (ID, Alias, Name) values (?, ?, ?)", {Variant(id++), Variant(alias), Variant(name)});
  queries.EndUpdates();
}

void PrintSet(TStaticSet& set, std::ostream& out) {
  for (set.First(); !set.Eof(); set.Next()) {
    out << "   ";
    for (int i = 0; i < set.FieldCount(); ++i) out << " " << set.Fields(i).FieldName() << "=" << set.Fields(i).DisplayText();
    out << "\n";
  }
}

void ShowMetadata(IQueryManager& queries, std::ostream& out) {
  TStaticSet aliases;
  queries.FetchInto("select ID, Upper(Alias) as Alias, Alias as TextAlias from Layers order by ID", {}, aliases);
  out << "Слои в метаданных (" << aliases.RecordCount() << "):\n";
  PrintSet(aliases, out);
  aliases.SetFilter("Alias starting 'БЮДЖЕТ.' and not (TextAlias containing 'источ')");
  aliases.SetFiltered(true);
  out << "Фильтр «Alias starting 'БЮДЖЕТ.' and not (TextAlias containing 'источ')» оставляет "
      << aliases.RecordCount() << ":\n";
  PrintSet(aliases, out);
}

void ShowGrouping(std::ostream& out) {
  TStaticSet expenses;
  expenses.AddField("Статья", FieldType::String, 50);
  expenses.AddField("Сумма", FieldType::Currency);
  expenses.Open();
  const std::pair<const char*, double> rows[] = {
      {"Образование", 1200.50}, {"Здравоохранение", 800}, {"Образование", 300.25}, {"Культура", 150}, {"Здравоохранение", 99.99}};
  for (const auto& [article, amount] : rows) {
    expenses.Append();
    expenses.FieldByName("Статья").SetAsString(article);
    expenses.FieldByName("Сумма").SetAsFloat(amount);
    expenses.Post();
  }
  TStaticSet totals;
  totals.AddField("Статья", FieldType::String, 50);
  totals.AddField("Сумма", FieldType::Currency);
  totals.Open();
  totals.GroupData(&expenses, "keys=Статья;Сумма=sum(Сумма)");
  out << "Итоги по статьям (GroupData «keys=Статья;Сумма=sum(Сумма)»):\n";
  PrintSet(totals, out);
}

void ShowControllerEvent(std::ostream& out) {
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.Демо.ПроверкаЛимита", MakeCom<TDemoLimitCheck>());
  auto document = MakeCom<TEventedObject>();
  document->ConnectController("ДоПринятияИзменений", CreateController("Платформа.Демо.ПроверкаЛимита"));
  for (double amount : {900.0, 1500.0}) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsFloat("Сумма", amount);
    params->Set_AsFloat("Лимит", 1000);
    document->FireEvent("ДоПринятияИзменений", params.Get());
    out << "Событие «ДоПринятияИзменений», сумма " << Variant(amount).AsString() << ": контроллер ответил "
        << (params->Get_AsBoolean("Результат") ? "«в пределах лимита»" : "«лимит превышен»") << "\n";
  }
}

void ShowScriptController(THostProject& project, std::ostream& out) {
  const std::string branch = "%root%\\Объекты\\Контроллеры\\Демо";
  auto node = project.Root()->CreateNode(ExpandRootMacro(branch) + "\\Итог");
  node->SetValueType(rvtMacro);
  node->SetValue(Variant(
      "Итог(Параметры: IVariables);\n"
      "начало\n"
      "  Параметры.Значение(\"Итог\") := Параметры.Значение(\"Сумма\") * Параметры.Значение(\"Коэффициент\");\n"
      "конец."));
  auto layer = MakeCom<TEventedObject>();
  layer->ConnectController("ПриРасчете", MakeCom<TABLController>(branch, "Итог", "Итог"));
  auto params = MakeCom<TParamValues>();
  params->Set_AsFloat("Сумма", 2500);
  params->Set_AsFloat("Коэффициент", 1.2);
  layer->FireEvent("ПриРасчете", params.Get());
  out << "Макрос реестра «" << ExpandRootMacro(branch) << "\\Итог» ответил на событие «ПриРасчете»: Итог = "
      << params->Get_AsString("Итог") << "\n";
}
}  // namespace

void RunDemoWorkplace(const std::filesystem::path& databaseFile, std::ostream& out) {
  CreateDatabase(databaseFile);
  out << "База данных рабочего места: " << databaseFile.string() << "\n";

  SetSystemTypeCode(1);
  SystemProperties().Set("ТипСистемы", GetSystemRootBranch());
  THostProjectOptions options;
  options.connection.database = databaseFile.string();
  options.scriptRoutines = EngineScriptRoutines();
  auto project = MakeCom<THostProject>(std::move(options));
  ObjectFactory()->RegisterObject("TLayersManager",
                                  MakeCom<TDemoManagerLink>(ComPtr<IUnknown>(static_cast<IRegistry*>(project.Get()))));
  out << "Пользователь: " << project->GetCurrentLogin() << ", тип системы: " << SystemProperties().Get("ТипСистемы")
      << "\n\n";

  auto queries = MakeCom<TQueryManager>(ComPtr<IHostQuery>(project));
  FillMetadata(*queries);
  ShowMetadata(*queries, out);
  out << "\n";
  ShowGrouping(out);
  out << "\n";
  ShowControllerEvent(out);
  ShowScriptController(*project, out);

  queries.Reset();
  project.Reset();
  FreeGlobalVars();
}

}  // namespace mv
