#include "demo/uDemoWorkplace.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <iomanip>
#include <sstream>
#include <vector>
#include <unistd.h>

#include "amendments/balancing/uBasisComputedOperations.h"
#include "amendments/balancing/uBasisOperations.h"
#include "amendments/balancing/uGeneralBalance.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "amendments/uAmendmentsRegister.h"
#include "amendments/uTruncTableModel.h"
#include "com/uLayersLib.h"
#include "com/uMarvestaStartup.h"
#include "demo/uDemoBalancingTable.h"
#include "demo/uDemoBasisEdits.h"
#include "demo/uDemoController.h"
#include "demo/uDemoImportSchemes.h"
#include "demo/uDemoRequests.h"
#include "demo/uDemoSignatures.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerRegisterItf.h"
#include "engine/fields/uEnumStore.h"
#include "engine/fields/uLinkedFieldInfo.h"
#include "engine/manager/uLayerConnectionSlots.h"
#include "engine/manager/uLayersManager.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "params/newer/uConstraintParamsItf.h"
#include "params/newer/uGroupParamControllers.h"
#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uHostUsers.h"
#include "platform/host/uServerLoader.h"
#include "platform/orvanta/uABLOutPutItf.h"
#include "platform/orvanta/uController.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestModel.h"
#include "platform/host/uDialogService.h"
#include "sync/uComponentFiles.h"
#include "sync/uExchangeDrivers.h"
#include "sync/uExchangeFormat.h"
#include "sync/uSynchronizationManager.h"
#include "workflow/states/uLayerStatefulDocument.h"
#include "workflow/states/uStateControllers.h"
#include "workflow/states/uStatesWorkflowFactory.h"
#include "workflow/versions/uLayerDataVersion.h"

