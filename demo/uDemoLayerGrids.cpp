/*
 * Builds an editing panel of two grids and keeps the lower one on the details of the upper one's
 * current row. The constructor lays out the controls, links the grids, opens the layer and then
 * subscribes to the upper link's source. Those notices feed two things: a deferred ShowQuarters,
 * held to one queued call by quartersDue_, and the save button's pending state. Saving runs
 * through the button's callbacks, which also keep the last error text.
 */
#include "demo/uDemoLayerGrids.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "demo/uDemoWorkplace.h"
#include "engine/layer/uLayerCustomizerItf.h"

namespace mv {

namespace {

constexpr const char* kQuartersDetail = "Кварталы";

// A height of 0 or less leaves the panel's own bounds untouched.
TPanel* PlainPanel(TWinControl* parent, TAlign align, int height) {
  auto* panel = new TPanel(parent);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetAlign(align);
  if (height > 0) panel->SetBounds(0, 0, 100, height);
  return panel;
}

}  // namespace

TDemoLayerGrids::TDemoLayerGrids(ILayersManager& manager) : content_(new TPanel()) {
  content_->SetBevelOuter(TBevelCut::bvNone);
  TPanel* tools = PlainPanel(content_, TAlign::alTop, 34);
  navigator_ = new TDBNavigatorEx(tools);
  navigator_->SetAlign(TAlign::alLeft);
  navigator_->SetBounds(0, 0, 330, 34);
  saveButton_ = new TGridToolButton(tools);
  saveButton_->SetAlign(TAlign::alLeft);
  saveButton_->SetBounds(330, 0, 120, 34);

  TPanel* details = PlainPanel(content_, TAlign::alBottom, 210);
  auto* caption = new QLabel("Кварталы текущей строки");
  caption->setTextFormat(Qt::PlainText);
  caption->setContentsMargins(4, 4, 4, 4);
  auto* captionControl = new TControl(caption);
  captionControl->SetParent(details);
  captionControl->SetAlign(TAlign::alTop);
  captionControl->SetBounds(0, 0, 100, 24);
  quarters_ = new TCoolGrid(details);
  quarters_->SetAlign(TAlign::alClient);
  quarters_->SetName("ДеталиРасходов");

  lines_ = new TCoolGrid(content_);
  lines_->SetAlign(TAlign::alClient);
  lines_->SetName("Расходы");

  // Only this link gets the navigator, so its buttons act on the expense lines and not on the
  // quarters.
  linesLink_ = std::make_unique<TLayerGridLink>(*lines_, navigator_);
  quartersLink_ = std::make_unique<TLayerGridLink>(*quarters_);
  ComPtr<ILayer> layer = manager.CreateLayer(Variant(kExpensesAlias));
  layer->Open(nullptr, true);  // the calculation reads the names of the lines' codes
  layer->GetCustomizer()->SetEditMode(1);  // the workplace opens the lines for editing
  linesLink_->SetLayer(layer);
  // The quarters follow the current line once the move is over (not inside the set's notice).
  linesLink_->Source().Subscribe([this](int kind) {
    if (kind != SetNotify::Scrolled && kind != SetNotify::ActiveChanged && kind != SetNotify::Refill) return;
    // Several notices before the event loop runs again end in one reload: three quick row moves
    // queue a single ShowQuarters, which reads whichever row is current by then.
    if (quartersDue_) return;
    quartersDue_ = true;
    QTimer::singleShot(0, lines_, [this] { ShowQuarters(); });
  });
  // The subscription above was made after SetLayer, so the notices of linking the layer were not
  // heard and the first quarters are asked for directly.
  ShowQuarters();
  WireSaveButton();
}

void TDemoLayerGrids::WireSaveButton() {
  saveButton_->SetGrid(lines_);
  saveButton_->OnSave = [this](TGridToolButton&) { linesLink_->Save(); };
  saveButton_->AfterSave = [this](TControl&, bool failed) {
    if (!failed) lastError_.clear();
    // Asked of the layer after a failed save too, so changes that were refused keep the button lit
    // for another try.
    saveButton_->SetUpdatesPending(LinesLayer().GetUpdatesPending());
  };
  saveButton_->OnError = [this](TGridToolButton&, const std::string& message) {
    lastError_ = message;
    // Shown without blocking, so the box must outlive this callback; WA_DeleteOnClose frees it.
    // Plain text keeps angle brackets in a message from being read as markup.
    auto* box = new QMessageBox(QMessageBox::Warning, "Сохранение", QString::fromStdString(message), QMessageBox::Ok,
                                content_->Widget());
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
  };
  // The button lights up while the lines have changes to save.
  linesLink_->Source().Subscribe([this](int) { saveButton_->SetUpdatesPending(LinesLayer().GetUpdatesPending()); });
}

// The quarters' layer is a detail of the lines' layer, so its link goes first. The controls are
// not deleted here; they belong to content_.
TDemoLayerGrids::~TDemoLayerGrids() {
  quartersLink_.reset();
  linesLink_.reset();
}

void TDemoLayerGrids::ShowQuarters() {
  // Cleared before any loading, so a row move that happens meanwhile can queue another call.
  quartersDue_ = false;
  ILayer* lines = linesLink_->Layer();
  TStaticSet* data = lines ? lines->GetData() : nullptr;
  if (!data || data->IsEmpty() || data->State() == DataSetState::Insert) return quartersLink_->SetLayer({});
  try {
    ComPtr<ILayer> quarters = lines->GetDetail(kQuartersDetail, false, false);
    if (quarters) quarters->GetCustomizer()->SetEditMode(1);
    quartersLink_->SetLayer(quarters);
  } catch (const std::exception& e) {
    // The lower grid is emptied so that the previous line's quarters don't stay under the new
    // line; the message goes to the upper grid, where the move was made.
    quartersLink_->SetLayer({});
    lines_->ReportEditError(e.what());
  }
}

}  // namespace mv
