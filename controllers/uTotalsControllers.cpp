/*
 * Keeps a totals layer beside a data layer through three controllers that hold nothing between
 * calls: both layers come in as parameters. The first copies the field descriptions into the
 * totals layer and adds the kind column, which the second uses as its grouping key. The second
 * takes the names to sum from the totals layer's own description, so the first has to run before
 * it. The third does no grouping and moves the rows in place by the difference one record makes.
 */
#include "controllers/uTotalsControllers.h"

#include <string>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uCoolTree.h"

namespace mv {

namespace {

constexpr const char* kTotalType = "_total_type";
constexpr int32_t kTotalOfAll = 1;
constexpr int32_t kTotalOfFiltered = 2;
// The notification kinds of the layer's data that stay off while the totals are computed.
constexpr int kSilencedEvents[] = {4, 5, 2};

// The money fields summed into totals, in description order.
std::vector<std::string> SummedFields(ILayer& layer) {
  std::vector<std::string> names;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (LayerFieldType::IsMoney(fields->Get_FieldType()) && SameText(fields->Get_AggregateFunc(), "sum"))
      names.push_back(fields->Get_FieldName());
  return names;
}

// The names A and B give "default=false;A=sum(A);B=sum(B)". Each part brings its own leading
// separator, so no names leave plain "default=false".
std::string SumRule(const std::vector<std::string>& summed) {
  std::string rule;
  for (const std::string& name : summed) rule += ";" + name + "=sum(" + name + ")";
  return "default=false" + rule;
}

// Kind 2 with the field A gives "keys=_total_type;_total_type=2;default=false;A=sum(A)".
std::string TotalsRule(int32_t kind, const std::string& sumRule) {
  return std::string("keys=") + kTotalType + ";" + kTotalType + "=" + std::to_string(kind) + ";" + sumRule;
}

// Silences the data's notifications and the totals layer's listeners while the totals are built.
class TQuietGuard {
 public:
  TQuietGuard(TStaticSet& data, ILayer& totals) : data_(data), totals_(totals) {
    for (int kind : kSilencedEvents) data_.DisableEvents(kind);
    totals_.BeginUpdates();
  }
  // Runs on an exception from the grouping too. The catch matters because an exception leaving a
  // destructor terminates the process.
  ~TQuietGuard() {
    for (int kind : kSilencedEvents) data_.EnableEvents(kind);
    try {
      totals_.EndUpdates();
    } catch (const std::exception&) {  // the computation's own outcome is what the caller sees
    }
  }
  TQuietGuard(const TQuietGuard&) = delete;
  TQuietGuard& operator=(const TQuietGuard&) = delete;

