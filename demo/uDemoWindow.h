#pragma once
// The budget workplace's window: the host frame (uDemoHostFrame.h) holding the view wafer
// "axViewWafer", which shows the declared interface "Бюджет.ИнтерфейсРабочегоМеста" of db/demo.sql
// and merges its menu "Слои" and its buttons into the frame. The interface's view is the composite
// view "Бюджет.РабочееМесто": the main menu "Бюджет.ГлавноеМеню" above a caption band (workplace,
// user, budget years), the tool bar "Бюджет.Главная" and the components panel "Бюджет.Инструменты"
// that the interface puts under them, a navigator listing the demo's layers, the area "Содержимое"
// holding the expense layer's grids (uDemoLayerGrids.h), and a status line; coloured by the view's
// style sheet. The window connects the menu's items to its controllers: "Файл.Сохранить" saves the
// expense layer, "Файл.Выход" closes the window, "Справка.ОПрограмме" shows what the workplace is
// in the status line; the frame's status bar shows the expense layer's record count. Under the
// navigator, an older panel of restriction parameters for the expense layer (uDemoOlderPanel.h).
// The window
// is 1280x800; it can be shown or rendered into a PNG without a display.
//
// Needs a QApplication and an engine started with the user-interface registrations installed
// (InstallUserInterfaceRegistrations). Errors: those of the view, its layout and of the engine.

#include <QRect>
#include <QString>
#include <memory>
#include <string>

#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uViewItf.h"

class QWidget;

namespace mv {

inline constexpr const char* kWorkplaceInterface = "Бюджет.ИнтерфейсРабочегоМеста";

class TDemoLayerGrids;
class TDemoOlderPanel;
class TDemoHostFrame;
class TViewWaferForm;

class TDemoWindow {
 public:
  TDemoWindow(ILayersManager& manager, const std::string& login, const std::string& database);
  ~TDemoWindow();
  TDemoWindow(const TDemoWindow&) = delete;
  TDemoWindow& operator=(const TDemoWindow&) = delete;

  QWidget& Window();
  TDemoHostFrame& Frame() { return *frame_; }
  TViewWaferForm& Wafer() { return *wafer_; }
  // The workplace view the window shows.
  ICompositeView& Workplace();
  // The bounds of a named part of the window (a component of the workplace view, the content
  // "Содержание"), in the window's coordinates; empty for a name it has not.
  QRect BoundsOf(const std::string& name) const;
  // Renders the window into a PNG file; false when the file cannot be written.
  bool SaveScreenshot(const QString& file);
  // The expense layer's grids in the content area.
  TDemoLayerGrids& Grids();
  // The older panel of restriction parameters for the expense layer.
  TDemoOlderPanel& OlderPanel();

 private:
  void ShowWorkplaceInterface();
  void FillComponents(const std::string& login, const std::string& database);
  void PlaceLayerGrids(ILayersManager& manager);
  void PlaceOlderPanel(ILayersManager& manager);
  void ConnectMenu();
  void ShowRecordCount();

  struct TParts;
  ComPtr<TDemoHostFrame> frame_;
  std::unique_ptr<TViewWaferForm> wafer_;
  std::unique_ptr<TParts> parts_;
};

}  // namespace mv
