/*
 * Asks for a name and percentages and stores them as a new indexing operation of the request that
 * the focused column belongs to. The command first checks the selection, the column and the
 * operation binding, then shows the form, and starts changing the layers after a name has been
 * given. Storing depends on current rows: the request is located before its operations are used,
 * and the operation is posted before its property rows are added. The form's inspector rows carry
 * the field names, which come back with the typed values as the property names.
 */
#include "amendments/qt/uTruncTableIndexingDialog.h"

#include <memory>

#include "amendments/uTruncTableCommands.h"
#include "amendments/uTruncTableModel.h"
#include "amendments/uTruncTableUtils.h"
#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uOwnedForm.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

constexpr const char* kAppend = "TAppendOperationInTruncTable";
constexpr const char* kTypesAlias = "Платформа.Поправки.Операции.Типы";
// Serves both as the key of the binding lookups and as the type written into the new operation, so
// the two stay in step.
constexpr int32_t kIndexingType = 2;
constexpr int32_t kIndexingSubType = 2;
// The inspector's row of an editable value.
constexpr int kEditableValueType = 2;
constexpr int kEditableOptions = 3;

// Moves the set to the row found. Callers go on to read that row or its details, so a miss must
// stop them before they use whatever row was current.
void LocateOrFail(TStaticSet& data, const char* field, const Variant& value, const std::string& message) {
  if (!data.Locate(field, value)) throw EBaseException(kAppend, message);
}

// The fields of the list the table describes: name and label with its context macros expanded.
std::vector<std::pair<std::string, std::string>> IndexedFields(ILayer& table, const std::string& list) {
  // Find also moves the description to the field, and the label read after it belongs to that
  // field. Blank items and names the table does not describe are dropped: "A, ,X" with X
  // undescribed gives A alone.
  ComPtr<ILayerFieldsDescription> fields = table.GetDescription()->Fields();
  ComPtr<IVariables> context = table.GetExtendedContext();
  std::vector<std::pair<std::string, std::string>> found;
  for (const std::string& item : SplitText(list, ',')) {
    const std::string name = Trim(item);
    if (name.empty() || !fields->Find(name)) continue;
    std::string label = fields->Get_DisplayLabel();
    // The macros are expanded in the local string, so the description keeps its label as it was.
    ExpandContextMacros(label, context.Get());
    found.emplace_back(name, label);
  }
  return found;
}

}  // namespace

// Row 0 of the inspector is the read-only heading and the fields follow from row 1 in the order
// given. Percentages() counts on this layout, so a further heading row would have to be skipped
// there too.
TIndexingForm::TIndexingForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  SetCaption("Введите имя операции и проценты индексации");
  SetPosition(TPosition::poScreenCenter);
  Widget()->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  Widget()->setFixedSize(300, 220);
  nameEdit = new TEdit(this);
  nameEdit->SetName("OpEdit");
  nameEdit->SetBounds(10, 10, 280, 20);
  inspector = new TParamsObjectInspector(this);
  inspector->SetName("POI");
  inspector->SetBounds(10, 40, 280, 140);
  inspector->SetSplitSize(140);
  TParamsProperty& header = inspector->AddRow();
  header.SetTab("Indexes");
  header.SetName("Индексы");
  header.SetReadOnly(true);
  for (const auto& [field, label] : fields) {
    TParamsProperty& row = inspector->AddRow();
    // The tab holds the field's name, which the user's label cannot replace, because it is what
    // Percentages() returns as the key.
    row.SetTab(field);
    row.SetName(label);
    row.SetLevel(1);
    row.SetValue("0");
    row.SetValueType(kEditableValueType);
    row.SetOptions(kEditableOptions);
  }
  okButton = new TButton(this);
  okButton->SetBounds(10, 190, 75, 25);
  okButton->SetCaption("OK");
  okButton->SetModalResult(mrOk);
  okButton->OnClick = [this](TControl&) { SetModalResult(mrOk); };
  okButton->SetDefault(true);
  cancelButton = new TButton(this);
  cancelButton->SetBounds(180, 190, 75, 25);
  cancelButton->SetCaption("Cancel");
  cancelButton->SetModalResult(mrCancel);
  cancelButton->OnClick = [this](TControl&) { SetModalResult(mrCancel); };
  cancelButton->SetCancel(true);
}

std::vector<std::pair<std::string, std::string>> TIndexingForm::Percentages() const {
  std::vector<std::pair<std::string, std::string>> percentages;
  // Starts after the heading row: fields A and B sit in rows 1 and 2. With no fields the result is
  // empty. The values are passed on as text, with no check that they are numbers.
  for (int i = 1; i < inspector->RowCount(); ++i) {
    TParamsProperty& row = inspector->Row(i);
    percentages.emplace_back(row.Tab(), row.Value());
  }
  return percentages;
}

