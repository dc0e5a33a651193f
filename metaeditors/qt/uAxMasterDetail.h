#pragma once
// TaxMasterDetail: the base of the library's master-detail forms. A window with
//   - the tool bar "tbMain" with the button "gtbAll", which writes the changes of every data set
//     of the form (ApplyAll), and "gtbCancelAll", which drops them (CancelAll); the bar wraps
//     its commands into further rows when the window is narrower than they are;
//   - the main page: the master grid "cgCaptions" over "ssCaption" with its navigator
//     "navCaption", and under it the detail pages "pcDetail", one per detail: the grid "cgDetail"
//     ("cgDetail2", ...) over "ssDetail" ("ssDetail2", ...) with its navigator "navDetail"
//     ("navDetail2", ...);
//   - the second page "pnSecond", empty here, which a form may fill;
//   - the bottom tab set "tsMain", hidden until a form gives it tabs and shows it.
//
// Data. Every data set is driven by its statement script (SetSQL; platform/zelmar5/
// uDataSetStatements.h) through the process's query manager "TQueryManager", taken from the
// object factory when the form is initialised: the "[PumpData]" statements read the rows, the
// "[InsertData]", "[ModifyData]" and "[DeleteData]" statements write the changes, every "@name"
// bound as a value. A detail reads the rows of the current master row: its statements find the
// master's ID as "@Masterid". While a detail holds changes not yet written it keeps its rows
// when the master row changes; writing or dropping the changes reads the detail again.
//
// Writing (ApplyAll) is one update bracket of the query manager: the master's changes, then each
// detail's, in one transaction. When any statement fails the whole transaction is undone, every
// set keeps its pending changes, and the error passes on (a click on "gtbAll" shows it).
//
// Grid settings: the bar's "Сохранить настройки" and "Удалить настройки" write and remove the
// column state and sort of every grid of the form (ui/layer/forms/uGridViewSettings.h) in the
// node "<GetRemouteRegBasePath>\<login>" of the host project's settings registry (the login is
// the operating system's, as for the layer views' settings); the form applies them when it is
// initialised. Without a registry loading does nothing and the commands show the registry error.
// A command's failure is shown through the project's dialog service; the form stays usable.
//
// Modal show (IModalForm, platform/host/uModalFormItf.h): the host's modal-form service makes a
// form by its class ID and shows it as a dialog to choose a record. The first show adds the row
// "pnDialog" under the pages with the buttons "btnOk" (the default: Enter) and "btnCancel" (Esc);
// the chosen record is the current row of "ssCaption", or of "ssDetail" (the detail shown), which
// names none while the detail is empty.
//
// A form's own selection dialogs (ShowModalFormWithSetParamEvent) let the project's scripts
// restrict them before they are shown: the event "НаПолучениеОграниченийМФ" through the project's
// IFormScriptEvents (metaeditors/documents/uModalFormSetParamEvent.h).
//
// Scripts reach the form's parts through its script bridge (IScriptForm, metaeditors/
// uScriptFormItf.h): a control of the form by its name, and "ssCaption", "ssDetail",
// "ssDetail2", ... the data sets (FindScriptComponent).
//
// Hooks, for the forms built on the base (each documented where declared). Host thread (the GUI
// thread) throughout.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "metaeditors/uAxFormItf.h"
#include "metaeditors/uFormScriptBridge.h"
#include "metaeditors/uLayersComServer.h"
#include "metaeditors/uScriptFormItf.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/host/uModalFormItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDBNavigator.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "platform/zelmar5/uQueryManagerItf.h"

class QWidget;

namespace mv {

// The name under which the process's query manager is kept in the object factory.
inline constexpr const char* kFormsQueryManager = "TQueryManager";
// The master's ID in the detail statements ("@Masterid").
inline constexpr const char* kMasterIdParam = "Masterid";

class TaxMasterDetail : public ComImplements<TLayersServerObject, IAxForm, IScriptForm, IModalForm> {
 public:
  // A form with `detailCount` detail pages (at least one).
  explicit TaxMasterDetail(int detailCount = 1);
  ~TaxMasterDetail() override;

  // IAxForm. InitializeItf keeps the project, runs FormInitializeItf, then applies the saved grid
  // settings; DoPrimary runs FormDoPrimary.
  int64_t WindowHandle() override { return form_->ObjectHandle(); }
  void InitializeItf(IUnknown* project) override;
  void DoPrimary() override { FormDoPrimary(); }
  // IScriptForm: the bridge answers through FindScriptComponent.
  ComPtr<IScriptFormBridge> GetABLForm() override;
  // IModalForm. The caption is the window's; OpenData initialises the form without a project
  // the first time and reads its data again after; ShowModal answers 1 for OK, else 2.
  std::string GetCaption() override;
  void SetCaption(const std::string& caption) override;
  int32_t ShowModal() override;
  Variant GetDataSetValue(const std::string& dataSet, const std::string& field) override;
  bool DataSetActive(const std::string& dataSet) override;
  void OpenData() override;