namespace mv {

namespace {

constexpr const char* kSummaryAlias = "Бюджет.ИтогиПоКодам";
constexpr const char* kLimitsAlias = "Бюджет.Лимиты";
constexpr const char* kSummaryFormAlias = "Бюджет.СводРасходов";
constexpr const char* kExpenseRegisterAlias = "Демо.РегистрРасходов";
// The group of db/demo.sql that may change the handbooks changed through requests.
constexpr const char* kHandbookAdministrators = "Администраторы справочников";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fills a new database with the schema and the demo budget.
void FillDemoDatabase(FbConnection& connection) {
  const std::filesystem::path scripts(MV_DB_SCHEMA_DIR);
  RunSqlScript(connection, ReadFile(scripts / "schema.sql"));
  EnsureHostSchema(connection);  // the demo keeps a script in the host's settings registry
  RunSqlScript(connection, ReadFile(scripts / "ftp_exchange_settings.sql"));
  RunSqlScript(connection, ReadFile(scripts / "request_layers.sql"));
  RunSqlScript(connection, ReadFile(scripts / "demo.sql"));
}

// Creates the database with the schema and the demo budget unless it exists; true when made.
// A file exists or not; a server database that cannot be attached is created, and when that
// fails too the attach error (a wrong login, an unreachable server) is the one reported.
bool EnsureDatabase(const std::string& database) {
  ConnectionSettings settings;
  settings.database = database;
  std::exception_ptr attachError;
  if (IsServerDatabase(database)) {
    try {
      FbConnection::AttachDatabase(settings).Detach();
      return false;
    } catch (const EDatabaseError&) {
      attachError = std::current_exception();
    }
  } else {
    const std::filesystem::path file(database);
    if (std::filesystem::exists(file)) return false;
    std::filesystem::create_directories(file.parent_path());
  }
  std::optional<FbConnection> connection;
  try {
    connection.emplace(FbConnection::CreateDatabase(settings));
  } catch (const EDatabaseError&) {
    if (attachError) std::rethrow_exception(attachError);
    throw;
  }
  FillDemoDatabase(*connection);
  return true;
}

// Registers the operating-system user the demo runs as (the workplace's login) in the database
// unless he is there: the handbooks read the rights of the registered user. He joins the demo's
// group of handbook administrators (db/demo.sql), whose right lets him accept requests. True when
// added.
bool RegisterWorkplaceUser(const std::string& database) {
  const std::string login = OperatingSystemLogin();
  if (login.empty()) return false;
  ConnectionSettings settings;
  settings.database = database;
  FbConnection connection = FbConnection::AttachDatabase(settings);
  if (THostUsers(connection).FindUserID(login)) return false;
  ExecuteSql(connection, "insert into DBUsers (ID, UserName) select coalesce(max(ID), 0) + 1, ? from DBUsers",
             {Variant(login)});
  ExecuteSql(connection,
             "insert into UsersInGroups (ID, UserRef, GroupRef) select (select coalesce(max(ID), 0) + 1 from UsersInGroups), "
             "u.ID, g.ID from DBUsers u, DBGroups g where u.UserName = ? and g.Name = ?",
             {Variant(login), Variant(kHandbookAdministrators)});
  return true;
}

size_t Width(const std::string& text) { return ToCodePoints(text).size(); }

std::string Pad(const std::string& text, size_t width, bool right) {
  const std::string fill(width > Width(text) ? width - Width(text) : 0, ' ');
  return right ? fill + text : text + fill;
}

constexpr int32_t kEnumerationType = 8;
constexpr int32_t kDetailType = 14;

// One printed column: a field of the layer and, for an enumeration, the enumeration's ID.
struct TColumn {
  TField* field;
  int32_t enumID;
};

// The layer's own fields (key, value and data fields of its description, details left out) with
// their rows as display texts (enumeration values by their captions), printed in columns (numbers
// aligned to the right).
void PrintTable(ILayer& layer, TEnumStore& enums, std::ostream& out) {
  TStaticSet& data = *layer.GetData();
  std::vector<TColumn> columns;
  ComPtr<ILayerFieldsDescription> described = layer.GetDescription()->Fields();
  for (described->First(); !described->Eof(); described->Next()) {
    const int32_t role = described->Get_FieldRole();
    TField* field = data.FindField(described->Get_FieldName());
    // A detail field holds no value of the row: its rows are a layer of their own.
    if (field && field->Visible() && role >= 1 && role <= 4 && described->Get_FieldType() != kDetailType)
      columns.push_back({field, described->Get_FieldType() == kEnumerationType ? described->Get_EnumRef() : 0});
  }
  auto text = [&](const TColumn& column) {
    if (column.enumID <= 0 || column.field->IsNull()) return column.field->DisplayText();
    return enums.GetValueName(column.enumID, static_cast<int32_t>(column.field->AsInteger()));
  };
  std::vector<TField*> fields;
  for (const auto& column : columns) fields.push_back(column.field);
  std::vector<std::vector<std::string>> rows;
  std::vector<size_t> widths;
  for (TField* field : fields) widths.push_back(Width(field->DisplayLabel()));
  for (data.First(); !data.Eof(); data.Next()) {
    auto& row = rows.emplace_back();
    for (size_t c = 0; c < fields.size(); ++c) {
      row.push_back(text(columns[c]));
      widths[c] = std::max(widths[c], Width(row.back()));
    }
  }
  auto printRow = [&](const std::vector<std::string>& cells) {
    out << " ";
    for (size_t c = 0; c < cells.size(); ++c)
      out << " " << Pad(cells[c], widths[c], fields[c]->IsNumeric() && columns[c].enumID <= 0);
    out << "\n";
  };
  std::vector<std::string> header;
  for (TField* field : fields) header.push_back(field->DisplayLabel());
  printRow(header);
  std::vector<std::string> rule;
  for (size_t width : widths) rule.push_back(std::string(width, '-'));
  printRow(rule);
  for (const auto& row : rows) printRow(row);
}

// Codes typed into a new line as a user would: a code missing from the handbook and a closed one
// are refused with the handbook's message, a code in force fills the line's name. The line is
// dropped afterwards.
void TypeCodes(ILayer& layer, std::ostream& out) {
  TStaticSet& data = *layer.GetData();
  out << "\nВвод кода в новую строку слоя расходов:\n";
  for (const char* code : {"9999", "0108", "0409"}) {
    data.Append();
    try {
      data.FieldByName("КБК").SetAsString(code);
      out << "  " << code << ": принят, наименование строки — «" << data.FieldByName("НаименованиеКБК").AsString()
          << "»\n";
    } catch (const EBaseException& e) {
      out << "  " << code << ": отклонён — " << e.Message() << "\n";
    }
    data.Cancel();
  }
}

// The quarters of the first two lines, each opened as its line's detail: a detail follows its
// line, and the layer of quarters, kept in LayerData beside the handbook of codes, reads only its
// own rows. Then the handbook, which for the same reason reads only its codes.
void PrintQuartersAndCodes(ILayersManager& manager, std::ostream& out) {
  ComPtr<ILayer> lines = manager.CreateLayer(Variant(kExpensesAlias));
  lines->Open(nullptr, false);
  TStaticSet& data = *lines->GetData();
  data.SetIndexFieldNames("КБК;Год;Вид");
  data.First();
  for (int shown = 0; shown < 2 && !data.Eof(); ++shown, data.Next()) {
    out << "\nКварталы строки " << data.FieldByName("ID").AsString() << " (код " << data.FieldByName("КБК").AsString()
        << ", " << data.FieldByName("Год").AsString() << " год, сумма " << data.FieldByName("Сумма").DisplayText()
        << "):\n";
    ComPtr<ILayer> quarters = lines->GetDetail("Кварталы", true, false);
    quarters->GetData()->SetIndexFieldNames("Квартал");
    PrintTable(*quarters, manager.GetEnumStore(), out);
  }
  ComPtr<ILayer> codes = manager.CreateLayer(Variant("Справочник.КБК"));
  codes->Open(nullptr, false);
  codes->GetData()->SetIndexFieldNames("Код");
  out << "\nСправочник «Справочник.КБК» (в той же таблице LayerData, что и кварталы), кодов: "
      << codes->GetData()->RecordCount() << "\n";
  PrintTable(*codes, manager.GetEnumStore(), out);
}

// The accepted amendments of the register applied to the quarters of the expense lines they
// change: the requests of every accepted amendment (an acceptance date and no rejection), their
// operations and the lines the operations' rows concern. Each line's quarters are printed as a
// plain reading shows them, then with the rows of every operation applied by keys.
void PrintAmendments(ILayersManager& manager, std::ostream& out) {
  out << "\nПоправки\n";
  ComPtr<ILayer> amendments = manager.CreateLayer(Variant(kAmendmentsRegisterLayer));
  amendments->Open(nullptr, false);
  TStaticSet& listed = *amendments->GetData();
  std::vector<std::string> accepted;
  for (listed.First(); !listed.Eof(); listed.Next()) {
    if (listed.FieldByName("AcceptDate").IsNull() || !listed.FieldByName("RejectDate").IsNull()) continue;
    accepted.push_back(listed.FieldByName("ИД").AsString());
    out << "Принята поправка " << listed.FieldByName("НомерПоправки").AsString() << " «"
        << listed.FieldByName("ИмяПоправки").AsString() << "» от " << listed.FieldByName("AcceptDate").DisplayText()
        << "\n";
  }
  if (accepted.empty()) {
    out << "Принятых поправок в реестре нет\n";
    return;
  }
  auto ofAccepted = CoVariables::Create();
  ofAccepted->Set("$Layer.Поправка_ИД", Variant(JoinText(accepted, ",")));
  ofAccepted->Set("$Layer.Поправка_ИД.Ограничение", Variant("in"));
  ComPtr<ILayer> operations = GetOperationsOfRequests(OpenAmendmentRequests(ofAccepted.Get()).Get(), nullptr);
  std::vector<std::string> operationIDs;
  TStaticSet& ops = *operations->GetData();
  std::vector<int64_t> operationNumbers;
  for (ops.First(); !ops.Eof(); ops.Next()) operationNumbers.push_back(ops.FieldByName("ИД").AsInteger());
  // The operations come in whatever order the server's plan gives; print them as a sorted set.
  std::sort(operationNumbers.begin(), operationNumbers.end());
  for (int64_t number : operationNumbers) operationIDs.push_back(std::to_string(number));
  out << "Операции заявок принятых поправок: " << JoinText(operationIDs, ", ") << "\n";

  constexpr const char* kQuartersAlias = "Бюджет.Расходы.Кварталы";
  ComPtr<ILayer> rows = OpenLayerDataOfOperations(kQuartersAlias, JoinText(operationIDs, ","), nullptr);
  std::vector<int64_t> lines;
  TStaticSet& changed = *rows->GetData();
  for (changed.First(); !changed.Eof(); changed.Next())
    if (const int64_t line = changed.FieldByName("Расход").AsInteger(); std::find(lines.begin(), lines.end(), line) == lines.end())
      lines.push_back(line);
  for (const int64_t line : lines) {
    auto ofLine = CoVariables::Create();
    ofLine->Set("$Layer.Расход", Variant(line));
    ComPtr<ILayer> quarters = manager.CreateLayer(Variant(kQuartersAlias));
    quarters->Open(ofLine.Get(), false);
    quarters->GetData()->SetIndexFieldNames("Квартал");
    out << "Кварталы строки " << line << " без поправок:\n";
    PrintTable(*quarters, manager.GetEnumStore(), out);
    for (const std::string& operation : operationIDs)
      for (const char* apply : {"Платформа.Поправки.ПрименитьИзменение", "Платформа.Поправки.ПрименитьВставку",
                                "Платформа.Поправки.ПрименитьУдаление"}) {
        auto params = MakeCom<TParamValues>();
        params->Set_Value("Слой", Variant(ComPtr<IUnknown>(quarters)));
        params->Set_Value("Операция.ИД", Variant(operation));
        CreateController(apply)->Execute(params.Get());
      }
    out << "Кварталы строки " << line << " с применёнными поправками:\n";
    PrintTable(*quarters, manager.GetEnumStore(), out);
  }
}

// A backup copy of the expense lines kept inside the database: one line's amount is changed and
// saved, the copy compared with the data (the counts of the differences) and restored without a
// dialog, and the lines printed as they were.
// The installation's metadata prepares the comparison list of a backup copy: each row's data
// detail "Данные" opens as the current rows of its layer with the copy merged in, the list
// handing down its settings.
void PrepareBackupComparisonDetails() {
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.РезервноеКопирование.Интерфейсы.НастроитьДетализацииДанных",
      MakeCom<TDemoController>([](IParamValues& prepare) {
        ComPtr<ILayer> list = QueryAs<ILayer>(prepare.Get_AsItf("Слой"));
        list->ConnectController("ОткрытиеДанныхДетализации", MakeCom<TDemoController>([](IParamValues& opened) {
          if (opened.Get_AsString("ИмяДетализации") != "Данные") return;
          ComPtr<ILayer> header = QueryAs<ILayer>(opened.Get_AsItf("Заголовок"));
          auto merge = MakeCom<TParamValues>();
          merge->Set_AsInteger("ИДКопии", header->GetData()->FieldByName("ИДКопии").AsInteger());
          merge->Set_AsItf("Слой", opened.Get_AsItf("Детализация"));
          merge->Set_AsItf("СлойЗаголовок", ComPtr<IUnknown>(header));
          CreateController("Платформа.РезервноеКопирование.ЗагрузитьДанныеКопииВСлой")->Execute(merge.Get());
        }));
      }));
}

void PrintBackupCopy(ILayersManager& manager, std::ostream& out) {
  PrepareBackupComparisonDetails();
  auto write = MakeCom<TParamValues>();
  write->Set_AsString("АлиасыСлоев", kExpensesAlias);
  write->Set_AsString("НазваниеКопии", "Перед правкой строки");
  CreateController("Платформа.РезервноеКопирование.ЗаписатьСлои")->Execute(write.Get());
  const int32_t copyID = write->Get_AsInteger("ИДКопии");
  out << "\nРезервная копия слоя «" << kExpensesAlias << "» записана в базу данных, ИД копии " << copyID << "\n";

  ComPtr<ILayer> lines = manager.CreateLayer(Variant(kExpensesAlias));
  lines->Open(nullptr, true);
  TStaticSet& data = *lines->GetData();
  data.First();
  const int64_t lineID = data.FieldByName("ID").AsInteger();
  const std::string before = data.FieldByName("Сумма").DisplayText();
  data.Edit();
  data.FieldByName("Сумма").SetAsFloat(data.FieldByName("Сумма").AsFloat() + 1000);
  data.Post();
  lines->CommitUpdates(false);
  out << "Строка " << lineID << ": сумма " << before << " изменена на " << data.FieldByName("Сумма").DisplayText()
      << " и сохранена\n";

  auto compare = MakeCom<TParamValues>();
  compare->Set_AsInteger("ИДКопии", copyID);
  CreateController("Платформа.РезервноеКопирование.СопоставитьКопию")->Execute(compare.Get());
  ComPtr<ILayer> comparison = QueryAs<ILayer>(compare->Get_AsItf("результат"));
  TStaticSet& rows = *comparison->GetData();
  for (rows.First(); !rows.Eof(); rows.Next())
    out << "Сопоставление с копией, слой «" << rows.FieldByName("LayerAlias").AsString()
        << "»: изменено " << rows.FieldByName("Изменено").AsInteger() << ", добавлено "
        << rows.FieldByName("Добавлено").AsInteger() << ", удалено " << rows.FieldByName("Удалено").AsInteger() << "\n";

  auto restore = MakeCom<TParamValues>();
  restore->Set_AsInteger("ИДКопии", copyID);
  restore->Set_AsBoolean("ПоказатьДиалог", false);
  CreateController("Платформа.РезервноеКопирование.ВосстановитьКопию")->Execute(restore.Get());
  ComPtr<ILayer> restored = manager.CreateLayer(Variant(kExpensesAlias));
  restored->Open(nullptr, true);
  out << "Данные восстановлены из копии без диалога; строки расходов:\n";
  PrintTable(*restored, manager.GetEnumStore(), out);
}

// The output window of the check of stored data: each line it is given goes to the printout.
class TPrintedOutputWindow : public ComImplements<ComObjectRoot, IABLOutPut> {
 public:
  explicit TPrintedOutputWindow(std::ostream& out) : out_(out) {}
  void Write(const std::string& text) override {
    std::string line = text;
    ReplaceTextAll(line, "\r\n", "\n");
    out_ << line;
  }

