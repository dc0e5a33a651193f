#pragma once
// TfLayerHandbookForm "Справочник": a layer shown as a handbook in a modal window (the object
// factory's class "TfLayerHandbookForm", answering IHandbookForm). The user picks one record
// (OK, Enter or a double click), or marks several in the check column "Выбор" over the field
// "$Selection" (added to the layer when it lacks it), searches a field (the find button, or Enter
// in the search box; the find wraps from the record after the current one), filters by a field,
// and for a hierarchical handbook switches to
// a tree (uHandbookTree.h). A choice is first offered to the handlers of
// "ДоВыбораЗаписиИзСправочника" on the owner layer ("ИДЗаписи", "СлойСправочника", "Результат",
// "ИмяГлавногоПоля"): "Результат" false keeps the form open and "Сообщение" is shown as a notice
// (5000 ms through the host's notification service; nothing without one).
//
// Options of ShowHandbook (IParamValues, nil: none): "Заголовок", "NoTreeView", "PlaneView",
// "ReadOnly", "MultiSelect" and, read only with it, "MultiSelect_KeepSelection",
// "MultiSelect_ViewSelectionOnly" (bit 2: fall back to the current record),
// "MultiSelect_SelectAll", "MultiSelect_DefaultSelection"; "FieldName" and "OldValue" position
// the tree.
//
// Marks are written into the record store: they never make a record modified, and a layer's
// pending edits stay pending (and savable) when the form adds "$Selection". The filter by a
// field writes the typed text into the filter as a literal (numbers and dates only when they
// parse): a bad filter turns the search box red with the hint "Ошибка в строке фильтра для
// поля \"<label>\"" and falls back to the layer's own filter.
//
// Errors: "TfLayerHandbookForm.ShowHandbook: в Layer.Data требуется TStaticSet" and the other
// "в ... требуется TStaticSet" messages, "TfLayerHandbookForm.btnFindClick: не найдено поле для
// поиска в текущем слое: ID = <id>". Threads: the GUI thread; the show is modal.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "engine/fields/uHandbookFormItf.h"
#include "platform/zelmar5/qt/uButtonEdit.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uListControls.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/forms/uImageButton.h"
#include "ui/layer/forms/uLayerViewForm.h"

namespace mv {

class THandbookTree;

inline constexpr const char* kBeforeHandbookChoiceEvent = "ДоВыбораЗаписиИзСправочника";
inline constexpr const char* kSelectionField = "$Selection";
inline constexpr int32_t kHandbookNoticeMs = 5000;

// The first visible record from position `start` on (wrapping to the first after the last) whose
// field's edit text holds `text` without regard to case; kNoBuffer when none does.
RecBuf FindRecordContaining(TStaticSet& set, TField& field, const std::string& text, size_t start);

// What the caller keeps between showings of one handbook.
struct TLayerHandbookFormState {
  uint8_t multiSelect = 0;  // 0 not set, 1 on, 2 off
  uint8_t tree = 0;         // 0 not set, 1 on, 2 off
  std::string searchText;
  std::string searchField;  // the display label
};

class TfLayerHandbookForm : public ComImplements<TBaseObject, IHandbookForm> {
 public:
  // `control`: the form of a control check (the view's own record images stay).
  explicit TfLayerHandbookForm(bool control = false);
  ~TfLayerHandbookForm() override;

  // IHandbookForm
  void SetOwner(ILayer* owner, const std::string& mainField) override;
  void SetMultiCheckVisible(bool visible) override;
  void SetMultiCheck(bool on) override;
  bool GetMultiCheck() override { return multiSelect_; }
  void SetRefresh(Refresh refresh) override { refresh_ = std::move(refresh); }
  void SetState(IVariables* state) override;
  ComPtr<IVariables> GetState() override;
  int32_t ShowHandbook(ILayer* layer, IParamValues* options) override;

  // Shows under `caption`; the previous caption comes back, also on failure.
  int32_t ShowHandbookCaptioned(ILayer* layer, const std::string& caption, IParamValues* options);

  TLayerHandbookFormState state;

  // What the buttons and keys do.
  void Choose(bool fromOK);
  void FindClick();
  void FilterClick();
  void SelectAllClick();
  void FieldByFindChange();
  // Toggles the current record's mark (in the tree with `ctrl`: the node alone).
  void ToggleSelection(bool ctrl);
  void ClearSelection();
  void SetTreeMode(bool on);
  bool TreeMode() const { return treeMode_; }
  int MarkedCount() const { return marked_; }
  ILayer* Layer() const { return fView->Layer(); }
  // The set the grid shows: the tree's copy in tree mode, else the layer's data.
  TStaticSet* ShownData() const;
  // Whether the search box shows the filter error.
  bool FilterError() const { return filterError_; }

  TForm* form;
  TToolBar* tlbStandart;
  TToolBarButton *tbOK, *tbCancel, *tbDivider0, *btnTree, *tbDivider1, *btnMultiCheck, *ToolButton1, *btnFind,
      *btnFilterSep, *btnFiltered, *btnEdit;
  TImageButton* btnSelectAll;
  TLabel *Label1, *Label2;
  TComboBox* cbFieldByFind;
  TButtonEdit* ebTextByFind;
  TPanel* pView;
  TfLayerView* fView;

 protected:
  // Tree mode: the field whose codes make the tree ("" none), building and leaving the tree.
  virtual std::string GetTreeFieldName(ILayer& layer);
  virtual void BuildTree();
  virtual void DoneTree();
  std::unique_ptr<THandbookTree> tree_;

 private:
  friend class THandbookTree;
  void BuildControls();
  void BindView(ILayer& layer);
  void SetCaptionFor(ILayer& layer, const std::string& caption);
  void StdSortRecords(ILayer& layer);
  void FillSearchFields(ILayer& layer);
  void SelectSearchField(int index, bool clearText);
  void ApplyOptions(ILayer& layer, IParamValues* options);
  void ApplyDefaultSelection(TStaticSet& data);
  void PositionTree(IParamValues* options);
  void FormShow();
  void InstallCheckColumn();
  void RememberState();
  void NarrowToSelection(TStaticSet& data);
  void GridKeyDown(int& key, Qt::KeyboardModifiers modifiers);
  void GridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  bool CanSelectCurrent();
  void RefreshData();
  std::string FilterExpression(const std::string& text);
  void ApplyFindFilter(const std::string& expression);
  void MarkFilterError(bool on);
  bool FindNext(const std::string& text);
  void ShowMarkedCount();
  void Notice(const std::string& text);
  void SetRecordImage(const TCoolGrid::ImageSetter& setter);
  TCoolGridColumn* CheckColumn() const;

  std::unique_ptr<QWidget> window_;
  bool control_;
  bool multiSelect_ = false;
  bool multiCheckVisible_ = true;
  int marked_ = 0;
  bool treeAvailable_ = false, treeMode_ = false;
  std::string treeFieldName_;
  uint8_t savedEditMode_ = 0;
  std::string searchFieldName_, searchFieldLabel_;
  int searchFieldType_ = 0;
  std::string initialFilter_;
  IHandbookForm::Refresh refresh_;
  int selectionState_ = 0;  // 0 not prepared, 1 prepared by a default selection, 2 kept
  int viewSelectionOnly_ = 0;
  std::string defaultSelection_;
  ComPtr<ILayer> owner_;
  std::string mainField_;
  bool filterError_ = false;
  bool filling_ = false;  // the search field list is being filled or set by the form itself
  ComPtr<TImageList> imCheck_, imTree_, imAcceptImages_;
};

}  // namespace mv
