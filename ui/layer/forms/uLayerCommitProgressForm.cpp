/*
 * Shows the progress of one running save by polling its channel with a timer. TakeRecords feeds
 * the channel's records to the model, Render copies the model to the labels and bars, and the
 * window first appears when the model asks for it. A second timer refreshes the elapsed time. Once
 * the model is finished, SaveEnded stops both timers, and the window closes at once or when the
 * activation leaves it; until then closeEvent refuses to close.
 */
#include "ui/layer/forms/uLayerCommitProgressForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QWindow>

namespace mv {

namespace {
constexpr int kPollMs = 50;
constexpr int kRowTop[TCommitProgressModel::kRows] = {8, 48, 88};
constexpr int kPanelWidths[TCommitProgressModel::kPanels] = {80, 250, 50};

QString Text(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// channel_ is declared before model_ and so is set first; the caption is read through it because
// the parameter has been moved from by then.
TfrmLayerCommitProgress::TfrmLayerCommitProgress(std::shared_ptr<TCommitProgressChannel> channel)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      channel_(std::move(channel)),
      model_(channel_->Caption()) {
  setAttribute(Qt::WA_DeleteOnClose);
  // show() then leaves the focus with the window the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(Text(model_.Caption()));
  BuildControls();
  started_.start();
  ShowElapsed();  // the clock shows from the first look, not from its first tick
  QObject::connect(&poll_, &QTimer::timeout, this, [this] { TakeRecords(); });
  QObject::connect(&tmElapsed_, &QTimer::timeout, this, [this] { ShowElapsed(); });
  // Followed application-wide: a box over this window may hand the activation straight on.
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
    if (model_.Finished() && Left()) close();
  });
  poll_.start(kPollMs);
  tmElapsed_.start(1000);
}

void TfrmLayerCommitProgress::BuildControls() {
  setFixedSize(470, 180);
  for (int row = 0; row < TCommitProgressModel::kRows; ++row) {
    QLabel* label = new QLabel(this);
    label->move(57, kRowTop[row]);
    label->resize(403, 15);
    // Hidden explicitly, or the row would appear together with the window; Render shows it once
    // the model does.
    label->hide();
    QProgressBar* bar = new QProgressBar(this);
    bar->setGeometry(56, kRowTop[row] + 16, 403, 17);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    bar->hide();
    labels_[static_cast<size_t>(row)] = label;
    bars_[static_cast<size_t>(row)] = bar;
  }
  labTime_ = new QLabel(this);
  labTime_->setGeometry(8, 136, 120, 16);
  QFont timeFont = labTime_->font();
  timeFont.setBold(true);
  timeFont.setPixelSize(13);
  labTime_->setFont(timeFont);
  btStop_ = new QPushButton(QStringLiteral("Остановить"), this);
  btStop_->setGeometry(373, 128, 91, 25);
  QFont stopFont = btStop_->font();
  stopFont.setBold(true);
  btStop_->setFont(stopFont);
  QObject::connect(btStop_, &QPushButton::clicked, this, [this] { Stop(); });
  sb_ = new QStatusBar(this);
  sb_->setSizeGripEnabled(false);
  sb_->setGeometry(0, 180 - 23, 470, 23);
  for (int panel = 0; panel < TCommitProgressModel::kPanels; ++panel) {
    QLabel* label = new QLabel(sb_);
    label->setMinimumWidth(kPanelWidths[panel]);
    sb_->addWidget(label);
    panels_[static_cast<size_t>(panel)] = label;
  }
}

void TfrmLayerCommitProgress::TakeRecords() {
  // The end flag is read before the records: a save that ended has posted all it will.
  const bool ended = channel_->Ended();
  for (const TLayerCommitProgressCommMsg& record : channel_->Take()) model_.Apply(record);
  if (ended) model_.SaveEnded();
  Render();
  if (model_.Finished()) SaveEnded();
}

void TfrmLayerCommitProgress::Render() {
  for (int row = 0; row < TCommitProgressModel::kRows; ++row) {
    const TCommitProgressRow& shown = model_.Row(row);
    QLabel* label = labels_[static_cast<size_t>(row)];
    QProgressBar* bar = bars_[static_cast<size_t>(row)];
    label->setVisible(shown.visible);
    bar->setVisible(shown.visible);
    if (!shown.visible) continue;
    label->setText(Text(shown.text));
    label->setToolTip(Text(shown.text));
    // The maximum goes first because QProgressBar ignores a value outside its range: with the
    // range still 0 to 100, position 250 of 400 would be dropped.
    if (bar->maximum() != shown.maximum) bar->setMaximum(shown.maximum);
    bar->setValue(shown.position);
  }
  if (model_.HadErrors()) bars_[0]->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: rgb(255,0,0); }"));
  for (int panel = 0; panel < TCommitProgressModel::kPanels; ++panel)
    panels_[static_cast<size_t>(panel)]->setText(Text(model_.Panel(panel)));
  // shown_ keeps this to one time, and a save that finished before its first visible step opens no
  // window.
  if (model_.WantsShow() && !shown_ && !model_.Finished()) {
    shown_ = true;
    show();
  }
}

void TfrmLayerCommitProgress::Stop() { channel_->Cancel(); }

void TfrmLayerCommitProgress::SaveEnded() {
  poll_.stop();
  tmElapsed_.stop();
  btStop_->setEnabled(false);
  if (Left()) close();
}

// A box shown over this window (the outcome of the save a screen tells) takes the activation but
// keeps the window under it: the window closes only when another window took the activation.
bool TfrmLayerCommitProgress::Left() const {
  // Climbs from the active window through its parents, so a box opened over this window counts as
  // still here. With no active window, as when another program has the focus, the loop does not
  // run and the answer is true.
  for (const QWidget* active = QApplication::activeWindow(); active; active = active->parentWidget())
    if (active == this) return false;
  return true;
}

void TfrmLayerCommitProgress::ShowElapsed() {
  labTime_->setText(Text(TCommitProgressModel::ElapsedText(static_cast<uint32_t>(started_.elapsed()))));
}

void TfrmLayerCommitProgress::closeEvent(QCloseEvent* event) {
  // close() from SaveEnded and from the focus handler passes here too, so both call it only once
  // the model is finished.
  if (model_.Finished()) event->accept();
  else event->ignore();
}

}  // namespace mv
