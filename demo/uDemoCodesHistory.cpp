/*
 * Lets the user look at the codes layer as it stood on a chosen past day. The constructor creates
 * the layer, builds the form and shows yesterday; after that the button and Enter both run
 * ShowDay. ShowDay checks the typed text, opens the layer again with two context variables, binds
 * the grid anew and writes the result of Counts to the status line. A refused date or a failed
 * opening ends in the status line too and leaves the window open.
 */
#include "demo/uDemoCodesHistory.h"

#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "demo/uDemoRequests.h"
#include "demo/uDemoToolWindow.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/com/uDateTime.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/history/uHistoryParams.h"
#include "refdata/uRequestModel.h"

namespace mv {

namespace {

using namespace requests;

class TCodesHistoryWindow {
 public:
  explicit TCodesHistoryWindow(ILayersManager& manager);
  ~TCodesHistoryWindow();
  void ShowModal() { form_->ShowModal(); }

 private:
  void BuildWindow();
  TPanel* BuildDateBar();
  void BindGrid();
  void ShowDay();
  QString Counts();
  void ShowStatus(const QString& text) { status_->SetCaption(text); }

  ComPtr<ILayer> codes_;
  TOwnedForm<> form_;
  TEdit* date_ = nullptr;
  TPanel* status_ = nullptr;
  ComPtr<IView> grid_;
};

TCodesHistoryWindow::TCodesHistoryWindow(ILayersManager& manager) {
  codes_ = manager.CreateLayer(Variant(kRequestCodesAlias));
  // Checked before BuildWindow, so without a layer no form is made at all.
  if (!codes_) throw EBaseException("TCodesHistoryWindow", "Справочник кодов не создан", "Create");
  BuildWindow();
  // ShowDay takes the day from the edit, so the default is put there first; both need the controls
  // BuildWindow made.
  date_->SetText(QString::fromStdString(DateToText(Today() - 1)));
  ShowDay();
}

void TCodesHistoryWindow::BuildWindow() {
  form_ = MakeToolWindowForm(kCodesHistoryFormName, QString("История кодов — %1").arg(kRequestCodesAlias), 900, 600);
  status_ = AddStatusLine(*form_, kCodesHistoryStatusName);
  BuildDateBar();
  grid_ = AddGridView(*form_, kCodesHistoryGridName, "TCodesHistoryWindow", "Грид кодов");
}

TPanel* TCodesHistoryWindow::BuildDateBar() {
  auto* bar = new TPanel(form_.get());
  bar->SetBevelOuter(TBevelCut::bvNone);
  bar->SetBounds(0, 0, form_->Width(), 34);
  bar->SetAlign(TAlign::alTop);
  auto* label = new TLabel(bar);
  label->Label()->setText("На дату:");
  label->SetBounds(8, 9, 60, 16);
  date_ = new TEdit(bar);
  date_->SetName(kCodesHistoryDateName);
  date_->SetBounds(70, 5, 100, 23);
  date_->Edit()->setPlaceholderText("дд.мм.гггг");
  auto* show = new TButton(bar);
  show->SetName(kCodesHistoryShowName);
  show->SetCaption("Показать");
  show->SetBounds(178, 4, 90, 25);
  show->OnClick = [this](TControl&) { ShowDay(); };
  // Enter goes through the button's Click, so both ways of asking run the one handler.
  QObject::connect(date_->Edit(), &QLineEdit::returnPressed, [show] { show->Click(); });
  return bar;
}

// The grid takes the layer each time it is opened again: the rows of another day are another
// data set, and the history colours read the stored copy of that opening.
void TCodesHistoryWindow::BindGrid() {
  auto bind = MakeCom<TParamValues>();
  bind->Set_Value("Грид", Variant(ComPtr<IUnknown>(grid_)));
  bind->Set_Value("Слой", Variant(ComPtr<IUnknown>(codes_)));
  CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом")->Execute(bind.Get());
  CreateController("НСИ.История.ОпределитьЦветаЗаписей")->Execute(bind.Get());
}

void TCodesHistoryWindow::ShowDay() {
  const std::string text = date_->Text().trimmed().toStdString();
  const int32_t day = DayNumberOfText(text);
  if (day <= 0) {
    ShowStatus(QString("Не дата: «%1»; введите дату как дд.мм.гггг").arg(QString::fromStdString(text)));
    return;
  }
  // Today itself is refused too: if today were day 1000, 999 would be the latest day accepted. The
  // layer is not touched on a refusal, so the rows shown before stay.
  if (day >= static_cast<int32_t>(Today())) {
    ShowStatus("История показывает дни до сегодняшнего; сегодняшние коды — в справочнике");
    return;
  }
  // A fresh set of variables for each opening carries nothing over from the day shown before. The
  // view variable gets the trimmed text as typed, not the day number.
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set(kHistoryVar, Variant(int32_t{1}));
  context->Set(kHistoryView, Variant(text));
  try {
    codes_->Open(context.Get(), true);
    BindGrid();
    ShowStatus(QString("Коды на %1: %2").arg(QString::fromStdString(DateToText(day)), Counts()));
  } catch (const std::exception& e) {
    ShowStatus(QString("История не построена: ") + e.what());
  }
}

// How many shown codes each kind of later change touched.
QString TCodesHistoryWindow::Counts() {
  TStaticSet& rows = *codes_->GetData();
  int changed = 0, added = 0, deleted = 0;
  const TSector status = rows.FindSector(kStatusID);
  for (RecBuf record : rows.VisibleRecords()) {
    // A row with a null status, or a layer without the status sector, counts as unchanged. Visible
    // rows with modified, modified, inserted and null give 2 changed, 1 added and 0 deleted.
    const int64_t kind = status && !status.IsNull(record) ? status.AsInteger(record) : kUnchanged;
    changed += kind == kModified;
    added += kind == kInserted;
    deleted += kind == kDeleted;
  }
  if (changed + added + deleted == 0) return "с тех пор коды не менялись";
  return QString("изменены позже %1, добавлены позже %2, удалены позже %3").arg(changed).arg(added).arg(deleted);
}

// The grid is finalized while its form still exists, and the form goes while grid_ and codes_ are
// still held. Left to the member order, grid_ would be released before form_.
TCodesHistoryWindow::~TCodesHistoryWindow() {
  if (grid_) grid_->Finalize();
  form_.reset();
}

}  // namespace

// The temporary lives to the end of the statement, so ShowModal has returned before the destructor
// takes the form apart.
void ShowCodesHistory(ILayersManager& manager) { TCodesHistoryWindow(manager).ShowModal(); }

}  // namespace mv
