/*
 * Colours the grid of a handbook shown within a request, gives the picture index for a row's
 * decision, and registers these controllers together with those of the history view. The colouring
 * controller reads the level's context once, builds a record style from it, and hangs three
 * handlers on the grid that do the work whenever the grid asks for colours or hints. Handlers
 * already on the grid are kept and run first, so their results are the starting point. The style
 * has to exist before the grid is hooked.
 */
#include "refdata/qt/uRequestGridStyle.h"

#include "refdata/qt/uHistoryGridStyle.h"
#include "refdata/qt/uHistoryParamControllers.h"
#include "refdata/qt/uHistoryRequestChoice.h"

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "refdata/uRequestModel.h"
#include "refdata/uRequestRecordStyle.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kSidePicturesController = "Платформа.Интерфейсы.РедакторДокументов.ПодключитьБоковыеКартинки";
constexpr uint32_t kWhite = 0x00FFFFFF;

// The colour a cell starts from: its own, else its row's, else the window's.
uint32_t BaseColor(int32_t cellColor, TStaticSet& data) {
  // A negative value means the cell has no colour of its own.
  if (cellColor >= 0) return static_cast<uint32_t>(cellColor);
  return RowColor(data).value_or(kWhite);
}

}  // namespace

// The grid of "Грид": a view's control, or a grid passed by its handle; nullptr for Null or 0.
TCoolGrid* RequestGridParam(IParamValues* params) {
  const Variant value = params->Get_Value("Грид");
  if (value.IsNullOrEmpty()) return nullptr;
  // An interface value is taken as a view; a view whose control is some other widget gives nullptr
  // through the cast.
  if (value.Type() == VarType::Unknown) {
    auto view = value.AsInterface<IViewControl>();
    return view ? dynamic_cast<TCoolGrid*>(view->GetControl()) : nullptr;
  }
  const int64_t handle = value.AsInt64();
  return handle ? ObjectOfHandle<TCoolGrid>(handle, "TCoolGrid") : nullptr;
}

// Constructor and destructor are defined here because the header only forward-declares
// TRequestRecordStyle, and unique_ptr needs the complete type to delete it.
TUpdateStyleForRecordStatusController::TUpdateStyleForRecordStatusController() = default;
TUpdateStyleForRecordStatusController::~TUpdateStyleForRecordStatusController() = default;

void TUpdateStyleForRecordStatusController::Execute(IParamValues* params) {
  CheckRequiredParams("Применение стиля в соответсвии с изменениями", params, {"Грид"});
  // An instance set up for a request layer answers no second call.
  if (alias_ == kChangesLayer || alias_ == kHeaderLayer) return;
  TCoolGrid* grid = RequestGridParam(params);
  ComPtr<ILayer> layer = params->HasValue("Слой") ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
  // Leaving here keeps alias_ unset, so a later call with a grid and a layer can still set the
  // instance up.
  if (!grid || !layer) return;
  alias_ = layer->GetDescription()->Get_Alias();
  if (alias_ == kChangesLayer || alias_ == kHeaderLayer) return;
  ComPtr<IVariables> context = layer->GetContextParams();
  ComPtr<ILayer> changes = context->Has(kChangeHistoryVar) ? context->Get(kChangeHistoryVar).AsInterface<ILayer>() : nullptr;
  if (!changes) return;
  // The lambda captures the change layer's stub and not the layer, so the grid's handlers do not
  // keep that layer alive.
  style_ = std::make_unique<TRequestRecordStyle>(
      *layer, [stub = changes->GetLayerStub()]() -> ComPtr<ILayer> {
        // The rows are fetched anew on each call, since the change layer may be gone by then.
        // Finalized is asked first; a gone or empty layer means there are no field changes to
        // show.
        ComPtr<ILayer> rows = stub->Finalized() ? nullptr : stub->GetStubLayer();
        if (!rows || rows->GetData()->IsEmpty()) return nullptr;
        try {
          return rows->GetDetail(kFieldChangesDetail, false, false);
        } catch (const std::exception&) {
          // A change layer without field-change rows leaves the cells as they are; painting goes on.
          return nullptr;
        }
      });
  if (params->HasValue(kSidePicturesVar)) {
    // The side pictures controller gets a parameter set of its own, holding just these values and
    // not the caller's whole set.
    auto pictures = MakeCom<TParamValues>();
    pictures->Set_Value(kSidePicturesVar, params->Get_Value(kSidePicturesVar));
    pictures->Set_Value("Грид", params->Get_Value("Грид"));
    if (params->HasValue("Кэш")) pictures->Set_Value("Кэш", params->Get_Value("Кэш"));
    CreateController(kSidePicturesController)->Execute(pictures.Get());
  }
  // Comes last because the handlers use style_ without a null check.
  Hook(*grid);
}

