#pragma once
// TaxHierarchical: the hierarchical document form. It shows one interface declared in the host's
// settings registry as a caption grid with up to eight detail grids under it. Nothing of it is
// fixed: at initialisation it reads the interface's structure (the data packet
// "СтруктураИнтерфейса" under GetRegistryPath: which view sits under which, by which fields)
// and one XML view description per grid (documents/uViewInfo.h), and builds the fields, the
// columns, the statements, the linked fields, the expanded columns, the locks, the default
// values and the pick lists from them. The caption gets the document system fields (state,
// reject cause, audit columns) and every view the budget-control columns.
//
// Statements: each view's statement script reads its rows, a detail's when its page is shown
// after the caption row changed; the "@names" of a detail's script
// are resolved through ResolveSQLParameter (from the caption's current row) and bound as values.
// A name of a detail's script that resolves to nothing stops the opening with "В SQL-запросе для
// детализации %d остался необработанный параметр "%s"" before any statement runs.
//
// Named events go to the interface's scripts through the project's IFormScriptEvents (none when
// the project has no scripts): "НаИнициализациюПредставления" [detail index, interface name, 1]
// when a view is initialised (what its handlers raise is ignored);
// "НаОперациюСТаблицейПредставления" [1, detail index, operation, interface name] before a post
// or a delete; "НаОперациюСТаблицей" [2, -1, operation] after the caption opens, posts or clears.
//
// Editing rules: CanModifyColumn, CanInsertRow, Locks and the rest, documented where declared.
// Cells: the grids show the form's hints (StdGridHint), their edit buttons and F4 open handbooks
// (StdGridHandBookByCol), values that differ from their handbook are drawn in blue
// (StdCheckDrawInfo), and a "CheckBox" column of an integer field is a check box (1 ticked).
// The host services they ask for are documents/uHierarchicalHostItf.h's and uHostInterfaces.h's;
// a missing one leaves its rule out. The form is not made by class ID: a host, or a form built on it, makes it itself.
// Host thread (the GUI thread) throughout.

#include <QAction>
#include <QMenu>
#include <memory>
#include <string>
#include <vector>

#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "metaeditors/documents/uInterfaceStruct.h"
#include "metaeditors/documents/uViewInfo.h"
#include "metaeditors/qt/uAxMasterDetail.h"
#include "platform/controls/uToolBar.h"

namespace mv {

// Kinds of Locks.
inline constexpr int32_t kLockEdit = 0;
inline constexpr int32_t kLockDelete = 1;
inline constexpr int32_t kLockInsert = 2;
// The flag Locks adds when a lock holds.
inline constexpr int32_t kLockedFlag = 0x8000;

class TaxHierarchical : public TaxMasterDetail {
 public:
  static constexpr int kDetailPages = 8;

  TaxHierarchical();
  ~TaxHierarchical() override;

  // IAxForm: no class ID of its own (not made by class ID).
  GUID GetAxInfo() override { return GUID{}; }

  documents::TCaptionViewInfo& CaptionView() { return *captionView_; }
  documents::TDetailViewInfo& DetailView(int index) { return *detailViews_.at(static_cast<size_t>(index)); }
  // Nil before initialisation.
  documents::TInterfaceStruct* Structure() { return structure_.get(); }
  // The first detail page that got a view; -1 when none did.
  int FirstDetailPage() const { return firstDetailPage_; }
  bool Loaded() const { return loaded_; }
  // Whether detail page `index` shows a view (its tab is visible).
  bool DetailTabVisible(int index) const;
  TToolBarButton& tbCalcTotal() { return *tbCalcTotal_; }
  // The caption grid's pop-up menu, offered to administrators: "Режим администратора".
  QMenu& pmCaptionGrid() { return *pmCaptionGrid_; }
  QAction& miAdminMode() { return *miAdminMode_; }
  bool AdminMode() const { return adminMode_; }
  // Audit mode: detail statements find the caption's ID for every caption field they name.
  bool GetIsAudit() const { return auditMode_; }
  void SetIsAudit(bool audit) { auditMode_ = audit; }

