/*
 * Runs the checks, refills and calculation of summary forms as controllers called with named
 * parameters. An Execute resolves the summary definition from the alias of the layer it is given,
 * shows a message and stops if there is none, and otherwise builds a TSourceLayers object from the
 * passed layers. That object's map goes to the checker or the calculation helper, which take
 * source rows from it rather than from the database; a nil map leaves them with the database.
 * Results go back through the same parameter object. RegisterSummaryLayers puts one instance of
 * each controller into the factory.
 */
#include "registers/uSummaryLayerControllers.h"

#include <set>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerChecker.h"
#include "engine/fields/uLayerCheckerItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "registers/uSummaryLayers.h"

namespace mv {

namespace {

constexpr uint8_t kWithoutLinkedFields = 1;
constexpr const char* kCheckedLayerOpening = "Проверяемый слой \"";
constexpr const char* kNotSummary = "\" не является сводной таблицей";
constexpr const char* kNotLinked = "\" не связан ни с одной сводной таблицей";

void ShowMessage(const std::string& text) {
  GetDialogService()->Ask(TDialogRequest{"Сводные формы", text, TDialogIcon::Information, dbOK});
}

ComPtr<ILayer> LayerParam(IParamValues* params, const char* name) {
  return QueryAs<ILayer>(params->Get_AsItf(name).Get());
}

// A parameter that is absent, null or empty gives the default, so a caller may pass an unset value
// without switching the option off.
bool BoolParam(IParamValues* params, const char* name, bool byDefault) {
  return params->HasValue(name) && !params->Get_Value(name).IsNullOrEmpty() ? params->Get_AsBoolean(name) : byDefault;
}

std::string NameOf(ILayer& layer) { return layer.GetDescription()->Get_Name(); }
std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

// A layer whose manager does not offer ILayersManager is served by one from the object factory;
// failing that, the call throws instead of returning nil.
ComPtr<ILayersManager> ManagerOf(ILayer& layer) {
  if (auto manager = QueryAs<ILayersManager>(layer.GetManager().Get())) return manager;
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

// The layers passed in "Источники", in order.
std::vector<ComPtr<ILayer>> PassedLayers(IParamValues* params) {
  std::vector<ComPtr<ILayer>> layers;
  auto list = QueryAs<IList>(params->Get_AsItf("Источники").Get());
  if (!list) return layers;
  // Items that are not layers are passed over without an error.
  for (int32_t i = 0; i < list->Size(); ++i)
    if (auto layer = QueryAs<ILayer>(list->Get(i).Get())) layers.push_back(layer);
  return layers;
}

// The rows of `listed` as they stand now, unsaved edits included, grouped into `copy`.
void CopyCurrentRows(ILayer& listed, ILayer& copy) {
  // The caller's layer may be open on screen with a filter and a position of its own, so its view
  // is pushed, reset for the copying and popped again. The catch block does the same before
  // passing the error on.
  TStaticSet& data = *listed.GetData();
  data.PushView();
  data.ResetView(ViewReset::All);
  data.BeginUpdate();
  try {
    data.SetUpdateRecordTypes(UpdateKinds::Live);
    // Grouping by ID keeps the rows apart, as each record has its own key.
    copy.GetData()->GroupData(&data, "keys=ID");
  } catch (...) {
    data.PopView();
    data.EndUpdate();
    throw;
  }
  // The view returns before EndUpdate, so the update block does not end while the temporary view
  // is still in place.
  data.PopView();
  data.EndUpdate();
}

// Opened without a query: the layer has its structure and no rows, which is what both a copy to be
// filled and a source counted as empty need.
ComPtr<ILayer> NewEmptyLayer(ILayersManager& manager, const Variant& aliasOrID) {
  ComPtr<ILayer> layer = manager.CreateLayerEx(aliasOrID, kWithoutLinkedFields);
  layer->OpenEmpty();
  return layer;
}

// The layers map a calculation reads instead of the database: copies of the passed layers, and
// with "ИгнорироватьПрочиеИсточники" an empty layer for every source not passed. Nil when there
// is nothing to read from memory. The copies are emptied when the work is done, however it ends.
class TSourceLayers {
 public:
  // Works in two steps: first the passed layers are copied, then, if asked, the gaps are filled
  // with empty layers. The order matters, because the second step leaves an alias alone once it
  // has a layer.
  TSourceLayers(IParamValues* params, ISummaryTableInfoDef& definition) {
    std::set<ILayer*> handled;
    for (const ComPtr<ILayer>& layer : PassedLayers(params)) {
      // The same layer object listed twice is copied once. Two different layers with one alias
      // both go into the copy kept under that alias.
      if (!handled.insert(layer.Get()).second) continue;
      const std::string alias = AliasOf(*layer);
      ComPtr<ILayer> copy = QueryAs<ILayer>(Map().Get(alias).Get());
      if (!copy) {
        copy = NewEmptyLayer(*ManagerOf(*layer), Variant(layer->GetLayerID()));
        copy->GetCustomizer()->SetEditMode(0);
        Keep(alias, copy);
      }
      CopyCurrentRows(*layer, *copy);
    }
    if (!BoolParam(params, "ИгнорироватьПрочиеИсточники", false)) return;
    // The map is still nil only if no layer was passed. The work goes on after the warning, with
    // each source that is not an external form counted as empty.
    if (!map_) ShowWarning("Источники не переданы: данные прочих источников сводной формы \"" +
                               definition.GetLayerAlias() + "\" не учитываются",
                           "TSourceLayers");
    EnsureEmptySources(definition);
  }
  // Only the copies made here are closed; the caller's layers are not in copies_ and stay open.
  ~TSourceLayers() {
    for (const ComPtr<ILayer>& copy : copies_)
      if (TStaticSet* data = copy->GetData(); data && data->Active()) data->Close();
  }
  TSourceLayers(const TSourceLayers&) = delete;
  TSourceLayers& operator=(const TSourceLayers&) = delete;

  IInterfaceMap* Get() const { return map_.Get(); }

 private:
  // Created on first use, so that Get returns nil when no layer was passed and no empty ones were
  // asked for. An empty map would not say the same thing.
  IInterfaceMap& Map() {
    if (!map_) map_ = MakeCom<TInterfaceMap>();
    return *map_;
  }
  // Registers the layer in both places: the map for the calculation, the list for closing it in
  // the destructor.
  void Keep(const std::string& alias, ComPtr<ILayer> layer) {
    Map().Put(alias, layer);
    copies_.push_back(std::move(layer));
  }
  void EnsureSourceLayer(const std::string& alias) {
    // An alias that already has a copy is skipped, otherwise passed rows would be replaced by an
    // empty layer.
    if (!Map().ContainsKey(alias)) Keep(alias, NewEmptyLayer(*CreateObjectAs<ILayersManager>("TLayersManager"), Variant(alias)));
  }
  void EnsureEmptySources(ISummaryTableInfoDef& definition) {
    ComPtr<IList> sources = definition.GetSources();
    for (int32_t i = 0; i < sources->Size(); ++i) {
      auto source = QueryAs<ISummaryTableSourceDef>(sources->Get(i).Get());
      if (!source) continue;
      // A plain source is read under its own alias. A computed one is represented by its primary
      // forms, so the empty layers are made for those. External forms get no layer in either case.
      if (!source->IsComputedSource()) {
        if (!source->IsExternalForm()) EnsureSourceLayer(source->GetSourceAlias());
        continue;
      }
      ComPtr<IList> primaries = source->GetPrimaryForms();
      for (int32_t j = 0; j < primaries->Size(); ++j)
        if (auto primary = QueryAs<ISummaryTableDataLayerDef>(primaries->Get(j).Get()); primary && !primary->IsExternalForm())
          EnsureSourceLayer(primary->GetPrimaryAlias());
    }
  }

  ComPtr<IInterfaceMap> map_;
  std::vector<ComPtr<ILayer>> copies_;
};

// The first passed layer of that alias (without regard to case).
ComPtr<ILayer> FindLayerInSources(IParamValues* params, const std::string& alias) {
  for (const ComPtr<ILayer>& layer : PassedLayers(params))
    if (SameText(AliasOf(*layer), alias)) return layer;
  return {};
}

TLayerChecker& Checker() {
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  // The cast gives null both when no object was created and when it is of another class, so one
  // test covers the two cases.
  auto* owner = dynamic_cast<TLayerChecker*>(checker.Get());
  if (!owner) throw EClassNotSupported(kLayerCheckerName);
  return *owner;
}

// Nil means a check without a form. When a form is wanted but cannot be created the call throws,
// so a shown check does not quietly turn into a hidden one.
ComPtr<IControlForm> ControlFormIfShown(bool show) {
  if (!show) return {};
  auto form = CreateObjectAs<IControlForm>(kControlFormName);
  if (!form) throw EClassNotSupported(kControlFormName);
  return form;
}

// Connects the parameter passing of a check to the control layer's prototype while it lives.
class TControlConnection {
 public:
  // The checker is given the control layer's ID and not the layer object, so the controller is
  // attached to the prototype for that ID. It carries the summary layer's context parameters.
  TControlConnection(ILayer& control, ILayer& summary)
      : prototype_(ManagerOf(control)->GetPrototype(Variant(control.GetLayerID()))),
        controller_(MakeCom<TAssignSourceParamsForControl>(summary.GetContextParams())) {
    prototype_->ConnectController("ПередачаПараметров", controller_);
  }
  // Must run even when the check throws, or a later check of the same form would still meet the
  // parameters of this one.
  ~TControlConnection() { prototype_->DisconnectController("ПередачаПараметров", controller_.Get()); }
  TControlConnection(const TControlConnection&) = delete;
  TControlConnection& operator=(const TControlConnection&) = delete;

 private:
  ComPtr<ILayer> prototype_;
  ComPtr<IController> controller_;
};

}  // namespace

// Checks a summary layer against its control layer. The connection is declared before the form and
// the sources, so it outlives both and is still in place during the whole check.
void TControlSummaryLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> summary = LayerParam(params, "Слой");
  const bool show = BoolParam(params, "ПоказыватьФорму", true);
  ComPtr<ISummaryTableInfoDef> definition = FindSummaryDef(AliasOf(*summary));
  // Returns before any answer is set, so a caller finds no "Результат" when the layer is no
  // summary form.
  if (!definition) return ShowMessage(kCheckedLayerOpening + NameOf(*summary) + kNotSummary);
  ComPtr<ILayer> control = MakeCom<TSummaryLayersHelper>()->CreateControlLayer(AliasOf(*summary));
  TControlConnection connection(*control, *summary);
  ComPtr<IControlForm> form = ControlFormIfShown(show);
  TSourceLayers sources(params, *definition);
  const int32_t editMode = params->HasValue("РежимРедактирования") ? params->Get_AsInteger("РежимРедактирования") : 2;
  ComPtr<ILayer> calculated;
  const bool passed = Checker().ControlLayer(summary.Get(), control->GetLayerID(), form.Get(), show, sources.Get(),
                                             static_cast<uint8_t>(editMode), &calculated);
  params->Set_AsBoolean("Результат", passed);
  // Set only if the checker handed a layer back, so callers have to allow for its absence.
  if (calculated) params->Set_AsItf("Вычислитель", calculated);
}

// Starts from a source or primary-form layer and finds the summary form it feeds. No calculated
// layer is requested, so "Результат" is the only answer.
void TControlSourceLayerWithSummary::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> layer = LayerParam(params, "Слой");
  const bool show = BoolParam(params, "ПоказыватьФорму", true);
  const std::string summaryAlias = FindSummaryAliasOf(AliasOf(*layer));
  if (summaryAlias.empty()) return ShowMessage(kCheckedLayerOpening + NameOf(*layer) + kNotLinked);
  ComPtr<ISummaryTableInfoDef> definition = RequireSummaryDef(summaryAlias);
  ComPtr<ILayer> control = MakeCom<TSummaryLayersHelper>()->CreateControlLayer(summaryAlias);
  ComPtr<IControlForm> form = ControlFormIfShown(show);
  TSourceLayers sources(params, *definition);
  const bool passed =
      Checker().ControlLayer(layer.Get(), control->GetLayerID(), form.Get(), show, sources.Get(), 2, nullptr);
  params->Set_AsBoolean("Результат", passed);
}

