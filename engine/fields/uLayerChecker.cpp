/*
 * Checks a layer by calculating a control layer from a work copy of its records and bringing
 * results and messages back by ID. CalculateControl runs the chain in a fixed order: make the
 * copy, fill it, calculate the control, check it, group the results into the target. ControlLayer
 * adds the creation of the control layer and an optional form, whose recalculation goes through
 * the same chain with the source layers kept in shownSources_. CheckControl applies the record
 * rules to a layer and passes the results on through the solve contexts to the layers that fed it.
 */
#include "engine/fields/uLayerChecker.h"

#include <set>

#include "engine/components/uVariablesUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerCalculateController.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayerChecker";
constexpr const char* kControlFlagField = "_ControlRecordFlag";
constexpr const char* kAllRecordsSwitch = "$Control.ВычислятьРезультатПоВсемЗаписям";
constexpr const char* kAfterOpen = "ПослеОткрытияДанныхСлоя";
constexpr const char* kDescribeCalculation = "ФормированиеОписанияКонвейераДляВычисленияНаСлое";
// How the results of control records go back into the records that fed them.
constexpr const char* kBackGroupOptions =
    "insert=false;default=false;ControlResult=max(ControlResult);ControlMessage=sum(ControlMessage)";
// Assignment variants of the parameter passing: the working copy's context, then the control
// layer's.
constexpr int32_t kWorkCopyParams = 4;
constexpr int32_t kControlLayerParams = 2;

// Shared by all checkers and null until SetControlWorkCopyConnector is called; it affects only
// work copies made afterwards.
TWorkCopyConnector workCopyConnector = nullptr;

ComPtr<ILayersManager> Manager() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

TStaticSet& DataOf(ILayer& layer) {
  TStaticSet* data = layer.GetData();
  if (!data) throw EBaseException(kSender, "TLayerChecker: у слоя нет данных", "CalculateControl");
  return *data;
}

// Copies the target's context into `target` by the assignment variant's rules.
void PassParams(ILayer& layer, IVariables& target, int32_t variant) {
  PassLayerParams(&layer, layer.GetContextParams().Get(), &target, variant, layer.Get_ConnectionPoints().Get());
}

// The open source layer kept under the alias (as given or upper-cased); nil when none.
ComPtr<ILayer> OpenSourceLayer(IInterfaceMap* sources, const std::string& alias) {
  if (!sources) return nullptr;
  ComPtr<IUnknown> found = sources->ContainsKey(alias) ? sources->Get(alias) : sources->Get(UpperCase(alias));
  auto layer = QueryAs<ILayer>(found.Get());
  // A layer that is kept but not open counts as none, and FillWorkCopy then reads the store.
  return layer && layer->GetData() && layer->GetData()->Active() ? layer : nullptr;
}

// Drops from the work copy, read from the store, the records the target has deleted and not yet
// saved: the control is of the records the target holds now (a refreshed layer replaces its
// stored records by new ones before it is saved).
void DropDeletedRecords(TStaticSet& work, TStaticSet& target) {
  const TSector targetID = target.FindSector("ID");
  if (!targetID) return;
  std::set<int64_t> deleted;
  // The IDs come from the change log because the deleted records are no longer among the target's
  // current ones.
  for (const TChangeLogEntry& entry : target.ChangeLog())
    if (entry.status == ChangeStatus::Deleted) deleted.insert(targetID.AsVariant(entry.buffer).AsInt64Or(0));
  TField* workID = work.FindField("ID");
  if (deleted.empty() || !workID) return;
  // Delete leaves the cursor on the following record, so Next is called only when nothing was
  // deleted; calling it in both cases would skip records.
  for (work.First(); !work.Eof();)
    if (deleted.count(workID->Value().AsInt64Or(0)))
      work.Delete();
    else
      work.Next();
}

}  // namespace

ComPtr<IQueryManager> TLayerChecker::QueryManager() const {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  // Unlike Manager, this answers nil instead of raising when no layers manager can be created.
  return manager ? manager->GetQueryManager() : nullptr;
}

TLayerControlRules& TLayerChecker::GetRules(int32_t recordIndex) {
  // The slot is filled only after Open has succeeded, so a failure leaves it empty and the next
  // call tries again. Moving the pointer does not move the rules, so the lease still ends on a
  // living object.
  auto& rules = rules_[recordIndex];
  if (!rules) {
    auto opened = std::make_unique<TLayerControlRules>();
    TQueryManagerLease lease(*opened, QueryManager());
    opened->Open(recordIndex);
    rules = std::move(opened);
  }
  return *rules;
}

