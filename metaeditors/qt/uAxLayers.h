#pragma once
// TaxLayers: the layers editor, registered under CLSID_TaxLayers. Administrators list, create and
// edit layer descriptions: the master "ssCaption" holds the layers (LAYERS), and five detail pages
// the current layer's fields ("ssDetail", LAYERFIELDS rows of program index 602), its control
// rules ("ssDetail2", LAYERCONTROLRULES), the layers whose control it requires ("ssDetail3",
// LayerNeedControl), and the rights of users ("ssDetail4") and groups ("ssDetail5") on it
// (uLayerRights.h). Everything is written together by the base's save (uAxMasterDetail.h).
//
// The list is narrowed by the host's parameter panel: "Имя слоя" ("СлоиИмя") and "Адиас слоя"
// ("СлоиАлиас") look for the typed text inside the name and the alias (always as a bound value),
// and the host's owner (241) and layer type (3601) parameters by code. Without a panel the form
// keeps the two texts itself (SetFilterText).
//
// Field rows: a formula is edited whole in FORMULA and stored as FORMULA1 (its first 512
// characters) and FORMULA2 (the rest); cells open for editing by the row's role and type
// (uLayerFieldRules.h); the natural-key box numbers the key, and two rows with the same number
// refuse the save with "Невозможно сохранить описание слоя, т.к. присутствуют одинаковые
// натуральные ключи!"; deleting a field also clears LINKEDFIELD in the fields that named it.
// A change of a row's role or type blanks the cells the new role and type close.
//
// Selection dialogs: the ellipsis of the layer type, of a field's enumeration, layer link
// (CLSNAME, types 13 and 14 only) and stored handbook, and of a required control's layer opens
// the enumerations or the layer handbook form through the host's modal-form service
// (IModalFormX) and copies the chosen record into the row. The project's scripts may restrict
// each dialog first, told the first field it fills (ShowModalFormWithSetParamEvent). A layer must
// be chosen from the handbook's layers, else "Слой необходимо выбрать из детализации типа слоля".
//
// GUI thread. Failures are EBaseException with the Russian messages named where they arise.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "metaeditors/qt/uAxMasterDetail.h"
#include "metaeditors/uLayerFieldRules.h"
#include "platform/zelmar5/uGridColumnItf.h"

namespace mv {

struct IParamsCollection;
struct IParam;

class TaxLayers : public ComImplements<TaxMasterDetail> {
 public:
  // The names of the panel's two texts.
  static constexpr const char* kNameFilter = "СлоиИмя";
  static constexpr const char* kAliasFilter = "СлоиАлиас";

  TaxLayers();
  ~TaxLayers() override;

  GUID GetAxInfo() override { return CLSID_TaxLayers; }
  // Runs the base's (which keeps the host's project: its parameter panel, dialogs and modal
  // forms), then activates the panel's texts.
  void InitializeItf(IUnknown* project) override;

  // --- The host's panel ----------------------------------------------------------------------
  // Adds "Имя слоя" and "Адиас слоя" to the host's parameter collection, with the texts kept
  // while the form was inactive. A project without a collection: nothing.
  void FormActivateInterface();
  // Keeps the two texts of the panel.
  void FormDeactivate();
  // The text a filter holds: the panel's when there is one, else the kept one.
  std::string FilterText(const std::string& name);
  void SetFilterText(const std::string& name, const std::string& text);

  // --- Overrides of the base -----------------------------------------------------------------
  void FormInitializeItf() override;
  // Builds the master's condition from the panel and opens it.
  void OpenCaption() override;
  // The base's, then the main-field pick list and the table's columns.
  void OpenDetail() override;
  bool CanModifyColumn(TCoolGrid& grid, TCoolGridColumn& column) override;
  bool CanInsertRow(TStaticSet& set) override;
  bool CanDeleteRow(TStaticSet& set) override;
  void InitPKDetail(TStaticSet& set) override;
  // "Бюджет\Объекты\Интерфейсы\Слои".
  std::string GetRemouteRegBasePath() override;

