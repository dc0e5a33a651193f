/*
 * Opens the editor that belongs to a cell of the field descriptions grid. Execute picks it by
 * column name: a layer chooser, the natural key order dialog or the formula editor. Each works on
 * the current row of the caller's data set and writes only after a choice or a change; the layer
 * and formula editors leave the set in edit state without posting it.
 */
#include "devtools/qt/uFieldCellEditor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "controllers/uControllerParams.h"
#include "controllers/uHandbookFormShower.h"
#include "devtools/qt/fFormulaEdit.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uStaticSet.h"
#include "ui/layer/forms/uLayerNaturalKey.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TShowFormEditController";
constexpr const char* kLayerDescriptions = "Платформа.Слои.ОписанияСлоев";
constexpr int kReferenceType = 13, kDetailType = 14;
constexpr int32_t kModalOk = 1;

// The columns whose editor button belongs to this controller.
constexpr std::array<std::string_view, 6> kOwnedColumns = {"ИмяСубТипа", "НатуральныйКлюч", "ОбработчикРазыменовок",
                                                           "ТипРазыменовки", "Формула", "ИмяХранимогоСправочника"};

bool Owns(const std::string& column) { return std::ranges::find(kOwnedColumns, column) != kOwnedColumns.end(); }

// A set already being edited or inserted into keeps its state, so values the user has entered in
// the row are not disturbed.
void EditIfBrowsing(TStaticSet& rows) {
  if (rows.State() == DataSetState::Browse) rows.Edit();
}

// The user picks a layer among the layer descriptions, starting at `alias`; the chosen alias, or
// nothing when the form was cancelled or there is no layer to choose.
std::optional<std::string> ChooseLayerAlias(const std::string& alias) {
  ComPtr<ILayer> layers = RequiredLayersManager(kClassName)->CreateLayerWithConditions(Variant(kLayerDescriptions));
  layers->Open(nullptr, false);
  TStaticSet& descriptions = *layers->GetData();
  // The result is ignored on purpose: an empty or unknown alias is no error, it only means the
  // list has no matching row to start from.
  descriptions.Locate("АлиасСлоя", Variant(alias));
  const int32_t result = ShowHandbookForOneChoice(*layers, "Выбор слоя");
  // The emptiness check matters even after OK, since an empty list has no row from which to read
  // an alias.
  if (result != kModalOk || descriptions.IsEmpty()) return std::nullopt;
  return descriptions.FieldByName("АлиасСлоя").AsString();
}

void EditLayerAlias(TStaticSet& rows, const std::string& column) {
  // Only types 13 and 14 name a layer; for other types, and for a Null type read as 0, the button
  // does nothing.
  const int type = rows.FieldByName("ТипПоля").Value().AsInt32Or(0);
  if (type != kReferenceType && type != kDetailType) return;
  const std::optional<std::string> chosen = ChooseLayerAlias(rows.FieldByName(column).AsString());
  // Returning before EditIfBrowsing keeps a cancelled choice from putting the set into edit state.
  if (!chosen) return;
  EditIfBrowsing(rows);
  rows.FieldByName(column).SetAsString(*chosen);
}

void EditNaturalKeyOrder(TStaticSet& rows) {
  TfrmNaturalKey dialog;
  dialog.Prepare(rows, "НатуральныйКлюч", "НатуральныйКлюч", "ИмяПоля");
  if (dialog.ShowModal() == mrOk) dialog.ApplyOrder();
}

// The field names of the rows in their order; the current row stays current.
std::vector<std::string> FieldNames(TStaticSet& rows) {
  std::vector<std::string> names;
  // The loop ends past the last row, while EditFormula goes on to write to the current one, so the
  // position has to be restored.
  TPositionGuard keep(rows, true);
  for (rows.First(); !rows.Eof(); rows.Next()) names.push_back(rows.FieldByName("ИмяПоля").AsString());
  return names;
}

void EditFormula(TStaticSet& rows) {
  const std::string formula = rows.FieldByName("Формула").AsString();
  const std::string names = CommaText(FieldNames(rows));
  std::string edited;
  devtools::ShowFormulaEditor(formula, names, edited);
  // An unchanged text leaves the row untouched and the set in its present state.
  if (edited == formula) return;
  EditIfBrowsing(rows);
  rows.FieldByName("Формула").SetAsString(edited);
}

}  // namespace

void TShowFormEditController::Execute(IParamValues* params) {
  CheckRequiredParams(kClassName, params, {"ИмяПоля", "ДатаСет"});
  const std::string column = params->Get_AsString("ИмяПоля");
  // Set before any editor opens, so the caller sees the click as handled even when the user
  // cancels.
  if (Owns(column)) params->Set_Value("ОбработчикСработал", Variant(true));
  TStaticSet* rows = DataSetOfValue(params->Get_Value("ДатаСет"));
  // Checked for every column, so a value that is no data set raises even where no editor would
  // open.
  if (!rows)
    throw EIllegalArgumentException(kClassName, std::string(kClassName) + ".Perform: в ДатаСет требуется набор данных",
                                    "Perform");
  if (column == "ИмяСубТипа" || column == "ИмяХранимогоСправочника") EditLayerAlias(*rows, column);
  else if (column == "НатуральныйКлюч") EditNaturalKeyOrder(*rows);
  else if (column == "Формула") EditFormula(*rows);
}

}  // namespace mv
