/*
 * Shows totals in a grid and exports its selected values as text. There are two separate displays:
 * fixed rows in the columns, filled from a totals layer, and a footer with sums over the
 * selection; each has its own grid option. TShowTotalsLayerInGrid has to run before
 * TUpdateTotalInGrid, which rewrites one text in rows that already exist. The rows and captions
 * live in the grid's columns, not in the controllers.
 */
#include "ui/layer/registration/uGridTotalsControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/fields/uCalcSumms.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uCoolGridLayout.h"
#include "platform/zelmar5/uNumberFormat.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

constexpr const char* kSelectionSumFormat = ",0.00";
// The system's highlight colours, as Windows colour values.
constexpr int32_t kHighlightColor = static_cast<int32_t>(0x8000000Du);
constexpr int32_t kHighlightTextColor = static_cast<int32_t>(0x8000000Eu);

TCoolGrid& GridOf(IParamValues* params) { return *ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid"); }

// Leaves the other options alone: for bit 1 the mask is 2, so options 5 become 7 when it is
// switched on, and 7 become 5 when it is switched off.
void SetGridOption(TCoolGrid& grid, int bit, bool on) {
  const uint32_t mask = 1u << bit;
  grid.SetOptions(on ? grid.GetOptions() | mask : grid.GetOptions() & ~mask);
}

// A money field the totals layer sums.
bool IsSummedField(ILayerFieldsDescription& field) {
  return LayerFieldType::IsMoney(field.Get_FieldType()) && LowerCase(field.Get_AggregateFunc()) == "sum";
}

// Rebuilds a column's rows, one per totals record. The field belongs to the set being walked, so
// its text follows the current record. Record n ends up at index n - 1, which TUpdateTotalInGrid
// depends on. The walk moves the set's own cursor.
void FillTotalsRows(TCoolGridColumn& column, TStaticSet& totals, const TField& field) {
  column.fixedRows.clear();
  for (totals.First(); !totals.Eof(); totals.Next()) {
    TFixedRow row;
    row.text = field.DisplayText();
    row.bold = true;
    row.alignment = ColumnAlignment::Right;
    // The first row keeps the default colours; the rows after it are highlighted.
    if (!column.fixedRows.empty()) {
      row.color = kHighlightColor;
      row.fontColor = kHighlightTextColor;
    }
    column.fixedRows.push_back(row);
  }
}

}  // namespace

std::string SeparatedValueText(const std::string& value, const std::string& fieldSeparator,
                               const std::string& rowSeparator) {
  // An empty separator is left out of the test, since find succeeds at once for an empty string
  // and would put quotes around every value. With "," between fields, the values a,b and a b are
  // quoted and ab is not.
  const bool holdsSeparator = (!rowSeparator.empty() && value.find(rowSeparator) != std::string::npos) ||
                              (!fieldSeparator.empty() && value.find(fieldSeparator) != std::string::npos);
  if (holdsSeparator || value.find(' ') != std::string::npos) return "\"" + value + "\"";
  return value;
}

void TShowTotalsLayerInGrid::Execute(IParamValues* params) {
  CheckRequiredParams("TShowTotalsLayerInGrid", params, {"Слой", "Грид"});
  ComPtr<ILayer> totalsLayer = RequiredLayerParam("TShowTotalsLayerInGrid", params);
  TCoolGrid& grid = GridOf(params);
  SetGridOption(grid, GridOption::TotalsRows, true);
  TStaticSet& totals = *totalsLayer->GetData();
  TCoolGridLayout layout(grid);
  auto fields = totalsLayer->GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (!IsSummedField(*fields)) continue;
    const std::string name = fields->Get_FieldName();
    TCoolGridColumn* column = grid.ColumnByFieldName(name);
    const TField* field = totals.FindField(name);
    if (column && field) FillTotalsRows(*column, totals, *field);
  }
}

void TUpdateTotalInGrid::Execute(IParamValues* params) {
  CheckRequiredParams("TUpdateTotalInGrid", params, {"Слой", "Грид", "Поле"});
  TStaticSet& totals = *RequiredLayerParam("TUpdateTotalInGrid", params)->GetData();
  TCoolGrid& grid = GridOf(params);
  TField& field = RequiredFieldParam("TUpdateTotalInGrid", params);
  TCoolGridColumn* column = grid.ColumnByFieldName(field.FieldName());
  const int recNo = totals.RecNo();
  // Nothing is written without a column, a current record or an existing row. Record 2 goes to
  // fixedRows[1]; with two rows, record 3 is ignored. Colour, weight and alignment stay as built.
  if (!column || recNo < 1 || static_cast<int>(column->fixedRows.size()) < recNo) return;
  TCoolGridLayout update(grid);
  column->fixedRows[recNo - 1].text = field.DisplayText();
}

