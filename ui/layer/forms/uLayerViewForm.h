#pragma once
// TfLayerView: one layer in a grid inside a parent control the caller supplies (PlaceOn), with a
// tool bar (the grid's updates button, hidden until a caller shows it: accepting commits the
// layer, cancelling rolls its changes back; the grid's bookmarks, its single-record view
// ("Вид"), its column choice and its editing switch; a navigator, the sum of the records, the
// control check, the export and import menus and the user's grid settings), a status bar ("Число записей", "---",
// "Выделено", "---", "") and column titles whose "<name>" placeholders follow the layer's
// context each time the layer's data is opened. The handbook, control and calculator forms embed
// it; the caller owns it (deleting its widget deletes it).
//
// SetLayer's options (LayerViewOption) offer the optional buttons and keep the optional system
// columns visible. Buttons not offered are off the tool bar (parented elsewhere, hidden).
//
// Errors: "TfLayerView.FillMenuForExchange: в Config.Data требуется TStaticSet",
// "TfLayerView.cgLayerViewSortByColumns: в fLayer.Data требуется TStaticSet", "Вставка
// запрещена" (an import into a layer not in edit mode 1); failures of the layer and the
// calculator pass on (the dataset's filter and position are restored first). Loading the user's
// settings on SetLayer needs no registry (uLayerRemoteReg.h). Threads: the GUI thread.

#include <QAction>
#include <QMenu>
#include <memory>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDBNavigator.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"

namespace mv {

class TLayerGridLink;

namespace LayerViewOption {
inline constexpr uint8_t Calc = 1;            // the sum button, for a layer with a money field
inline constexpr uint8_t Check = 2;           // the check button, for a layer with control rules
inline constexpr uint8_t Import = 4;          // the import menu from kImportConfigLayer
inline constexpr uint8_t Export = 8;          // the export menu from kExportConfigLayer
inline constexpr uint8_t Author = 16;         // the column "Author" stays visible
inline constexpr uint8_t ControlMessage = 32; // the column "ControlMessage" stays visible
inline constexpr uint8_t Settings = 64;       // the user's grid settings button
inline constexpr uint8_t LayerVersion = 128;  // the column "LayerVersion" stays visible
}  // namespace LayerViewOption

inline constexpr const char* kImportConfigLayer = "Платформа.Слои.ЭкспортИмпорт.КонфигурацияИмпорта";
inline constexpr const char* kExportConfigLayer = "Платформа.Слои.ЭкспортИмпорт.КонфигурацияЭкспорта";

class TfLayerView : public TPanel {
 public:
  explicit TfLayerView(TWinControl* parent = nullptr);
  ~TfLayerView() override;

  // Makes the view a child of `parent` filling it.
  void PlaceOn(TWinControl* parent);
  // Binds the layer (open; none unbinds) with its columns, menus, buttons and the user's grid
  // settings.
  void SetLayer(ComPtr<ILayer> layer, uint8_t options);
  ILayer* Layer() const { return layer_.Get(); }
  // What the grid reads: the layer's data, or a set shown in its place (a handbook's tree).
  TDataSource& Source();
  // The grid's apply hook of dialogs: with `flag` false commits the layer and answers true.
  bool CommitOnRequest(bool flag);
  // Fills `menu` from the configuration layer `configName` (rows for this layer, by "Код": an
  // item captioned "Наименование", its data the code); empty when the layer cannot be made.
  void FillMenuForExchange(ILayer* layer, QMenu& menu, const std::string& configName);
  // Runs the export or import of an exchange menu's item.
  void ExchangeClick(QAction* item);
  // The sum button's state and the status bar's counts.
  void UpdateStatus();

  // The commands of the buttons and menu items.
  void CalcClick();
  void CheckLayerClick();
  void SaveSettingsClick();
  void DeleteSettingsClick();
  // The user's settings of the grid for the layer (uLayerRemoteReg.h) written or removed, then,
  // when `confirm`, confirmed with a message; nothing without a layer. The commands confirm; a
  // form embedding the view saves them silently with its own.
  void SaveViewSettings(bool confirm);
  void DeleteViewSettings(bool confirm);

  TToolBar* tbLayerView;
  TGridToolButton* gtbApply;  // hidden, as tbDivider0: callers show them
  TToolBarButton* tbDivider0;
  TGridToolButton *gtbBookMarks, *gtbRotation, *gtbColumns, *gtbEditing;
  TToolBarButton* tbDivider1;
  TDBNavigatorEx* DBNavigator;
  TToolBarButton *tbDivider2, *btnCalc, *btnCheckLayer, *tbDivider3, *btnExportData, *btnImportData, *tbDivider4,
      *btnLayerRemoteReg;
  TCoolGrid* cgLayerView;
  TStatusBar* sbLayer;
  QMenu pmExportData, pmImportData, pumReg;
  QAction *miSaveReg, *miDelReg;

 private:
  void BuildToolBar();
  void HideOptionalColumns(uint8_t options);
  void ArrangeOptionalButtons(uint8_t options);
  void ConnectTitlesController();
  void RequeryGridPermissions();
  // "ID" of the marked records joined by ",".
  std::string MarkedIDs();
  void ExportWithSelection(int code);
  void SortByColumns(const std::string& indexFieldNames);
  void SetRecordImage(const TCoolGrid::ImageSetter& setter);

  std::unique_ptr<TLayerGridLink> link_;
  TPanel* offBar_;  // where the buttons not offered wait, hidden
  ComPtr<ILayer> layer_;
  ComPtr<IController> titlesController_;
};

// Keeps the captions of a grid's columns whose field labels hold "<name>" placeholders in step
// with the context of the layer given as "Слой".
class TRefreshColumnTitlesController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TRefreshColumnTitlesController(TCoolGrid& grid);
  void Execute(IParamValues* params) override;

 private:
  int32_t gridHandle_;  // the grid may go before a layer that still holds this controller
};

}  // namespace mv
