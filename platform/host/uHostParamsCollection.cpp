/*
 * Implements a panel's parameter objects and the collection that holds them, and publishes both to
 * scripts through dispatch tables built once per class. Scripts and host code reach a parameter
 * through the collection by name, or in host code by number; reading a result or acting for the
 * user then runs the parameter's connected sinks, which can rewrite the text on its way. The
 * collection owns parameters by reference while each parameter points back with a plain pointer,
 * so removal has to detach the parameter as well as drop it from the list.
 */
#include "platform/host/uHostParamsCollection.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
// Also the sender in the exceptions that THostParam raises, not only in the collection's own.
constexpr const char* kSender = "THostParamsCollection";

using Args = std::span<Variant>;

// A null pointer becomes a Null variant, so a script gets Null and not an object wrapping nothing,
// for instance from Owner of a detached parameter.
Variant ObjectOf(IUnknown* object) { return object ? Variant(ComPtr<IUnknown>(object)) : Variant::Null(); }

// A read-write property of a parameter over its getter and setter.
template <class Get, class Put>
void AddProperty(TDispatchTable<THostParam>& table, const char* name, Get get, Put put) {
  table.Property(
      name, 0, [get](THostParam& p, Args) { return Variant(get(p)); },
      [put](THostParam& p, Args, const Variant& value) { put(p, value); });
}
}  // namespace

// The table is a function-local static shared by all parameters, so its lambdas capture no
// instance and get the target as `p`. A member registered without a setter lambda is read-only to
// scripts.
const TDispatchTable<THostParam>& THostParam::DispatchMembers() {
  static const auto table = [] {
    TDispatchTable<THostParam> members;
    AddProperty(members, "Caption", [](THostParam& p) { return p.Caption(); },
                [](THostParam& p, const Variant& v) { p.SetCaption(v.AsString()); });
    // Null or empty from a script clears the text here without going through AsString; Mask below
    // does the same.
    AddProperty(members, "Value", [](THostParam& p) { return p.Value(); },
                [](THostParam& p, const Variant& v) { p.SetValue(v.IsNullOrEmpty() ? std::string() : v.AsString()); });
    AddProperty(members, "Marked", [](THostParam& p) { return p.Marked(); },
                [](THostParam& p, const Variant& v) { p.SetMarked(v.AsBool()); });
    AddProperty(members, "Tag", [](THostParam& p) { return p.Tag(); },
                [](THostParam& p, const Variant& v) { p.SetTag(v.AsInt32()); });
    AddProperty(members, "Name", [](THostParam& p) { return p.Name(); },
                [](THostParam& p, const Variant& v) { p.SetName(v.AsString()); });
    AddProperty(members, "ListOnly", [](THostParam& p) { return p.ListOnly(); },
                [](THostParam& p, const Variant& v) { p.SetListOnly(v.AsBool()); });
    AddProperty(members, "Visible", [](THostParam& p) { return p.Visible(); },
                [](THostParam& p, const Variant& v) { p.SetVisible(v.AsBool()); });
    AddProperty(members, "Level", [](THostParam& p) { return p.Level(); },
                [](THostParam& p, const Variant& v) { p.SetLevel(v.AsInt32()); });
    AddProperty(members, "EditorKind", [](THostParam& p) { return p.EditorKind(); },
                [](THostParam& p, const Variant& v) { p.SetEditorKind(v.AsInt32()); });
    AddProperty(members, "ValueMode", [](THostParam& p) { return p.ValueMode(); },
                [](THostParam& p, const Variant& v) { p.SetValueMode(v.AsInt32()); });
    AddProperty(members, "Mask", [](THostParam& p) { return p.Mask(); },
                [](THostParam& p, const Variant& v) { p.SetMask(v.IsNullOrEmpty() ? std::string() : v.AsString()); });
    // The number after the name is the argument count: Property and PickListItem take one, which
    // is why only their lambdas read a[0].
    members
        .Property("Property", 1, [](THostParam& p, Args a) { return p.Property(a[0].AsString()); },
                  [](THostParam& p, Args a, const Variant& v) { p.SetProperty(a[0].AsString(), v); })
        .Property("Index", 0, [](THostParam& p, Args) { return Variant(p.Index()); })
        .Property("Keep", 0, [](THostParam& p, Args) { return Variant(p.Keep()); })
        .Property("ResultText", 0, [](THostParam& p, Args) { return Variant(p.ResultText()); })
        .Property("Owner", 0, [](THostParam& p, Args) { return ObjectOf(p.Owner().Get()); })
        .Property("PickListCount", 0, [](THostParam& p, Args) { return Variant(p.PickListCount()); })
        .Property("PickListItem", 1, [](THostParam& p, Args a) { return Variant(p.PickListItem(a[0].AsInt32())); })
        .Method("ClearPickList", 0, 0, [](THostParam& p, Args) {
          // The contract's call returns nothing, so an empty Variant stands in as the method's
          // result.
          p.ClearPickList();
          return Variant();
        })
        .Method("AddPickListItem", 1, 1, [](THostParam& p, Args a) {
          p.AddPickListItem(a[0].AsString());
          return Variant();
        });
    return members;
  }();
  return table;
}