// Just the option goes; the rows stay in the columns until TShowTotalsLayerInGrid rebuilds them.
void TClearTotalsInGrid::Execute(IParamValues* params) { SetGridOption(GridOf(params), GridOption::TotalsRows, false); }

void TCoolGridRefreshView::Execute(IParamValues* params) {
  CheckRequiredParams("TCoolGridRefreshView", params, {"Таблица"});
  TStaticSet& data = *RequiredLayerParam("TCoolGridRefreshView", params, "Таблица")->GetData();
  // No record is changed: this pair of calls is the whole refresh, and the second must follow the
  // first to end the disabled state.
  data.DisableControls();
  data.EnableControls();
}

void TCoolGridCalcSelectionSumms::Execute(IParamValues* params) {
  CheckRequiredParams("TCoolGridCalcSelectionSumms", params, {"Грид", "Таблица"});
  TCoolGrid& grid = GridOf(params);
  TStaticSet* data = RequiredLayerParam("TCoolGridCalcSelectionSumms", params, "Таблица")->GetData();
  if (!grid.HasSelection()) return SetGridOption(grid, GridOption::Footer, false);
  TCoolGridLayout layout(grid);
  TCalcSumms sums(data);
  std::vector<TCoolGridColumn*> summed;
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    // A column takes part when it asks for a sum and the data set has its field. sums and summed
    // are filled together, so the captions below find their totals by field name.
    if (column.description.totalKind != ColumnTotalKind::Sum || !data->FindField(column.FieldName())) continue;
    sums.AddField(column.FieldName());
    summed.push_back(&column);
  }
  if (summed.empty()) return;
  std::vector<RecBuf> rows;
  grid.ForSelection(false, [&](TStaticSet& set) { rows.push_back(set.ActiveBuffer()); });
  ComPtr<IParamValues> totals = sums.SumSelection(rows);
  // A missing result or a null sum shows as a formatted zero. The footer is switched on
  // afterwards, when the captions are ready.
  for (TCoolGridColumn* column : summed)
    column->footerCaption = FormatNumber(totals ? totals->Get_Value(column->FieldName()).AsDoubleOr(0) : 0,
                                         kSelectionSumFormat);
  SetGridOption(grid, GridOption::Footer, true);
}

void TGetSelectionValuesInGrid::Execute(IParamValues* params) {
  CheckRequiredParams("TGetSelectionValuesInGrid", params, {"Грид", "Поля"});
  auto view = params->Get_Value("Грид").IsNullOrEmpty() ? ComPtr<IViewControl>()
                                                         : params->Get_Value("Грид").AsInterface<IViewControl>();
  // Checked ahead of GridOf, so that a null grid raises this controller's own message.
  if (!view) throw EBaseException("TGetSelectionValuesInGrid",
                         "TGetSelectionValuesInGrid: в параметре Грид передан нулевой указатель");
  TCoolGrid& grid = GridOf(params);
  const std::vector<std::string> names = ReadCommaList(params->Get_AsString("Поля"));
  // A separator that is absent or null falls back to a comma.
  auto separator = [&](const char* name) {
    return params->HasValue(name) && !params->Get_Value(name).IsNullOrEmpty() ? params->Get_AsString(name)
                                                                                : std::string(",");
  };
  const std::string fieldSeparator = separator("РазделительПолей");
  const std::string rowSeparator = separator("РазделительСтрок");
  std::vector<std::string> rows;
  TStaticSet* data = grid.GetActiveDataSet();
  if (data && (grid.HasSelection() || !data->IsEmpty()))
    grid.ForSelection(true, [&](TStaticSet& set) {
      // With "A,B" as fields, ";" between fields and "|" between rows, the records (1, x y) and
      // (2, z) give 1;"x y"|2;z.
      std::vector<std::string> values;
      for (const std::string& name : names)
        values.push_back(SeparatedValueText(set.FieldByName(name).AsString(), fieldSeparator, rowSeparator));
      rows.push_back(JoinText(values, fieldSeparator));
    });
  params->Set_AsString("результат", JoinText(rows, rowSeparator));
}

}  // namespace mv