// Refills the given summary layer. The helper receives calc by reference, and whatever layer it
// leaves there becomes "Вычислитель".
void TUpdateSummaryDataForLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> summary = LayerParam(params, "Слой");
  ComPtr<ISummaryTableInfoDef> definition = FindSummaryDef(AliasOf(*summary));
  if (!definition) return ShowMessage("Слой \"" + NameOf(*summary) + kNotSummary);
  TSourceLayers sources(params, *definition);
  ComPtr<ILayer> calc;
  MakeCom<TSummaryLayersHelper>()->UpdateSummaryFromSources(*summary, calc, "", sources.Get(),
                                                            params->Get_AsString("Фильтр"));
  params->Set_AsItf("Вычислитель", calc);
}

// Refills a summary form from one of its sources. The source is handed to the helper by alias
// alone, so its unsaved rows count only if the layer is listed in "Источники" as well as given in
// "Слой".
void TUpdateSummaryDataFromLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> layer = LayerParam(params, "Слой");
  const std::string summaryAlias = FindSummaryAliasOf(AliasOf(*layer));
  // The message begins with a Latin C, as users have always seen it.
  if (summaryAlias.empty()) return ShowMessage("Cлой \"" + NameOf(*layer) + kNotLinked);
  // The summary layer to be changed has to come from the caller, since the rows are written into
  // that very object; a freshly created one would be invisible to the caller.
  ComPtr<ILayer> summary = FindLayerInSources(params, summaryAlias);
  if (!summary)
    throw EBaseException(ClassName(), "TUpdateSummaryDataForLayer.Perform: слой сводной таблицы не передан в параметрах");
  ComPtr<ISummaryTableInfoDef> definition = RequireSummaryDef(summaryAlias);
  TSourceLayers sources(params, *definition);
  ComPtr<ILayer> calc;
  MakeCom<TSummaryLayersHelper>()->UpdateSummaryFromSources(*summary, calc, AliasOf(*layer), sources.Get(),
                                                            params->Get_AsString("Фильтр"));
  params->Set_AsItf("Вычислитель", calc);
}