  TForm& Form() { return *form_; }
  QWidget* Window() const;
  TStaticSet& ssCaption() { return *caption_.set; }
  TCoolGrid& cgCaptions() { return *caption_.grid; }
  TDBNavigatorEx& navCaption() { return *caption_.navigator; }
  // Detail `index` from 0: "ssDetail", "ssDetail2", ...
  TStaticSet& ssDetail(int index = 0) { return *details_.at(static_cast<size_t>(index)).set; }
  TCoolGrid& cgDetail(int index = 0) { return *details_.at(static_cast<size_t>(index)).grid; }
  TDBNavigatorEx& navDetail(int index = 0) { return *details_.at(static_cast<size_t>(index)).navigator; }
  TDataSource& dsDetail(int index = 0) { return *details_.at(static_cast<size_t>(index)).source; }
  TTabControl& pcDetail() { return *pcDetail_; }
  TTabControl& tsMain() { return *tsMain_; }
  TToolBar& tbMain() { return *tbMain_; }
  TGridToolButton& gtbAll() { return *gtbAll_; }
  TGridToolButton& gtbCancelAll() { return *gtbCancelAll_; }
  TToolBarButton& tbSaveSettings() { return *tbSaveSettings_; }
  TToolBarButton& tbDeleteSettings() { return *tbDeleteSettings_; }
  // The page of detail `index` ("tsDetail", "tsDetail2", ...), which holds its navigator and grid.
  TPanel& DetailPage(int index) { return *detailPages_.at(static_cast<size_t>(index)); }
  TPanel& MainPage() { return *mainPage_; }
  TPanel& SecondPage() { return *secondPage_; }
  // Shows the main page (0) or the second page (1).
  void ShowPage(int page);
  bool SecondPageShown() const;

  // Writes the changes of every set in one transaction (above).
  void ApplyAll();
  // Drops the changes of every set, then reads the detail again.
  void CancelAll();
  // The query manager the form reads and writes through; raises before initialisation.
  IQueryManager& Queries() const;
  // The host project the form was initialised for; nil before, or when the host gave none.
  IUnknown* Project() const { return project_.Get(); }
  // Shows `dialog`, made by the host's modal-form service `service`, for the field `fieldName`
  // and answers its modal result (1 OK). First the project's scripts may restrict the dialog
  // (documents::FireSetParamEvent with the service's ISetParams and the dialog as its form);
  // when a handler took the event, the service (as documents::IModalFormX) takes over the
  // restrictions. Without the project's IFormScriptEvents the dialog shows as it is. The
  // dialog's data is opened when it is not yet (PrepareModalForm).
  int32_t ShowModalFormWithSetParamEvent(IModalFormX& service, IModalForm& dialog, const std::string& fieldName);

  // --- Hooks ---------------------------------------------------------------------------------
  // Opens the master: reads "ssCaption" through its statements, then opens the detail.
  virtual void OpenCaption();
  // Reads each detail for the current master row ("@Masterid"); a detail holding changes not yet
  // written keeps its rows.
  virtual void OpenDetail();
  // The number of details the form reports (the detail pages by default).
  virtual int CountDetail() { return static_cast<int>(details_.size()); }
  // The number of the detail page shown (0 the first).
  virtual int ActiveDetailNumber();
  // The grid and data set of detail `index`; -1 is the master. Raises EBaseException
  // "GetDetailGrid: Выход индекса за диапазон значений! (<index>)" for any other index.
  virtual void GetDetailGrid(int index, TCoolGrid*& grid, TStaticSet*& set);
  // Whether a cell of `column` of `grid` may be edited; a refused cell does not open its editor.
  virtual bool CanModifyColumn(TCoolGrid& grid, TCoolGridColumn& column);
  // What the user is told when CanModifyColumn refused the cell: "Поле недоступно для изменения".
  virtual std::string EditRefusalHint(TCoolGrid& grid, TCoolGridColumn& column);
  // Whether a row may be inserted into or deleted from `set`: the navigators' insert and delete
  // buttons follow the answer.
  virtual bool CanInsertRow(TStaticSet& set);
  virtual bool CanDeleteRow(TStaticSet& set);
  // A new row of the master or of a detail: the base gives it an "ID" from the generator
  // "G_Shared", so that the details written with it can name it before it is written.
  virtual void InitPKCaption(TStaticSet& set);
  virtual void InitPKDetail(TStaticSet& set);
  // Writes the pending changes of one set inside ApplyAll's update bracket: the set's own
  // statements by default; a form checks the rows first or writes a set its own way.
  virtual void ApplySet(TStaticSet& set) { set.ApplyUpdates(); }
  // The branch of the host's settings registry under which the form keeps its users' grid
  // settings: "Бюджет\Объекты\Интерфейсы\<the form's class ID>".
  virtual std::string GetRemouteRegBasePath();
  // The commands "Сохранить настройки" and "Удалить настройки": the grids' settings written or
  // removed, then confirmed ("Настройки сохранены", "Настройки удалены"). Without a registry
  // each raises kRemoteRegistryError.
  virtual void SaveGridSettings();
  virtual void DeleteGridSettings();
  // The adapter scripts get for the form's part `name` (without regard to case): a control of the
  // form (its control adapter), else "ssCaption", "ssDetail", "ssDetail2", ... (the set's dataset
  // adapter); nil for any other name.
  virtual ComPtr<IDispatch> FindScriptComponent(const std::string& name);
  // The form's initialisation: takes the query manager and opens the master.
  virtual void FormInitializeItf();
  // The host's primary action: opens the master again.
  virtual void FormDoPrimary();