// ParamValue has two overloads; passing a[0].AsString() picks the one by name, so scripts do not
// reach the one by number from here.
const TDispatchTable<THostParamsCollection>& THostParamsCollection::DispatchMembers() {
  using Self = THostParamsCollection;
  static const auto table =
      TDispatchTable<Self>()
          .Method("Insert", 1, 1, [](Self& c, Args a) { return ObjectOf(c.Insert(a[0].AsInt32()).Get()); })
          .Method("Delete", 1, 1,
                  [](Self& c, Args a) {
                    c.Delete(a[0].AsString());
                    return Variant();
                  })
          .Method("BeginUpdate", 0, 0,
                  [](Self& c, Args) {
                    c.BeginUpdate();
                    return Variant();
                  })
          .Method("EndUpdate", 0, 0,
                  [](Self& c, Args) {
                    c.EndUpdate();
                    return Variant();
                  })
          .Method("Exists", 1, 1, [](Self& c, Args a) { return Variant(c.Exists(a[0].AsString())); })
          .Method("ParamByName", 1, 1, [](Self& c, Args a) { return ObjectOf(c.ParamByName(a[0].AsString()).Get()); })
          .Method("ParamValue", 1, 1, [](Self& c, Args a) { return c.ParamValue(a[0].AsString()); });
  return table;
}

// The position is looked up on each call, so it follows later inserts and deletions; a detached
// parameter gives -1.
int32_t THostParam::Index() { return owner_ ? owner_->IndexOf(this) : -1; }

std::string THostParam::PickListItem(int32_t index) {
  // The range is checked before the cast to size_t: with three items 0 to 2 pass, while -1 and 3
  // throw.
  if (index < 0 || index >= PickListCount())
    throw EIndexOutOfBoundsException(kSender, "Элемент списка выбора " + std::to_string(index) + " вне списка",
                                     "PickListItem");
  return pickList_[static_cast<size_t>(index)];
}

ComPtr<IParamsCollection> THostParam::Owner() { return ComPtr<IParamsCollection>(owner_); }

// The argument starts as the stored value, so with no sinks the result is that value. Otherwise
// each sink sees what the previous one left: from "5" the first may make "5 m", and the second
// receives "5 m". The stored value itself is not changed here.
std::string THostParam::ResultText() {
  std::vector<TDispArg> args{{Variant(value_), true, TDispArgType::Variant}};
  Fire(peGetResult, args);
  return args[0].value.IsNullOrEmpty() ? std::string() : args[0].value.AsString();
}

// Keys match exactly, and a name that was never set gives an empty Variant, not an error.
Variant THostParam::Property(const std::string& name) {
  auto found = properties_.find(name);
  return found == properties_.end() ? Variant() : found->second;
}

void THostParam::ConnectEvents(IUnknown* sink) {
  void* out = nullptr;
  if (!sink || Failed(sink->QueryInterface(kParamEventsIID, &out)) || !out)
    throw EIllegalArgumentException(kSender, "Объект не принимает события параметра", "ConnectEvents");
  // Attach takes over the reference QueryInterface already added, so no second one is counted.
  // Duplicates are not filtered: a sink connected twice is called twice per event.
  sinks_.push_back(ComPtr<IDispatchParams>::Attach(static_cast<IDispatchParams*>(out)));
}

void THostParam::Enter(const std::string& text) {
  std::vector<TDispArg> args{{Variant(text), true, TDispArgType::WideString}};
  Fire(peValueChanged, args);
  // Assigned only after all sinks have answered, so a failing sink leaves the old value, and a
  // SetValue made by a sink during the event is overwritten.
  value_ = args[0].value.IsNullOrEmpty() ? std::string() : args[0].value.AsString();
}

void THostParam::PressEditButton() {
  std::vector<TDispArg> args;
  Fire(peEditButtonClick, args);
}

void THostParam::Check(bool checked) {
  // Set before the event, so a sink that reads Marked sees the new state; it also stays set if a
  // sink fails.
  marked_ = checked;
  std::vector<TDispArg> args{{Variant(int32_t{checked ? 1 : 0}), false, TDispArgType::Int32}};
  Fire(peSetCheckState, args);
}

int32_t THostParam::CheckState() {
  std::vector<TDispArg> args{{Variant(int32_t{0}), true, TDispArgType::Int32}};
  Fire(peGetCheckState, args);
  // An answer that can't be read as an integer counts as 0. The stored mark is neither read nor
  // updated.
  return args[0].value.AsInt32Or(0);
}