 private:
  std::ostream& out_;
};

// The check of the stored codes of units against their applied type, as the installation's dialog
// script sets it (three characters, no corrections): nothing bad, then one code shortened and
// saved, and the check finds that row.
void PrintAppliedTypeCheck(ILayersManager& manager, std::ostream& out) {
  constexpr const char* kUnits = "Справочник.ЕдиницыИзмерения";
  auto window = MakeCom<TPrintedOutputWindow>(out);
  auto host = QueryAs<IHostItemInterfaces>(GetProjectServer());
  host->PublishInterface(IABLOutPut::IID, window.Get());
  auto check = [] {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасПриклТипа", "Демо.КодЕдиницы");
    CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(params.Get());
  };
  out << "\nПроверка прикладного типа «Демо.КодЕдиницы» в данных\n";
  check();
  ComPtr<ILayer> units = manager.CreateLayer(Variant(kUnits));
  units->Open(nullptr, false);
  TStaticSet& data = *units->GetData();
  data.First();
  out << "Код единицы «" << data.FieldByName("Наименование").AsString() << "» изменён с "
      << data.FieldByName("Код").AsString() << " на 96 и сохранён\n";
  data.Edit();
  data.FieldByName("Код").SetAsString("96");
  data.Post();
  units->CommitUpdates(false);
  check();
  host->PublishInterface(IABLOutPut::IID, nullptr);
}

// The amendments table: the expense lines of code 0102 prepared, by the controllers' names, with
// the blocks of amendment 1's requests, and its operations applied. Each line shows its amount
// and, per operation on the lines, the operation's amount and the result, then each request's
// change.
void PrintAmendmentsTable(ILayersManager& manager, std::ostream& out) {
  out << "\nТаблица поправок к строкам расходов кода 0102\n";
  auto ofAmendment = CoVariables::Create();
  ofAmendment->Set("$Layer.Поправка_ИД", Variant(1));
  ComPtr<ILayer> requests = OpenAmendmentRequests(ofAmendment.Get());
  ComPtr<ILayer> bindings = manager.CreateLayer(Variant("Платформа.Поправки.Операции.ПривязкаКСлоям"));
  bindings->Open(nullptr, false);
  auto ofCode = CoVariables::Create();
  ofCode->Set("$Layer.КБК", Variant("0102"));
  ComPtr<ILayer> lines = manager.CreateLayer(Variant(kExpensesAlias));
  lines->Open(ofCode.Get(), false);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Поправки", Variant(ComPtr<IUnknown>(requests)));
  params->Set_Value("Таблица", Variant(ComPtr<IUnknown>(lines)));
  params->Set_Value("ОписанияОпераций", Variant(ComPtr<IUnknown>(bindings)));
  params->Set_Value("ПолеСуммы", Variant("Сумма"));
  params->Set_Value("ПоляСумм", Variant("Сумма"));
  params->Set_Value("СкрытыеПоля", Variant(""));
  CreateController("РеестрПоправок.ТаблицаПоправок.ПодготовитьСлой")->Execute(params.Get());
  CreateController("РеестрПоправок.ТаблицаПоправок.ПрименитьПоправки")->Execute(params.Get());
  const auto operations = TableOperations(lines, bindings, requests);
  TStaticSet& data = *lines->GetData();
  data.SetIndexFieldNames("Год;Вид");
  for (data.First(); !data.Eof(); data.Next()) {
    out << data.FieldByName("КБК").AsString() << " " << data.FieldByName("Год").AsString() << " вид "
        << data.FieldByName("Вид").AsString() << ": сумма " << data.FieldByName("Сумма").DisplayText();
    for (const auto& operation : operations) {
      operation->SetSumName("Сумма");
      const TField& amount = data.FieldByName(operation->GetDataFieldName());
      out << "; операция " << operation->GetOperationID() << ": " << (amount.IsNull() ? "—" : MoneyText(amount.AsFloat()))
          << " → " << MoneyText(data.FieldByName(operation->GetResultFieldName()).AsFloat());
    }
    int64_t request = -1;
    for (const auto& operation : operations)
      if (operation->GetModifID() != request) {
        request = operation->GetModifID();
        out << "; изменение заявки " << request << ": "
            << MoneyText(data.FieldByName(RequestChangeColumn("Сумма", request)).AsFloat());
      }
    out << "\n";
  }
}

// The balancing table of request 11: the manager from its factory, set on the request and the
// operation bindings for basis type 0, prepares its first basis (codes and years) when asked for
// it; the rows of code 0102 show the amount, this request's change and the amount after it, before
// and after the request's indexing operation is computed and shown.
void PrintBalancingTable(ILayersManager& manager, std::ostream& out) {
  ComPtr<ITruncBalanceManItf> balancing = OpenDemoRequestBalancing(manager);
  ComPtr<ILayer> requests = balancing->GetCorrection();
  auto properties = QueryAs<IObjectPropsAccessor>(balancing.Get());
  ComPtr<ILayer> basis = properties->GetPropValue("ТекущийБазис").AsInterface<ILayer>();
  TStaticSet& data = *basis->GetData();
  out << "\nТаблица балансировки заявки " << requests->GetData()->FieldByName("Номер").AsString() << ", базис «"
      << basis->GetDescription()->Get_Alias() << "» (ключи " << balancing->GetMappingKeys() << "): " << data.RecordCount()
      << " строк\n";
  const auto printCode0102 = [&] {
    data.SetIndexFieldNames("КБК;Год");
    data.SetRange({Variant("0102")}, {Variant("0102")});
    for (data.First(); !data.Eof(); data.Next())
      out << data.FieldByName("КБК").AsString() << " " << data.FieldByName("Год").AsString()
          << ": S " << MoneyText(data.FieldByName("Сумма").AsFloat()) << ", SUpd "
          << MoneyText(data.FieldByName("СуммаUpd").AsFloat()) << ", SEnd " << MoneyText(data.FieldByName("СуммаEnd").AsFloat())
          << "\n";
    data.CancelRange();
  };
  printCode0102();
  // The hidden indexing operation 103 gets its deltas from its registered controller, 10% of each
  // line's amount, and is then shown in the basis.
  ComPtr<ILayer> operations = balancing->GetOpersList();
  if (operations->GetData()->Locate("ИД", Variant(103))) {
    auto run = MakeCom<TParamValues>();
    run->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(balancing));
    run->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(operations));
    run->Set_AsItf("Таблица", ComPtr<IUnknown>(basis));
    CreateController(kIndexingOperationName)->Execute(run.Get());
    TStaticSet& operation = *operations->GetData();
    operation.Edit();
    operation.FieldByName("Показать_Скрыть").SetAsInteger(1);
    operation.Post();
    auto show = MakeCom<TParamValues>();
    show->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(operations));
    show->Set_AsItf("Базис", ComPtr<IUnknown>(basis));
    show->Set_AsString("МаппигКлючи", balancing->GetMappingKeys());
    show->Set_AsString("МаппингСуммы", balancing->GetMappingParams());
    show->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(balancing));
    CreateController(kShowHideOperationsName)->Execute(show.Get());
    out << "После операции «" << operation.FieldByName("ИмяОперации").AsString() << "»:\n";
    printCode0102();
  }
  ComPtr<ILayer> bindings = manager.CreateLayer(Variant("Платформа.Поправки.Операции.ПривязкаКСлоям"));
  bindings->Open(nullptr, true);
  PrintSumTypedIntoBasis(*balancing, *requests, *bindings, "0102", 2024, 30000, out);
  QueryAs<IObject>(balancing.Get())->Finalize();
}

