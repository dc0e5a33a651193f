#include "platform/zelmar5/qt/uGridToolButton.h"

#include <QMessageBox>

#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

namespace {

const char* CaptionOf(TGridToolKind kind) {
  switch (kind) {
    case TGridToolKind::Save: return "Сохранить";
    case TGridToolKind::Apply: return "Принять";
    case TGridToolKind::Cancel: return "Отменить";
    case TGridToolKind::EmergencySave: return "Аварийное сохранение";
    case TGridToolKind::EmergencyLoad: return "Аварийная загрузка";
  }
  return "";
}

}  // namespace

TGridToolButton::TGridToolButton(TWinControl* parent) : TControl(new QToolButton()) {
  SetClassName("TGridToolButton");
  Button()->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SetToolKind(TGridToolKind::Save);
  QObject::connect(Button(), &QToolButton::clicked, this, [this] {
    try {
      Fire(OnClick);
      Act();
    } catch (const std::exception& e) {
      if (OnError) return OnError(*this, e.what());
      auto* box = new QMessageBox(QMessageBox::Warning, QString(), QString::fromStdString(e.what()), QMessageBox::Ok,
                                  Widget());
      box->setTextFormat(Qt::PlainText);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->show();
    }
  });
  if (parent) SetParent(parent);
}

TCoolGrid* TGridToolButton::Grid() const { return ResolveHandleAs<TCoolGrid>(gridHandle_); }

void TGridToolButton::SetGrid(TCoolGrid* grid) { gridHandle_ = grid ? grid->ObjectHandle() : 0; }

void TGridToolButton::SetImageIndex(int index) {
  imageIndex_ = index;
  RefreshImage();
}

void TGridToolButton::RefreshImage() {
  TCoolGrid* grid = Grid() ? Grid() : dynamic_cast<TCoolGrid*>(Parent());
  IImageList* images = grid ? grid->GetButtonImages() : nullptr;
  const QImage picture = images ? images->Picture(imageIndex_) : QImage();
  Button()->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
  Button()->setToolButtonStyle(picture.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
}

void TGridToolButton::SetToolKind(TGridToolKind kind) {
  kind_ = kind;
  SetUpdatesPending(pending_);
}

void TGridToolButton::SetUpdatesPending(bool pending) {
  pending_ = pending;
  // The lit mark tells the user there is something to save.
  Button()->setText(QString(pending ? "● " : "") + CaptionOf(kind_));
}

void TGridToolButton::AddDataSet(TStaticSet* set) { sets_.push_back(set ? set->ObjectHandle() : 0); }

void TGridToolButton::SetDataSet(int index, TStaticSet* set) {
  if (index >= 0 && index < DataSetCount()) sets_[index] = set ? set->ObjectHandle() : 0;
}

TStaticSet* TGridToolButton::DataSet(int index) const {
  return index >= 0 && index < DataSetCount() ? ResolveHandleAs<TStaticSet>(sets_[index]) : nullptr;
}

void TGridToolButton::Act() {
  switch (kind_) {
    case TGridToolKind::Save: {
      Fire(BeforeSave);
      bool failed = false;
      try {
        if (OnSave) OnSave(*this);
      } catch (...) {
        failed = true;
        if (AfterSave) AfterSave(*this, true);
        throw;
      }
      if (AfterSave) AfterSave(*this, failed);
      return;
    }
    case TGridToolKind::Apply:
      Fire(BeforeApply);
      for (int i = 0; i < DataSetCount(); ++i)
        if (TStaticSet* set = DataSet(i)) set->CommitUpdates();
      return;
    case TGridToolKind::Cancel:
      Fire(BeforeCancel);
      for (int i = 0; i < DataSetCount(); ++i)
        if (TStaticSet* set = DataSet(i)) set->CancelUpdates();
      Fire(AfterCancel);
      return;
    case TGridToolKind::EmergencySave: return Fire(EmergencySave);
    case TGridToolKind::EmergencyLoad: return Fire(EmergencyLoad);
  }
}

const TPublishedProps& TGridToolButton::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TGridToolButton>("ToolKind", pkInteger, [](TGridToolButton& b) { return static_cast<int32_t>(b.ToolKind()); },
                            [](TGridToolButton& b, const Variant& v) { b.SetToolKind(static_cast<TGridToolKind>(v.AsInt32())); });
  return table;
}

}  // namespace mv