  // --- Field rows ----------------------------------------------------------------------------
  // The names of the current layer's fields, in row order.
  const std::vector<std::string>& LayerFieldNames() const { return fieldNames_; }
  // The columns of the master's table (TABLENAME; "CalcData" reads as "LayerData"), as the
  // catalogue spells them; none for a name the catalogue does not know.
  const std::vector<std::string>& TableColumnNames() const { return columnNames_; }
  // Ticks (1) or unticks (0) the natural-key box of the current field row, and posts it.
  void cgDetailNaturalKeySetCheckState(int state);
  // The inclusion-type items offered for the current row, and the choice of item `index`.
  std::vector<std::string> cgDetailAGGREGATIONTYPEDropDownList();
  void cgDetailAGGREGATIONTYPECloseUpList(int index);
  // "Очистить" and the classifiers (type 6 only); the choice sets CLSNAME and MASK.
  std::vector<std::string> cgDetailCLSNAMEDropDownList();
  void cgDetailCLSNAMECloseUpList(int index);
  // "Очистить" then the handlers; the choice sets HANDLERNAME.
  void cgDetailHANDLERNAMECloseUpList(int index);
  // The fields that can be the main field (a handler or type 13), then "Очистить" (value -1).
  const std::vector<TPickItem>& LinkedFieldItems() const { return linkedFieldItems_; }
  void cgDetailLinkedFieldNameCloseUpList(int index);
  // The dereference kinds the current row's main field or layer link offers.
  std::vector<std::string> cgDetailLINKEDNAMEDropDownList();
  // "Проверить формулу": the command is retired; shows that.
  void btnCheckFormulaClick();
  // The formula's ellipsis: the plain formula editor over the row's formula and the layer's field
  // names; a changed text is stored in FORMULA.
  void cgDetailFORMULA22EditButtonClick();
  // The GetFrom builder over the field rows (uGetFromFieldSet.h).
  void ToolButton3Click();
  // The ellipsis of a column of `grid`: the selection dialog of the column (above); nothing for a
  // column without one, or a cell the row's rules close. Raises EBaseException without the host's
  // modal-form service, and for a layer not chosen from the handbook's layers (the row unchanged).
  void StdGridHandBook(TCoolGrid& grid, TCoolGridColumn& column);
  // After a change of `field`: when it is FIELDROLE or FIELDTYPE of a field row, every editable
  // column of the fields grid the row's rules now close is blanked.
  void StdFieldChange(TField& field);

  // --- Cache menu "Слои" ---------------------------------------------------------------------
  void nClearClick();           // "Сбросить кэш слоев"
  void miClearDataCacheClick(); // "Сбросить кэш настроек" (errors are swallowed)
  void miRefreshAllClick();     // "Сбросить кэш"

  // --- Rights pages --------------------------------------------------------------------------
  // Ticking a user's right that he has excluded without inheriting it lifts the exclusion, so
  // that his exclusion row is updated rather than a second row written.
  void cgDetail4CheckExecTaskSetCheckState(int state);
  void cgDetail4CheckModifyDataSetCheckState(int state);
  // "Управление задачами - Да/Нет", "Изменение данных - Да/Нет" and both, of the current user.
  std::string CollapsExecText();
  std::string CollapsModifyText();
  std::string CollapsAllText();

 protected:
  void ApplySet(TStaticSet& set) override;

 private:
  void DefineCaption();
  void DefineFields();
  void DefineControlRules();
  void DefineNeedControl();
  static void AddAuthorshipFields(TStaticSet& set);
  void DefineUserRights();
  void DefineGroupRights();
  void BuildCaptionColumns();
  void BuildFieldColumns();
  void BuildRightsColumns();
  void AddCheckColumn(TCoolGrid& grid, const std::string& field, std::function<void(int)> setState = {});
  void AddHandBookButton(TCoolGrid& grid, const std::string& field);
  std::string BuildMasterCondition(std::vector<Variant>& values);
  void AfterFieldsLoaded();
  void RebuildLinkedFieldItems();
  void FillColumnNames();
  // The columns of a catalogue table (none for a name the catalogue does not know), read once
  // per reading of the master.
  const std::vector<std::pair<std::string, ColumnDataKind>>& CatalogueColumns(const std::string& table);
  void RegroupRights(TStaticSet& set, const char* grouping);
  void SetRightState(const char* check, const char* isReject, const char* inherited, const char* oldCheck, int state);
  void ShowInfo(const std::string& text);
  ComPtr<IParamsCollection> Params();
  void AddPanelParam(IParamsCollection& params, const std::string& caption, const std::string& name);
  static void EnsureEditing(TStaticSet& set);

  std::vector<std::string> fieldNames_;
  std::vector<std::string> columnNames_;
  std::vector<std::pair<std::string, ColumnDataKind>> columnKinds_;
  std::map<std::string, std::vector<std::pair<std::string, ColumnDataKind>>> catalogueColumns_;
  std::vector<TPickItem> linkedFieldItems_;
  std::vector<std::pair<std::string, std::string>> keptFilters_;
  bool rightsEnsured_ = false;
};

}  // namespace mv
