#pragma once
// The content of the workplace window: the expense layer "Бюджет.Расходы" in a grid, with a
// navigator and a save button above it, and the quarters of the current line (the line's detail)
// in a second grid below. Edits are typed into the grids; the save button commits the expense
// layer (its open details with it). A refused save is shown and stays pending, to be retried.
//
// Needs a QApplication and a started engine. Errors: those of the layers.

#include <memory>
#include <string>

#include "engine/manager/uLayersManagerItf.h"
#include "ui/controls/uPanel.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "ui/layer/uLayerGridLink.h"

namespace mv {

class TDemoLayerGrids {
 public:
  explicit TDemoLayerGrids(ILayersManager& manager);
  ~TDemoLayerGrids();
  TDemoLayerGrids(const TDemoLayerGrids&) = delete;
  TDemoLayerGrids& operator=(const TDemoLayerGrids&) = delete;

  // The panel holding everything; it goes with its widget (its parent's, once placed).
  TPanel* Content() const { return content_; }
  TCoolGrid& Lines() const { return *lines_; }
  TCoolGrid& Quarters() const { return *quarters_; }
  TDBNavigatorEx& Navigator() const { return *navigator_; }
  TGridToolButton& SaveButton() const { return *saveButton_; }
  ILayer& LinesLayer() const { return *linesLink_->Layer(); }

  // The last refused save's message ("" after a save that went through).
  const std::string& LastError() const { return lastError_; }

 private:
  void ShowQuarters();
  void WireSaveButton();

  TPanel* content_;
  TCoolGrid* lines_;
  TCoolGrid* quarters_;
  TDBNavigatorEx* navigator_;
  TGridToolButton* saveButton_;
  std::unique_ptr<TLayerGridLink> linesLink_;
  std::unique_ptr<TLayerGridLink> quartersLink_;
  std::string lastError_;
  bool quartersDue_ = false;
};

}  // namespace mv
