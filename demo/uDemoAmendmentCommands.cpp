#include "demo/uDemoAmendmentCommands.h"

#include "amendments/uTruncTableModel.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uStateWorkflowItf.h"
#include "workflow/states/uLayerStatefulDocument.h"
#include "workflow/states/uStatesWorkflowFactory.h"

namespace mv {

namespace {

constexpr const char* kTruncTable = "РеестрПоправок.ТаблицаПоправок.";
// The operations the window adds are additions to the lines (the table's binding of type 2).
constexpr int32_t kAdditionType = 2;

constexpr const char* kSelf = "TAmendmentCommandButtons";
// The workflow of the requests and its actions that accept and reject one.
constexpr const char* kRequestsWorkflow = "Заявки";
constexpr const char* kAcceptAction = "Принять заявку";
constexpr const char* kRejectAction = "Отклонить заявку";

void Execute(const std::string& name, TParamValues& params) {
  CreateController(std::string(kTruncTable) + name)->Execute(&params);
}

// A command of the table's own controller on the focused column's operation or block.
auto ColumnCommand(const char* controller, int32_t shift) {
  return [controller, shift](TParamValues& params) {
    params.Set_Value("ТипОперации", Variant(kAdditionType));
    params.Set_Value("Смещение", Variant(shift));
    Execute(controller, params);
    return QString();
  };
}

// The request asked for in the table's dialog, added with its first operation; its account is
// always written, as the requests of the register carry one.
QString AppendRequest(TParamValues& params) {
  Execute("ИнициализироватьДиалогДобавлениеПоправки", params);
  params.Set_AsBoolean("ПроставитьЛС", true);
  Execute("ДобавитьПоправку", params);
  return "Заявка «" + QString::fromStdString(params.Get_AsString("ИмяПоправки")) + "» добавлена";
}

ComPtr<IStateWorkflow> RequestsWorkflow() {
  ComPtr<IStateWorkflow> workflow = WorkflowNamed(kRequestsWorkflow);
  if (!workflow) throw EBaseException(kSelf, "Схема состояний заявок не зарегистрирована");
  return workflow;
}

// The state of the focused column's request as stored after the action: an action that found no
// jump from it leaves it as it was, which the line then says.
QString StateOfColumnRequest(TParamValues& params, IStateWorkflow& workflow) {
  ComPtr<ILayer> table = params.Get_Value("Таблица").AsInterface<ILayer>();
  ComPtr<ILayer> requests = params.Get_Value("Поправки").AsInterface<ILayer>();
  const int64_t id = ModifIDOfBlockColumn(*table->GetDescription()->Fields(), params.Get_AsString("ИмяПоля"));
  TStaticSet& data = *requests->GetData();
  if (id == -1 || !data.Locate("ИД", Variant(id))) return "Столбец не относится ни к одной заявке";
  ComPtr<IState> state = workflow.GetStateByCode(static_cast<int32_t>(data.FieldByName(kDocStateField).AsInteger()));
  return "Заявка " + QString::fromStdString(data.FieldByName("Номер").AsString()) + ": " +
         (state ? QString::fromStdString(state->Get_Name()) : QString("без состояния"));
}

// The requests' workflow action over the focused column's request, through the table's command.
auto RequestAction(const char* actionName, bool accepting) {
  return [actionName, accepting](TParamValues& params) {
    ComPtr<IStateWorkflow> workflow = RequestsWorkflow();
    ComPtr<IAction> action = workflow->GetActionByName(actionName);
    if (!action)
      throw EBaseException(kSelf, std::string("Действие «") + actionName + "» схемы «" + kRequestsWorkflow + "» не найдено");
    params.Set_Value("Заявки", params.Get_Value("Поправки"));
    params.Set_AsString("ТекущееПоле", params.Get_AsString("ИмяПоля"));
    params.Set_AsBoolean("Значение", accepting);
    params.Set_AsItf("ДействиеУтвердить", action);
    Execute("УстановитьПринятиеЗаявки", params);
    return StateOfColumnRequest(params, *workflow);
  };
}

ComPtr<ILayer> LayerOf(TParamValues& params, const char* name) { return params.Get_Value(name).AsInterface<ILayer>(); }

// A parameter of the lines' addition binding ("Маппинг.Ключи", "Маппинг.Параметры").
std::string BindingParameter(TParamValues& params, const std::string& name) {
  ComPtr<ILayer> bindings = LayerOf(params, "ОписанияОпераций");
  const std::string alias = LayerOf(params, "Таблица")->GetDescription()->Get_Alias();
  if (!bindings->GetData()->Locate("ТипОперации;АлиасСлоя", Variant::MakeArray({Variant(kAdditionType), Variant(alias)})))
    throw EBaseException(kSelf, "Нет привязки операций добавления к слою " + alias);
  TStaticSet& parameters = *bindings->GetDetail("Параметры", false, false)->GetData();
  if (!parameters.Locate("ИмяПараметра", Variant(name)))
    throw EBaseException(kSelf, "У привязки операций к слою " + alias + " нет параметра " + name);
  return parameters.FieldByName("ЗначениеПараметра").AsString();
}

// The lines marked in the grid, named in the operation's rows by their keys (line field = row
// field of `keys`) and stored at once: the computation reads the rows back.
void NameMarkedLines(TParamValues& params, int64_t requestID, int64_t operationID, const std::string& keys) {
  Execute("ПолучитьИДВыделенныхЗаписей", params);
  ComPtr<ILayer> requests = LayerOf(params, "Поправки");
  if (!requests->GetData()->Locate("ИД", Variant(requestID)))
    throw EBaseException(kSelf, "Не найдена заявка: ИД=" + std::to_string(requestID));
  ComPtr<ILayer> operations = requests->GetDetail("Операции", false, false);
  if (!operations->GetData()->Locate("ИД", Variant(operationID)))
    throw EBaseException(kSelf, "Не найдена операция: ИД=" + std::to_string(operationID));
  ComPtr<ILayer> rows = operations->GetDetail("ОписаниеОперации", false, false);
  rows->GetCustomizer()->SetEditMode(1);
  const std::vector<TNamePair> pairs = ReadMappingPairs(kSelf, keys);
  TStaticSet& lines = *LayerOf(params, "Таблица")->GetData();
  TStaticSet& named = *rows->GetData();
  TPositionGuard position(lines);
  for (const std::string& id : SplitText(params.Get_AsString("СписокИД"), ',')) {
    if (Trim(id).empty() || !lines.Locate("ID", Variant(WholeNumberOf(kSelf, Trim(id))))) continue;
    named.Append();
    for (const TNamePair& pair : pairs) named.FieldByName(pair.value).SetValue(lines.FieldByName(pair.name).Value());
    named.Post();
  }
  rows->CommitUpdates(false);
}

}  // namespace

TAmendmentCommandButtons::TAmendmentCommandButtons(TToolBar& bar, IAmendmentCommandsHost& host) : host_(host) {
  Add(bar, kAppendRequestButtonName, "Добавить заявку…", "Добавить заявку с её первой операцией",
      "Кнопка_ДобавитьПоправку", &AppendRequest);
  Add(bar, kAcceptRequestButtonName, "Принять заявку", "Принять заявку столбца", "Кнопка_ПринятьЗаявку",
      RequestAction(kAcceptAction, true));
  Add(bar, kRejectRequestButtonName, "Отклонить заявку", "Отклонить заявку столбца", "Кнопка_ОтменитьЗаявку",
      RequestAction(kRejectAction, false));
  Add(bar, kIndexingButtonName, "Индексация…", "Проиндексировать отмеченные строки после операции столбца",
      "Кнопка_ДобавитьОперациюИндексации", [this](TParamValues& params) { return AppendIndexing(params); });
  Add(bar, kAppendOperationButtonName, "Добавить операцию…", "Добавить операцию в конец заявки столбца",
      "Кнопка_ДобавитьОперацию", ColumnCommand("ДобавитьОперацию", 0));
  Add(bar, kDeleteOperationButtonName, "Удалить операцию", "Удалить операцию столбца", "Кнопка_УдалитьОперацию",
      ColumnCommand("УдалитьОперацию", 0));
  Add(bar, kOperationLeftButtonName, "Операция ◀", "Поставить операцию столбца перед предыдущей",
      "Кнопка_ОперацияВлево", ColumnCommand("ПереместитьОперацию", -1));
  Add(bar, kOperationRightButtonName, "Операция ▶", "Поставить операцию столбца после следующей",
      "Кнопка_ОперацияВправо", ColumnCommand("ПереместитьОперацию", 1));
  Add(bar, kRequestLeftButtonName, "Заявка ◀", "Поставить заявку столбца перед предыдущей", "Кнопка_ПоправкаВлево",
      ColumnCommand("ПереместитьПоправку", -1));
  Add(bar, kRequestRightButtonName, "Заявка ▶", "Поставить заявку столбца после следующей", "Кнопка_ПоправкаВправо",
      ColumnCommand("ПереместитьПоправку", 1));
}

void TAmendmentCommandButtons::Add(TToolBar& bar, const char* name, const QString& caption, const QString& hint,
                                   const char* parameter, TCommand command) {
  auto* button = new TToolBarButton(&bar);
  button->SetName(name);
  button->SetCaption(caption);
  button->SetHint(hint);
  button->SetEnabled(false);
  button->OnClick = [this, command = std::move(command)](TControl&) { Run(command); };
  commands_.push_back({parameter, button, MakeCom<TControlView>(button, false)});
}

void TAmendmentCommandButtons::Refresh() {
  try {
    ComPtr<TParamValues> params = host_.TableParams();
    params->Set_AsString("ИмяПоля", host_.FocusedField());
    // The requests layer stands for the document's version: it tells what may be inserted and
    // deleted.
    params->Set_Value("ВерсияДокумента", params->Get_Value("Поправки"));
    for (const Command& command : commands_)
      params->Set_Value(command.parameter, Variant(ComPtr<IUnknown>(ComPtr<IView>(command.view))));
    Execute("ОбновитьКнопки", *params);
  } catch (const std::exception& e) {
    for (const Command& command : commands_) command.button->SetEnabled(false);
    host_.ShowStatus(e.what());
  }
}

// The command acts on stored rows and the table is shown again: typed amounts not saved go, so
// the table's question comes first.
void TAmendmentCommandButtons::Run(const TCommand& command) {
  const std::string field = host_.FocusedField();
  QString said;
  try {
    ComPtr<TParamValues> params = host_.TableParams();
    if (ComPtr<ILayer> table = params->Get_Value("Таблица").AsInterface<ILayer>()) table->GetData()->CheckBrowseMode();
    Execute("ЗапроситьПодтверждениеДействийПользователей", *params);
    params->Set_AsString("ИмяПоля", field);
    said = command(*params);
  } catch (const std::exception& e) {
    host_.ShowStatus(e.what());
    return;
  }
  if (host_.Reload(field) && !said.isEmpty()) host_.ShowStatus(said);
}

}  // namespace mv

