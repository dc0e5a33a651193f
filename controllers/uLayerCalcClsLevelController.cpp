/*
 * Builds a grouping rule from the formulas of a layer's level fields and applies it to the layer's
 * rows in place.
 */
#include "controllers/uLayerCalcClsLevelController.h"

#include "controllers/uRegroupData.h"
#include "engine/fields/uLayerCalculateController.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerCalcClsLevelController";

// The formula without its enclosing characters (quotes or brackets), whole code points.
std::string WithoutEnclosing(const std::string& formula) {
  // Counting code points rather than bytes keeps multibyte characters whole: "[Код]" gives "Код".
  // Fewer than two points give an empty expression.
  std::u32string points = ToCodePoints(formula);
  if (points.size() < 2) return {};
  return FromCodePoints(std::u32string_view(points).substr(1, points.size() - 2));
}

}  // namespace

std::string LevelGroupingRule(ILayerDescription& description) {
  std::string rule = "keys=*";
  // The filter and cursor belong to a clone, so the description's own position is not moved. A
  // field "A.Уровень01" with formula "[B]" yields "keys=*;A.Уровень01=B".
  ComPtr<ILayerFieldsDescription> levels = description.Fields()->CloneFiltered("FieldName like \"*.Уровень*\"");
  for (levels->First(); !levels->Eof(); levels->Next())
    rule += ";" + levels->Get_FieldName() + "=" + WithoutEnclosing(levels->Get_Formula());
  return rule;
}

void TLayerCalcClsLevelController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params, "Layer");
  TStaticSet& data = LayerStaticSet(kSender, *layer);
  GroupRowsInPlace(data, LevelGroupingRule(*layer->GetDescription()));
}

}  // namespace mv
