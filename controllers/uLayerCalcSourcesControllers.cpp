/*
 * Answers questions about what a layer's calculation draws on: the aliases it depends on, the
 * sources of its current solve context, and its solve operations as a dataset. The dependency list
 * joins two origins, the field descriptions and the solver's source layers, through one
 * TUniqueNames. The dependency and operations controllers obtain their data from the engine's
 * solver through Solver, while the sources controller reads the layer's own solve context.
 */
#include "controllers/uLayerCalcSourcesControllers.h"

#include <string>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerCalculateController.h"
#include "engine/fields/uLayerFieldTypeCodes.h"
#include "engine/fields/uLayerSolver.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {


// Names in order of first appearance, each once without regard to case.
class TUniqueNames {
 public:
  // A linear scan keeps the order of arrival, and the first spelling wins: adding "Docs" and then
  // "DOCS" leaves "Docs".
  void Add(const std::string& name) {
    for (const std::string& known : names_)
      if (SameText(known, name)) return;
    names_.push_back(name);
  }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// The cast is needed because the callers use the concrete class. The returned reference holds no
// count of its own, so it is used at once and not stored.
TLayerSolver& Solver() {
  auto* solver = dynamic_cast<TLayerSolver*>(GetLayerSolver().Get());
  if (!solver) throw EBaseException("TLayerSolver", "Решатель слоёв не является решателем движка", "GetSolveInfo");
  return *solver;
}

// The source alias of a "LayerData" formula "@alias:field" ("@alias" alone gives the alias).
std::string LinkedLayerAlias(const std::string& formula) {
  // Dropping the first character needs a non-empty formula, which the caller has checked. Without
  // a colon, find gives npos and substr takes the whole rest.
  const std::string rest = formula.substr(1);
  return rest.substr(0, rest.find(':'));
}

void AddFieldDependencies(ILayerDescription& description, TUniqueNames& names) {
  ComPtr<ILayerFieldsDescription> fields = description.Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string classifier = fields->Get_ClsName();
    // A reference field with a classifier contributes only that name and its formula is not looked
    // at; one without a classifier still goes through the formula test below.
    if (fields->Get_FieldType() == LayerFieldType::Reference && !classifier.empty()) {
      names.Add(classifier);
      continue;
    }
    const std::string formula = fields->Get_Formula();
    if (SameText(fields->Get_HandlerName(), "LayerData") && !formula.empty() && formula[0] == '@')
      names.Add(LinkedLayerAlias(formula));
  }
}

}  // namespace

void TGetDependenciesForLayer::Execute(IParamValues* params) {
  CheckRequiredParams("TGetDependenciesForLayer", params, {"АлиасСлоя"});
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager)
    throw EBaseException("TGetDependenciesForLayer", "TGetDependenciesForLayer.Perform: менеджер слоёв не создан",
                         "Perform");
  ComPtr<ILayer> prototype = manager->GetPrototype(Variant(params->Get_AsString("АлиасСлоя")));
  TUniqueNames names;
  // Field dependencies go in first, so a layer that is also a solver source keeps its place among
  // them and is listed once.
  AddFieldDependencies(*prototype->GetDescription(), names);
  TLayerSolveInfo& info = Solver().GetSolveInfo(*prototype, false);
  for (int32_t i = 0; i < info.SourceLayerCount(); ++i)
    if (ComPtr<ILayer> source = info.GetSourceLayerByIndex(i)) names.Add(source->GetDescription()->Get_Alias());
  params->Set_AsString("Результат", CommaText(names.Names()));
}

void TGetLayerCalcSources::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TGetLayerCalcSources", params, "Слой");
  ComPtr<ILayerSolveContext> context = layer->GetSolveContext();
  // A layer without a solve context still gets the parameter written, as an empty interface, so an
  // earlier value does not linger.
  params->Set_Value("Источники", ComPtr<IUnknown>(context ? ComPtr<IUnknown>(context->GetSources()) : nullptr));
}

void TGetLayerCalcSolveInfo::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TGetLayerCalcSolveInfo", params, "Слой");
  TLayerSolveInfo& info = Solver().GetSolveInfo(*layer, false);
  // The solve info travels with its operations as the adapter's third argument; the cast names the
  // interface base through which it becomes an IUnknown.
  ComPtr<IDispatch> adapter =
      GetDataSetAdapter(GetProjectServer().Get(), info.Operations(), ComPtr<IUnknown>(static_cast<ILayerSolveInfo*>(&info)));
  params->Set_Value("Алгоритм", ComPtr<IDispatch>(adapter));
}

}  // namespace mv