namespace mv {

// The operation stored by the table's command, its lines named; the table is shown again so that
// the operation has its column, its amounts are computed there from the operations before it and
// stored as its rows.
QString TAmendmentCommandButtons::AppendIndexing(TParamValues& params) {
  params.Set_Value("Грид", Variant(ComPtr<IUnknown>(host_.GridView())));
  params.Set_AsString("СписокПолейИндексации", params.Get_AsString("ПолеСуммы"));
  Execute("ДобавитьОперациюИндексации", params);
  if (!params.Get_AsBoolean("Результат")) return QString();
  const int64_t requestID = params.Get_Value("ЗаявкаИД").AsInt64Or(-1);
  const int64_t operationID = params.Get_Value("ОперИД").AsInt64Or(-1);
  const std::string keys = BindingParameter(params, "Маппинг.Ключи");
  const std::string sums = BindingParameter(params, "Маппинг.Параметры");
  NameMarkedLines(params, requestID, operationID, keys);
  if (!host_.Reload(params.Get_AsString("ИмяПоля"))) return QString();
  ComPtr<TParamValues> computed = host_.TableParams();
  computed->Set_AsString("МаппингКлючи", keys);
  computed->Set_AsString("МаппингСуммы", sums);
  computed->Set_AsString("СписокОпераций", "");
  computed->Set_Value("ОписаниеОпераций", computed->Get_Value("ОписанияОпераций"));
  computed->Set_Value("ТекЗаявкаИД", Variant(requestID));
  computed->Set_Value("ОперИД", Variant(operationID));
  computed->Set_AsBoolean("Сохранять", false);
  Execute("ВычислитьСуммыОперацииИндексации", *computed);
  // A refused save raises: the window then keeps the computed amounts pending, to be saved again.
  host_.SaveAmounts();
  return "Операция индексации рассчитана и сохранена";
}

}  // namespace mv
