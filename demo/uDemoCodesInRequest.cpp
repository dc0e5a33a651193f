/*
 * Edits the codes that belong to one fixed request and stores the edits in that request. The
 * constructor opens the request's header layer, takes the codes from it as a detail layer and
 * builds the form around them. The grid is bound and coloured once, during building. The tool
 * button and the shortcut both lead to Save, which commits the detail and then the header, and the
 * status line tells how it ended.
 */
#include "demo/uDemoCodesInRequest.h"

#include <QKeySequence>
#include <QShortcut>
#include <memory>

#include "demo/uDemoRequests.h"
#include "demo/uDemoToolWindow.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uToolBar.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

class TCodesInRequestWindow {
 public:
  explicit TCodesInRequestWindow(ILayersManager& manager);
  ~TCodesInRequestWindow();
  void ShowModal() { form_->ShowModal(); }

 private:
  void BuildWindow();
  void Save();
  void ShowStatus(const QString& text) { status_->SetCaption(text); }

  // The header is held beside its detail because Save commits both layers.
  ComPtr<ILayer> header_, codes_;
  TOwnedForm<> form_;
  TPanel* status_ = nullptr;
  ComPtr<IView> grid_;
};

TCodesInRequestWindow::TCodesInRequestWindow(ILayersManager& manager) {
  header_ = OpenRequestHeader(manager, kDemoRequestNumber);
  codes_ = header_->GetDetail("Редактор", false, false);
  // Thrown before BuildWindow, so a request without this detail gets no form.
  if (!codes_) throw EBaseException("TCodesInRequestWindow", "Справочник заявки не открыт", "Create");
  BuildWindow();
}

void TCodesInRequestWindow::BuildWindow() {
  form_ = MakeToolWindowForm(kCodesInRequestFormName,
                             QString("Коды в заявке № %1 — %2").arg(kDemoRequestNumber).arg(kRequestCodesAlias), 900, 600);
  status_ = AddStatusLine(*form_, kCodesInRequestStatusName);
  TToolBar* toolBar = AddCaptionedToolBar(*form_);
  auto* save = new TToolBarButton(toolBar);
  save->SetName(kCodesInRequestSaveName);
  save->SetCaption("Сохранить в заявку");
  save->SetHint("Записать изменения кодов в заявку (Ctrl+S)");
  save->OnClick = [this](TControl&) { Save(); };
  // The shortcut is a child of the form's widget and goes with it. It clicks the button instead of
  // calling Save, which keeps one path for both.
  auto* shortcut = new QShortcut(QKeySequence::Save, form_->Widget());
  QObject::connect(shortcut, &QShortcut::activated, [save] { save->Click(); });

  grid_ = AddGridView(*form_, kCodesInRequestGridName, "TCodesInRequestWindow", "Грид кодов");
  auto bind = MakeCom<TParamValues>();
  bind->Set_Value("Грид", Variant(ComPtr<IUnknown>(grid_)));
  bind->Set_Value("Слой", Variant(ComPtr<IUnknown>(codes_)));
  CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом")->Execute(bind.Get());
  // Rows coloured by their request status, changed cells marked, old values in the hints.
  auto style = MakeCom<TParamValues>();
  style->Set_Value("Грид", Variant(ComPtr<IUnknown>(grid_)));
  style->Set_Value("Слой", Variant(ComPtr<IUnknown>(codes_)));
  // Runs after the grid and the layer have been linked, on a collection of its own with the same
  // two entries.
  CreateController("НСИ.Заявки.ОпределитьЦветаЗаписей")->Execute(style.Get());
  ShowStatus("Изменения кодов записываются в заявку; справочник меняет принятие заявки");
}

// The typed codes become the request's change rows, which the request's own save stores.
void TCodesInRequestWindow::Save() {
  try {
    // The order matters: the edits are settled in the data set, then the codes are committed, then
    // the header. An exception in one step skips the later ones, so the header is not committed
    // when the codes fail, and the success text appears only after all three.
    codes_->GetData()->CheckBrowseMode();
    codes_->CommitUpdates(true);
    header_->CommitUpdates(false);
    ShowStatus("Изменения сохранены в заявку");
  } catch (const std::exception& e) {
    ShowStatus(QString("Не сохранено: ") + e.what());
  }
}

// Finalizes the grid before its form is destroyed; both layers are released after that, with the
// members.
TCodesInRequestWindow::~TCodesInRequestWindow() {
  if (grid_) grid_->Finalize();
  form_.reset();
}

}  // namespace

void ShowCodesInRequest(ILayersManager& manager) { TCodesInRequestWindow(manager).ShowModal(); }

}  // namespace mv