 private:
  TStaticSet& data_;
  ILayer& totals_;
};

// The filtered kind must come first, since the other branch clears the filter text this one tests.
// Types 3 with a filter text on groups twice; types 2 without one adds no row.
void GroupTotals(TStaticSet& data, TStaticSet& totals, int32_t types, const std::string& sumRule) {
  if ((types & kTotalOfFiltered) && !data.Filter().empty() && data.Filtered())
    totals.GroupData(&data, TotalsRule(kTotalOfFiltered, sumRule));
  if (types & kTotalOfAll) {
    // Only the record-filter callback decides which rows count.
    data.SetFilter("");
    data.SetFiltered(true);
    totals.GroupData(&data, TotalsRule(kTotalOfAll, sumRule));
  }
}

void NullSumsToZero(TStaticSet& totals, const std::vector<std::string>& summed) {
  for (const std::string& name : summed) {
    const TSector sector = totals.FindSector(name);
    if (!sector) continue;
    for (RecBuf row : totals.RecordBuffers())
      if (sector.IsNull(row)) sector.SetFloat(row, 0);
  }
}

bool IsFloatingPoint(const TField& field) {
  return field.DataType() == FieldType::Float || field.DataType() == FieldType::Currency;
}

// The buffer is tested first, so the sector is not asked about a record that does not exist.
double ValueIn(const TSector& sector, RecBuf record) {
  return record == kNoBuffer || sector.IsNull(record) ? 0.0 : sector.AsFloat(record);
}

// The record that holds the layer's current record's values before the change: while it is
// being edited, the record as it was before this edit; otherwise its stored old values.
RecBuf ValuesBeforeChange(TStaticSet& data, bool cancel) {
  if (!cancel && data.State() == DataSetState::Edit) return data.CurrentRecord();
  // An inserted record has nothing before it; kNoBuffer makes ValueIn count it as 0.
  if (!cancel && data.State() == DataSetState::Insert) return kNoBuffer;
  return data.OldData();
}

}  // namespace

void TPrepareTotalsLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "СлойИтогов"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  ComPtr<ILayer> totals = RequiredLayerParam(ClassName(), params, "СлойИтогов");
  TStaticSet& data = *totals->GetData();
  data.Close();
  TStaticSet& fields = totals->GetDescription()->Fields()->Data();
  fields.Clear();
  fields.PumpData(layer->GetDescription()->Fields()->Data(), UpdateStatus::Unmodified);
  totals->Customize(totals->GetLayerOptions() | LayerOptions::NoLinkedFields);
  // The kind column is added while the data is closed, whatever state Customize left it in.
  data.Close();
  // Without this test, preparing the same layer again could add the column twice.
  if (!data.FindField(kTotalType)) CreateLayerField(data, LayerFieldType::Integer, kTotalType);
  data.Open();
  totals->GetCustomizer()->SetEditMode(0);
}

void TCalcTotalsByLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "СлойИтогов", "ТипыИтогов"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  ComPtr<ILayer> totalsLayer = RequiredLayerParam(ClassName(), params, "СлойИтогов");
  TStaticSet& data = *layer->GetData();
  TStaticSet& totals = *totalsLayer->GetData();
  totals.Close();
  totals.Open();
  const std::vector<std::string> summed = SummedFields(*totalsLayer);
  const std::string sumRule = SumRule(summed);
  {
    // The guards go in reverse order: the view guard puts the filter back while notifications are
    // still off, then those come on again, and the position guard acts last.
    TPositionGuard position(data, true);
    TQuietGuard quiet(data, *totalsLayer);
    TViewGuard view(data);
    HookGroupDataFilter(data);  // the view guard puts the filter back
    GroupTotals(data, totals, params->Get_Value("ТипыИтогов").AsInt32Or(0), sumRule);
  }
  NullSumsToZero(totals, summed);
  totals.SetIndexFieldNames(kTotalType);
}

void TRecalcTotalsByLayerOnPost::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "СлойИтогов"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  ComPtr<ILayer> totalsLayer = RequiredLayerParam(ClassName(), params, "СлойИтогов");
  const bool cancel = params->HasValue("ОменаИзменений") && params->Get_Value("ОменаИзменений").AsBoolOr(false);
  TStaticSet& data = *layer->GetData();
  TStaticSet& totals = *totalsLayer->GetData();
  const RecBuf before = ValuesBeforeChange(data, cancel);
  const RecBuf after = data.ActiveBuffer();
  for (int i = 0; i < totals.FieldCount(); ++i) {
    const TField& total = totals.Fields(i);
    // This also passes over the integer "_total_type", so the kind stays as it is and is not
    // looked up in the data.
    if (!IsFloatingPoint(total)) continue;
    // A value going from 100 to 130 moves the totals by 130 - 100 = 30 on a post, and by 100 - 130
    // = -30 on a cancel.
    const TSector source = data.FieldByName(total.FieldName()).Sector();
    const double change = cancel ? ValueIn(source, before) - ValueIn(source, after)
                                 : ValueIn(source, after) - ValueIn(source, before);
    const TSector sector = total.Sector();
    for (RecBuf row : totals.RecordBuffers())
      if (!sector.IsNull(row)) sector.SetFloat(row, sector.AsFloat(row) + change);
  }
}

}  // namespace mv
