/*
 * Decides which parameters pass from a source to a target, with one controller for each group of
 * names. The AssignParams controllers read the variant from the event and then copy, set or leave
 * out their parameters; ConnectStandardAssignParamsControllers attaches them to a layer under one
 * event name. The two Execute controllers are not attached there: they get their data through
 * named parameters and loosen the state restriction for handbooks and new layers. They work
 * together with TStateAssignParamsController through the shared state, date kind and "show not
 * approved" names.
 */
#include "controllers/uAssignParamsControllers.h"

#include <initializer_list>

#include "controllers/uLayerHelpers.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr std::string_view kState = "$Layer.Сотояние";
constexpr std::string_view kDateKind = "ТипДатыУнивер";
constexpr std::string_view kShowNotApproved = "ПоказыватьНеутвержденныеДокументыВСправочнике";
constexpr int32_t kAcceptedOnly = 1;
constexpr int32_t kNotRejected = 2;

// Compared with the event's variant number. There is no name for 7, so such a variant gets only
// what is passed without a list of variants, such as "ОбщийКонтекст".
enum PassingVariant : int32_t {
  pvNewLayer = 1,
  pvChecker = 2,
  pvHandbook = 3,
  pvCheckerSources = 4,
  pvDetail = 5,
  pvQuery = 6,
  pvRegister = 8,
};

bool IsOneOf(int32_t variant, std::initializer_list<int32_t> variants) {
  for (int32_t v : variants)
    if (v == variant) return true;
  return false;
}

void CopyAll(IAssignParamsEvent* event, std::initializer_list<const char*> names) {
  for (const char* name : names) CopyAssignParam(event, name);
}

// Variant 1: the entries of the rename mapping (target=source) whose source is a layer field
// restriction pass it under their target name, with its operation.
void PassRenamedLayerFields(IAssignParamsEvent* event) {
  const auto mapping = event->GetRenameMapping();
  if (!mapping) return;
  ComPtr<IVariables> source = event->GetSourceParams();
  ComPtr<IVariables> target = event->GetTargetParams();
  for (const std::string& entry : *mapping) {
    // Splits at the first "="; an entry without one is skipped. Neither part is trimmed, so a
    // space before "$Layer" makes the next test fail.
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    const std::string targetName = entry.substr(0, equals);
    const std::string sourceName = entry.substr(equals + 1);
    if (!sourceName.starts_with("$Layer")) continue;
    if (ParamHasValue(source.Get(), sourceName)) target->Set(targetName, source->Get(sourceName));
    const std::string operation = sourceName + ".Ограничение";
    if (ParamHasValue(source.Get(), operation)) target->Set(targetName + ".Ограничение", source->Get(operation));
  }
}

// The settings of a reference handbook's change history travel while the source keeps one.
void PassHandbookHistory(IAssignParamsEvent* event, int32_t variant) {
  if (!ParamHasValue(event->GetSourceParams().Get(), "$NSI.History")) return;
  // The target gets 1 whatever value the source holds; having a value is what counts.
  event->GetTargetParams()->Set("$NSI.History", Variant(int32_t{1}));
  CopyAll(event, {"$NSI.History.view", "$NSI.History.shownewrecords", "$NSI.History.showaddedrecords",
                  "$NSI.History.showdelrecords", "$NSI.History.dateTo", "$NSI.History.Requests"});
  // Only these two variants receive the switch itself, while its exclusions below go to all the
  // callers' variants.
  if (IsOneOf(variant, {pvNewLayer, pvRegister})) CopyAssignParam(event, "$NSI.History.showupdates");
  CopyAll(event, {"$NSI.History.showupdates.Exclusions", "$NSI.History.Mapping", "$NSI.History.PreprocessRequests",
                  "$NSI.History.PreprocessAppliedRequests", "$NSI.History.MarkChangesFrom",
                  "$NSIParam.FullRequestHistory"});
}

}  // namespace