  // --- Hooks ---------------------------------------------------------------------------------
  // The registry key of the structure and the view descriptions: "Бюджет\Объекты\Интерфейсы".
  virtual std::string GetRegistryPath();
  // "СтруктураИнтерфейса".
  virtual std::string GetStructureValueName();
  // The users' grid settings: GetRegistryPath, then "\<the root view's GUID>" when the
  // structure gives one.
  std::string GetRemouteRegBasePath() override;
  // The linked-field kinds of the form: the six of the hierarchical form.
  virtual ComPtr<ILinkedFieldHandlerFactory> CreateLinkedFieldFactory();
  // Fires "НаИнициализациюПредставления", gives the "Очистить" pick list to the columns of links
  // with loClearReadOnly, adds the budget-control columns and makes the enumeration pick lists.
  virtual void InitializeView(documents::TSingleViewInfo& view);
  // The value of the statement name `name` of the caption (detailIndex -1) or of detail
  // `detailIndex`: true and `value` when resolved here; false when the dataset answers it
  // itself. Raises the unresolved-parameter message for a detail's name that resolves to nothing.
  virtual bool ResolveSQLParameter(const std::string& name, std::string& value, int detailIndex);
  // The expanded-column fields of the current record of `set`.
  virtual void CalcExpandedColumns(TStaticSet& set);
  // The caption field named by the caption's LockDateField; nil when none.
  virtual TField* GetLockDateField();
  // Called once after the caption and the details are loaded.
  virtual void AfterViewsLoaded() {}

  // --- Editing rules -------------------------------------------------------------------------
  // Whether a cell may be edited: never a hidden or read-only column; always (else) in
  // administrator mode; not a detail's while the caption row is deleted; not a locked field or a
  // row of a locked date; in state-work mode 3 not a field the document state locks.
  bool CanModifyColumn(TCoolGrid& grid, TCoolGridColumn& column) override;
  // A cell a lock refuses: "Поле «<label>» заблокировано"; the base's hint otherwise.
  std::string EditRefusalHint(TCoolGrid& grid, TCoolGridColumn& column) override;
  // The caption: in state-work mode 3 only when the workflow has a begin state. A detail: in
  // mode 3 only when the caption's state is of kind 0 or 4; and not while its locks refuse it.
  bool CanInsertRow(TStaticSet& set) override;
  bool CanDeleteRow(TStaticSet& set) override;
  // kLockedFlag when a lock of the set's view refuses the edit of `fieldName`, the deletion or
  // the insertion (kind kLockEdit, kLockDelete, kLockInsert), or, for a detail, a rule of the
  // caption's row locks its details so; 0 otherwise (also for a view without a "Locks" element).
  int32_t Locks(TStaticSet& set, const std::string& fieldName, int32_t kind);
  // Whether the document state locks `fieldName` of the set's view.
  bool ColumnLockByState(TStaticSet& set, const std::string& fieldName);
  // Whether the caption's lock date lies in a closed period (never for an administrator). A nil
  // set raises "RecordLockDate. DataSet=nil".
  bool RecordLockDate(TStaticSet* set);
  // Writes the default values of `kind` (documents::kDefaultOnInit, kDefaultOnPost) into the
  // null fields of the current record of the view's dataset.
  void FillDefaultValues(documents::TSingleViewInfo& view, int32_t kind);
  // The totals of the selected rows (the current one without a selection) of the caption, with
  // the sums of their second detail, or of the active detail in detail mode: the text shown.
  // Raises "Операция невыполнима в настоящий момент" when the grid's set is not browsing rows.
  std::string CalcTotals(TCoolGrid& grid, const std::vector<std::string>& fields, bool withDetail);
  // Whether documents of the interface's class need an electronic signature: the signature
  // alias `edsAlias` set and "select NeedEDS from DocumentTypes where ID = %d" answering 1. Any
  // failure answers false.
  bool NeedEDS(const std::string& edsAlias, int32_t documentClass);
  // Whether a classifier value is valid: OKDP and TenderObjects always, a null always, else what
  // the host's classifier check answers (valid without one).
  bool IsClassifierValueValid(TField& field);
  // The kind of a classifier by its name (without regard to case); 255 for any other.
  static int32_t ClassifierKindByName(const std::string& name);
  // The hint of a cell of `column` (the set read at the cell's row), broken into lines of at
  // most 100 characters: an expanded column's own hint format; for a classifier field the
  // host's hint of its code (IClsHint), or, for the classifiers OKDP, OKPD, OKPD2 and OKPCLS,
  // the name field its linked field fills from "<field>Name" beside "<field>SourceCode";
  // otherwise the column's own hint, else the field's text, as any grid shows it.
  std::string StdGridHint(TCoolGridColumn& column, TStaticSet& set);
  // The edit button (or F4) of a cell of `column` over `set`, in the set's view (else the
  // current one): the first linked field with a handbook for the column's field shows it, and
  // when that field asks for it the host workplace is told (IWorkPlaceNotif, code 2); an
  // expanded column's button is its inherit column's; a classifier field opens the host's
  // classifier dialog (IClsSelect) and takes the code chosen there. False when none applies
  // (the grid's own button acts).
  bool StdGridHandBookByCol(TCoolGridColumn& column, TStaticSet& set);
  // The colours of a cell of `column` (the set read at the cell's row): the font turns blue when
  // the value differs from what a linked field with loShowDifference finds for the row's main
  // value; a classifier code differs when it lies outside the branch of the found code (from
  // that code to the last code under it by the field's edit mask). A lookup that fails changes
  // nothing. Repaints do not ask the handbooks again: the linked fields keep their answers until
  // the view's rows are read or written again or a handbook dialog is shown.
  void StdCheckDrawInfo(TCoolGridColumn& column, TStaticSet& set, TCellColors& colors);
  // Toggles administrator mode (the menu item's click).
  void miAdminModeClick();
  // Reads the rows of detail `index` for the caption's current row when they are due (the page
  // was not shown since the caption row changed); a detail is read when its page is shown.
  void EnsureDetailLoaded(int index);
  // The detail mode: the caption shown as one record with the active detail under it.
  bool DetailMode() const { return detailMode_; }
  void SetDetailMode(bool detailMode) { detailMode_ = detailMode; }

