#pragma once
// The budget workplace's first window, laid out from the metadata layout "Бюджет.РабочееМесто"
// (db/demo.sql): a caption band (workplace, user, budget years), the tool bar and the components
// panel declared in the metadata under it, a navigator
// listing the demo's layers, split by a bar with a collapse button from the area "Содержимое"
// holding the expense layer's grids (uDemoLayerGrids.h), and a status line. The window is
// 1280x800; it can be shown or rendered into a PNG without a display.
//
// Needs a QApplication and an engine started with the user-interface registrations installed
// (InstallUserInterfaceRegistrations). Errors: those of the layout and of the engine.

#include <QRect>
#include <QString>
#include <memory>
#include <string>

#include "engine/manager/uLayersManagerItf.h"
#include "ui/controls/uForm.h"

namespace mv {

inline constexpr const char* kWorkplaceLayout = "Бюджет.РабочееМесто";

class TDemoLayerGrids;
class TToolBarView;

class TDemoWindow {
 public:
  TDemoWindow(ILayersManager& manager, const std::string& login, const std::string& database);
  ~TDemoWindow();
  TDemoWindow(const TDemoWindow&) = delete;
  TDemoWindow& operator=(const TDemoWindow&) = delete;

  TForm& Form() { return *form_; }
  // The bounds of a named control of the window (caption, tool bar, navigator, splitter, content,
  // status line), in the window's coordinates; empty for a name it has not.
  QRect BoundsOf(const std::string& name) const;
  // Renders the window into a PNG file; false when the file cannot be written.
  bool SaveScreenshot(const QString& file);
  // The expense layer's grids in the content area.
  TDemoLayerGrids& Grids();

 private:
  void PlaceLayerGrids(ILayersManager& manager);
  void AddToolBarAndSplit();
  ComPtr<TToolBarView> AddBar(const std::string& name, int top);

  struct TParts;
  std::unique_ptr<QWidget> window_;
  TForm* form_;
  std::unique_ptr<TParts> parts_;
};

}  // namespace mv
