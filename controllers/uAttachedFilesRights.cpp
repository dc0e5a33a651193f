/*
 * Decides whether a document can take files and which file operations the current user may
 * perform. The combined check picks one of two routes: with a state scheme it runs the jump check
 * for the open jumps of the document's state and joins their answers, without one it runs the
 * layer check once. Both of those end in WriteFileRights, which puts the answers into the same
 * parameter collection the check was called with. The combined check therefore gives each route a
 * collection of its own and copies the results to the caller at the end.
 */
#include "controllers/uAttachedFilesRights.h"

#include <array>

#include "controllers/uControllerParams.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

namespace {

// Pairs an operation with its result name. The table drives both the asking and the merging below,
// so a further operation needs just one more row and a larger array size.
struct TRightAnswer {
  const char* operation;
  const char* result;
};

// Each operation asked of the rights service and the Boolean its answer goes into.
constexpr std::array<TRightAnswer, 3> kFileRights{{
    {"Прикрепление", "МожноПрикреплять"},
    {"Открепление", "МожноОткреплять"},
    {"Отклонение", "МожноОтклонять"},
}};

// Asks the three file operations of the current user for `object` of `typeName`.
void WriteFileRights(const std::string& sender, IRightSystemInfoManager& rights, const std::string& typeName,
                     IUnknown* object, IParamValues& params) {
  // The login is fetched anew for each check, so the answers follow whoever is the current user at
  // that moment.
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException(sender, "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис", "Perform");
  const std::string login = users->GetCurrentUserLogin();
  for (const TRightAnswer& right : kFileRights)
    params.Set_AsBoolean(right.result, rights.CheckRights(typeName, object, login, right.operation));
}

ComPtr<IRightSystemInfoManager> RightsService(const std::string& sender) {
  auto rights = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
  if (!rights) throw EBaseException(sender, "Не зарегестирован классRightSystemInfoManager", "Perform");
  return rights;
}

}  // namespace

void TCheckPossibilityFileAttachForDocument::Execute(IParamValues* params) {
  ComPtr<ILayer> document = RequiredLayerParam(ClassName(), params, "Документ");
  // The three results get their defaults first, so the early return below still leaves a complete
  // set and nothing remains from an earlier call with the same parameters.
  params->Set_AsInteger("ЕстьОшибка", 0);
  params->Set_AsInteger("ТолькоПросмотрФайлов", 0);
  params->Set_AsString("ТекстОшибки", "");
  TStaticSet& data = *document->GetData();
  const char* error = nullptr;
  // Insert is tested before emptiness, so a new unsaved record in a layer gets the advice to save,
  // whether or not the data counts as empty.
  if (data.State() == DataSetState::Insert)
    error = "Сначала нужно сохранить документ";
  else if (data.IsEmpty())
    error = "Не выбран документ";
  // The date fields further down are read just for a saved, present record, which is why an error
  // ends the method here.
  if (error) {
    params->Set_AsString("ТекстОшибки", error);
    params->Set_AsInteger("ЕстьОшибка", 1);
    return;
  }
  // An accepted or rejected document is closed for changes: its files can only be looked at.
  if (!data.FieldByName("AcceptDate").IsNull() || !data.FieldByName("RejectDate").IsNull())
    params->Set_AsInteger("ТолькоПросмотрФайлов", 1);
}

void TCheckRigthFileAttachForLayer::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  ComPtr<IRightSystemInfoManager> rights = RightsService(ClassName());
  WriteFileRights(ClassName(), *rights, "Слой", layer.Get(), *params);
}

void TCheckRigthFileAttachForJump::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаСостояний", "Переход", "АлиасСлоя"});
  ComPtr<IRightSystemInfoManager> rights = RightsService(ClassName());
  // Jumps of a layer's workflow may have rights of their own; other jumps answer as jumps.
  const std::string typeName = rights->HasRightsDefined("ПереходПоСлою", params) ? "ПереходПоСлою" : "Переход";
  // The collection is passed twice: as the protected object the rights service examines and as the
  // place for the answers.
  WriteFileRights(ClassName(), *rights, typeName, params, *params);
}

void TCheckRigthFileAttach::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  // Starts with nothing granted, so an unknown state or a state without open jumps ends in three
  // refusals.
  bool granted[kFileRights.size()] = {};
  if (params->HasValue("СхемаСостояний")) {
    const Variant value = params->Get_Value("СхемаСостояний");
    // The type is tested before the conversion, so a number or text given as the scheme ends in
    // the exception below, as does an object that is no workflow.
    auto scheme = value.Type() == VarType::Unknown ? value.AsInterface<IStateWorkflow>() : nullptr;
    if (!scheme)
      throw EIllegalArgumentException(ClassName(), ClassName() + ".Perform: в СхемаСостояний требуется схема состояний",
                                      "Perform");
    // The rights of the open jumps out of the document's state, any of them granting.
    const TField& stateRef = layer->GetData()->FieldByName("DocStateRef");
    // A Null state code gives no current state, and then the jump list stays empty and the loop
    // does not run.
    ComPtr<IState> current =
        stateRef.IsNull() ? ComPtr<IState>() : scheme->GetStateByCode(static_cast<int32_t>(stateRef.AsInteger()));
    // One collection serves the whole loop: alias and scheme stay, while "Переход" and the three
    // answers are overwritten for each jump, so no answer carries over from the jump before.
    auto jumpParams = MakeCom<TParamValues>();
    jumpParams->Set_AsString("АлиасСлоя", layer->GetDescription()->Get_Alias());
    jumpParams->Set_Value("СхемаСостояний", Variant(scheme));
    ComPtr<IList> jumps = current ? scheme->Get_Jumps() : ComPtr<IList>();
    for (int32_t i = 0; jumps && i < jumps->Size(); ++i) {
      auto jump = jumps->Get(i).As<IJump>();
      // States are compared by pointer, so a jump counts only if its start state is the very
      // object GetStateByCode returned.
      if (!jump || jump->Get_StartState().Get() != current.Get() || !jump->IsAvailable()) continue;
      jumpParams->Set_Value("Переход", Variant(jump));
      MakeCom<TCheckRigthFileAttachForJump>()->Execute(jumpParams.Get());
      // Rights add up over the jumps: if one jump grants attaching and another detaching, the user
      // gets both, and rejecting stays refused.
      for (size_t r = 0; r < kFileRights.size(); ++r) granted[r] = granted[r] || jumpParams->Get_AsBoolean(kFileRights[r].result);
    }
  } else {
    auto layerParams = MakeCom<TParamValues>();
    layerParams->Set_Value("Слой", Variant(layer));
    MakeCom<TCheckRigthFileAttachForLayer>()->Execute(layerParams.Get());
    for (size_t r = 0; r < kFileRights.size(); ++r) granted[r] = layerParams->Get_AsBoolean(kFileRights[r].result);
  }
  // Written after the checks have finished, so an exception in one of them leaves the caller's
  // three values untouched.
  for (size_t r = 0; r < kFileRights.size(); ++r) params->Set_AsBoolean(kFileRights[r].result, granted[r]);
}

}  // namespace mv
