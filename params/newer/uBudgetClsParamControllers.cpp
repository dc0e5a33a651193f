/*
 * Builds the budget classification filter of a panel and turns its state into context entries. The
 * first controller adds a filter parameter without field children and stores the form context and
 * detail path in that parameter's own context. The second fills in one child per filter field,
 * reading the form context back from there. The third gathers the children's results and adds the
 * flag, path and form context. The name prefix given to the children links the last two steps, as
 * only children bearing it are gathered.
 */
#include "params/newer/uBudgetClsParamControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "params/newer/uLayerFieldParams.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamDescription.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kFilterKind = "Платформа.ПараметрыОграничений.Параметр.ФормаВводаКБК";
constexpr const char* kFieldsLayer = "Платформа.ПараметрыОграничений.ФормыВвода.ПоляФильтрации";

// Null never reaches AsString; it gives the fallback text, which is empty unless the caller names
// another.
std::string TextOr(const Variant& value, const std::string& otherwise = {}) {
  return value.IsNullOrEmpty() ? otherwise : value.AsString();
}

// The layer of one alias, set up as the field parameters need it.
ComPtr<ILayer> FieldLayer(ILayersManager& manager, const std::string& alias) {
  ComPtr<ILayer> layer = manager.CreateLayer(Variant(alias));
  layer->Customize(0);
  manager.ApplyAppliedTypes(*layer->GetDescription(), "-1");
  return layer;
}

void AddFieldChild(IParamDescription& filter, ILayer& layer, const std::string& fieldName) {
  ComPtr<ILayerFieldDescription> field = layer.GetDescription()->Fields()->FindByName(fieldName)->GetFieldDescription();
  // The options are all switched on so that the kind of field does not decide whether it can be
  // offered as a filter.
  TLayerParamsOptions everything;
  everything.references = everything.nonKeys = everything.details = everything.computed = everything.dereferences =
      true;
  try {
    // The prefix given here is the one by which TGetBudgetClsParamController later picks out the
    // field children.
    AddFieldParam(filter, *field, kBudgetClsFieldPrefix, layer, everything, true);
  } catch (const std::exception& e) {
    // The field name is added to the message because the original error need not tell which of the
    // listed fields caused it.
    throw EBaseException("TInitBudgetClsParamController",
                         "TInitBudgetClsParamController: ошибка при добавлении параметра " + fieldName + "\r\n" +
                             e.what(),
                         "Execute");
  }
}

}  // namespace

void TAddBudgetClsParamController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"КоллекцияПараметров", "ПутьКДетализации"});
  auto panel = PanelArgument(params, "КоллекцияПараметров", ClassName());
  // Removal comes first, so the new filter does not meet one already held under that name.
  panel->RemoveParam(kBudgetClsFilterName);
  auto filter = TParamDescription::CreateOfKind(kFilterKind);
  if (!filter)
    throw EBaseException(ClassName(), std::string("Не найдено описание параметра ") + kFilterKind, "Execute");
  filter->Initialize(nullptr);
  ComPtr<IVariables> context = filter->GetContext();
  // The form context is optional, and a missing or null entry becomes empty text; the other two
  // controllers read it back under this name.
  context->Set("Контекст", Variant(params->HasValue("Контекст") ? TextOr(params->Get_Value("Контекст")) : ""));
  context->Set("ПутьКДетализации", Variant(TextOr(params->Get_Value("ПутьКДетализации"))));
  filter->SetLevel(0);
  // Marked expandable although it has no field children yet, since TInitBudgetClsParamController
  // adds them later.
  filter->SetExpandable(true);
  panel->AddParam(filter.Get());
}

void TInitBudgetClsParamController::Perform(IParamDescription& param, IParamValues&) {
  // A filter that already has children is left alone, so a repeated call does not add the fields
  // twice.
  if (param.GetChildrenMap()->Size() > 0) return;
  auto manager = RequiredLayersManager(ClassName());
  ComPtr<ILayer> list = manager->CreateLayerEx(Variant(kFieldsLayer), 1);
  auto listContext = CoVariables::Create();
  listContext->Set("$Layer.Контекст", Variant(TextOr(param.GetContext()->Get("Контекст"))));
  list->Open(listContext.Get(), true);
  TStaticSet& rows = *list->GetData();
  // The index brings rows of one alias together, so each layer is built once: aliases A, A, B need
  // two layers, not three.
  rows.SetIndexFieldNames("-АлиасСлоя;-ИмяПоля");
  std::string previousAlias;
  ComPtr<ILayer> layer;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string alias = rows.FieldByName("АлиасСлоя").AsString();
    // The null test covers the first row, whose alias could equal the empty starting text.
    if (!layer || alias != previousAlias) {
      previousAlias = alias;
      layer = FieldLayer(*manager, alias);
      // The context names the layer of the fields being added, so it must change before the next
      // child is made; after the loop it holds the layer of the last alias.
      param.GetContext()->Set("LayerID", Variant(layer->GetDescription()->Get_ID()));
      param.GetContext()->Set("Layer", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(layer))));
    }
    AddFieldChild(param, *layer, rows.FieldByName("ИмяПоля").AsString());
  }
}

void TGetBudgetClsParamController::Perform(IParamDescription& param, IParamValues& call) {
  // An unchecked filter writes no "Результат" at all.
  if (param.GetCheckState() == 0) return;
  auto result = CoVariables::Create();
  ComPtr<IStringKeyMap> children = param.GetChildrenMap();
  for (const std::string& name : children->Keys()) {
    if (name.rfind(kBudgetClsFieldPrefix, 0) != 0) continue;
    ComPtr<IVariables> entries = QueryAs<IParamDescription>(children->Get(name))->GetResult();
    // A child without a result is passed over. Entries of all children share one collection, so on
    // an equal name the later child's value stands.
    for (int32_t i = 0; entries && i < entries->Count(); ++i) result->Set(entries->NameAt(i), entries->ValueAt(i));
  }
  // Without any field restriction the flag is not set either, so the filter is not switched on
  // with nothing to test.
  if (result->Count() == 0) return;
  ComPtr<IVariables> context = param.GetContext();
  result->Set(kBudgetClsFilterName, Variant(int32_t{1}));
  result->Set(kBudgetClsPathEntry, Variant(TextOr(context->Get("ПутьКДетализации"))));
  result->Set(kBudgetClsContextEntry, Variant(TextOr(context->Get("Контекст"))));
  call.Set_Value("Результат", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(result))));
}

}  // namespace mv