// The groups overlap, so a variant can meet several conditions. A handbook (3) gets the account,
// the history, the budget and the rights settings; a detail (5) gets neither account nor history
// here.
void TLayerFieldsAssignParamsController::AssignParams(IAssignParamsEvent* event) {
  const int32_t variant = event->GetAssignVariant();
  if (variant == pvNewLayer) PassRenamedLayerFields(event);
  if (IsOneOf(variant, {pvNewLayer, pvChecker, pvHandbook, pvCheckerSources, pvRegister})) {
    CopyAssignParam(event, "$Layer.FacialAccCls");
    PassHandbookHistory(event, variant);
  }
  if (variant == pvQuery) CopyAll(event, {"$Layer.LayerRef", "$Layer.UpdateGroupIndex"});
  if (variant == pvDetail) CopyAll(event, {"$System.ВсегдаОбновлятьДеталь", "$System.НеСбрасыватьСсылки"});
  // A detail reads its header's budget through the header itself, except on the workplace server.
  if (variant != pvDetail || IsRemoteWorkplaceServer()) CopyAssignParam(event, "$BudgetRef");
  if (IsOneOf(variant, {pvHandbook, pvDetail})) CopyAll(event, {"$FacialAccRights.Disable", "$Version.Контекст"});
  CopyAll(event, {"$System.ЗаменаВнешнейБД", "ОбщийКонтекст"});
}

void TDateAssignParamsController::AssignParams(IAssignParamsEvent* event) {
  if (event->GetAssignVariant() == pvNewLayer) CopyAll(event, {"ТипДатыУнивер", "НачальнаяДата", "КонечнаяДата"});
}

void TStateAssignParamsController::AssignParams(IAssignParamsEvent* event) {
  const int32_t variant = event->GetAssignVariant();
  IVariables* source = event->GetSourceParams().Get();
  ComPtr<IVariables> target = event->GetTargetParams();
  // A new layer is limited to state 1 unless the source has a date kind, in which case no state is
  // set here. If the source asks to show unapproved documents with exactly 1, state 2 replaces it
  // and the setting is passed on, so layers made from the target later do the same.
  if (variant == pvNewLayer && !ParamHasValue(source, kDateKind)) {
    target->Set(kState, Variant(kAcceptedOnly));
    int32_t showNotApproved = 0;
    if (GetIntParam(source, kShowNotApproved, showNotApproved) && showNotApproved == 1) {
      target->Set(kState, Variant(kNotRejected));
      target->Set(kShowNotApproved, Variant(int32_t{1}));
    }
  }
  if (variant == pvHandbook) {
    constexpr std::string_view kAllHandbooksByState = "$Filter.ОтключитьФильтрациюСправочниковПоСостоянию";
    constexpr std::string_view kHandbookByDates = "$Filter.ОтключитьФильтрациюСправочникаПоДатам";
    // "*" is turned into 1 in the target. As 1 is not "*", the switch goes no further when that
    // target becomes a source itself.
    if (ParamHasValue(source, kAllHandbooksByState) && source->Get(kAllHandbooksByState).AsString() == "*") {
      target->Set(kAllHandbooksByState, Variant(int32_t{1}));
      target->Set("$Filter.ОтключитьФильтрациюСправочникаПоСостоянию", Variant(int32_t{1}));
    }
    // Here a value is enough, so the 1 set now is passed on again at the next handbook level.
    if (ParamHasValue(source, kHandbookByDates)) target->Set(kHandbookByDates, Variant(int32_t{1}));
  }
  // Checks get state 1 without regard to the "show not approved" setting.
  if (IsOneOf(variant, {pvChecker, pvCheckerSources})) target->Set(kState, Variant(kAcceptedOnly));
}

void TRejectDocAssignParamsController::AssignParams(IAssignParamsEvent* event) {
  if (event->GetAssignVariant() == pvNewLayer) CopyAssignParam(event, "Задачи.ВыбиратьОтклоненные");
}

