/*
 * Wraps a grid's colour and hint handlers so that they also show backup differences. Execute
 * resolves the grid and the layer, builds the difference reader and notes the visible columns;
 * Hook then installs closures that the grid calls later for its cells. These read differences_ and
 * hookedFields_ through a counted reference to the controller, so both must be filled before Hook
 * runs.
 */
#include "devtools/qt/uBackupCellDrawController.h"

#include "controllers/uControllerParams.h"
#include "platform/controls/uControlView.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/paint/uBackupDifferences.h"

namespace mv {

namespace {

constexpr const char* kControllerName = "Платформа.РезервноеКопирование.Интерфейсы.ОпределитьЦветаЗаписей";

// The grid of "Грид": a view's control, or a grid passed by its handle; nullptr for Null or 0.
TCoolGrid* GridParam(IParamValues* params) {
  const Variant value = params->Get_Value("Грид");
  if (value.IsNullOrEmpty()) return nullptr;
  // A value of this type carries an interface; a view whose control is no TCoolGrid gives nullptr,
  // which Execute treats like an empty parameter.
  if (value.Type() == VarType::Unknown) {
    auto view = value.AsInterface<IViewControl>();
    return view ? dynamic_cast<TCoolGrid*>(view->GetControl()) : nullptr;
  }
  return ObjectOfHandle<TCoolGrid>(value.AsInt64(), "TCoolGrid");
}

// The hint the grid shows without a hint handler.
std::string DefaultHint(TCoolGridColumn& column, TStaticSet& set) {
  // Needed because an installed OnCellHint takes the place of the grid's own hint. The column's
  // hint function may decline by returning false, and then the display text is used.
  TField* field = set.FindField(column.FieldName());
  if (!field) return {};
  std::string hint;
  if (column.description.hint && column.description.hint(*field, hint)) return hint;
  return field->DisplayText();
}

}  // namespace

TBackupCellDrawController::TBackupCellDrawController() = default;
// Defined here because the header only declares TBackupDifferences, and unique_ptr needs the
// complete type to delete it.
TBackupCellDrawController::~TBackupCellDrawController() = default;

void TBackupCellDrawController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид", "Слой"});
  TCoolGrid* grid = GridParam(params);
  if (!grid) return;
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  differences_ = std::make_unique<TBackupDifferences>(*layer);
  // The closures read these members at call time, so a second Execute on the same instance also
  // changes what a grid hooked earlier shows.
  hookedFields_.clear();
  TCoolGridColumns& columns = grid->GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i)
    if (columns.Column(i).Visible()) hookedFields_.insert(columns.Column(i).FieldName());
  Hook(*grid);
}

void TBackupCellDrawController::Hook(TCoolGrid& grid) {
  // Keeps the controller alive for as long as the grid holds the handlers.
  ComPtr<TBackupCellDrawController> self(this);
  auto previousColors = grid.OnGetCellColors;
  // The row's colour, and over it the colour of a differing cell (the grid lets a row colour
  // cover its cells, so both are answered per cell).
  grid.OnGetCellColors = [self, previousColors](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    if (previousColors) previousColors(column, set, colors);
    TBackupDifferences& differences = *self->differences_;
    // The last assignment wins: earlier handler, then row, then cell. The value -1 means no colour
    // and leaves the previous one standing.
    if (const int32_t row = differences.RowColor(set); row != -1) colors.background = row;
    if (!self->hookedFields_.contains(column.FieldName())) return;
    if (const int32_t cell = differences.CellColor(set, column.FieldName()); cell != -1) colors.background = cell;
  };
  auto previousHint = grid.OnCellHint;
  grid.OnCellHint = [self, previousHint](TCoolGridColumn& column, TStaticSet& set) {
    const std::string before = previousHint ? previousHint(column, set) : std::string();
    // An earlier handler's answer is kept even when empty; the default hint stands in only if
    // there was no handler.
    if (!self->hookedFields_.contains(column.FieldName())) return previousHint ? before : DefaultHint(column, set);
    const std::string backup = self->differences_->CellHint(set, column.FieldName());
    if (backup.empty()) return previousHint ? before : DefaultHint(column, set);
    return before.empty() ? backup : before + "\r\n\r\n" + backup;
  };
}

void RegisterBackupCellDrawController() {
  ControllersFactory()->Registrator()->RegisterClass(
      kControllerName, [](IParamValues*) -> ComPtr<IUnknown> { return ComPtr<IController>(MakeCom<TBackupCellDrawController>()); });
}

}  // namespace mv
