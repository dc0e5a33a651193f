/*
 * Sums a layer's money columns into one record and prepares a layer that shows just those columns
 * under their parent headings. CalcSumLayer has to run first, since it builds both the columns and
 * the row of the result; ShowModal then shapes a clone through ProcessLayer and hands it to the
 * view. The field positions alone carry the hierarchy, for the labels as well as for the ancestors
 * that are made visible.
 */
#include "engine/fields/uLayerCalculator.h"

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCalcSumms.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostItf.h"

namespace mv {

namespace {
constexpr int32_t kTotalRole = 3;

bool IsMoneyField(ILayerFieldsDescription& fields) {
  return LayerFieldType::IsMoney(fields.Get_FieldType()) && !fields.IsHidden();
}

// The display label of the field description at the parent position; empty when none is there.
std::string ParentLabel(ILayerFieldsDescription& fields, int32_t position) {
  const int32_t parent = ParentPosition(position);
  if (parent < 0) return {};
  // Locate moves the cursor that CalcSumLayer's loop is walking, so the guard has to bring it
  // back.
  TPositionGuard cursor(fields.Data());
  return fields.Locate("FieldPosition", Variant(parent)) ? fields.Get_DisplayLabel() : std::string();
}

// The current field description becomes a visible total, or is hidden.
void MarkTotal(ILayerFieldsDescription& fields) {
  fields.Edit();
  fields.Set_FieldRole(kTotalRole);
  fields.SetHidden(false);
  fields.Post();
}
void Hide(ILayerFieldsDescription& fields) {
  fields.Edit();
  fields.SetHidden(true);
  fields.Post();
}

// Every ancestor of the position becomes a visible total.
void MarkAncestors(ILayerFieldsDescription& fields, int32_t position) {
  TPositionGuard cursor(fields.Data());
  // Ancestors without a field description are skipped and the climb goes on to the next level.
  for (int32_t parent = ParentPosition(position); parent >= 0; parent = ParentPosition(parent))
    if (fields.Locate("FieldPosition", Variant(parent))) MarkTotal(fields);
}
}  // namespace

int32_t ParentPosition(int32_t position) {
  // Position 20301203 climbs through 20301200, 20301000 and 20300000 to 20000000, whose parent is
  // -1.
  for (int32_t step : {10, 1000, 100000, 10000000})
    if (position % step != 0) return position / step * step;
  return -1;
}

void TLayerCalculator::CalcSumLayer(const std::string& idList) {
  TStaticSet& data = *layer_->GetData();
  TCalcSumms sums(&data);
  auto fields = layer_->GetDescription()->Fields();
  // The old columns are removed first, so the calculator can be used again with another list.
  result_.Close();
  result_.ClearFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (!IsMoneyField(*fields)) continue;
    const std::string name = fields->Get_FieldName();
    TField& field = CreateLayerField(result_, LayerFieldType::Money, name);
    const std::string parent = ParentLabel(*fields, fields->Get_FieldPosition());
    // A field "Sum" under a parent labelled "Plan" is shown as "Plan/Sum".
    field.SetDisplayLabel(parent.empty() ? fields->Get_DisplayLabel() : parent + "/" + fields->Get_DisplayLabel());
    sums.AddField(name);
  }
  sums.InitTotals();
  // The commas on both sides make the search match whole IDs: in ",5,12," the ID 2 is not found,
  // though 12 contains it. Spaces in the list would break the match.
  const std::string framed = "," + idList + ",";
  TField* id = data.FindField("ID");
  for (data.First(); !data.Eof(); data.Next())
    if (idList.empty() || (id && framed.find("," + id->AsString() + ",") != std::string::npos)) sums.AddCurrentRecord();
  if (!data.IsEmpty() && !sums.Columns().empty()) sums.WriteTotals(result_);
  // Without records or money columns the result is opened empty, which ShowModal reports as no
  // data.
  if (!result_.Active()) result_.Open();
}

void TLayerCalculator::ProcessLayer(ILayer& layer, TStaticSet& result) {
  TStaticSet* data = layer.GetData();
  if (!data)
    throw EBaseException("TLayerCalculator", "TLayerCalculator.ProcessLayer: в Layer.Data требуется TStaticSet",
                         "ProcessLayer");
  auto fields = layer.GetDescription()->Fields();
  // Parents must come before their children: a parent that is no money field is hidden on its own
  // turn and shown again when a money child marks it.
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (IsMoneyField(*fields)) {
      MarkTotal(*fields);
      MarkAncestors(*fields, fields->Get_FieldPosition());
    } else {
      Hide(*fields);
    }
  }
  layer.OpenEmpty();
  // The rows arrive as unmodified, so the totals do not count as pending edits.
  data->PumpData(result, UpdateStatus::Unmodified);
}

int32_t TLayerCalculator::ShowModal(const std::string& caption) {
  if (result_.IsEmpty()) {
    GetDialogService()->Ask({caption, "Нет данных", TDialogIcon::Information, dbOK});
    return -1;
  }
  auto clone = QueryAs<ILayer>(layer_->Clone().Get());
  ProcessLayer(*clone, result_);
  auto context = layer_->GetContextParams();
  // The context is copied value by value, so the view finds the source layer's parameters in the
  // clone.
  for (int32_t i = 0; context && i < context->Count(); ++i) clone->GetContextParams()->Set(context->NameAt(i), context->ValueAt(i));
  auto view = CreateObjectAs<ILayerResultView>(kLayerResultViewName);
  if (!view) throw EClassNotSupported(kLayerResultViewName);
  return view->ShowModal(caption, clone.Get(), result_.RecordCount() == 1);
}

}  // namespace mv