void TAppendIndexingOperationInTruncTable::Execute(IParamValues* params) {
  CheckRequiredParams(kAppend, params, {"Поправки", "ОписанияОпераций", "Таблица", "ИмяПоля", "СписокПолейИндексации", "Грид"});
  TCoolGrid& grid = *ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid");
  if (!grid.HasSelection())
    throw EBaseException(kAppend, "Нет выделенных записей, создание операции индексации отменено");
  // Set before the remaining checks, so a quiet return or a later error leaves the answer false;
  // it turns true after the commit. The selection error above comes earlier and leaves the
  // parameter untouched.
  params->Set_AsBoolean("Результат", false);
  ComPtr<ILayer> requests = RequiredLayerParam(kAppend, params, "Поправки");
  ComPtr<ILayer> bindings = RequiredLayerParam(kAppend, params, "ОписанияОпераций");
  ComPtr<ILayer> table = RequiredLayerParam(kAppend, params, "Таблица");
  ComPtr<ILayer> types;
  // A failed creation is swallowed here so that it and a null layer are reported by the one error
  // below, which names the alias.
  try {
    types = RequiredLayersManager(kAppend)->CreateLayer(Variant(kTypesAlias));
  } catch (const EBaseException&) {
  }
  if (!types)
    throw EBaseException(kAppend, std::string("TAppendOperationInTruncTable: внутренняя ошибка не могу получить слой: ") + kTypesAlias);
  types->Open(nullptr, true);
  TStaticSet& bound = TableData(*bindings, "TAppendOperationInTruncTable.Perform", "OpersDef.Data (ОписанияОпераций)");
  const std::string alias = table->GetDescription()->Get_Alias();
  ComPtr<ILayerFieldsDescription> fields = table->GetDescription()->Fields();
  const std::string field = params->Get_AsString("ИмяПоля");
  const int64_t operationID = OperIDOfColumn(*fields, field);
  const int64_t requestID = ModifIDOfColumn(*fields, field);
  // -1 stands for a column that has no operation or no request, which is no error for the user and
  // ends the command quietly.
  if (operationID == -1 || requestID == -1) return;
  // The flag is read from the row the fields description stands on, so nothing that moves the
  // description may be put before this check.
  if (fields->FieldByName("ReadOnly").AsInteger() != ReadOnlyCode::Editable) return;
  // The values in the array follow the order of the field names in the key. The row found here
  // decides which binding the parameters below belong to.
  LocateOrFail(bound, "ТипОперации;АлиасСлоя", Variant::MakeArray({Variant(kIndexingType), Variant(alias)}),
               "TAppendOperationInTruncTable: не найдена привязка операций к слою " + alias);
  std::string source = alias;
  TStaticSet& parameters = *bindings->GetDetail("Параметры", false, false)->GetData();
  // The table's own alias is the default and a "Данные.Источник" parameter replaces it. This has
  // to be read before the bindings are located again further down, which moves them to another
  // row.
  if (parameters.Locate("ИмяПараметра", Variant("Данные.Источник")))
    source = parameters.FieldByName("ЗначениеПараметра").AsString();
  auto form = MakeOwnedForm<TIndexingForm>(IndexedFields(*table, params->Get_AsString("СписокПолейИндексации")));
  const bool confirmed = form->ShowModal() == mrOk;
  // Cancelling and confirming without a name both give an empty string and so the same error. No
  // operation has been added by then.
  const std::string name = confirmed ? form->nameEdit->Text().toStdString() : std::string();
  if (name.empty()) throw EBaseException(kAppend, kOperationNameCancelled);
  // The "Операции" detail is taken from the current request, so the request must be found first.
  LocateOrFail(*requests->GetData(), "ИД", Variant(requestID),
               "TAppendOperationInTruncTable: не найдена поправка: ИД=" + std::to_string(requestID));
  ComPtr<ILayer> operations = requests->GetDetail("Операции", false, false);
  TStaticSet& ops = *operations->GetData();
  LocateOrFail(ops, "ИД", Variant(operationID), "TAppendOperationInTruncTable: не найдена операция: ИД=" + std::to_string(operationID));
  // The column's operation was just located, so there is at least one row to read. If the last
  // operation has number 4, the new one gets 5.
  ops.Last();
  const int32_t number = static_cast<int32_t>(ops.FieldByName("НомерОперации").AsInteger()) + 1;
  // Runs before the append, so the new row is not among those it sees.
  RenumberOperations(ops, "НомерОперации", number);
  // The operation is stored under the source alias, which can differ from the table's, so a
  // binding of the indexing type must exist for that alias too.
  if (!bound.Locate("ТипОперации;АлиасСлоя", Variant::MakeArray({Variant(kIndexingType), Variant(source)}),
                    LocateOptions{true, false}))
    throw EBaseException(kAppend, "TAppendOperationInTruncTable: внутренняя ошибка");
  ops.Append();
  ops.FieldByName("НомерОперации").SetAsInteger(number);
  ops.FieldByName("ТипОперации").SetAsInteger(kIndexingType);
  ops.FieldByName("Слой_Алиас").SetAsString(source);
  ops.FieldByName("ИмяОперации").SetAsString(name);
  ops.FieldByName("ПодТипОперации").SetAsInteger(kIndexingSubType);
  // The operation row is posted before its properties are opened, so that they are added under the
  // new operation.
  ops.Post();
  TStaticSet& properties = *operations->GetDetail("Свойства", false, false)->GetData();
  // Fields the user did not touch are stored as well: A left alone and B set to 5 give the rows
  // A=0 and B=5.
  for (const auto& [indexed, value] : form->Percentages()) {
    properties.Append();
    properties.FieldByName("Имя").SetAsString(indexed);
    properties.FieldByName("Значение").SetAsString(value);
    properties.Post();
  }
  operations->CommitUpdates(false);
  params->Set_AsBoolean("Результат", true);
  params->Set_Value("ЗаявкаИД", Variant(requestID));
  // Taken after the commit from the row the set still stands on, which is the operation just
  // added.
  params->Set_Value("ОперИД", ops.FieldByName("ИД").Value());
}

void RegisterTruncTableIndexingDialog() {
  ControllersFactory()->Registrator()->RegisterInstance("РеестрПоправок.ТаблицаПоправок.ДобавитьОперациюИндексации",
                                                        MakeCom<TAppendIndexingOperationInTruncTable>());
}

}  // namespace mv
