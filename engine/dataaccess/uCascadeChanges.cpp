/*
 * Keeps the earlier state of rows that a cascade is about to change. The controller has two
 * entries: told of a new detail, it prepares that detail and connects itself to its opening;
 * called again once the detail is open, it passes the rows to RegisterCascadeChanges. That
 * function finds or creates the gathering layer of the alias in the shared cascade state and
 * merges the rows into it.
 */
#include "engine/dataaccess/uCascadeChanges.h"

#include "engine/dataaccess/uCascadeState.h"
#include "engine/dataaccess/uReferenceCheck.h"
#include "engine/dataaccess/uReferringLinks.h"
#include "engine/dataaccess/uTextQueryParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr uint8_t kGatheringLayerOptions = 129;  // customized as a component, no linked fields
constexpr int32_t kReferenceFieldType = 13;
// Bounds the walk in TopHeaderOf, so that headers referring to each other in a circle cannot loop
// forever.
constexpr int kMaxHeaderChain = 64;
constexpr const char* kAfterOpenEvent = "ПослеОткрытияДанныхСлоя";
constexpr const char* kAddContextParamsEvent = "ДобавлениеПараметровВКонтектСлоя";
constexpr const char* kAllModificationsHeader = "ПланированиеБА.ГРБСБА.БюджетныеАссигнованияГРБС";

bool HasFormulaReference(ILayer& layer) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldType() == kReferenceFieldType && fields->Get_Formula().starts_with("@")) return true;
  return false;
}

// The layer that gathers the rows of the alias, empty; none when the alias gathers nothing.
ComPtr<ILayer> NewGatheringLayer(ILayer& layer, const std::string& alias) {
  // The layer has to exist before its fields can be examined; when none qualifies, it is released
  // on return.
  ComPtr<ILayer> gathering = LayersManagerOf(layer)->CreateLayerEx(Variant(alias), kGatheringLayerOptions);
  if (!HasFormulaReference(*gathering)) return nullptr;
  gathering->OpenEmpty();
  return gathering;
}

// Gives the layer itself when it has no header, and null for null.
ComPtr<ILayer> TopHeaderOf(ComPtr<ILayer> layer) {
  for (int depth = 0; layer && depth < kMaxHeaderChain; ++depth) {
    ComPtr<ILayer> header = layer->GetCaption();
    if (!header) break;
    layer = header;
  }
  return layer;
}

}  // namespace

void RegisterCascadeChanges(ILayer& layer) {
  const std::string alias = layer.GetDescription()->Get_Alias();
  bool known = false;
  ComPtr<ILayer> gathering = CascadeChangesOf(alias, known);
  // A null layer alone is ambiguous: the alias may be new or already noted as gathering nothing.
  // The flag tells them apart, and storing the null below spares later calls from creating a layer
  // just to reject it.
  if (!known) {
    gathering = NewGatheringLayer(layer, alias);
    SetCascadeChangesOf(alias, gathering);
  }
  // With update=false the first copy of a row wins: if ID 12 was gathered with code 0702 and comes
  // again with 0703, 0702 stays.
  if (gathering) gathering->GetData()->GroupData(layer.GetData(), "keys=ID; insert=true; update=false; default=true;");
}

TRunCheckConstraintWriteChangesInCache::TRunCheckConstraintWriteChangesInCache(ComPtr<TRunCheckConstraintQuery> check)
    : check_(std::move(check)) {}

// Defined here because the header only forward-declares TRunCheckConstraintQuery, while releasing
// the pointer needs the complete type.
TRunCheckConstraintWriteChangesInCache::~TRunCheckConstraintWriteChangesInCache() = default;

void TRunCheckConstraintWriteChangesInCache::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  // The presence of the parameter picks the branch, so a null detail also ends here and registers
  // nothing.
  if (params->HasValue("Детализация")) {
    ComPtr<ILayer> detail = params->Get_Value("Детализация").AsInterface<ILayer>();
    if (layer && detail && !SameText(detail->GetDescription()->GetTableName(), "CalcData")) PrepareDetail(*layer, *detail);
    return;
  }
  if (layer && layer->GetData()->Active() && !layer->GetData()->IsEmpty()) RegisterCascadeChanges(*layer);
}

// A detail of a cascaded layer cascades on with the same mask, and gathers its rows once open.
void TRunCheckConstraintWriteChangesInCache::PrepareDetail(ILayer& header, ILayer& detail) {
  // The mask is read when the detail is created, so the check must have remembered it by then.
  MarkFieldFlags(*detail.GetDescription()->Fields(), check_->PropagationMask());
  // The opening event is expected to carry no "Детализация", which leads Execute to its
  // registering branch.
  detail.ConnectController(kAfterOpenEvent, ComPtr<IController>(this));
  ComPtr<ILayer> top = TopHeaderOf(ComPtr<ILayer>(&header));
  if (top && SameText(top->GetDescription()->Get_Alias(), kAllModificationsHeader))
    detail.ConnectController(kAddContextParamsEvent, MakeCom<TAddAllModificationsParam>());
}

void TAddAllModificationsParam::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  // CheckRequiredParams covers a missing parameter; this covers one that is there but holds no
  // layer.
  if (!layer) throw EIllegalArgumentException(ClassName(), "Параметр \"Слой\" не является слоем", "Execute");
  layer->GetContextParams()->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(int32_t{1}));
}

}  // namespace mv
