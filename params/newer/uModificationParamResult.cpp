/*
 * Turns the amendment parameter and its children into named restrictions, and sets the panel's
 * version from the chosen project. Each amendment flag answers through
 * TGetModifValueParamController with its ID or an empty text; TGetParamsController joins those
 * IDs, copies the option children's results and renames the request restrictions. Both hand their
 * collection back in the call's "Результат". TSyncVersionWithDocumentParamsController goes from
 * project to assembly to version and writes the version into the inspector row.
 */
#include "params/newer/uModificationParamResult.h"

#include <string>

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamInspectorRows.h"
#include "params/newer/uSmallParamControllers.h"
#include "params/newer/uVersionParamController.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

namespace {

// The child results copied into the amendment parameter's result, under their result names.
constexpr std::pair<const char*, const char*> kCopiedChildResults[] = {
    {"$Modifications.List.SourceData", "$Modifications.SourceData"},
    {"$Modifications.List.Collapse", "Поправки.СвернутьПоправки"},
    {"$Modifications.List.Accepted", "Заявки.Сотояние"},
};

// The name the caller gives under `name` (a non-empty text), else `name` itself.
std::string ResolveResultName(IParamValues& call, const char* name) {
  // Lets a caller choose the key its result is stored under; an absent, null or empty name falls
  // back to the default.
  if (call.HasValue(name)) {
    const Variant given = call.Get_Value(name);
    if (!given.IsNullOrEmpty() && !given.AsString().empty()) return given.AsString();
  }
  return name;
}

bool HasText(const Variant& value) { return !ValueText(value).empty(); }

// The request restrictions of the request-context child: its entries under the context's name
// renamed to "$Layer…", walked from the last; empty values and empty collections left out.
ComPtr<IVariables> RequestRestrictions(IVariables* nested) {
  // Never returns null, so the caller can test Count() directly; no nested collection simply gives
  // an empty one.
  auto restrictions = CoVariables::Create();
  if (!nested) return restrictions;
  const std::string prefix = kRequestContextName;
  for (int32_t i = nested->Count() - 1; i >= 0; --i) {
    const std::string name = nested->NameAt(i);
    if (!StartsText(prefix, name)) continue;
    const Variant value = nested->ValueAt(i);
    if (value.IsUnknown()) {
      IUnknown* object = value.IfUnknown();
      if (!object) continue;
      // Only an empty IVariables is dropped here. Any other object is kept, since its content
      // cannot be judged through this interface.
      if (auto variables = QueryAs<IVariables>(object); variables && variables->Count() == 0) continue;
    } else if (!HasText(value)) {
      continue;
    }
    // Only the prefix is exchanged: "$Modifications.RequestContext.Номер" becomes "$Layer.Номер",
    // so the entry reads as a restriction on the requests layer itself.
    restrictions->Set("$Layer" + name.substr(prefix.size()), value);
  }
  return restrictions;
}

}  // namespace

// The project must be found exactly once; no row or several rows raise an exception, so callers
// never get a default code.
int32_t GetAssemblyByProjectId(int32_t projectID) {
  auto projects = RequiredLayersManager("GetAssemblyByProjectId")->CreateLayer(Variant(kLawProjectsLayer));
  auto context = CoVariables::Create();
  context->Set("$Layer.ИД", Variant(projectID));
  projects->Open(context.Get(), true);
  TStaticSet& rows = *projects->GetData();
  if (rows.RecordCount() != 1)
    throw EBaseException("", "Не удалось найти код сборки проекта закона по ИД " + std::to_string(projectID),
                         "GetAssemblyByProjectId");
  rows.First();
  return static_cast<int32_t>(rows.FieldByName("Сборка_Код").AsInteger());
}