bool TLayerChecker::CheckRecordRules(ILayer* layer, int32_t recordIndex) {
  TLayerControlRulesExecuter executer;
  return executer.Execute(layer, GetRules(recordIndex));
}

bool TLayerChecker::CheckControl(ILayer* layer) {
  if (!layer) return true;
  bool passed = true;
  {
    // The inner block puts the cursor back before the results are grouped into other layers.
    TPositionGuard position(DataOf(*layer), true);
    passed = CheckRecordRules(layer, layer->GetLayerID());
  }
  // This runs whether or not the check passed, because the records need their results in both
  // cases.
  if (auto context = layer->GetSolveContext()) DoControlBackGroup(*context, DataOf(*layer));
  return passed;
}

void DoControlBackGroup(ILayerSolveContext& context, TStaticSet& data) {
  auto controlled = context.GetControlSources();
  for (int32_t i = 0; controlled && i < controlled->Count(); ++i) {
    auto layer = QueryAs<ILayer>(controlled->Value(i).Get());
    TStaticSet* target = layer ? layer->GetData() : nullptr;
    if (!target)
      throw EBaseException("TLayerSolveContext",
                           "TLayerSolveContext.DoControlBackGroup: в ControlSource.Data требуется TStaticSet",
                           "DoControlBackGroup");
    // A record fed by control records with results 1 and 3 gets 3, the higher one, and their
    // messages together. With insert=false, control records without a counterpart add nothing.
    target->GroupData(&data, std::string(kBackGroupOptions) + MappingToKeysString(controlled->Key(i), true));
    // The layer just filled becomes the source for the layers that fed it in turn; the descent
    // ends at a layer without a solve context or control sources.
    if (auto further = layer->GetSolveContext()) DoControlBackGroup(*further, *target);
  }
}

ComPtr<ILayer> TLayerChecker::MakeWorkCopy(ILayer& target) {
  ComPtr<ILayer> work = Manager()->CreateLayerByDescription(target.GetDescription().Get());
  // The copy calculates as the target would.
  work->ConnectController(kDescribeCalculation, MakeCom<TFormCalcPipeDescription>());
  if (workCopyConnector) workCopyConnector(work.Get());
  TStaticSet& data = DataOf(*work);
  if (!data.FindField(kControlFlagField)) {
    // The dataset is closed before its structure is changed; FillWorkCopy opens it later.
    data.Close();
    data.AddField(kControlFlagField, FieldType::Integer);
  }
  return work;
}

void TLayerChecker::FillWorkCopy(ILayer& work, ILayer& target, IInterfaceMap* sources) {
  auto variables = CoVariables::Create();
  PassParams(target, *variables, kWorkCopyParams);
  TStaticSet& data = DataOf(work);
  if (auto source = OpenSourceLayer(sources, work.GetDescription()->Get_Alias())) {
    // An open source layer under the same alias replaces reading the store, so its unsaved state
    // is what gets checked.
    work.OpenEmpty();
    data.GroupData(source->GetData(), "keys=ID");
  } else {
    work.Open(variables.Get(), true);
    DropDeletedRecords(data, DataOf(target));
  }
  // The target's records come in flagged; then the target's own results start from "passed".
  data.GroupData(&DataOf(target), "keys=ID;ControlResult=1;ControlMessage=\"\";_ControlRecordFlag=1");
  // Resetting result and message here keeps an earlier verdict from staying on a record the new
  // control does not reach.
  DataOf(target).GroupData(&data, "keys=ID;insert=false;default=false;ControlResult=1;ControlMessage=\"\"");
}

