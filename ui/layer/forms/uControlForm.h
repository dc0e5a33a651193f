#pragma once
// TfControlForm "Контроль и согласование": the outcome of a layer's control shown modally, as the
// object-factory class "TfControlForm" (kControlFormName) answering IControlForm. Above, the
// results layer (one record per control message; its tool bar hidden), filtered to the records
// the control flagged while "Показать все" is up; below, shown while "Редактирование" is down,
// the controlled layer with its calculation, check and settings buttons, editable and checked
// again by "Пересчитать" (which first posts a pending edit); the bar between the two parts
// (spltSourceSplitter, shown with the lower part) is dragged to share the height between them. "OK" ends the show with 1,
// "Отмена" with 2. Every show starts with the lower part hidden and "Показать все" as
// SetShowAll left it, and ends, also on failure, with the results layer unfiltered and both
// layers unbound. Threads: the GUI thread.

#include <memory>

#include "engine/fields/uLayerCheckerItf.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uSplitter.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/forms/uLayerViewForm.h"

namespace mv {

class TfControlForm : public ComImplements<TBaseObject, IControlForm> {
 public:
  TfControlForm();
  ~TfControlForm() override;

  void ShowControl(ILayer* control, ILayer* target) override;
  void SetRecalculation(Recalculation recalculation) override { recalculation_ = std::move(recalculation); }
  ComPtr<ILayer> GetControlLayer() override;
  ComPtr<ILayer> GetTargetLayer() override;
  void SetShowAll(bool showAll) override { showAll_ = showAll; }

  // The source grid's apply hook: with `flag` set nothing happens (false); else a pending edit
  // of the controlled layer is posted and the control runs again (true).
  bool ApplySourceEdits(bool flag);

  TForm* form;
  TToolBar* tlbStandart;
  TToolBarButton *tbOK, *tbCancel, *btnEdit, *tbRefresh, *btnShowAll;
  TPanel *pClientPanel, *pControlView, *pSourceView;
  TSplitter* spltSourceSplitter;
  TfLayerView *resultsView, *sourceView;

 private:
  void Recheck();
  // The lower part and its bar.
  void ShowSourceView(bool show);
  // Filters the results layer to the flagged records while "Показать все" is up.
  void ApplyShowAll();
  void Unbind();

  std::unique_ptr<QWidget> window_;
  Recalculation recalculation_;
  bool showAll_ = false;
};

}  // namespace mv