void TTaskFacialAccClsAssignParamsController::AssignParams(IAssignParamsEvent* event) {
  constexpr std::string_view kTaskAccount = "ЛицевойСчетЗадачи";
  if (!IsOneOf(event->GetAssignVariant(), {pvNewLayer, pvChecker, pvHandbook, pvCheckerSources})) return;
  ComPtr<IVariables> source = event->GetSourceParams();
  // Sets the same name that TLayerFieldsAssignParamsController copies, so the task's account
  // replaces the general one when this runs later.
  if (ParamHasValue(source.Get(), kTaskAccount))
    event->GetTargetParams()->Set("$Layer.FacialAccCls", source->Get(kTaskAccount));
}

void TUserAssignParamsController::AssignParams(IAssignParamsEvent* event) {
  if (event->GetAssignVariant() == pvNewLayer) CopyAll(event, {"$Layer.OwnerUser", "$Layer.ExecuterUser"});
}

void TStatesAssignParamsController::AssignParams(IAssignParamsEvent* event) {
  if (IsOneOf(event->GetAssignVariant(), {pvNewLayer, pvCheckerSources})) CopyAssignParam(event, "КодыСостояний");
}

// The transfer event is nested in the event parameters. Only a missing "ПараметрыСобытия" is an
// error; an object of another kind or another variant ends the call quietly.
void TAllowNotAcceptedStateForHandbook::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПараметрыСобытия"});
  auto eventParams = QueryAs<IParamValues>(params->Get_AsItf("ПараметрыСобытия").Get());
  auto event = eventParams ? QueryAs<IAssignParamsEvent>(eventParams->Get_AsItf("ОписаниеПередачи").Get())
                           : ComPtr<IAssignParamsEvent>();
  if (!event || event->GetAssignVariant() != pvHandbook) return;
  const std::string available = params->HasValue("ДоступныеПоля") ? params->Get_AsString("ДоступныеПоля") : "";
  // With "ДоступныеПоля" = "A,B", the handbook of field "B" gets the setting and that of "C" does
  // not. An absent list is treated as empty text.
  if (CommaTextHas(available, eventParams->Get_AsString("ИмяПоля")))
    event->GetTargetParams()->Set(kShowNotApproved, Variant(int32_t{1}));
}

void TAllowNotAcceptedStateForCalulate::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ВариантПрисвоения", "ПараметрыПриемника"});
  if (params->Get_AsInteger("ВариантПрисвоения") != pvNewLayer) return;
  auto target = QueryAs<IVariables>(params->Get_AsItf("ПараметрыПриемника").Get());
  // A date kind already in the target is respected and the state stays. Since the lines below set
  // one, a second run changes nothing.
  if (!target || target->Has(kDateKind)) return;
  target->Remove(kState);
  target->Set(kDateKind, Variant(int32_t{0}));
}

// Each controller is a new object made for this layer. The task account controller is connected
// after the layer fields one, whose "$Layer.FacialAccCls" it may replace; keep that order when
// adding controllers.
void ConnectStandardAssignParamsControllers(ILayer* layer) {
  constexpr std::string_view kPassParams = "ПередачаПараметров";
  layer->ConnectController(kPassParams, MakeCom<TLayerFieldsAssignParamsController>());
  layer->ConnectController(kPassParams, MakeCom<TDateAssignParamsController>());
  layer->ConnectController(kPassParams, MakeCom<TStateAssignParamsController>());
  layer->ConnectController(kPassParams, MakeCom<TRejectDocAssignParamsController>());
  layer->ConnectController(kPassParams, MakeCom<TTaskFacialAccClsAssignParamsController>());
  layer->ConnectController(kPassParams, MakeCom<TUserAssignParamsController>());
  layer->ConnectController(kPassParams, MakeCom<TStatesAssignParamsController>());
}

}  // namespace mv