void TLayerChecker::CalculateControlLayer(ILayer& control, ILayer& target, ILayer& work, IInterfaceMap* sources,
                                          bool analysis) {
  auto variables = CoVariables::Create();
  variables->Set("$System.ControlLayerAlias", Variant(control.GetDescription()->Get_Alias()));
  PassParams(target, *variables, kControlLayerParams);
  ComPtr<IInterfaceMap> sourceLayers = sources ? ComPtr<IInterfaceMap>(sources) : MakeCom<TInterfaceMap>();
  // The event is held back during opening and fired by hand below, so its handlers see calculated
  // data. Both ways out of the block enable it again; otherwise the layer would stay silent for
  // later openings.
  control.DisableEvents(kAfterOpen);
  try {
    control.Open(variables.Get(), false);
    control.Calculate(&work, sourceLayers.Get(), analysis);
  } catch (...) {
    control.EnableEvents(kAfterOpen);
    throw;
  }
  control.EnableEvents(kAfterOpen);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&control)));
  control.Get_ConnectionPoints()->FireEvent(kAfterOpen, params.Get());
  auto targetContext = target.GetContextParams();
  // Only the presence of the switch in the target counts; the control layer gets 1 whatever value
  // the target holds.
  if (targetContext && targetContext->Has(kAllRecordsSwitch)) control.GetContextParams()->Set(kAllRecordsSwitch, Variant(1));
}

bool TLayerChecker::CalculateControl(bool analysis, ILayer* target, ILayer* control, IInterfaceMap* sources) {
  if (!target || !control) return true;
  ComPtr<ILayer> work = MakeWorkCopy(*target);
  FillWorkCopy(*work, *target, sources);
  CalculateControlLayer(*control, *target, *work, sources, analysis);
  // The check has to come before the grouping, since the target receives results only by way of
  // the work copy.
  const bool passed = control->CheckData();
  DataOf(*target).GroupData(&DataOf(*work), std::string("keys=ID;") + kBackGroupOptions);
  return passed;
}

void SetControlWorkCopyConnector(TWorkCopyConnector connector) { workCopyConnector = connector; }

bool TLayerChecker::ShowForm(IControlForm& form, ILayer& target, ILayer& control, IInterfaceMap* sources,
                             uint8_t editMode) {
  auto targetCustomizer = target.GetCustomizer();
  // The control layer keeps mode 0 after the form closes; only the target's mode is put back.
  if (auto controlCustomizer = control.GetCustomizer()) controlCustomizer->SetEditMode(0);
  const uint8_t savedMode = targetCustomizer ? targetCustomizer->GetEditMode() : 0;
  // A target in mode 0 stays in it, so the caller's mode cannot open it for editing.
  if (targetCustomizer && savedMode != 0) targetCustomizer->SetEditMode(editMode);
  form.SetRecalculation([this](IControlForm& shown) { Recalculate(shown); });
  // Set before the form is shown, because Recalculate may need the sources while it is open.
  shownSources_ = ComPtr<IInterfaceMap>(sources);
  // Runs after a normal close and after an exception alike, so the form does not keep a callback
  // to this checker or the target a borrowed edit mode.
  auto restore = [&] {
    shownSources_.Reset();
    if (targetCustomizer) targetCustomizer->SetEditMode(savedMode);
    form.SetRecalculation({});
  };
  try {
    form.ShowControl(&control, &target);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return true;
}

bool TLayerChecker::ControlLayer(ILayer* target, int32_t controlID, IControlForm* form, bool showAlways,
                                 IInterfaceMap* sources, uint8_t editMode, ComPtr<ILayer>* control) {
  ComPtr<ILayer> controlLayer = Manager()->CreateLayer(Variant(controlID));
  // Analysis is switched on exactly when there is a form. The returned verdict is that of this
  // first calculation; recalculations in the form do not change it.
  const bool passed = CalculateControl(form != nullptr, target, controlLayer.Get(), sources);
  if (form && target && (showAlways || !passed)) ShowForm(*form, *target, *controlLayer, sources, editMode);
  // A caller that takes the control layer gets it with its solve context; otherwise the context is
  // released here.
  if (control)
    *control = controlLayer;
  else
    controlLayer->SetSolveContext(nullptr);
  return passed;
}

void TLayerChecker::Recalculate(IControlForm& form) {
  // The verdict is dropped: the form shows the new state from the two layers themselves.
  CalculateControl(true, form.GetTargetLayer().Get(), form.GetControlLayer().Get(), shownSources_.Get());
}

void RegisterLayerChecker() {
  // A single checker is registered under the name, so its cached rules serve all callers that ask
  // for it there.
  ObjectFactory()->RegisterObject(kLayerCheckerName, ComPtr<ILayerChecker>(MakeCom<TLayerChecker>()));
}

void ResetLayerChecker() {
  // Does nothing when no checker is registered.
  if (auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName)) checker->Reset();
}

}  // namespace mv