 protected:
  void FormInitializeItf() override;
  void OpenCaption() override;
  void OpenDetail() override;
  void InitPKCaption(TStaticSet& set) override;
  void InitPKDetail(TStaticSet& set) override;
  void GridSettingsLoaded() override;

 private:
  void LoadStructure();
  std::string ReadDescription(const std::string& interfaceName);
  void LoadCaption();
  void LoadDetails();
  void AddDocumentSystemFields();
  void AddAuditColumns(documents::TSingleViewInfo& view);
  // The reject columns of a root caption are shown to users who may reject documents only.
  void ShowRejectColumns();
  void BindColumns(documents::TSingleViewInfo& view, TCoolGrid& grid);
  // Check-box columns of integer fields: ticked for 1, writing 1 or 0, no text. Classifier fields
  // and fields a linked field has a handbook for get the edit button.
  static void PrepareGridColumns(documents::TSingleViewInfo& view);
  bool ShowHandbookOf(documents::TSingleViewInfo& view, TStaticSet& set, const std::string& fieldName, bool inherited);
  // Drops the lookups every view's linked fields keep for the difference colouring.
  void ForgetAllSourceValues();
  // The expanded-column fields of every row the view's set holds.
  static void CalcExpandedColumnsOfAll(documents::TSingleViewInfo& view);
  // Brings the form forward and tells the host workplace that a handbook was shown.
  void NotifyWorkplace();
  // The caption's grid and the detail grids.
  std::vector<TCoolGrid*> Grids();
  // The active detail's view in detail mode, else the caption's.
  documents::TSingleViewInfo& CurrentView();
  // The name a linked field of the view reads for a code of the classifiers whose codes say
  // nothing by themselves; "" when none reads one.
  static std::string LinkedNameHint(documents::TSingleViewInfo& view, TField& field);
  void PrepareDataSet(documents::TSingleViewInfo& view);
  void BindStatementNames(documents::TSingleViewInfo& view);
  void InitNewRecord(documents::TSingleViewInfo& view);
  void BeforeOperation(documents::TSingleViewInfo& view, int action);
  void AfterCaptionOperation(int action);
  void FireEvent(const std::string& event, std::vector<Variant> args, bool swallow);
  void ShowTotals();
  documents::TSingleViewInfo* ViewOfDataSet(const TStaticSet* set);
  TCoolGrid* GridOfView(documents::TSingleViewInfo& view);
  bool ResolveField(const std::string& name, int detailIndex, std::string& value);
  bool AccessRight(const std::string& name, bool defaultValue);
  int32_t StateWorkMode();

  std::unique_ptr<documents::TCaptionViewInfo> captionView_;
  std::vector<std::unique_ptr<documents::TDetailViewInfo>> detailViews_;
  TStaticSet ssObject_;
  std::unique_ptr<documents::TInterfaceStruct> structure_;
  ComPtr<ILinkedFieldHandlerFactory> factory_;
  std::string rootGuid_;
  int firstDetailPage_ = -1;
  // Details whose rows are due for the caption's current row.
  std::vector<bool> detailStale_;
  bool loaded_ = false;
  bool adminMode_ = false;
  bool auditMode_ = false;
  bool detailMode_ = false;
  TToolBarButton* tbCalcTotal_ = nullptr;
  std::unique_ptr<QMenu> pmCaptionGrid_;
  QAction* miAdminMode_ = nullptr;
};

}  // namespace mv
