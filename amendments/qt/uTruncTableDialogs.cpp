/*
 * Builds three small modal forms in code and wraps them in two controllers and one plain function.
 * A controller shows its form, waits for the modal result, reads the edits while the form is still
 * alive, and writes the answers into the caller's parameters. Anything but mrOk becomes an
 * exception, so callers need no separate cancelled state. The new-request controller also keeps an
 * opened accounts layer, shared by its lookup of a typed code and its handbook window.
 * RegisterTruncTableDialogs must run before the controllers can be created by name or the
 * operation command can ask for a name.
 */
#include "amendments/qt/uTruncTableDialogs.h"

#include <algorithm>
#include <memory>

#include "amendments/uTruncTableCommands.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/controls/uOwnedForm.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "ui/layer/forms/uLayerHandbookForm.h"

namespace mv {

namespace {

constexpr const char* kInitDialog = "TInitFormAppendModificationInTruncTable";
constexpr const char* kAccountsAlias = "Платформа.СправочникЛицевыхСчетов";

// The form is passed to each control's constructor, and the coordinates are relative to it. A null
// name leaves the control unnamed, as labels and buttons are here.
template <class Control>
Control* Place(TWinControl* form, const char* name, int left, int top, int width, int height) {
  auto* control = new Control(form);
  if (name) control->SetName(name);
  control->SetBounds(left, top, width, height);
  return control;
}

void AddLabel(TWinControl* form, const char* text, int left, int top, int width, int height) {
  Place<TLabel>(form, nullptr, left, top, width, height)->Label()->setText(QString::fromUtf8(text));
}

TButton* AddButton(TForm* form, const char* caption, int result, int left, int top, int width, int height) {
  auto* button = Place<TButton>(form, nullptr, left, top, width, height);
  button->SetCaption(QString::fromUtf8(caption));
  button->SetModalResult(result);
  // A button closes the dialog by giving the form its modal result. With mrNone no handler is set,
  // so the button leaves the dialog open and its OnClick is free for the caller, as "..." needs.
  if (result != mrNone) button->OnClick = [form, result](TControl&) { form->SetModalResult(result); };
  button->SetDefault(result == mrOk);
  button->SetCancel(result == mrCancel);
  return button;
}

// A tool window of the given client size, centred on the screen.
void ShapeToolWindow(TForm& form, const char* caption, int width, int height) {
  form.SetCaption(QString::fromUtf8(caption));
  form.SetPosition(TPosition::poScreenCenter);
  // Qt hides a visible widget when its window flags change, so this belongs in the constructor,
  // before the form is shown. CustomizeWindowHint switches off the default decorations, leaving
  // just the title and the close button named here.
  form.Widget()->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  form.Widget()->setFixedSize(width, height);
}

std::string TextOf(const TEdit& edit) { return edit.Text().toStdString(); }

}  // namespace

int64_t AccountCodeOfMaskText(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != '.') digits += c == ' ' ? '0' : c;
  // The emptiness test is needed on its own, because all_of is true for an empty string.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw EIllegalArgumentException(kInitDialog, "Лицевой счет заявки: \"" + text + "\" не является целым числом");
  return WholeNumberOf("Лицевой счет заявки", digits);
}

TAppendModificationForm::TAppendModificationForm() {
  ShapeToolWindow(*this, "Создание заявки", 220, 170);
  AddLabel(this, "Основание заявки", 10, 10, 200, 15);
  reasonEdit = Place<TEdit>(this, "ZaEdit", 10, 25, 200, 20);
  AddLabel(this, "Имя операции", 10, 50, 200, 15);
  operationEdit = Place<TEdit>(this, "OpEdit", 10, 65, 200, 20);
  AddLabel(this, "Лицевой счет заявки", 10, 90, 200, 15);
  accountEdit = Place<TEdit>(this, "facEdit", 10, 105, 180, 20);
  // Digits (or a sign) only, in the account's groups; anything else is refused as it is typed.
  accountEdit->Edit()->setInputMask(kAccountMask);
  // The text is set after the mask, so it is laid out in the mask's groups. Every position starts
  // with a digit, and an untouched field reads as code 0, which still has to pass the handbook
  // check.
  accountEdit->SetText(kAccountTemplate);
  chooseButton = AddButton(this, "...", mrNone, 190, 105, 20, 20);
  okButton = AddButton(this, "OK", mrOk, 10, 135, 75, 25);
  cancelButton = AddButton(this, "Cancel", mrCancel, 135, 135, 75, 25);
}

TOperationNameForm::TOperationNameForm() {
  ShapeToolWindow(*this, "Введите имя операции", 220, 75);
  nameEdit = Place<TEdit>(this, "OpEdit", 10, 10, 200, 20);
  okButton = AddButton(this, "OK", mrOk, 10, 40, 75, 25);
  cancelButton = AddButton(this, "Cancel", mrCancel, 135, 40, 75, 25);
}

TUserAgreementForm::TUserAgreementForm() {
  ShapeToolWindow(*this, "  Внимание!", 280, 95);
  AddLabel(this, "При выполнении этого действия несохраненные", 10, 10, 260, 15);
  AddLabel(this, "данные будут утеряны. Продолжить?", 10, 35, 260, 15);
  okButton = AddButton(this, "OK", mrOk, 10, 60, 125, 25);
  cancelButton = AddButton(this, "Cancel", mrCancel, 145, 60, 125, 25);
}

