/*
 * Evaluates a formula against a source layer's current record by building a calculated layer
 * around it. Parse edits a copied description, registers it as a prototype, and works on a clone
 * of that prototype. The clone is opened empty, then gets the source's rows and context, and only
 * then is calculated, because the calculation needs both. The description, context and calculation
 * steps are shared with the plain formula parser, so a change to those helpers affects both
 * controllers.
 */
#include "controllers/uCalcFormulaCalcField.h"

#include "controllers/uCalcFormulaInLayers.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

namespace {

constexpr int32_t kCalculatedValueRole = 3;

ComPtr<ILayer> SourceLayer(IUnknown* source) {
  if (!source) throw EBaseException({}, "TCalcFormulaCalcField.ParseValue: ИсходныйОбъект(SourceObject) должен иметь значение");
  auto layer = QueryAs<ILayer>(source);
  if (!layer) throw EBaseException({}, "TCalcFormulaCalcField.ParseValue: В параметрах должен быть задан слой");
  return layer;
}

// The formula goes into the field of that name, appended when the description lacks it.
void SetFormula(ILayerFieldsDescription& fields, const std::string& fieldName, const std::string& formula) {
  // A description copied from an earlier prototype already has this field, so its formula is
  // overwritten instead of a second field of the same name being added.
  if (fields.Find(fieldName)) {
    fields.Edit();
  } else {
    fields.Append();
    fields.Set_FieldName(fieldName);
  }
  fields.Set_FieldType(LayerFieldType::String);
  fields.Set_FieldRole(kCalculatedValueRole);
  fields.Set_Formula(formula);
  fields.Post();
}

// The source's rows of its current record's natural key, copied into the layer's data.
void CopyCurrentRecord(ILayer& layer, TStaticSet& source) {
  // The index and scope are set on this intermediate set, so the source keeps its own. Without a
  // "NaturalKey" field no scope is set and all the pumped rows go to the layer.
  TStaticSet copy;
  copy.AssignFields(source);
  copy.Open();
  copy.PumpData(source, UpdateStatus::Unmodified);
  TField* naturalKey = source.FindField("NaturalKey");
  if (naturalKey) {
    copy.SetIndexFieldNames("NaturalKey");
    copy.SetScope({naturalKey->Value()});
  }
  layer.GetData()->PumpData(copy, UpdateStatus::Unmodified);
}

}  // namespace

void TCalcFormulaCalcField::Execute(IParamValues* params) {
  if (params->HasValue("ИмяПоляФормулы")) formulaField_ = params->Get_AsString("ИмяПоляФормулы");
  TAbstractValueParserController::Execute(params);
}

Variant TCalcFormulaCalcField::Parse(const std::string& text, IUnknown* source) {
  ComPtr<ILayer> sourceLayer = SourceLayer(source);
  const std::string alias = kFormulaLayerAliasPrefix + sourceLayer->GetDescription()->Get_Alias();
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  ComPtr<ILayer> registered = manager->FindPrototype(Variant(alias));
  // The description is cloned because the next steps rewrite its alias, ID and fields, which must
  // not reach the source or the registered prototype.
  ComPtr<ILayerDescription> description =
      (registered ? registered->GetDescription() : sourceLayer->GetDescription())->CloneDescription();
  DescribeCalcDataLayer(*description, *manager, alias, true);
  SetFormula(*description->Fields(), formulaField_, text);
  // The alias holds the source's alias but not the formula, so the prototype may carry another
  // formula and is registered anew on each call.
  ComPtr<ILayer> prototype = manager->RegisterPrototype(description.Get(), true, false);
  ComPtr<ILayer> layer = QueryAs<ILayer>(prototype->Clone().Get());
  layer->OpenEmpty();
  CopyCurrentRecord(*layer, *sourceLayer->GetData());
  TakeSourceLayerContext(*layer, *sourceLayer);
  CalculateFormulaLayer(*layer);
  TField* field = layer->GetData()->FindField(formulaField_);
  // A missing formula field gives an empty string, not an error.
  return Variant(field ? field->Text() : std::string());
}

}  // namespace mv
