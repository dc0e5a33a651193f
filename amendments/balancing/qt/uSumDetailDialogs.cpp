/*
 * Lets the user pick a sum and read its breakdown, and colours the remainder column of a balance
 * grid. The detail controller takes the data set from the grid, turns the text parameters into a
 * TSumDetailScope and gives both to ShowSumDetail, which runs two modal dialogs with SumDetailText
 * between them. Grid colouring is separate from that: DressBalanceGrid wraps the colour callback
 * already on the grid.
 */
#include "amendments/balancing/qt/uSumDetailDialogs.h"

#include <memory>
#include <optional>

#include "amendments/balancing/uGeneralBalance.h"
#include "amendments/uTruncTableModel.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uOwnedForm.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

constexpr const char* kName = "TGetDetailSummController";
constexpr const char* kRemainderField = "Остаток";

void MakeFixedDialog(TForm& form, const QString& caption, int width, int height) {
  form.SetCaption(caption);
  form.SetPosition(TPosition::poScreenCenter);
  form.Widget()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  form.Widget()->setFixedSize(width, height);
}

// An empty value reads none (a request without an assembly).
std::optional<int64_t> WholeNumberParam(IParamValues& params, const char* name) {
  const std::string text = Trim(params.Get_AsString(name));
  if (text.empty()) return std::nullopt;
  // The parameter's name goes into the error source, so a failure shows which of the numbers was
  // wrong.
  return WholeNumberOf(std::string(kName) + ": " + name, text);
}

TSumDetailScope ReadScope(IParamValues& params) {
  TSumDetailScope scope;
  scope.otherAmendments = ReadIDList(std::string(kName) + ": ПоправкиИД", params.Get_AsString("ПоправкиИД"));
  // An empty amendment or request number becomes 0, while the assembly code stays optional, so
  // that "no assembly" remains distinct from code 0.
  scope.amendmentID = WholeNumberParam(params, "ПоправкаИД").value_or(0);
  scope.requestID = WholeNumberParam(params, "ЗаявкаИД").value_or(0);
  scope.assemblyCode = WholeNumberParam(params, "КодСборки");
  scope.beforeAndAfter = params.Get_AsBoolean("ДоИПосле");
  return scope;
}

}  // namespace

TSumDetailChoiceForm::TSumDetailChoiceForm(bool beforeAndAfter) {
  MakeFixedDialog(*this, "Выберите сумму для детализации", 250, 200);
  choices = new TComboBox(this);
  // With typing switched off, the text handed on is one of the SumDetailChoices items.
  choices->Combo()->setEditable(false);
  choices->SetBounds(20, 8, 210, 25);
  for (const std::string& item : SumDetailChoices(beforeAndAfter)) choices->Items().Add(QString::fromStdString(item));
  // The first item is preselected, so OK pressed at once gives a valid choice.
  choices->SetItemIndex(0);
  okButton = new TButton(this);
  okButton->SetBounds(20, 170, 75, 25);
  okButton->SetCaption("OK");
  okButton->SetModalResult(mrOk);
  okButton->OnClick = [this](TControl&) { SetModalResult(mrOk); };
  okButton->SetDefault(true);
  cancelButton = new TButton(this);
  cancelButton->SetBounds(155, 170, 75, 25);
  cancelButton->SetCaption("Отмена");
  cancelButton->SetModalResult(mrCancel);
  cancelButton->OnClick = [this](TControl&) { SetModalResult(mrCancel); };
  cancelButton->SetCancel(true);
}

TSumDetailResultForm::TSumDetailResultForm(const std::string& choice, const std::string& text) {
  MakeFixedDialog(*this, QString::fromStdString("Детализация: " + choice), 800, 600);
  memo = new TMemo(this);
  memo->SetAlign(TAlign::alClient);
  memo->SetScrollBars(TScrollStyle::ssBoth);
  memo->SetWantReturns(true);
  memo->SetWantTabs(true);
  // Without wrapping each line of the breakdown stays whole; long ones are reached by the
  // horizontal scroll bar.
  memo->SetWordWrap(false);
  memo->Editor()->setReadOnly(true);
  // The editor breaks lines at "\n" alone; a "\r" left in would show as a second break.
  memo->SetText(QString::fromStdString(text).replace("\r\n", "\n"));
}

void ShowSumDetail(TStaticSet& basis, const TSumDetailScope& scope) {
  // The choice is copied out because the first form lives only in the block below and is gone
  // before the result dialog opens.
  std::string choice;
  {
    auto chooser = MakeOwnedForm<TSumDetailChoiceForm>(scope.beforeAndAfter);
    if (chooser->ShowModal() != mrOk) return;
    choice = chooser->choices->Text().toStdString();
  }
  const std::string text = SumDetailText(choice, basis, scope);
  // An empty breakdown is replaced by a message, so the user does not face a blank window.
  auto result = MakeOwnedForm<TSumDetailResultForm>(choice, text.empty() ? kNoApprovedOperations : text);
  result->ShowModal();
}

void DressBalanceGrid(TCoolGrid& grid) {
  // The earlier callback is copied into the new one and stays in use. Each call on the same grid
  // adds another layer to this chain.
  auto previousColors = grid.OnGetCellColors;
  grid.OnGetCellColors = [previousColors](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    // Runs first and for all columns, so the remainder colours are applied on top of whatever it
    // has set.
    if (previousColors) previousColors(column, set, colors);
    if (column.FieldName() != kRemainderField) return;
    const TField* field = set.FindField(kRemainderField);
    // A missing or null remainder is painted as 0.0.
    PaintRemainderCell(field && !field->IsNull() ? field->AsFloat() : 0.0, colors);
  };
}

void TGetDetailSummController::Execute(IParamValues* params) {
  CheckRequiredParams(kDetailSumName, params, {"Таблица", "ПоправкиИД", "ПоправкаИД", "ЗаявкаИД", "ДоИПосле", "КодСборки"});
  TStaticSet* basis = ControlOfView<TCoolGrid>(params, "Таблица", "TCoolGrid")->GetActiveDataSet();
  if (!basis) throw EBaseException(kName, "у таблицы нет набора данных", "Perform");
  // The scope is read before a dialog opens, so a malformed number fails without the user having
  // chosen anything.
  const TSumDetailScope scope = ReadScope(*params);
  ShowSumDetail(*basis, scope);
}

void TPrepareBalanceGridController::Execute(IParamValues* params) {
  CheckRequiredParams(kPrepareBalanceGridName, params, {"Грид"});
  DressBalanceGrid(*ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid"));
}

}  // namespace mv
