/*
 * Carries an edit made in a group row down to the selected data records. The external variant
 * looks for a controller registered for the column's field and hands it the same parameters,
 * falling back to the default one, which picks a way of writing by kind of edit and the column's
 * total kind.
 */
#include "ui/layer/grouping/uSetValueInFictiveRecord.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/grouping/uGroupHelperEx.h"
#include "ui/layer/grouping/uRecordValueRedistributor.h"

namespace mv {

TCoolGridColumn& EditedColumnParam(IParamValues* params) {
  auto* column = ObjectOfHandle<TCoolGridColumn>(params->Get_Value("Колонка").AsInt64Or(0), "TCoolGridColumn");
  if (!column) RaiseInvalidCast("", "TCoolGridColumn");
  return *column;
}

void TSetValueInFictiveRecord::Execute(IParamValues* params) {
  CheckRequiredParams("TSetValueInFictiveRecord", params, {"Колонка"});
  TCoolGridColumn& column = EditedColumnParam(params);
  if (params->HasValue("НовоеЗначениеТекст")) {
    // Tested before the total kind, so emptied text sets null in the records whatever summary the
    // column has.
    if (params->Get_AsString("НовоеЗначениеТекст").empty()) {
      TRecordValueRedistributor::ClearSelection(grid_, column);
    } else {
      const Variant value = params->Get_Value("НовоеЗначение");
      switch (column.description.totalKind) {
        case ColumnTotalKind::None: TRecordValueRedistributor::SetValue(grid_, column, value); break;
        case ColumnTotalKind::Sum: TRecordValueRedistributor::SplitEqually(grid_, column, value.AsDoubleOr(0)); break;
        // Throws before any record is written and before a regroup is requested.
        default:
          throw EBaseException("TSetValueInFictiveRecord",
                               "TSetValueInFictiveRecordInTruncTable: тип группировки не поддерживается: " +
                                   std::to_string(static_cast<int>(column.description.totalKind)),
                               "Execute");
      }
    }
    // Set only after the writes have succeeded; check-box edits leave it untouched.
    params->Set_AsBoolean(kRegroupResult, true);
  } else if (params->HasValue("НовоеЗначениеЧек")) {
    // Only the low byte counts: 1 and 255 are ticked, 0 and 256 are not.
    const bool ticked = (params->Get_Value("НовоеЗначениеЧек").AsInt64Or(0) & 0xFF) != 0;
    TRecordValueRedistributor::SetValue(grid_, column, Variant(ticked ? 1 : 0));
  }
}

void TSetValueInFictiveRecordExternal::Execute(IParamValues* params) {
  TCoolGridColumn& column = EditedColumnParam(params);
  // A registered controller replaces the default entirely, so it must write the records and
  // request regrouping itself.
  if (ComPtr<IController> own = manager_.GetColumnController(column.FieldName())) return own->Execute(params);
  MakeCom<TSetValueInFictiveRecord>(manager_.GetGrid())->Execute(params);
}

}  // namespace mv