// The general balance beside request 11's expense basis: the result layer made by its registered
// controller and filled from the income and sources by planning year and the basis's final
// amounts. The basis holds one amount column, that of the first planning year, so only its lines
// of that year are taken.
void PrintGeneralBalance(ILayersManager& manager, std::ostream& out) {
  ComPtr<ITruncBalanceManItf> balancing = OpenDemoRequestBalancing(manager);
  ComPtr<ILayer> basis = QueryAs<IObjectPropsAccessor>(balancing.Get())->GetPropValue("ТекущийБазис").AsInterface<ILayer>();
  const int64_t planYear = GetPlanningYearNumbers(*basis, "PrintGeneralBalance")[0];
  TStaticSet& lines = *basis->GetData();
  lines.SetIndexFieldNames("Год");
  lines.SetRange({Variant(planYear)}, {Variant(planYear)});

  auto create = MakeCom<TParamValues>();
  create->Set_AsString("ИмяСлоя", "Демо.ОбщиеОстатки");
  CreateController(kCreateGeneralBalanceName)->Execute(create.Get());
  ComPtr<ILayer> result = create->Get_AsItf("ОбщиеОстатки").As<ILayer>();
  auto calc = MakeCom<TParamValues>();
  for (const auto& [part, alias] : {std::pair{"Доходы", "Демо.БалансДоходы"}, std::pair{"Источники", "Демо.БалансИсточники"}}) {
    ComPtr<ILayer> layer = manager.CreateLayer(Variant(alias));
    layer->Open(nullptr, true);
    calc->Set_AsItf(part, ComPtr<IUnknown>(layer));
  }
  calc->Set_AsItf("Расходы", ComPtr<IUnknown>(basis));
  calc->Set_AsItf("Результат", ComPtr<IUnknown>(result));
  CreateController(kCalcGeneralBalanceName)->Execute(calc.Get());
  lines.CancelRange();

  out << "\nОбщие остатки по годам (доходы + источники − расходы, базис «" << basis->GetDescription()->Get_Alias() << "»):\n";
  TStaticSet& rows = *result->GetData();
  rows.SetIndexFieldNames("Год");
  const auto amount = [&](const char* name) { return MoneyText(rows.FieldByName(name).AsFloat()); };
  for (rows.First(); !rows.Eof(); rows.Next())
    out << rows.FieldByName("Год").AsString() << ": доходы " << amount("Доходы") << ", источники " << amount("Источники")
        << ", расходы " << amount("Расходы") << ", остаток " << amount("Остаток") << "\n";
  QueryAs<IObject>(balancing.Get())->Finalize();
}

// The handbook's first code as an exchange document: written as one Объект element in
// windows-1251, read back into a scratch record with the same fields, and compared value by value.
void PrintCodeExchange(ILayersManager& manager, std::ostream& out) {
  ComPtr<ILayer> codes = manager.CreateLayer(Variant("Справочник.КБК"));
  codes->Open(nullptr, false);
  TStaticSet& data = *codes->GetData();
  data.SetIndexFieldNames("Код");
  data.First();
  ComPtr<ILayerDescription> description = codes->GetDescription();
  const std::vector<TExchangeField> fields = ExchangeFieldsOf(data, *description->Fields());
  TXmlDocument doc;
  doc.SetDocumentElement(doc.CreateElement("Выгрузка"));
  doc.DocumentElement().SetAttribute(kExchangeClass, description->Get_Alias());
  doc.DocumentElement().SetAttribute(kExchangeVersionAttribute, std::to_string(kExchangeVersion));
  TXmlNode object = doc.CreateElement(kExchangeObject);
  doc.AppendChild(doc.DocumentElement(), object);
  TExchangeObjectWriter writer(doc, object, &manager.GetEnumStore());
  for (const TExchangeField& field : fields) writer.WriteValue(field);
  writer.Finish();
  const std::string text = doc.SaveToText();
  out << "\nПервый код справочника как документ обмена (windows-1251, " << text.size() << " байт):\n"
      << Cp1251ToUtf8(text);

  const TXmlDocument back = TXmlDocument::LoadFromText(text, "документ обмена");
  const TXmlNode read = ExchangeChildElements(back.DocumentElement()).front();
  TStaticSet scratch;
  scratch.AssignFields(data);
  for (int i = 0; i < scratch.FieldCount(); ++i) scratch.Fields(i).SetReadOnly(false);  // system fields too
  scratch.Open();
  scratch.Append();
  TExchangeObjectReader reader(read, ExchangeDocumentVersion(back), &manager.GetEnumStore());
  std::string differing;
  for (TExchangeField field : fields) {
    TField& original = *field.field;
    field.field = &scratch.FieldByName(original.FieldName());
    reader.ReadValue(field);
    if (field.field->IsNull() != original.IsNull() || field.field->AsString() != original.AsString())
      differing += (differing.empty() ? "" : ", ") + original.FieldName();
  }
  scratch.Cancel();
  out << "Прочитан обратно в пустую запись (натуральный ключ элемента «"
      << ObjectNaturalKey(read, NaturalKeyLayoutOf(*codes)) << "»): "
      << (differing.empty() ? "значения всех полей (" + std::to_string(fields.size()) + ") совпадают"
                            : "различаются поля " + differing)
      << "\n";
}

// A handler of the synchronization manager's events that runs a function.
class TCallbackController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TCallbackController(std::function<void(IParamValues*)> body) : body_(std::move(body)) {}
  void Execute(IParamValues* params) override { body_(params); }

 private:
  std::function<void(IParamValues*)> body_;
};

