/*
 * Builds and runs the model of one parameter panel: an ordered list of parameters beside a list of
 * their definitions. Create fills both from an assembly, after which AddParam and RemoveParam
 * change the parameter list and tell listeners through events. Finalize takes the parameter list
 * away for good, and the methods that use it check for that, so later calls find nothing instead
 * of failing.
 */
#include "params/older/uParamsConstraint.h"

#include <vector>

#include "params/older/uParamBase.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

namespace {

constexpr std::string_view kEvents[] = {"ДобавлениеПараметраВМодель", "УдалениеПараметраИзМодели"};

ComPtr<IUnknown> Item(IParamBase* param) { return ComPtr<IUnknown>(param); }

}  // namespace

TParamsConstraint::TParamsConstraint() : params_(MakeCom<TArrayList>()), defs_(MakeCom<TArrayList>()) {}

ComPtr<TParamsConstraint> TParamsConstraint::Create(IParamsAssemblyDef* assembly) {
  auto model = MakeCom<TParamsConstraint>();
  if (!assembly) return model;
  try {
    model->Build(*assembly);
  } catch (...) {
    model->Finalize();  // the parameters made so far hold the model
    throw;
  }
  return model;
}

void TParamsConstraint::Build(IParamsAssemblyDef& assembly) {
  ComPtr<IList> definitions = assembly.GetParamDefs();
  // The definitions are copied into the model's own list, so clearing that list in Finalize leaves
  // the assembly's list as it was.
  if (definitions) defs_->AddAll(definitions.Get());
  std::vector<ComPtr<TParamBase>> made;
  for (int32_t i = 0; i < defs_->Size(); ++i) {
    auto definition = QueryAs<IParamBaseDef>(defs_->Get(i));
    made.push_back(TParamBase::Create(definition.Get(), this));
    params_->Add(Item(made.back().Get()));  // held at once, so a failure further on finalizes it
  }
  // The list held the parameters in definition order only as a guard against failure; it is now
  // refilled by position, while the vector keeps them alive.
  params_->Clear();
  for (const ComPtr<TParamBase>& param : made) ListInsert(*params_, InsertionIndex(*param), Item(param.Get()));
}

// Steps past equal positions as well, which keeps their order stable: with 10, 20, 20 in the list,
// a new 20 goes to index 3 and a new 15 to index 1.
int32_t TParamsConstraint::InsertionIndex(IParamBase& param) {
  const int32_t position = param.GetPosition();
  int32_t at = 0;
  while (at < params_->Size() && QueryAs<IParamBase>(params_->Get(at))->GetPosition() <= position) ++at;
  return at;
}

ComPtr<IParamBase> TParamsConstraint::AddParam(IParamBaseDef* definition) {
  if (!definition || !params_) return {};
  ComPtr<TParamBase> param = TParamBase::Create(definition, this);
  params_->Add(Item(param.Get()));
  // Fired after the parameter is in the list, so a listener can already find it in the model.
  FireParamEvent("ДобавлениеПараметраВМодель", param.Get());
  return param;
}

int32_t TParamsConstraint::IndexOfName(const std::string& name) {
  for (int32_t i = 0; params_ && i < params_->Size(); ++i)
    if (SameText(QueryAs<IParamBase>(params_->Get(i))->GetName(), name)) return i;
  return -1;
}

void TParamsConstraint::RemoveParam(IParamBase* param) {
  if (!param || !params_) return;
  int32_t index = params_->IndexOf(Item(param).Get());
  // An object that is not in the list itself still removes the first parameter of its name; the
  // entry found, not the object passed in, is what gets finalized.
  if (index < 0) index = IndexOfName(param->GetName());
  if (index < 0) return;
  auto removed = QueryAs<IParamBase>(params_->Get(index));
  // Fired before the deletion, while the parameter is still in the model and not yet finalized.
  FireParamEvent("УдалениеПараметраИзМодели", removed.Get());
  // A listener may have changed the list: the entry is looked up again.
  if (params_) {
    const int32_t at = params_->IndexOf(Item(removed.Get()).Get());
    if (at >= 0) params_->Delete(at);
  }
  // Comes last and runs even if a listener has already taken the entry out; the local reference
  // keeps the parameter alive until here.
  removed->Finalize();
}

ComPtr<IParamBase> TParamsConstraint::FindParam(const std::string& name) {
  if (name.empty() || !params_) return {};
  // Searches from the end, so of several parameters with one name the last in the list is found,
  // whereas IndexOfName gives the first.
  for (int32_t i = params_->Size() - 1; i >= 0; --i) {
    auto param = QueryAs<IParamBase>(params_->Get(i));
    if (SameText(param->GetName(), name)) return param;
  }
  return {};
}

void TParamsConstraint::FireParamEvent(const char* eventName, IParamBase* param) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("МодельПараметра", Variant(Item(param)));
  FireEvent(eventName, params.Get());
}

ComPtr<IList> TParamsConstraint::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  for (int32_t i = 0; params_ && i < params_->Size(); ++i) {
    auto param = QueryAs<IParamBase>(params_->Get(i));
    list->Add(MakePropDescription(param->GetName(), pkObject, Variant(Item(param.Get()))));
  }
  return list;
}

void TParamsConstraint::Finalize() {
  if (params_) {
    // The member is emptied before any parameter is finalized: a call back into the model then
    // sees no list, and a second Finalize skips this block.
    ComPtr<IList> params = std::move(params_);
    for (int32_t i = 0; i < params->Size(); ++i)
      if (auto param = QueryAs<IObject>(params->Get(i))) param->Finalize();
    params->Clear();
  }
  if (defs_) defs_->Clear();
  defs_.Reset();
  TEventedObject::Finalize();
}

ComPtr<IControllerDelegate> TParamsConstraint::CreateDelegateForEvent(const std::string& eventName) {
  for (std::string_view event : kEvents)
    if (SameText(eventName, event)) return MakeCom<TDirectControllerDelegate>(eventName, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TParamsConstraint::EnumConnectionPoints() {
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

}  // namespace mv