 protected:
  // Reads "ssCaption" through its statements and goes to its first row; the detail does not
  // follow meanwhile.
  void OpenMaster();
  // The control adapter of the form's control `name` (without regard to case, at any depth); nil
  // when the form has none of that name.
  ComPtr<IDispatch> ControlAdapterByName(const std::string& name);
  // Runs a command of the form's bars: what it raises is shown as an error through the project's
  // dialog service (nothing without one), so the form stays usable.
  void RunCommand(const std::function<void()>& command);
  // Tells the user `text` through the project's dialog service (nothing without one).
  void Inform(const std::string& text);
  // Runs after the user's stored grid settings were applied as the form opens: what the form
  // hides by the user's rights must stay hidden whatever the stored state shows.
  virtual void GridSettingsLoaded() {}
  // Adds a column over `field` to `grid`: its title from the field's label, `width` pixels (0:
  // the grid's default), hidden or shown.
  static TCoolGridColumn& AddColumn(TCoolGrid& grid, const std::string& field, int width, bool hidden = false);
  // Adds a field of the given kind to `set`, labelled.
  static TField& AddField(TStaticSet& set, const std::string& name, FieldType type, const std::string& label = {},
                          int size = 0, bool required = false);

 private:
  struct TGridSet {
    std::unique_ptr<TStaticSet> set;
    std::unique_ptr<TDataSource> source;
    TCoolGrid* grid = nullptr;
    TDBNavigatorEx* navigator = nullptr;
  };

  void BuildWindow(int detailCount);
  TGridSet MakeGridSet(TWinControl& parent, const std::string& suffix);
  void WireGrid(TGridSet& gridSet);
  std::vector<TStaticSet*> AllSets();
  std::vector<TCoolGrid*> AllGrids();
  Variant NextID();
  void BuildSettingsCommands();
  void BuildDialogButtons();
  // The set a dialog's caller names ("ssCaption", "ssDetail", ...; without regard to case).
  TStaticSet* SetByName(const std::string& name);
  // The node of the user's grid settings, made when `create`; nil when it is missing, or when the
  // project has no registry (which raises kRemoteRegistryError when `required`).
  ComPtr<IRegistryNode> SettingsNode(bool required, bool create);
  void LoadGridSettings();

  // Sets and sources before the window: the grids let go of them as the window goes.
  TGridSet caption_;
  std::vector<TGridSet> details_;
  ComPtr<IQueryManager> queries_;
  ComPtr<IUnknown> project_;
  ComPtr<TFormScriptBridge> scriptBridge_;
  std::unique_ptr<QWidget> window_;
  TForm* form_ = nullptr;
  TToolBar* tbMain_ = nullptr;
  TGridToolButton* gtbAll_ = nullptr;
  TGridToolButton* gtbCancelAll_ = nullptr;
  TToolBarButton* tbSaveSettings_ = nullptr;
  TToolBarButton* tbDeleteSettings_ = nullptr;
  TPanel* mainPage_ = nullptr;
  TPanel* secondPage_ = nullptr;
  TTabControl* pcDetail_ = nullptr;
  std::vector<TPanel*> detailPages_;
  TTabControl* tsMain_ = nullptr;
  TPanel* dialogButtons_ = nullptr;
  bool openingCaption_ = false;
};

}  // namespace mv