// The whole codes handbook exported into one document by the synchronization manager taken from
// the object factory by its name and wired to the exchange's controllers by their names; answers
// the document's text.
std::string PrintCodesExport(ILayersManager& manager, std::ostream& out) {
  ComPtr<ILayer> codes = manager.CreateLayer(Variant("Справочник.КБК"));
  codes->Open(nullptr, false);
  codes->GetData()->SetIndexFieldNames("Код");
  auto sync = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  sync->ConnectController("ПолучитьСписокПолей",
                          CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьСвойства"));
  sync->ConnectController("ОбработатьСсылку",
                          CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ПолучитьДанныеПоСсылке"));
  // The root element's name comes from the named controller, with the name as the constant
  // parameter a handler connection in metadata gives it.
  ComPtr<IController> rootName = CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьИмяКорневогоЭлемента");
  sync->ConnectController("ПолучениеПараметра", MakeCom<TCallbackController>([rootName](IParamValues* params) {
                            params->Set_AsString("ИмяКорневогоЭлемента", "Выгрузка");
                            rootName->Execute(params);
                          }));
  std::string text;
  int objects = 0;
  sync->ConnectController("ЭкспортХМЛДокумента", MakeCom<TCallbackController>([&](IParamValues* params) {
                            TXmlDocument& doc = ExchangeDocumentParam(params)->Document();
                            text = doc.SaveToText("windows-1251", true);
                            for (TXmlNode node : doc.DocumentElement().Children()) objects += node.NameIs(kExchangeObject);
                          }));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(codes));
  params->Set_AsBoolean("ЭкспортироватьВОдинФайл", true);
  sync->Export(params.Get());
  sync->Finalize();
  std::istringstream lines(Cp1251ToUtf8(text));
  out << "\nСправочник кодов, выгруженный менеджером синхронизации в один документ (первые строки):\n";
  std::string line;
  for (int i = 0; i < 5 && std::getline(lines, line); ++i) out << line << "\n";
  out << "...\nЭлементов Объект в документе: " << objects << "\n";
  return text;
}

// The handbook exported as components into a temporary folder and installed back from it, the
// folder dialog answered from the run's script; the names must come back unchanged.
void PrintCodeComponents(ILayersManager& manager, std::ostream& out) {
  auto* dialogs = dynamic_cast<THeadlessDialogService*>(GetDialogService().Get());
  if (!dialogs) return;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("marvesta-components-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  const std::string exportPath = SystemProperties().Get(kComponentExportPathProperty);
  SystemProperties().Set(kComponentExportPathProperty, "");
  auto names = [&] {
    std::map<std::string, std::string> codes;
    ComPtr<ILayer> layer = manager.CreateLayer(Variant("Справочник.КБК"));
    layer->Open(nullptr, false);
    TStaticSet& data = *layer->GetData();
    for (data.First(); !data.Eof(); data.Next())
      codes[data.FieldByName("Код").AsString()] = data.FieldByName("Наименование").AsString();
    return codes;
  };
  const std::map<std::string, std::string> before = names();
  dialogs->ExpectFolder(folder.string());
  ExportCodeComponents(manager);
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) files += entry.is_regular_file();
  out << "\nСправочник кодов выгружен компонентами «Файл → Экспорт справочника…»: " << files
      << " файлов в папке " << folder.filename().string() << "/Компоненты\n";
  dialogs->ExpectFolder((folder / "Компоненты").string());
  ImportComponentsFolder();
  out << "Папка загружена обратно «Файл → Импорт из папки…»: " << dialogs->ShownMessages().back().text << " Кодов "
      << names().size() << ", наименования " << (names() == before ? "совпадают" : "различаются") << "\n";
  SystemProperties().Set(kComponentExportPathProperty, exportPath);
  std::filesystem::remove_all(folder);
}

// An exchange document of the codes read back into the handbook by a manager taken from the
// object factory by its name, its field lists given by the named controller.
void ImportCodes(const TXmlDocument& source) {
  auto document = MakeCom<TExchangeDocument>();
  document->Document() = TXmlDocument::LoadFromText(source.SaveToText("windows-1251"), "выгрузка справочника кодов");
  auto sync = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  sync->ConnectController("ПолучитьСписокПолей",
                          CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьСвойства"));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(document)));
  try {
    sync->Import(params.Get());
  } catch (...) {
    sync->Finalize();
    throw;
  }
  sync->Finalize();
}

// The name of a code as a fresh opening of the handbook reads it from the database.
std::string StoredCodeName(ILayersManager& manager, const std::string& code) {
  ComPtr<ILayer> codes = manager.CreateLayer(Variant("Справочник.КБК"));
  codes->Open(nullptr, false);
  if (!codes->GetData()->Locate("Код", Variant(code))) return "(нет кода " + code + ")";
  return codes->GetData()->FieldByName("Наименование").AsString();
}

// The exported document with one name changed is imported, the handbook opened anew shows the
// new name, and the document as exported is imported back.
void PrintCodesImport(ILayersManager& manager, const std::string& exported, std::ostream& out) {
  TXmlDocument original = TXmlDocument::LoadFromText(exported, "выгрузка справочника кодов");
  TXmlDocument changed = TXmlDocument::LoadFromText(exported, "выгрузка справочника кодов");
  TXmlNode first = changed.DocumentElement().FirstChild();
  while (first && !first.NameIs(kExchangeObject)) first = first.NextSibling();
  if (!first) return;
  const std::string code = first.Attribute("Код").value_or("");
  first.SetAttribute("Наименование", first.Attribute("Наименование").value_or("") + " (изменено загрузкой)");
  ImportCodes(changed);
  out << "\nДокумент с изменённым наименованием кода " << code << " загружен менеджером синхронизации\n"
      << "Наименование кода " << code << " в заново открытом справочнике: " << StoredCodeName(manager, code) << "\n";
  ImportCodes(original);
  out << "Исходный документ загружен обратно: " << StoredCodeName(manager, code) << "\n";
}

// The open requests of every handbook changed through requests: their change rows, each with its
// field changes, read as the request views read them.
void PrintRequestChanges(ILayersManager& manager, std::ostream& out) {
  using namespace requests;
  ComPtr<ILayer> handbooks = manager.CreateLayer(Variant(kHandbookListLayer));
  handbooks->Open(nullptr, false);
  TStaticSet& list = *handbooks->GetData();
  for (list.First(); !list.Eof(); list.Next()) {
    const std::string alias = list.FieldByName(kLayerAlias).AsString();
    ComPtr<ILayer> fieldChanges, changes;
    LoadLayerRequestChanges(alias, nullptr, kBothRowKinds, fieldChanges, changes);
    LinkFieldChangesToChanges(changes.Get(), fieldChanges.Get());
    TStaticSet& rows = *changes->GetData();
    rows.SetIndexFieldNames(std::string(kRequestNumber) + ";" + kNaturalKey);
    out << "\nЗаявки на изменение справочника «" << alias << "», изменённых записей: " << rows.RecordCount() << "\n";
    TStaticSet& fields = *fieldChanges->GetData();
    fields.SetIndexFieldNames(std::string(kOwnerChangeID) + ";" + kFieldName);
    for (rows.First(); !rows.Eof(); rows.Next()) {
      const int32_t status = static_cast<int32_t>(rows.FieldByName(kStatusID).AsInteger());
      out << "  заявка № " << rows.FieldByName(kRequestNumber).AsString() << ", запись "
          << rows.FieldByName(kNaturalKey).AsString() << ": "
          << (status == kInserted ? "добавлена" : status == kDeleted ? "удалена" : "изменена") << " ("
          << rows.FieldByName(kAuthorNote).AsString() << ")\n";
      const int64_t id = rows.FieldByName(kID).AsInteger();
      fields.SetRange({Variant(id)}, {Variant(id)});
      for (fields.First(); !fields.Eof(); fields.Next())
        out << "    " << fields.FieldByName(kFieldName).AsString() << ": "
            << (fields.FieldByName(kOldValue).IsNull() ? std::string() : fields.FieldByName(kOldValue).AsString() + " → ")
            << fields.FieldByName(kValue).AsString() << "\n";
      fields.CancelRange();
    }
  }
}

// The expense lines a panel of restriction parameters selects: the panel "Демо.ОтборРасходов" is
// built by name from metadata (its year parameter holds 2026), the codes are typed into its
// code parameter under the operation its definition offers, and the panel's result, asked for
// through its named controller, becomes the context the expense layer opens with.
void PrintExpensesByPanel(ILayersManager& manager, std::ostream& out) {
  ComPtr<IUnknown> made;
  auto panels = ObjectFactory()->GetFactory("System.ConstraintParams");
  if (!panels || !panels->CreateObjectGetItf("Демо.ОтборРасходов", IConstraintParams::IID, made)) {
    out << "\nПанель параметров «Демо.ОтборРасходов» не построена: её описания нет в метаданных\n";
    return;
  }
  auto panel = QueryAs<IConstraintParams>(made);
  auto codes = QueryAs<IParamDescription>(panel->GetPropValue("$Layer.КБК").IfUnknown());
  auto operation = CreateObjectAs<IParamDescription>("Демо.Параметр.Операция");
  codes->AttachChild(operation.Get());
  codes->SetValue(Variant("0102,0104"));
  auto call = MakeCom<TParamValues>();
  call->Set_Value("ПараметрыОграничений", ComPtr<IUnknown>(panel));
  CreateController("Платформа.ПараметрыОграничений.ПолучитьРезультат")->Execute(call.Get());
  auto restriction = QueryAs<IVariables>(call->Get_AsItf("Результат"));
  panel->Finalize();

  out << "\nПанель параметров «Демо.ОтборРасходов» из метаданных, её результат:";
  for (int32_t i = 0; i < restriction->Count(); ++i)
    out << (i ? ", " : " ") << restriction->NameAt(i) << " = " << restriction->ValueAt(i).AsString();
  ComPtr<ILayer> selected = manager.CreateLayer(Variant(kExpensesAlias));
  selected->Open(restriction.Get(), true);
  selected->GetData()->SetIndexFieldNames("КБК;Год;Вид");
  out << "\nСтроки расходов, отобранные панелью: " << selected->GetData()->RecordCount() << "\n";
  PrintTable(*selected, manager.GetEnumStore(), out);
}

// The expense lines regrouped through a grouping parameter: the panel "Демо.ГруппировкаРасходов"
// gets the grouping of the expense layer, the code and the year are chosen as keys and the
// amount summed, and the layer opened with the panel's result shows one line per code and year.
void PrintExpensesGroupedByPanel(ILayersManager& manager, std::ostream& out) {
  ComPtr<IUnknown> made;
  auto panels = ObjectFactory()->GetFactory("System.ConstraintParams");
  if (!panels || !panels->CreateObjectGetItf("Демо.ГруппировкаРасходов", IConstraintParams::IID, made)) {
    out << "\nПанель параметров «Демо.ГруппировкаРасходов» не построена: её описания нет в метаданных\n";
    return;
  }
  auto panel = QueryAs<IConstraintParams>(made);
  auto layerParam = MakeCom<TParamDescription>();
  layerParam->SetValue(Variant(std::to_string(manager.GetLayerID(kExpensesAlias, false))));
  auto call = MakeCom<TParamValues>();
  call->Set_Value("ПараметрСлой", ComPtr<IUnknown>(QueryAs<IUnknown>(layerParam)));
  call->Set_Value("КоллекцияПараметров", ComPtr<IUnknown>(panel));
  call->Set_Value("Представление", Variant(int32_t{0}));  // printed, not shown: no view
  CreateController("Платформа.ПараметрыОграничений.Параметр.Группировка.ДобавитьПараметр")->Execute(call.Get());
  auto grouping = QueryAs<IParamDescription>(panel->GetPropValue(kGroupParamName).IfUnknown());
  for (const auto& [field, choice] : {std::pair{"КБК", "Ключ"}, {"Год", "Ключ"}, {"Сумма", "Сумма"}})
    QueryAs<IParamDescription>(grouping->GetChildrenMap()->Get(std::string("$GroupClause.") + field))
        ->SetValue(Variant(choice));
  ComPtr<IVariables> result = panel->GetResult();
  panel->Finalize();
  layerParam->Finalize();

  out << "\nСлой расходов, сгруппированный параметром группировки панели «Демо.ГруппировкаРасходов» ("
      << kGroupParamName << " = " << result->Get(kGroupParamName).AsString() << "):\n";
  ComPtr<ILayer> grouped = manager.CreateLayer(Variant(kExpensesAlias));
  grouped->Open(result.Get(), false);
  for (const char* hidden : {"ID", "Вид", "НаименованиеКБК"})
    if (TField* field = grouped->GetData()->FindField(hidden)) field->SetVisible(false);
  grouped->GetData()->SetIndexFieldNames("КБК;Год");
  PrintTable(*grouped, manager.GetEnumStore(), out);
}

constexpr int32_t kDemoYear = 2029;
constexpr double kEditedAmount = 1234567.89;

// A few edits of the expense layer, the same on every run: the lines of the demo year written by
// an earlier run are deleted, one is inserted again, and the first line gets a fixed amount.
// Returns the ID of the edited line.
int64_t EditExpenses(ILayer& layer, std::ostream& out) {
  TStaticSet& data = *layer.GetData();
  data.SetIndexFieldNames("КБК;Год;Вид");
  data.First();  // the earliest year of the first code: never a line of the demo year
  const int64_t firstId = data.FieldByName("ID").AsInteger();
  const std::string firstCode = data.FieldByName("КБК").AsString();
  data.Edit();
  data.FieldByName("Сумма").SetAsFloat(kEditedAmount);
  data.Post();

  int deleted = 0;
  for (data.First(); !data.Eof();) {
    if (data.FieldByName("Год").AsInteger() == kDemoYear) {
      data.Delete();
      ++deleted;
    } else {
      data.Next();
    }
  }
  data.Append();
  layer.GetCustomizer()->SetNewRecordID(&data);
  data.FieldByName("КБК").SetAsString(firstCode);
  data.FieldByName("Год").SetAsInteger(kDemoYear);
  data.FieldByName("Вид").SetAsInteger(1);
  data.FieldByName("Сумма").SetAsFloat(1000000);
  data.Post();
  out << "\nПравки: сумма строки " << firstId << " := " << std::fixed << std::setprecision(2) << kEditedAmount
      << ", удалено строк " << kDemoYear << " года: " << deleted << ", вставлена строка " << kDemoYear << " года\n";
  layer.CommitUpdates(false);
  out << "Изменения сохранены одной транзакцией; ожидающих изменений: " << (layer.GetUpdatesPending() ? "есть" : "нет")
      << "\n";
  return firstId;
}

// The control rules of a layer over its records: how many records got each result, and the
// records whose rules failed with their messages.
void PrintControl(ILayer& layer, std::ostream& out) {
  const bool passed = layer.CheckData();
  TStaticSet& data = *layer.GetData();
  int counts[4] = {};
  std::vector<std::string> failed;
  for (data.First(); !data.Eof(); data.Next()) {
    const int64_t result = data.FieldByName("ControlResult").AsInteger();
    if (result >= 0 && result <= 3) ++counts[result];
    if (result > 1)
      failed.push_back("  " + data.FieldByName("КБК").AsString() + " " + data.FieldByName("Год").AsString() + ": " +
                       std::to_string(result) + " — " + data.FieldByName("ControlMessage").AsString());
  }
  out << "\nКонтрольные соотношения слоя: " << (passed ? "контроль пройден" : "контроль не пройден")
      << " (результат 0 — правил нет: " << counts[0] << ", 1 — выполнены: " << counts[1]
      << ", 2 — предупреждения: " << counts[2] << ", 3 — ошибки: " << counts[3] << ")\n";
  for (const auto& line : failed) out << line << "\n";
}

// The summary layer calculated from the saved expense lines: its formulas compile into operations
// that pump the sums by code and year from the expense layer and work out the share of capital
// expenses.
void PrintSummary(ILayersManager& manager, std::ostream& out) {
  ComPtr<ILayer> summary = manager.CreateLayer(Variant(kSummaryAlias));
  summary->Open(nullptr, true);
  TStaticSet& data = *summary->GetData();
  data.SetIndexFieldNames("КБК;Год");
  out << "\nСлой «" << kSummaryAlias << "» вычислен решателем из слоя «Бюджет.Расходы»: " << data.RecordCount()
      << " строк (итоги по коду и году)\n";
  PrintTable(*summary, manager.GetEnumStore(), out);
  PrintControl(*summary, out);
}

// Whether the summary form matches its sources, checked by the summary-form control (no form).
bool SummaryFormMatches(ILayer& form) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<IUnknown>(&form)));
  params->Set_Value("ПоказыватьФорму", Variant(false));
  CreateController("Платформа.СводныеФормы.КонтролироватьСводнуюФорму")->Execute(params.Get());
  return params->Get_AsBoolean("Результат");
}