// Calculates into a separate layer first and then moves the rows to the summary layer, so a
// calculation that throws leaves the summary rows as they were.
void TCalcSummaryDataFromLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> summary = LayerParam(params, "Слой");
  ComPtr<ISummaryTableInfoDef> definition = FindSummaryDef(AliasOf(*summary));
  if (!definition) return ShowMessage("Слой \"" + NameOf(*summary) + kNotSummary);
  ComPtr<ILayer> calc = MakeCom<TSummaryLayersHelper>()->CreateCalcLayer(AliasOf(*summary));
  {
    // The inner block limits the life of the copies: they are closed before the result is moved.
    TSourceLayers sources(params, *definition);
    CalculateSummaryFromSources(*summary, *calc, sources.Get(), false);
  }
  params->Set_AsItf("Вычислитель", calc);
  // The rows are handed over with the status Unmodified, as loaded data and not as edits of the
  // user.
  summary->GetData()->PumpData(*calc->GetData(), UpdateStatus::Unmodified);
}

void RegisterSummaryLayers() {
  // The definition lists come first, because the controllers find their summary forms through
  // them.
  RegisterSummaryLayerDefs();
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  // One instance serves all calls under its name, so a controller must not keep anything between
  // calls; the ones here work with local variables only.
  registrator->RegisterInstance("Платформа.СводныеФормы.КонтролироватьСводнуюФорму", MakeCom<TControlSummaryLayer>());
  registrator->RegisterInstance("Платформа.СводныеФормы.КонтролироватьСлойПоСводнойФорме",
                                MakeCom<TControlSourceLayerWithSummary>());
  registrator->RegisterInstance("Платформа.СводныеФормы.ОбновитьДанныеВСводнойФорме", MakeCom<TUpdateSummaryDataForLayer>());
  registrator->RegisterInstance("Платформа.СводныеФормы.ОбновитьДанныеВСводнойФормеИзСлоя",
                                MakeCom<TUpdateSummaryDataFromLayer>());
  registrator->RegisterInstance("Платформа.СводныеФормы.ВычислитьДанныеВСводнойФорме", MakeCom<TCalcSummaryDataFromLayer>());
}

}  // namespace mv
