/*
 * Spreads a total typed into a group row over the group's records, and draws the grid's totals
 * rows. Connecting walks the table's operations once per sum field: the sum name is set on the
 * operation first, and the column names and base column read after it belong to that sum. A later
 * edit reaches the controller attached to its column, which gives the redistributor the old base
 * total and the new value and then asks for regrouping. The highlighting is separate and hooks
 * into the grid's cell colour event.
 */
#include "amendments/qt/uTruncTableGrouping.h"

#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/controls/uControls.h"
#include "platform/orvanta/uController.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/grouping/uGroupHelperEx.h"
#include "ui/layer/grouping/uGroupingManagerItf.h"
#include "ui/layer/grouping/uRecordValueRedistributor.h"
#include "ui/layer/grouping/uSetValueInFictiveRecord.h"

namespace mv {

namespace {

constexpr const char* kBalanceSum = "TBalanceSumInTruncTable";
constexpr const char* kConnectHandlers = "РеестрПоправок.ТаблицаПоправок.ПодключитьОбработчикиГруппировки";
constexpr const char* kHighlightTotals = "РеестрПоправок.ТаблицаПоправок.УстановитьПодсветкуИтогов";
// The kind of a totals row that sums the rows passing the layer's filter.
constexpr int64_t kFilteredTotal = 2;

// The column the operation's result starts from: the first link of the result column's handler.
std::string BaseColumnOf(ITruncTableOperInfo& operation) {
  // The handler is that of the sum name last set on the operation, so SetSumName has to come
  // before this call.
  ComPtr<ILinkedFieldHandler> handler = operation.GetSummaCalculator();
  TLinkedFieldInfo* info = AsLinkedFieldInfo(handler.Get());
  // Without a link there is no column to weigh by, and front() on an empty list would be
  // undefined, so the result field is named in an error instead.
  if (!info || info->Links().empty())
    throw EBaseException(kBalanceSum, "Нет связей у обработчика поля " + operation.GetResultFieldName());
  return info->Links().front()->fieldName;
}

}  // namespace

// The grid is kept by reference and must outlive the controller, while the table layer is held by
// a counted pointer.
TBalanceSumInTruncTable::TBalanceSumInTruncTable(TCoolGrid& grid, ComPtr<ILayer> table, std::string weightField)
    : grid_(grid), table_(std::move(table)), weightField_(std::move(weightField)) {}

void TBalanceSumInTruncTable::Execute(IParamValues* params) {
  CheckRequiredParams(kBalanceSum, params, {"Колонка", "НовоеЗначениеТекст"});
  TCoolGridColumn& column = EditedColumnParam(params);
  // An empty text is not a zero: a typed 0 takes the other branch and shares out a total of 0.
  // That is why the record and the numeric value are required there and not at the top.
  if (params->Get_AsString("НовоеЗначениеТекст").empty()) {
    TRecordValueRedistributor::ClearSelection(grid_, column);
  } else {
    CheckRequiredParams(kBalanceSum, params, {"Запись", "НовоеЗначение"});
    TField& weight = table_->GetData()->FieldByName(weightField_);
    // The variant carries the record handle as an integer; with it the old total is read straight
    // from the group row, with no search for that row in the table.
    const auto groupRow = static_cast<RecBuf>(params->Get_Value("Запись").AsInt64());
    const double oldTotal = weight.Sector().AsFloat(groupRow);
    // With base amounts 30 and 70, the old total is 100, and a new total of 50 gives the records
    // 15 and 35. A value that holds no number counts as 0.
    TRecordValueRedistributor::Redistribute(grid_, column, weight, oldTotal,
                                            params->Get_Value("НовоеЗначение").AsDoubleOr(0));
  }
  // Reached after either branch has changed the records; an exception above leaves the answer
  // unset.
  params->Set_AsBoolean(kRegroupResult, true);
}

ComPtr<IController> CreateGroupHandler(ITruncTableOperationType& type, ITruncTableOperInfo& operation, ILayer& table,
                                       TCoolGrid& grid) {
  switch (type.GetTypeCode()) {
    // The base column is fixed here by name, under the sum name the operation has at this moment.
    case 2: return MakeCom<TBalanceSumInTruncTable>(grid, ComPtr<ILayer>(&table), BaseColumnOf(operation));
    case 1: return MakeCom<TSetValueInFictiveRecord>(grid);
    default: return nullptr;
  }
}

void TConnectGroupHandlersForTruncTable::Execute(IParamValues* params) {
  CheckRequiredParams(kConnectHandlers, params, {"Поправки", "Таблица", "ОписанияОпераций", "МенеджерГруппировки", "ПоляСумм"});
  ComPtr<ILayer> requests = RequiredLayerParam(kConnectHandlers, params, "Поправки");
  ComPtr<ILayer> table = RequiredLayerParam(kConnectHandlers, params, "Таблица");
  ComPtr<ILayer> bindings = RequiredLayerParam(kConnectHandlers, params, "ОписанияОпераций");
  const Variant managerValue = params->Get_Value("МенеджерГруппировки");
  // A value that is no interface and an interface of another kind both end as a null manager and
  // raise the same error.
  auto manager = managerValue.Type() == VarType::Unknown ? managerValue.AsInterface<IGroupingManager>() : nullptr;
  if (!manager)
    throw EIllegalArgumentException(kConnectHandlers,
                                    std::string(kConnectHandlers) + ": в МенеджерГруппировки требуется менеджер группировки");
  const std::vector<std::string> sums = ReadSumFieldList(kConnectHandlers, params->Get_AsString("ПоляСумм"));
  TCoolGrid& grid = manager->GetGrid();
  for (const ComPtr<ITruncTableOperInfo>& operation : TableOperations(table, bindings, requests)) {
    ComPtr<ITruncTableOperationType> type = operation->GetOperationType();
    for (const std::string& sum : sums) {
      // Has to be first in the loop body, since the field names and the handler below follow the
      // sum name. Two operations and sums A,B make four passes.
      operation->SetSumName(sum);
      // An operation without a type gets no data column controller, but its result column is still
      // connected below. For a type that is neither 1 nor 2 the manager is handed a null
      // controller.
      if (type) manager->SetColumnController(operation->GetDataFieldName(), CreateGroupHandler(*type, *operation, *table, grid));
      manager->SetColumnController(operation->GetResultFieldName(),
                                   MakeCom<TBalanceSumInTruncTable>(grid, table, BaseColumnOf(*operation)));
    }
  }
}

void TCheckDrawInfoForTotals::Execute(IParamValues* params) {
  CheckRequiredParams(kHighlightTotals, params, {"Грид"});
  TCoolGrid& grid = *ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid");
  const int32_t highlight = ColorValueOfText("clHighlight");
  const int32_t highlightText = ColorValueOfText("clHighlightText");
  // The handler already on the grid is captured and called first, so its colours stay except where
  // this one sets its own.
  auto previous = grid.OnGetCellColors;
  grid.OnGetCellColors = [previous, highlight, highlightText](TCoolGridColumn& column, TStaticSet& set,
                                                               TCellColors& colors) {
    if (previous) previous(column, set, colors);
    const TField* field = set.FindField(column.FieldName());
    if (!field || field->IsNull()) return;
    // The bold flag is added to the styles the earlier handler chose.
    colors.fontStyle |= FontStyle::Bold;
    const TField* kind = set.FindField("_total_type");
    // A row whose total type is absent or null counts as 0 and stays bold without the highlight.
    if (kind && kind->Value().AsInt64Or(0) == kFilteredTotal) {
      colors.background = highlight;
      colors.font = highlightText;
    }
  };
}

void RegisterTruncTableGridControllers() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance(kConnectHandlers, MakeCom<TConnectGroupHandlersForTruncTable>());
  registrator->RegisterInstance(kHighlightTotals, MakeCom<TCheckDrawInfoForTotals>());
}

}  // namespace mv