// The summary form of the expense lines and the additional expenses: checked as stored, refilled
// from both sources, saved and checked again.
void PrintSummaryForm(ILayersManager& manager, std::ostream& out) {
  ComPtr<ILayer> form = manager.CreateLayer(Variant(kSummaryFormAlias));
  form->Open(nullptr, false);
  out << "\nСводная форма «" << kSummaryFormAlias << "»: сохранено строк " << form->GetData()->RecordCount()
      << ", контроль по источникам: " << (SummaryFormMatches(*form) ? "пройден" : "не пройден") << "\n";
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<IUnknown>(form)));
  CreateController("Платформа.СводныеФормы.ОбновитьДанныеВСводнойФорме")->Execute(params.Get());
  TStaticSet& data = *form->GetData();
  std::map<std::string, std::pair<int, double>> bySource;
  for (data.First(); !data.Eof(); data.Next()) {
    auto& [rows, sum] = bySource[data.FieldByName("Источник").AsString()];
    ++rows;
    sum += data.FieldByName("Сумма").AsFloat();
  }
  form->CommitUpdates(false);
  out << "Обновлена из источников «Бюджет.Расходы» и «Бюджет.ДопРасходы» и сохранена: " << data.RecordCount()
      << " строк\n";
  for (const auto& [source, total] : bySource)
    out << "  " << source << ": " << total.first << " строк на " << std::fixed << std::setprecision(2) << total.second
        << " руб.\n";
  ComPtr<ILayer> saved = manager.CreateLayer(Variant(kSummaryFormAlias));
  saved->Open(nullptr, false);
  out << "Контроль сводной формы после обновления: " << (SummaryFormMatches(*saved) ? "пройден" : "не пройден") << "\n";
}

