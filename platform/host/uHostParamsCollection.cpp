#include "platform/host/uHostParamsCollection.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr const char* kSender = "THostParamsCollection";
}  // namespace

int32_t THostParam::Index() { return owner_ ? owner_->IndexOf(this) : -1; }

std::string THostParam::PickListItem(int32_t index) {
  if (index < 0 || index >= PickListCount())
    throw EIndexOutOfBoundsException(kSender, "Элемент списка выбора " + std::to_string(index) + " вне списка",
                                     "PickListItem");
  return pickList_[static_cast<size_t>(index)];
}

ComPtr<IParamsCollection> THostParam::Owner() { return ComPtr<IParamsCollection>(owner_); }

std::string THostParam::ResultText() {
  std::vector<TDispArg> args{{Variant(value_), true, TDispArgType::Variant}};
  Fire(peGetResult, args);
  return args[0].value.IsNullOrEmpty() ? std::string() : args[0].value.AsString();
}

Variant THostParam::Property(const std::string& name) {
  auto found = properties_.find(name);
  return found == properties_.end() ? Variant() : found->second;
}

void THostParam::ConnectEvents(IUnknown* sink) {
  void* out = nullptr;
  if (!sink || Failed(sink->QueryInterface(kParamEventsIID, &out)) || !out)
    throw EIllegalArgumentException(kSender, "Объект не принимает события параметра", "ConnectEvents");
  sinks_.push_back(ComPtr<IDispatchParams>::Attach(static_cast<IDispatchParams*>(out)));
}

void THostParam::Enter(const std::string& text) {
  std::vector<TDispArg> args{{Variant(text), true, TDispArgType::WideString}};
  Fire(peValueChanged, args);
  value_ = args[0].value.IsNullOrEmpty() ? std::string() : args[0].value.AsString();
}

void THostParam::PressEditButton() {
  std::vector<TDispArg> args;
  Fire(peEditButtonClick, args);
}

void THostParam::Check(bool checked) {
  marked_ = checked;
  std::vector<TDispArg> args{{Variant(int32_t{checked ? 1 : 0}), false, TDispArgType::Int32}};
  Fire(peSetCheckState, args);
}

int32_t THostParam::CheckState() {
  std::vector<TDispArg> args{{Variant(int32_t{0}), true, TDispArgType::Int32}};
  Fire(peGetCheckState, args);
  return args[0].value.AsInt32Or(0);
}

void THostParam::Fire(int32_t dispid, std::vector<TDispArg>& args) {
  // A sink may delete this parameter from its collection while it answers.
  ComPtr<THostParam> self(this);
  const auto sinks = sinks_;
  for (const auto& sink : sinks) {
    TDispParams params;
    params.args.assign(args.rbegin(), args.rend());
    params.args.push_back({Variant(ComPtr<IUnknown>(static_cast<IParam*>(this))), false, TDispArgType::Dispatch});
    CheckHResult(sink->InvokeParams(dispid, params));
    // Back into declaration order; the sender stays last in the sent order.
    for (size_t i = 0; i < args.size(); ++i) args[i] = params.args[args.size() - 1 - i];
  }
}

THostParamsCollection::~THostParamsCollection() { Clear(); }

ComPtr<IParam> THostParamsCollection::Insert(int32_t index) {
  auto param = MakeCom<THostParam>(this);
  const auto at = std::clamp<int32_t>(index, 0, Count());
  params_.insert(params_.begin() + at, param);
  return ComPtr<IParam>(param.Get());
}

void THostParamsCollection::Delete(const std::string& name) {
  THostParam* param = Find(name);
  if (!param) throw EBaseException(kSender, "Параметр \"" + name + "\" не найден", "Delete");
  ComPtr<THostParam> held(param);
  params_.erase(params_.begin() + IndexOf(param));
  param->Detach();
}

void THostParamsCollection::EndUpdate() {
  if (updates_ > 0) --updates_;
}

ComPtr<IParam> THostParamsCollection::ParamByName(const std::string& name) {
  THostParam* param = Find(name);
  if (!param) throw EBaseException(kSender, "Параметр \"" + name + "\" не найден", "ParamByName");
  return ComPtr<IParam>(param);
}

Variant THostParamsCollection::ParamValue(const std::string& name) {
  THostParam* param = Find(name);
  return param ? Variant(param->ResultText()) : Variant::Null();
}

THostParam& THostParamsCollection::At(int32_t index) const { return *params_.at(static_cast<size_t>(index)); }

THostParam* THostParamsCollection::Find(const std::string& name) const {
  for (const auto& param : params_)
    if (SameText(param->Name(), name)) return param.Get();
  return nullptr;
}

int32_t THostParamsCollection::IndexOf(const THostParam* param) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].Get() == param) return static_cast<int32_t>(i);
  return -1;
}

void THostParamsCollection::Clear() {
  auto params = std::move(params_);
  params_.clear();
  for (auto& param : params) param->Detach();
}

}  // namespace mv
