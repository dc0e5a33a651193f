/*
 * Computes a number from formula text by wrapping the text in a one-field calculated layer, and
 * supplies the steps that the virtual-field formula controller reuses. Parse finds or registers a
 * prototype by alias, clones it, fills the clone's context, attaches aspects, calculates, reads
 * "Result" and detaches the aspects. Context and aspects must be in place before the calculation.
 * The field type and aggregate settings are part of the alias, so they select the prototype as
 * well as shape it.
 */
#include "controllers/uCalcFormulaInLayers.h"

#include "controllers/uDownUserConditionToSource.h"
#include "engine/components/uComValueConversion.h"
#include "engine/fields/uLayerUtils.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uInterfaceCollections.h"

namespace mv {

namespace {

constexpr const char* kResultField = "Result";
constexpr const char* kAspectsVariable = "$Source.Aspects";
constexpr const char* kConnectAspectsController = "Платформа.Интерфейсы.ПодключитьАспекты";
constexpr int32_t kCalculatedValueRole = 3;

ComPtr<ILayersManager> LayersManager() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

// A calculated layer of one field, "Result", with the formula.
ComPtr<ILayerDescription> FormulaDescription(ILayersManager& manager, const std::string& alias, int32_t fieldType,
                                             const std::string& aggregate, const std::string& formula) {
  // Both the layer data and, below, the field data are opened before rows are written to them;
  // DescribeCalcDataLayer already touches the layer row.
  auto description = MakeCom<TLayerDescription>();
  description->Data().Open();
  const int32_t id = DescribeCalcDataLayer(*description, manager, alias, true);
  ILayerFieldsDescription& fields = *description->Fields();
  fields.Data().Open();
  fields.Append();
  // The field row carries the temporary ID just given to the layer row, which links the two.
  fields.FieldByName("RecordIndex").SetAsInteger(id);
  fields.Set_FieldName(kResultField);
  fields.Set_FieldPosition(1);
  fields.Set_FieldType(fieldType);
  fields.Set_FieldRole(kCalculatedValueRole);
  fields.Set_Formula(formula);
  fields.Set_AggregateFunc(aggregate);
  fields.Post();
  return description;
}

// Null, an empty value and an empty string all count as no aspects, so the connecting controller
// is not called for them.
bool IsEmptyList(const Variant& list) { return list.IsNullOrEmpty() || (list.IsString() && list.AsString().empty()); }

// Takes the context object's values into the layer's context; answers the aspects it names.
Variant TakeContext(ILayer& layer, IUnknown* source) {
  // The interfaces are tried in this order and the first match wins, so an object that is both a
  // parameter collection and a layer is treated as parameters. Only the layer branch returns
  // aspects; the collections bring theirs in through the copied context, where Parse looks next. A
  // source of another kind leaves the context as it is.
  ComPtr<IVariables> context = layer.GetContextParams();
  if (auto params = QueryAs<IParamValues>(source)) {
    ParamValuesToVariables(params.Get(), context);
  } else if (auto variables = QueryAs<IVariables>(source)) {
    AssignVariablesByMapping(variables.Get(), context.Get(), "*");
  } else if (auto sourceLayer = QueryAs<ILayer>(source)) {
    TakeSourceLayerContext(layer, *sourceLayer);
    ComPtr<IVariables> own = sourceLayer->GetContextParams();
    if (own && own->Has(kAspectsVariable)) return own->Get(kAspectsVariable);
  }
  return Variant::Null();
}

// The aspects attached to the layer, to be detached after the calculation.
ComPtr<IList> ConnectAspects(ILayer& layer, const Variant& aspects) {
  // The controller answers through the same parameter object, so the list of attached aspects is
  // read from it after Execute. Parse holds that list until it detaches them.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Интерфейс", Variant(ComPtr<ILayer>(&layer)));
  params->Set_Value("СписокАспектов", aspects);
  CreateController(kConnectAspectsController)->Execute(params.Get());
  return params->Get_Value("СписокПодключенныхАспектов").AsInterface<IList>();
}

void DetachAspects(IList* aspects) {
  // The list is null when no aspects were attached. Entries that do not offer IObjectPropsAccessor
  // are passed over.
  if (!aspects) return;
  for (int32_t i = 0; i < aspects->Size(); ++i)
    if (auto aspect = QueryAs<IObjectPropsAccessor>(aspects->Get(i).Get()))
      aspect->SetPropValue("Объект", Variant(ComPtr<IUnknown>()));
}

}  // namespace

int32_t DescribeCalcDataLayer(ILayerDescription& description, ILayersManager& manager, const std::string& alias,
                              bool versioned) {
  TStaticSet& row = description.Data();
  row.SetQueryManager(manager.GetQueryManager());
  // Moving to the first row before the test means an existing description, such as one cloned from
  // another layer, is edited in place and keeps its other columns.
  row.First();
  if (row.IsEmpty())
    row.Append();
  else
    row.Edit();
  // A new ID is taken even for a cloned description, so the copy does not go on under the ID of
  // the layer it came from.
  const int32_t id = NextTemporaryID();
  row.FieldByName("ID").SetAsInteger(id);
  row.FieldByName("Alias").SetAsString(alias);
  row.FieldByName("TableName").SetAsString("CalcData");
  row.FieldByName("UseVersions").SetAsInteger(versioned ? 1 : 0);
  row.Post();
  return id;
}

void TakeSourceLayerContext(ILayer& layer, ILayer& source) {
  auto setup = MakeCom<TParamValues>();
  // The event is fired before the source's context is built, so whatever its handlers change in
  // the source's context is there when that context is copied to the layer.
  setup->Set_Value("Источник", Variant(ComPtr<ILayer>(&layer)));
  source.Get_ConnectionPoints()->FireEvent("НастройкаСлояИсточника", setup.Get());
  AssignVariablesByMapping(CreateContextForLayer(&source).Get(), layer.GetContextParams().Get(), "*");
}

void CalculateFormulaLayer(ILayer& layer) {
  // The controller is connected before Calculate because it has to be there when the layer passes
  // parameters to its sources during the calculation.
  layer.ConnectController("ПередачаПараметров", MakeCom<TDownUserConditionToSource>());
  layer.Calculate(nullptr, MakeCom<TInterfaceMap>().Get(), false);
}

Variant TCalcFormulaInLayers::Parse(const std::string& text, IUnknown* source) {
  // With type 4, aggregate "SUM" and formula "A+B" the alias is "ФормулыВычислений.Авто.4SUMA+B".
  // The formula is part of the key, so a prototype found here can be used unchanged.
  const std::string alias = kFormulaLayerAliasPrefix + std::to_string(fieldType_) + agrFunc_ + text;
  ComPtr<ILayersManager> manager = LayersManager();
  ComPtr<ILayer> prototype = manager->FindPrototype(Variant(alias));
  if (!prototype)
    prototype = manager->RegisterPrototype(FormulaDescription(*manager, alias, fieldType_, agrFunc_, text).Get(), false,
                                           false);
  // Rows, context and aspects go into a clone, so one parse leaves none of them behind in the
  // shared prototype.
  ComPtr<ILayer> layer = QueryAs<ILayer>(prototype->Clone().Get());
  layer->OpenEmpty();
  Variant aspects = TakeContext(*layer, source);
  // This has to follow TakeContext, which may just have copied the variable into the clone.
  if (ComPtr<IVariables> own = layer->GetContextParams(); own->Has(kAspectsVariable)) aspects = own->Get(kAspectsVariable);
  ComPtr<IList> connected = IsEmptyList(aspects) ? nullptr : ConnectAspects(*layer, aspects);
  CalculateFormulaLayer(*layer);
  TField* result = layer->GetData()->FindField(kResultField);
  // The value is taken out as a plain double before the aspects are detached, so the answer does
  // not depend on the layer's later state. Without a "Result" field it is 0.
  const double value = result ? result->AsFloat() : 0.0;
  DetachAspects(connected.Get());
  return Variant(value);
}

// A setting added to the class must be copied here too, or clones of the registered prototype
// would fall back to its default.
ComPtr<IObject> TCalcFormulaInLayers::Clone() {
  auto copy = MakeCom<TCalcFormulaInLayers>();
  copy->fieldType_ = fieldType_;
  copy->agrFunc_ = agrFunc_;
  return copy;
}

// Translates the Russian setting names into the names used in the property table below; the two
// must stay in step, and other names go to the base class.
std::string TCalcFormulaInLayers::MapPropName(const std::string& name) {
  if (SameText(name, "ТипПоля")) return "FieldType";
  if (SameText(name, "АгрегирующаяФункция")) return "AgrFunc";
  return TAbstractValueParserController::MapPropName(name);
}

const PropertyTable& TCalcFormulaInLayers::Properties() const {
  // The table starts as a copy of the base class's and is built once, on first use; the accessors
  // receive the object, so all instances can share it.
  static const PropertyTable table =
      PropertyTable(TAbstractValueParserController::Properties())
          .Add<TCalcFormulaInLayers>(
              "FieldType", pkInteger, [](TCalcFormulaInLayers& o) { return o.fieldType_; },
              [](TCalcFormulaInLayers& o, const Variant& v) { o.fieldType_ = v.AsInt32(); })
          .Add<TCalcFormulaInLayers>(
              "AgrFunc", pkString, [](TCalcFormulaInLayers& o) { return o.agrFunc_; },
              [](TCalcFormulaInLayers& o, const Variant& v) { o.agrFunc_ = v.AsString(); });
  return table;
}

}  // namespace mv