// The saved expense lines posted into the accounting register, then its balances by code. The
// register's stored movements are rewritten on every run (import type 7), so the balances are
// those of the lines as they are now however often the demo runs.
void PrintRegisterBalances(ILayersManager& manager, std::ostream& out) {
  ComPtr<ILayer> lines = manager.CreateLayer(Variant(kExpensesAlias));
  lines->Open(nullptr, false);
  ComPtr<ILayer> layer = manager.CreateLayer(Variant(kExpenseRegisterAlias));
  ComPtr<ILayerRegister> expenseRegister = QueryAs<ILayerRegister>(layer);
  expenseRegister->ImportData(lines.Get(), 7);
  expenseRegister->ImportData(lines.Get(), 2);
  layer->CommitUpdates(false);
  ComPtr<ILayer> balances = manager.CreateLayer(Variant(kExpenseRegisterAlias));
  balances->Open(nullptr, false);
  TStaticSet& data = *balances->GetData();
  data.SetIndexFieldNames("КБК");
  out << "\nРегистр «" << kExpenseRegisterAlias << "»: проведено строк расходов " << lines->GetData()->RecordCount()
      << ", остатки по кодам (" << data.RecordCount() << "):\n";
  for (data.First(); !data.Eof(); data.Next())
    out << "  " << data.FieldByName("КБК").AsString() << "  " << std::fixed << std::setprecision(2)
        << data.FieldByName("Сумма").AsFloat() << "\n";
  out.unsetf(std::ios::floatfield);
}

// A versioned layer opened without naming a data version reads the rows of the current one.
void PrintCurrentLimits(ILayersManager& manager, std::ostream& out) {
  if (manager.GetLayerID(kLimitsAlias, false) == -1) {
    out << "\nСлоя «" << kLimitsAlias << "» в базе нет: она создана прежней версией демо\n";
    return;
  }
  ComPtr<ILayer> limits = manager.CreateLayer(Variant(kLimitsAlias));
  limits->Open(nullptr, false);
  limits->GetData()->SetIndexFieldNames("КБК");
  out << "\nСлой «" << kLimitsAlias << "» ведётся по версиям данных; открыт в текущей версии "
      << limits->GetContextParams()->Get(kDataVersionParam).AsString() << ", строк: " << limits->GetData()->RecordCount()
      << "\n";
  PrintTable(*limits, manager.GetEnumStore(), out);
}

// With signing set up, the approval's jump signs the line.
void ConnectSigning(IStateWorkflow* workflow, ILayer* expenses) {
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("СхемаСостояний", ComPtr<IUnknown>(workflow));
  params->Set_AsItf("Слой", ComPtr<IUnknown>(expenses));
  CreateController("Платформа.ЭЦП.ПодключитьЭЦПКСхемеСостояний")->Execute(params.Get());
}

// The jump's check text is kept in the history row of the jump.
void PrintSignature(ILayer& reopened, TStaticSet& historyRow, std::ostream& out) {
  out << "Подпись строки: CryptoStatus " << reopened.GetData()->FieldByName("CryptoStatus").AsString() << ", "
      << historyRow.FieldByName("ЭЦПИнфо").AsString() << "\n";
}

// A workflow action over an expense line chosen by its ID, as a script calls it: the first draft
// line is approved, saved with its row of the transition history, and both are read back.
void PrintApproval(ILayersManager& manager, bool signing, std::ostream& out) {
  if (manager.GetLayerID(kTransitionHistoryLayer, false) == -1) {
    out << "\nСлоя «" << kTransitionHistoryLayer << "» в базе нет: она создана прежней версией демо\n";
    return;
  }
  ComPtr<IStateWorkflow> workflow = WorkflowNamed("Расходы");
  ComPtr<ILayer> expenses = manager.CreateLayer(Variant(kExpensesAlias));
  expenses->Open(nullptr, false);
  TStaticSet& data = *expenses->GetData();
  data.SetIndexFieldNames("ID");
  if (!data.Locate(kDocStateField, Variant(int32_t{1}))) {
    out << "\nВсе строки расходов уже утверждены\n";
    return;
  }
  const int64_t id = data.FieldByName("ID").AsInteger();
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("СхемаСостояний", workflow);
  params->Set_AsString("ИДДокументов", std::to_string(id));
  params->Set_AsItf("Слой", expenses);
  if (signing) ConnectSigning(workflow.Get(), expenses.Get());
  CreateController("Платформа.Состояния.Переходы.УтвердитьДокументы")->Execute(params.Get());

  ComPtr<ILayer> reopened = manager.CreateLayer(Variant(kExpensesAlias));
  reopened->Open(nullptr, false);
  reopened->GetData()->Locate("ID", Variant(id));
  ComPtr<IState> state = workflow->GetStateByCode(GetLayerStatefulDocument(reopened.Get(), workflow.Get())->GetStateCode());
  out << "\nДействие «Утвердить» над строкой " << id << " (схема «" << workflow->Get_Name()
      << "»); после повторного открытия её состояние: " << (state ? state->Get_Name() : std::string("нет")) << "\n";
  ComPtr<ILayer> history = manager.CreateLayer(Variant(kTransitionHistoryLayer));
  history->Open(nullptr, false);
  TStaticSet& rows = *history->GetData();
  rows.SetIndexFieldNames("ID");
  rows.Last();  // the row this approval wrote: new rows take growing IDs
  if (rows.IsEmpty()) return;
  out << "История переходов: " << rows.FieldByName("НазваниеНачальногоСостояния").AsString() << " -> "
      << rows.FieldByName("НазваниеКонечногоСостояния").AsString() << ", пользователь "
      << rows.FieldByName("ЛогинПользователя").AsString() << "\n";
  if (signing) PrintSignature(*reopened, rows, out);
}

void ListNames(const char* title, const std::vector<std::string>& names, std::ostream& out) {
  out << title << " (" << names.size() << "):\n";
  for (const auto& name : names) out << "  " << name << "\n";
}

// The slots the start-up leaves empty: those of the subsystems not built yet (and, in a run
// without a window, the screens').
void ListEmptySlots(std::ostream& out) {
  std::vector<std::string> procedures, screens, connections;
  for (const auto& procedure : RegistrationProcedures())
    if (!procedure.run) (IsScreenRegistration(procedure.name) ? screens : procedures).push_back(procedure.name);
  for (const auto& slot : LayerConnectionSlots())
    if (!slot.connect) connections.push_back(slot.name);
  ListNames("Процедуры регистрации, которые пока ничего не регистрируют", procedures, out);
  if (!screens.empty()) ListNames("Процедуры регистрации экранов, пустые в запуске без окна", screens, out);
  ListNames("Места подключения контроллеров к слоям, которые пока пусты", connections, out);
}

}  // namespace

TDemoSession OpenDemoWorkplace(const TDemoOptions& options) {
  TDemoSession session;
  session.created = EnsureDatabase(options.database);
  session.registered = options.login.empty() && RegisterWorkplaceUser(options.database);
  THostProjectOptions projectOptions;
  projectOptions.connection.database = options.database;
  projectOptions.login = options.login;
  // Scripts reach the layers library by its include paths (the generated import controllers do).
  projectOptions.nativeModules = LayersLibraryModulePaths();
  projectOptions.dialogs = options.dialogs;
  session.project = MakeCom<THostProject>(std::move(projectOptions));
  StartMarvesta();
  session.manager = GetLayersManager(static_cast<IRegistry*>(session.project.Get()));
  session.manager->AddUser();
  // The metadata editor library beside the engine's, registered in the project's class registry
  // so that the host frame opens its forms by class ID.
  SetHostClassRegistry(session.project->Root()->CreateNode(kDemoClassRegistry));
  session.classRegistry = std::shared_ptr<const void>(nullptr, [](const void*) { SetHostClassRegistry({}); });
  RegisterServerLibrary(kMetadataEditorsLibrary);
  return session;
}