// With no project chosen the result is an empty collection, but it is still handed back. Children
// are asked through GetResult, so each kind decides what it contributes.
void TGetParamsController::Perform(IParamDescription& param, IParamValues& call) {
  auto result = CoVariables::Create();
  const Variant value = param.GetValue();
  if (HasText(value)) {
    // The value goes through text before it becomes a number, so a project held as "42" is stored
    // as the integer 42.
    result->Set(ResolveResultName(call, kModificationsParamName), Variant(Variant(value.AsString()).AsInt32()));
    std::string ids;
    ComPtr<IList> children = param.GetChildren();
    for (int32_t i = 0; i < children->Size(); ++i) {
      auto child = QueryAs<IParamDescription>(children->Get(i));
      if (!child) continue;
      ComPtr<IVariables> childResult = child->GetResult();
      if (!childResult) continue;
      // Unticked flags answer with an empty text and are skipped. Ticked amendments 3 and 7 give
      // "3,7,", and the last comma is cut off after the loop.
      if (const Variant id = childResult->Get("$Modifications.ID"); HasText(id)) ids += id.AsString() + ",";
      for (const auto& [from, to] : kCopiedChildResults)
        if (childResult->Has(from)) result->Set(to, childResult->Get(from));
      // Set as soon as one child returns a result, whether or not any amendment is ticked.
      result->Set("Поправки.ОтметитьИзменения", Variant(int32_t{1}));
      if (childResult->Has(kRequestContextName)) {
        auto restrictions =
            RequestRestrictions(QueryAs<IVariables>(childResult->Get(kRequestContextName).IfUnknown()).Get());
        if (restrictions->Count() > 0)
          result->Set("ПараметрыОграниченийЗаявок", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(restrictions))));
      }
    }
    // With nothing ticked the list key is left out altogether instead of being set to an empty
    // text.
    if (!ids.empty()) {
      ids.pop_back();
      result->Set(ResolveResultName(call, kModificationsListName), Variant(ids));
    }
  }
  call.Set_Value("Результат", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(result))));
}

void TGetModifValueParamController::Perform(IParamDescription& param, IParamValues& call) {
  auto result = CoVariables::Create();
  const std::string prefix = kModificationsChildPrefix;
  const std::string name = param.GetName();
  // "$Modifications.List.15" gives "15" when ticked. The length test keeps a name with nothing
  // after the prefix from being cut, and a state of zero or below counts as unticked.
  result->Set("$Modifications.ID",
              Variant(param.GetCheckState() > 0 && name.size() > prefix.size() ? name.substr(prefix.size()) : ""));
  call.Set_Value("Результат", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(result))));
}

// Does nothing when the context has no panel or the panel has no version parameter. The inspector
// row may be null as well; the project is then still resolved, but nothing is written.
void TSyncVersionWithDocumentParamsController::Execute(IParamValues* params) {
  auto param = ParamArgument(params, "Параметр", ClassName());
  auto context = param->GetContext();
  auto panel = QueryAs<IConstraintParams>(context->Get("КоллекцияПараметров").IfUnknown());
  if (!panel) return;
  const Variant versionParam = panel->GetPropValue(kVersionParamName);
  if (!QueryAs<IParamDescription>(versionParam.IfUnknown())) return;
  auto row = InspectorRow(context->Get("Представление").IfUnknown(), kVersionParamName);
  const Variant value = param->GetValue();
  const std::string text = ValueText(value);
  if (!text.empty()) {
    const int32_t assembly = GetAssemblyByProjectId(Variant(text).AsInt32());
    auto layerParam = QueryAs<IParamDescription>(panel->GetPropValue("Слой").IfUnknown());
    if (!layerParam) throw EIllegalArgumentException(ClassName(), "Нет параметра \"Слой\" панели", "Execute");
    auto prototype = RequiredLayersManager(ClassName())->GetPrototype(Variant(Variant(layerParam->GetValue().AsString()).AsInt32()));
    // Created on first use and kept for the later calls of this instance.
    if (!versions_) versions_ = MakeCom<TVersionsHelper>();
    const int32_t version = versions_->GetVersionFromAssembly(prototype->GetDescription()->Get_Alias(), assembly);
    if (row) row->SetPropValue("Значение", Variant(std::to_string(version)));
  }
  // Runs for an empty value too: the version shown is then left as it is and only the options text
  // changes, starting with "-" instead of ":".
  if (row) row->SetPropValue("Опции", Variant(text.empty() ? "-,poLocked," : ",poLocked,"));
}

}  // namespace mv