void THostParam::Fire(int32_t dispid, std::vector<TDispArg>& args) {
  // A sink may delete this parameter from its collection while it answers.
  ComPtr<THostParam> self(this);
  // Iterating a copy keeps the loop valid if a sink connects another one meanwhile; the newcomer
  // gets its first call with the next event.
  const auto sinks = sinks_;
  for (const auto& sink : sinks) {
    TDispParams params;
    // Arguments travel in reverse with the sender appended: {a, b} is sent as {b, a, sender}.
    // Copying back, i = 0 reads slot 1 (a) and i = 1 reads slot 0 (b). With no arguments only the
    // sender goes out.
    params.args.assign(args.rbegin(), args.rend());
    params.args.push_back({Variant(ComPtr<IUnknown>(static_cast<IParam*>(this))), false, TDispArgType::Dispatch});
    // A failure throws here, so later sinks are not called and this sink's changes are not copied
    // back.
    CheckHResult(sink->InvokeParams(dispid, params));
    // Back into declaration order; the sender stays last in the sent order.
    for (size_t i = 0; i < args.size(); ++i) args[i] = params.args[args.size() - 1 - i];
  }
}

// Parameters may outlive the collection through outside references, so their back pointers must be
// cleared first.
THostParamsCollection::~THostParamsCollection() { Clear(); }

ComPtr<IParam> THostParamsCollection::Insert(int32_t index) {
  auto param = MakeCom<THostParam>(this);
  // Out-of-range positions are clamped, not rejected: with three parameters, -5 inserts at the
  // front and 10 appends.
  const auto at = std::clamp<int32_t>(index, 0, Count());
  params_.insert(params_.begin() + at, param);
  return ComPtr<IParam>(param.Get());
}

void THostParamsCollection::Delete(const std::string& name) {
  THostParam* param = Find(name);
  if (!param) throw EBaseException(kSender, "Параметр \"" + name + "\" не найден", "Delete");
  // Erasing drops the collection's reference, which may be the last; `held` keeps the object alive
  // for Detach.
  ComPtr<THostParam> held(param);
  params_.erase(params_.begin() + IndexOf(param));
  param->Detach();
}

void THostParamsCollection::EndUpdate() {
  // An unmatched EndUpdate is ignored, so the depth never drops below 0.
  if (updates_ > 0) --updates_;
}

ComPtr<IParam> THostParamsCollection::ParamByName(const std::string& name) {
  THostParam* param = Find(name);
  if (!param) throw EBaseException(kSender, "Параметр \"" + name + "\" не найден", "ParamByName");
  return ComPtr<IParam>(param);
}

// Unlike ParamByName, an unknown name gives Null here and does not throw. A found parameter fires
// its result event.
Variant THostParamsCollection::ParamValue(const std::string& name) {
  THostParam* param = Find(name);
  return param ? Variant(param->ResultText()) : Variant::Null();
}

std::string THostParamsCollection::ParamValue(int32_t number) {
  THostParam* param = FindNumber(number);
  return param ? param->ResultText() : std::string();
}

bool THostParamsCollection::ParamCheck(int32_t number) {
  THostParam* param = FindNumber(number);
  // Reads the stored mark, so no event is fired, unlike CheckState.
  return param && param->Marked();
}

void THostParamsCollection::HighlightParam(int32_t number) {
  if (THostParam* param = FindNumber(number)) param->SetHighlighted(true);
}

void THostParamsCollection::ResetColors() {
  for (const auto& param : params_) param->SetHighlighted(false);
}

// Unknown numbers are skipped, and parameters not listed keep their state.
void THostParamsCollection::SetEnabledParams(const std::vector<int32_t>& numbers, bool enabled) {
  for (const int32_t number : numbers)
    if (THostParam* param = FindNumber(number)) param->SetEnabled(enabled);
}

// A negative index becomes a huge size_t, so at() throws std::out_of_range for it too.
THostParam& THostParamsCollection::At(int32_t index) const { return *params_.at(static_cast<size_t>(index)); }

// Names are not kept unique; the first match in panel order wins.
THostParam* THostParamsCollection::Find(const std::string& name) const {
  for (const auto& param : params_)
    if (SameText(param->Name(), name)) return param.Get();
  return nullptr;
}

THostParam* THostParamsCollection::FindNumber(int32_t number) const {
  // Parameters without a host number all hold 0, so searching for it would return an arbitrary
  // unnumbered one.
  if (number == 0) return nullptr;
  for (const auto& param : params_)
    if (param->Number() == number) return param.Get();
  return nullptr;
}

// Compares object identity, not names, so parameters sharing a name are told apart.
int32_t THostParamsCollection::IndexOf(const THostParam* param) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].Get() == param) return static_cast<int32_t>(i);
  return -1;
}

void THostParamsCollection::Clear() {
  // The list is emptied before anything is detached, and the local vector holds the references
  // until the loop is done.
  auto params = std::move(params_);
  params_.clear();
  for (auto& param : params) param->Detach();
}

}  // namespace mv