void TUpdateStyleForRecordStatusController::Hook(TCoolGrid& grid) {
  // The colour and hint handlers copy this pointer, so the instance lives as long as the grid
  // keeps them.
  ComPtr<TUpdateStyleForRecordStatusController> self(this);
  auto previousColors = grid.OnGetCellColors;
  grid.OnGetCellColors = [self, previousColors](TCoolGridColumn& column, TStaticSet& set, TCellColors& colors) {
    // Runs first so that colors.background already holds the earlier handler's choice when the
    // base colour is worked out.
    if (previousColors) previousColors(column, set, colors);
    if (!column.Visible()) return;
    const bool editable = HasOrdinal(column.description.options, ColumnOption::Editable);
    const uint32_t base = BaseColor(colors.background, set);
    const uint32_t color = self->style_->CellColor(set, column.FieldName(), base, true, editable);
    // An unchanged colour is not written back. For a background of -1 on a row without a colour
    // the base is 0x00FFFFFF; if the style returns the same, the cell stays at -1 and still counts
    // as having no colour of its own.
    if (color != base) colors.background = static_cast<int32_t>(color);
  };
  auto previousHint = grid.OnCellHint;
  grid.OnCellHint = [self, previousHint](TCoolGridColumn& column, TStaticSet& set) {
    const std::string hint = previousHint ? previousHint(column, set) : std::string();
    const std::string oldValue = self->style_->OldValueHintOf(set, column.FieldName());
    // Without an old value the earlier handler's hint is returned untouched.
    return oldValue.empty() ? hint : CombineHint(hint, false, oldValue);
  };
  auto previousRow = grid.OnDrawRow;
  // Needs no reference to the instance, as the row colour is worked out from the data set alone.
  grid.OnDrawRow = [previousRow](TCoolGrid& painted, TRowDrawInfo& info) {
    if (previousRow) previousRow(painted, info);
    TStaticSet* set = painted.GetActiveDataSet();
    if (!set || set->IsEmpty()) return;
    // A row without a status colour keeps what the earlier handler set.
    if (const std::optional<uint32_t> color = RowColor(*set)) info.color = static_cast<int32_t>(*color);
  };
}

void TGetSideImageRecordIndex::Execute(IParamValues* params) {
  TCoolGrid* grid = params ? RequestGridParam(params) : nullptr;
  TStaticSet* set = grid ? grid->GetActiveDataSet() : nullptr;
  TField* decision = set && !set->IsEmpty() ? set->FindField(kDecision) : nullptr;
  // Nothing is written in this case, so values already in "Индекс" and "Хинт" stay.
  if (!decision || decision->IsNull()) return;
  // A value that cannot be read as a number becomes -1. Rejected and unknown decisions share index
  // 0 and differ only in the hint.
  switch (decision->Value().AsInt64Or(-1)) {
    case kDecisionRejected:
      params->Set_AsInteger("Индекс", 0);
      params->Set_AsString("Хинт", "Отклонена");
      break;
    case kDecisionAccepted:
      params->Set_AsInteger("Индекс", 1);
      params->Set_AsString("Хинт", "Принята");
      break;
    default:
      params->Set_AsInteger("Индекс", 0);
      params->Set_AsString("Хинт", "");
  }
}

void RegisterRequestGridControllers() {
  // The flag closing a row says whether each lookup gets a new instance. It is true for
  // TUpdateStyleForRecordStatusController, which keeps a style and an alias, and false for
  // TGetSideImageRecordIndex, which has no fields and can be shared.
  static const TUiControllerRow rows[] = {
      {"НСИ.Заявки.ПолучитьИндексКартинки",
       [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<TGetSideImageRecordIndex>())); }, false},
      {"НСИ.Заявки.ОпределитьЦветаЗаписей",
       [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<TUpdateStyleForRecordStatusController>())); }, true},
      {"НСИ.История.ОпределитьЦветаЗаписей",
       [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<TUpdateStyleInPlaceController>())); }, true},
      {"НСИ.История.ОбновитьТекущуюДеталь",
       [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<TNCIRefreshCurrentDetailInPlace>())); }, false},
      {"НСИ.История.ПоказатьСправочник",
       [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<TNCIShowHandbookInPlace>())); }, false},
      {"НСИ.История.ПолучитьПараметрыСоСтаройПанелиОграничений",
       [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<TNCIHistoryGetParamsConstraints>())); }, false},
  };
  RegisterUiControllers(rows);
}

}  // namespace mv