ComPtr<ILayer> OpenExpenseTotalsByYear(ILayersManager& manager) {
  auto byYear = CoVariables::Create();
  byYear->Set("$GroupBy.Fields", Variant("Год"));
  byYear->Set("$Layer.Сумма.Агрегат", Variant("sum"));
  ComPtr<ILayer> totals = manager.CreateLayer(Variant(kExpensesAlias));
  totals->Open(byYear.Get(), false);
  totals->GetData()->SetIndexFieldNames("Год");
  return totals;
}

void ExportCodeComponents(ILayersManager& manager) {
  ComPtr<ILayer> codes = manager.CreateLayer(Variant("Справочник.КБК"));
  codes->Open(nullptr, false);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(codes));
  params->Set_AsBoolean("ИспользоватьФайловуюСистему", true);
  params->Set_Value("СохранениеКомпонента",
                    Variant(CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ЭкспортДокументаВФайл")));
  CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ВнешнееЧтениеКомпонентов")->Execute(params.Get());
}

void ImportComponentsFolder() {
  auto params = MakeCom<TParamValues>();
  CreateController("Платформа.Синхронизация.ЭкспортИмпорт.Импорт")->Execute(params.Get());
}

void CopyCodesToClipboard(ILayersManager& manager) {
  ComPtr<ILayer> codes = manager.CreateLayer(Variant("Справочник.КБК"));
  codes->Open(nullptr, false);
  auto sync = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  sync->ConnectController("ПолучитьСписокПолей", CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьСвойства"));
  sync->ConnectController("ОбработатьСсылку", CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ПолучитьДанныеПоСсылке"));
  // The set's members are collections of the handbook, as a paste into a layer reads them.
  ComPtr<IController> rootName = CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьИмяКорневогоЭлемента");
  sync->ConnectController("ПолучениеПараметра", MakeCom<TCallbackController>([rootName](IParamValues* params) {
                            params->Set_AsString("ИмяКорневогоЭлемента", "Коллекция");
                            rootName->Execute(params);
                          }));
  auto collection = MakeCom<TParamValues>();
  ComPtr<IController> gather = CreateController("Платформа.Синхронизация.ЭкспортИмпорт.СформироватьНаборДокументов");
  sync->ConnectController("ЭкспортХМЛДокумента", MakeCom<TCallbackController>([&](IParamValues* params) {
                            params->Set_Value("Коллекция", Variant(ComPtr<IParamValues>(collection)));
                            gather->Execute(params);
                          }));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(codes));
  params->Set_AsBoolean("ЭкспортироватьВОдинФайл", true);
  try {
    sync->Export(params.Get());
  } catch (...) {
    sync->Finalize();
    throw;
  }
  sync->Finalize();
  auto put = MakeCom<TParamValues>();
  put->Set_Value("Объект", collection->Get_Value("Документы"));
  CreateController("Платформа.ОперационнаяСистема.ПоместитьОбъектВБуферОбмена")->Execute(put.Get());
}

void PasteDocumentsFromClipboard(ILayersManager& manager) {
  auto get = MakeCom<TParamValues>();
  get->Set_AsInteger("ТипОбъекта", 1);
  CreateController("Платформа.ОперационнаяСистема.ПолучитьОбъектИзБуфераОбмена")->Execute(get.Get());
  ComPtr<ILayer> codes = manager.CreateLayer(Variant("Справочник.КБК"));
  codes->Open(nullptr, false);
  auto sync = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  ConnectStandardSyncHandlers(*sync);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Объект", get->Get_Value("Объект"));
  params->Set_Value("Менеджер", Variant(sync));
  params->Set_Value("Слой", Variant(codes));
  try {
    CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ИмпортСИнтерфейса")->Execute(params.Get());
  } catch (...) {
    sync->Finalize();
    throw;
  }
  sync->Finalize();
}

void RunDemoWorkplace(const TDemoOptions& options, std::ostream& out) {
  TDemoSession session = OpenDemoWorkplace(options);
  out << "База данных рабочего места: " << options.database << (session.created ? " (создана)" : "") << "\n";
  ComPtr<THostProject> project = session.project;
  ComPtr<ILayersManager> manager = session.manager;
  out << "Пользователь: " << project->GetCurrentLogin() << (session.registered ? " (зарегистрирован в базе данных)" : "")
      << ", тип системы: " << SystemProperties().Get("ТипСистемы")
      << ", слоёв в метаданных: " << manager->GetLayerAliases().size() << "\n";
  if (options.verbose) ListEmptySlots(out);
  const bool signing = SetUpDemoSignatures(options.database, *project);
  out << (signing ? "Подписи: база подписей и сертификат в " + DemoSignaturesFolder(options.database)
                  : std::string("Подписи: база данных на сервере, подписывание не настроено"))
      << "\n";

  ComPtr<ILayer> expenses = manager->CreateLayer(Variant(kExpensesAlias));
  ComPtr<ILayerDescription> description = expenses->GetDescription();
  expenses->Open(nullptr, true);  // the calculation reads the names of the lines' codes
  TStaticSet& data = *expenses->GetData();
  data.SetIndexFieldNames("КБК;Год;Вид");
  out << "\nСлой «" << description->Get_Alias() << "» (" << description->Get_Name() << ", таблица "
      << description->GetTableName() << ") создан по алиасу «" << kExpensesAlias << "» и открыт: " << data.RecordCount()
      << " строк\n";
  if (options.verbose) out << data.SQL() << "\n";
  out << "Наименования кодов прочитаны из справочника «Справочник.КБК» при вычислении слоя\n";
  PrintTable(*expenses, manager->GetEnumStore(), out);
  out << "Отметка обработчика из метаданных: "
      << expenses->GetContextParams()->Get("ОтметкаОткрытия").AsString() << "\n";

  ComPtr<ILayer> totals = OpenExpenseTotalsByYear(*manager);
  for (const char* hidden : {"КБК", "Вид", "НаименованиеКБК"})
    if (TField* field = totals->GetData()->FindField(hidden)) field->SetVisible(false);
  out << "\nИтоги по годам (тот же слой, открытый с группировкой по году и суммой):\n";
  PrintTable(*totals, manager->GetEnumStore(), out);

  PrintExpensesByPanel(*manager, out);
  PrintExpensesGroupedByPanel(*manager, out);
  PrintQuartersAndCodes(*manager, out);
  PrintAmendments(*manager, out);
  PrintCodeExchange(*manager, out);
  PrintCodesImport(*manager, PrintCodesExport(*manager, out), out);
  PrintCodeComponents(*manager, out);
  PrintRequestChanges(*manager, out);
  PrintRequestRound(*manager, out);
  TypeCodes(*expenses, out);
  const int64_t editedId = EditExpenses(*expenses, out);
  ComPtr<ILayer> reopened = manager->CreateLayer(Variant(kExpensesAlias));
  reopened->Open(nullptr, true);
  TStaticSet& saved = *reopened->GetData();
  saved.SetIndexFieldNames("ID");
  saved.SetRange({Variant(editedId)}, {Variant(editedId)});
  out << "\nПосле повторного открытия слоя — изменённая строка:\n";
  PrintTable(*reopened, manager->GetEnumStore(), out);
  saved.CancelRange();
  saved.SetIndexFieldNames("Год");
  saved.SetRange({Variant(kDemoYear)}, {Variant(kDemoYear)});
  out << "строки " << kDemoYear << " года:\n";
  PrintTable(*reopened, manager->GetEnumStore(), out);

  PrintBackupCopy(*manager, out);
  PrintAppliedTypeCheck(*manager, out);
  PrintSummary(*manager, out);
  PrintSummaryForm(*manager, out);
  PrintRegisterBalances(*manager, out);
  PrintCurrentLimits(*manager, out);
  PrintApproval(*manager, signing, out);
  PrintAmendmentsTable(*manager, out);
  PrintBalancingTable(*manager, out);
  PrintGeneralBalance(*manager, out);
  PrintImportSchemeController(*manager, out);

  reopened.Reset();
  totals.Reset();
  expenses.Reset();
  description.Reset();
  manager->ReleaseUser();
}

}  // namespace mv