std::string AskOperationName() {
  auto form = MakeOwnedForm<TOperationNameForm>();
  // A cancelled dialog and a confirmed empty name both end as an empty string, and so as the same
  // exception.
  const bool confirmed = form->ShowModal() == mrOk;
  const std::string name = confirmed ? TextOf(*form->nameEdit) : std::string();
  if (name.empty()) throw EBaseException("TAppendOperationInTruncTable", kOperationNameCancelled);
  return name;
}

// The layer is stored in the member only after it has opened. If creating or opening it throws,
// the member stays empty and the next call starts over instead of using a half-prepared layer.
ILayer& TInitFormAppendModificationInTruncTable::Accounts() {
  if (accounts_) return *accounts_;
  ComPtr<ILayer> accounts = RequiredLayersManager(kInitDialog)->CreateLayer(Variant(kAccountsAlias));
  accounts->GetCustomizer()->SetEditMode(0);
  ComPtr<IVariables> variables = CoVariables::Create();
  // The variables are filled before Open because they are handed to it; changing them needs a new
  // opening of the layer.
  variables->Set("$Layer.DATECLOSE", Variant("1"));
  variables->Set("$Layer.DATECLOSE.Ограничение", Variant("null"));
  accounts->Open(variables.Get(), true);
  accounts_ = accounts;
  return *accounts_;
}

void TInitFormAppendModificationInTruncTable::CheckAccountCode(int64_t code) {
  if (!Accounts().GetData()->Locate("Код", Variant(code)))
    throw EBaseException(kInitDialog, "Лицевой счет с кодом " + std::to_string(code) + " отсутствует в справочнике");
}

// The handbook works on the same layer object that is read afterwards, so the row current when it
// returns 1 supplies the code. Any other result leaves the typed account as it was.
void TInitFormAppendModificationInTruncTable::ChooseAccount(TEdit& accountEdit) {
  TFocusGuard focus;
  auto handbook = MakeCom<TfLayerHandbookForm>();
  ILayer& accounts = Accounts();
  if (handbook->ShowHandbook(&accounts, nullptr) == 1)
    accountEdit.SetText(QString::fromStdString(accounts.GetData()->FieldByName("Код").DisplayText()));
}

void TInitFormAppendModificationInTruncTable::Execute(IParamValues* params) {
  auto form = MakeOwnedForm<TAppendModificationForm>();
  // The handler holds this controller and a bare pointer to the edit. Both are valid for as long
  // as the form can be clicked, which is within this call.
  form->chooseButton->OnClick = [this, edit = form->accountEdit](TControl&) { ChooseAccount(*edit); };
  if (form->ShowModal() != mrOk) throw EBaseException(kInitDialog, "Создание заявки отменено.");
  const int64_t code = AccountCodeOfMaskText(TextOf(*form->accountEdit));
  params->Set_Value("ЛСЗаявки", Variant(code));
  // The account is checked ahead of the names, so a request with both an unknown account and an
  // empty name reports the account. By then "ЛСЗаявки" is already set, so a caller must not take
  // its presence for success.
  CheckAccountCode(params->Get_Value("ЛСЗаявки").AsInt64Or(0));
  params->Set_AsString("СписокПоправок", "2");
  const std::string reason = TextOf(*form->reasonEdit);
  const std::string operation = TextOf(*form->operationEdit);
  if (reason.empty()) throw EBaseException(kInitDialog, "Создание заявки отменено: не указано имя заявки.");
  if (operation.empty()) throw EBaseException(kInitDialog, "Создание заявки отменено: не указано имя операции.");
  params->Set_AsString("ИмяПоправки", reason);
  params->Set_AsString("ИмяОперации", operation);
}

void TRequestUserAgreementController::Execute(IParamValues* params) {
  const std::string self = "TRequestUserAgreementController";
  CheckRequiredParams(self, params, {"Таблица"});
  TStaticSet& data = TableData(*RequiredLayerParam(self, params, "Таблица"), self + ".Perform", "Таблица.Data");
  // Without pending changes "Результат" stays unwritten, so a caller has to read its absence as
  // leave to go on.
  if (!data.UpdatesPending()) return;
  // False is written before the question, so after a refusal the parameters still say no even
  // though the method leaves by an exception.
  params->Set_AsBoolean("Результат", false);
  auto form = MakeOwnedForm<TUserAgreementForm>();
  if (form->ShowModal() != mrOk) throw EBaseException(self, "Сохраните данные и повторите прерванную операцию.");
  params->Set_AsBoolean("Результат", true);
}

// Each controller is registered as one ready object, which is what lets the opened accounts layer
// last from one request dialog to the next.
void RegisterTruncTableDialogs() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.ИнициализироватьДиалогДобавлениеПоправки",
                                MakeCom<TInitFormAppendModificationInTruncTable>());
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.ЗапроситьПодтверждениеДействийПользователей",
                                MakeCom<TRequestUserAgreementController>());
  SetOperationNameAsker(&AskOperationName);
}

}  // namespace mv
