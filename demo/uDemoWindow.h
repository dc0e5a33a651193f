#pragma once
// The budget workplace's window: the host frame (uDemoHostFrame.h) holding the view wafer
// "axViewWafer", which shows the declared interface "Бюджет.ИнтерфейсРабочегоМеста" of db/demo.sql
// and merges its menu "Слои" and its buttons into the frame. The interface's view is the composite
// view "Бюджет.РабочееМесто": the main menu "Бюджет.ГлавноеМеню" above a caption band (workplace,
// user, budget years), the tool bar "Бюджет.Главная" and the components panel "Бюджет.Инструменты"
// that the interface puts under them, a navigator listing the demo's layers, the expense document
// and a status line; coloured by the view's style sheet. The document is metadata too: the
// interface opens the expense layer (its "Модель") in the table editor "РедакторТаблицы" and the
// current line's detail in the table editor "РедакторДетали" under the detail tabs
// "СелекторДетализации"; their save buttons commit the lines. The window connects the menu's
// items to its controllers and gives them their keys: "Файл.Сохранить" (Ctrl+S) clicks the lines'
// save button, "Файл.Выход" (Ctrl+Q) closes the window, "Справка.ОПрограмме" (F1) shows what the
// workplace is in the status line; "Вид.ГруппироватьПоГоду" groups the lines by year under the
// grouping manager of their grid (a group row per year with its number of lines and the sum of
// their amounts; the item is checked while grouped, and clicked again brings the plain lines
// back), "Вид.ИтогиПоКодам" shows the summary layer in the layer view window with its sums and
// control buttons, "Вид.БалансировкаСвода" opens the balancing table of the summary form
// "Бюджет.СводРасходов" in a modal window (the declared interface "Бюджет.ИнтерфейсБалансировкиСвода":
// planned, distributed and undistributed sums, the current row's source on a tab below, a save
// button), "Сервис.МастерЗнакомства" runs the wizard of that name (finished, the status
// line says so), "Сервис.ТаблицаПоправок" opens the amendments table of the plan year with its
// limits panel (uDemoAmendmentsTable.h) and "Сервис.РасщеплениеПоКварталам" the split grid of a
// code's lines by quarter (uDemoSplitGrid.h), each in a window of its own; "Справочники.КодыВЗаявке"
// opens the codes inside the demo's request (uDemoCodesInRequest.h) and "Справочники.ПринятьЗаявку"
// accepts that request into the codes handbook (uDemoRequests.h), the status line saying so or why not. The frame merges the wafer's menus into the interface's main menu and the
// wafer's status panel, the expense layer's record count (data lines, not group rows), into its
// status line, kept current as lines are added or deleted: the window has one of each. Closing the window with lines not saved asks the
// layers' own question "Сохранить изменения?": Yes saves them (a failed save says why and keeps
// the window), No drops them, Cancel keeps the window. Under the navigator's list, the versioned
// limits layer with its data-version line (uDemoLimitsPanel.h) above an older panel of
// restriction parameters for the expense layer (uDemoOlderPanel.h). A value typed on either
// panel of the expense layer opens the lines again with that panel's restriction. The lines are
// under the lock schema "Бюджет.ЗакрытыеГоды": a line of a closed year refuses edits with the
// lock's explanation, which its cells' hints show too. The lines' workflow is on the tool bar,
// in a state column and in a picture per line (uDemoStateButtons.h). The window is 1280x800; it can
// be shown or rendered into a PNG without a display.
//
// The wafer is the one the library's factory makes, with its window (com/qt/uViewWaferForm.h).
// Needs a QApplication and an engine started with the user-interface registrations installed
// and the wafer's window (OpenDemoWorkplace with a QApplication). Errors: those of the view, its layout and of the engine.

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "engine/manager/uLayersManagerItf.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uViewItf.h"

class QWidget;

namespace mv {

inline constexpr const char* kWorkplaceInterface = "Бюджет.ИнтерфейсРабочегоМеста";

struct IConstraintParams;
struct IVariables;
class TDemoLimitsPanel;
class TDemoOlderPanel;
class TDemoHostFrame;
class TCoolGrid;
class TGridToolButton;
class TTabControl;
class TaxViewWafer;
class TViewWaferForm;

class TDemoWindow {
 public:
  TDemoWindow(ILayersManager& manager, const std::string& login, const std::string& database);
  ~TDemoWindow();
  TDemoWindow(const TDemoWindow&) = delete;
  TDemoWindow& operator=(const TDemoWindow&) = delete;

  QWidget& Window();
  TDemoHostFrame& Frame() { return *frame_; }
  // The wafer's window.
  TViewWaferForm& Wafer();
  // The workplace view the window shows.
  ICompositeView& Workplace();
  // The bounds of a component of the workplace view, in the window's coordinates; empty for a
  // name it has not.
  QRect BoundsOf(const std::string& name) const;
  // Renders the window into a PNG file; false when the file cannot be written.
  bool SaveScreenshot(const QString& file);

  // The expense document: the lines the interface holds as its model, the grid and save button
  // of a table editor ("РедакторТаблицы", "РедакторДетали") and the detail tabs.
  ILayer& Lines();
  TCoolGrid& EditorGrid(const std::string& editor);
  TGridToolButton& EditorSaveButton(const std::string& editor);
  TTabControl& DetailTabs();
  // The older panel of restriction parameters for the expense layer.
  TDemoOlderPanel& OlderPanel();
  // The versioned limits layer with its data-version line, under the navigator's list.
  TDemoLimitsPanel& LimitsPanel();
  // The newer panel's model "Демо.ОтборРасходов", the interface's inner object.
  IConstraintParams& NewerPanel();

 private:
  void ShowWorkplaceInterface();
  void FillComponents(const std::string& login, const std::string& database);
  void PlaceOlderPanel(ILayersManager& manager);
  void ConnectMenu();
  void ConnectPanels();
  void LockClosedYears();
  void RestrictLines(IVariables* restriction);
  void ShowStatus(const std::string& text);
  // Runs `work`, then shows `done`, or the failure's message, in the status line.
  void RunReported(const std::string& done, const std::function<void()>& work);
  void ShowRecordCount();
  bool MayLeave();
  void GroupLinesByYear();
  void PasteLinesWithMatching();
  void ShowSummary();
  void BalanceSummaryForm();
  void RunTourWizard();
  void ShowExpenseLinks();

  struct TParts;
  ComPtr<TDemoHostFrame> frame_;
  ComPtr<TaxViewWafer> wafer_;
  std::unique_ptr<TParts> parts_;
};

}  // namespace mv
