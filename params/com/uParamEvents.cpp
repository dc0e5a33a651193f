/*
 * Answers the events of host parameters for the panel object. MakeParamEvents picks a sink class
 * by kind; the host calls it through InvokeParams, and Dispatch routes the event to a virtual
 * method that a kind may override. Changes made to args[1] return to the host when it passed that
 * argument by reference, which is how a sink corrects typed text or supplies a result. Sinks reach
 * the panel through a shared link and check it for null, because a sink can outlive the panel's
 * work.
 */
#include "params/com/uParamEvents.h"

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "params/com/uDispEventHandler.h"
#include "params/com/uspLayerClsPick.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uModalFormItf.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv {

namespace {
// Typed or picked in place of a value, this caption means "empty the parameter"; it is replaced
// with empty text before anything is stored.
constexpr const char* kClear = "Очистить";

// 1 on the remote workplace (its executable in the command line), 0 in the budget client.
int32_t HostFlag() { return IsRemoteWorkplaceHost() ? 1 : 0; }

// Spares the handlers a separate check: Null and empty values both read as "".
std::string TextOf(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// The sink of one host parameter; the kinds below override what they answer differently.
class TParamEvents : public ComImplements<TDispEventHandler> {
 public:
  TParamEvents(TspLayerLink link, std::string fieldName)
      : ComImplements(kParamEventsIID), link_(std::move(link)), fieldName_(std::move(fieldName)) {}

 protected:
  HRESULT Dispatch(int32_t dispid, std::span<Variant> args) override {
    // An event without a parameter as its first argument is accepted and ignored. The cases that
    // read args[1] rely on the event carrying a second argument.
    auto sender = args.empty() ? ComPtr<IParam>() : args[0].AsInterface<IParam>();
    if (!sender) return S_OK;
    switch (dispid) {
      case peValueChanged:
        ValueChanged(*sender, args[1]);
        break;
      case peEditButtonClick:
        EditButtonClick(*sender);
        break;
      case peGetResult:
        GetResult(*sender, args[1]);
        break;
      case peSetCheckState:
        SetCheckState(*sender, args[1].AsInt32Or(0));
        break;
      case peGetCheckState:
        GetCheckState(*sender, args[1]);
        break;
      default:  // 2 and 5 carry nothing the panel uses
        break;
    }
    return S_OK;
  }

  // `value` is rewritten before Store, so the host and the panel end up with the same text.
  virtual void ValueChanged(IParam& param, Variant& value) {
    if (TextOf(value) == kClear) {
      value = Variant(std::string());
      if (TspLayer* owner = Owner()) owner->RemoveAddedParams();
    }
    Store(param, value);
  }
  virtual void EditButtonClick(IParam&) {}
  virtual void GetResult(IParam& param, Variant& result) { result = Variant(param.Value()); }
  virtual void SetCheckState(IParam& param, int32_t state) {
    if (TspLayer* owner = Owner()) owner->StoreCheckState(param, state);
  }
  // Without a panel the state is reported as 0, so the host still gets an answer.
  virtual void GetCheckState(IParam& param, Variant& state) {
    TspLayer* owner = Owner();
    state = Variant(owner ? owner->StoredCheckState(param) : 0);
  }

  // The panel object; null once it is done.
  TspLayer* Owner() const { return *link_; }
  // Once the panel is done the value is dropped without an error.
  void Store(IParam& param, const Variant& value) {
    if (TspLayer* owner = Owner()) owner->StoreParamValue(param, value);
  }

  TspLayerLink link_;
  std::string fieldName_;
};

class TIntParamEvents : public ComImplements<TParamEvents> {
 public:
  using ComImplements::ComImplements;

 protected:
  // Text that is neither an integer nor a comma-separated list of them is blanked, both in the
  // host and in the stored value: "12a" becomes "".
  void ValueChanged(IParam& param, Variant& value) override {
    value = Variant(IntegerParamText(TextOf(value)));
    Store(param, value);
  }
};

class TFloatParamEvents : public ComImplements<TParamEvents> {
 public:
  using ComImplements::ComImplements;

 protected:
  void ValueChanged(IParam& param, Variant& value) override {
    value = Variant(FloatParamText(TextOf(value)));
    Store(param, value);
  }
};

class TFlagParamEvents : public ComImplements<TParamEvents> {
 public:
  using ComImplements::ComImplements;

 protected:
  void GetResult(IParam& param, Variant& result) override { result = FlagParamResult(param.Value()); }
};

// The codes of the ticked check parameters of an enumeration: parameter name + "." + item name.
std::string MarkedEnumCodes(IParam& param) {
  // A parameter "Вид" with an item named "Новый" looks for the check parameter "Вид.Новый". The
  // code comes from that parameter's tag, not from the item, and items without a check parameter
  // are skipped. With no owning collection the loop does not start and the result is an empty
  // list.
  ComPtr<IParamsCollection> owner = param.Owner();
  std::vector<std::string> codes;
  for (int32_t i = 0; owner && i < param.PickListCount(); ++i) {
    const std::string name = param.Name() + "." + ExtractPairName(param.PickListItem(i));
    if (!owner->Exists(name)) continue;
    ComPtr<IParam> check = owner->ParamByName(name);
    if (check->Marked()) codes.push_back(std::to_string(check->Tag()));
  }
  return CommaText(codes);
}

class TEnumParamEvents : public ComImplements<TParamEvents> {
 public:
  using ComImplements::ComImplements;

 protected:
  void GetResult(IParam& param, Variant& result) override { result = Variant(MarkedEnumCodes(param)); }
};

// The code part of the pick-list item whose caption is the value; empty when none.
std::string PickListCode(IParam& param) {
  // The comparison is exact and the first match wins, so of two items with the same caption only
  // the earlier one's code can be returned.
  const std::string value = param.Value();
  for (int32_t i = 0; i < param.PickListCount(); ++i) {
    const std::string item = param.PickListItem(i);
    if (ExtractPairName(item) == value) return ExtractPairValue(item, false);
  }
  return {};
}

class TEnumPickListParamEvents : public ComImplements<TParamEvents> {
 public:
  using ComImplements::ComImplements;

 protected:
  void GetResult(IParam& param, Variant& result) override { result = Variant(PickListCode(param)); }
};

class TClsParamEvents : public ComImplements<TParamEvents> {
 public:
  using ComImplements::ComImplements;

 protected:
  void ValueChanged(IParam& param, Variant& value) override {
    if (!param.Mask().empty()) {
      std::string text = TextOf(value);
      // Enter alone completes the code with zeros.
      const bool complete = IsReturnKeyDown() && !IsShiftKeyDown();
      // With Enter, "01.2_. _" becomes "01.20.00"; otherwise only the space changes, giving
      // "01.2_.__". Parameters without a mask skip this and keep their text as typed.
      for (char& c : text)
        if (c == ' ' || (complete && c == '_')) c = complete ? '0' : '_';
      value = Variant(text);
    }
    Store(param, value);
  }

  void EditButtonClick(IParam& param) override {
    // The panel is checked first because the picker takes it by reference. The value is stored
    // only after ShowPickedCodes answers true, and is read back from the parameter rather than
    // from the picker.
    TspLayer* owner = Owner();
    if (owner && ShowPickedCodes(param, PickParamCodes(*owner, param, fieldName_))) Store(param, Variant(param.Value()));
  }
};

// The layer handbook after the user chose a record in it; null when he made no choice.
ComPtr<IModalForm> ChooseLayer(TspLayer& owner, const std::string& caption) {
  // A missing project and a project without modal forms end the same way, with the exception
  // below, which InvokeParams turns into a failed result.
  auto forms = owner.Project() ? owner.Project().As<IModalFormX>() : ComPtr<IModalFormX>();
  if (!forms)
    throw EBaseException("TParamEvents", "Не удается получить интерфейс модальной формы IModalFormX", "EditButtonClick");
  ComPtr<IModalForm> form = forms->CreateForm(HostFlag() == 1 ? Class_fLayerHandbook_URM : Class_fLayerHandbook_Budget);
  form->SetCaption(caption);
  PrepareModalForm(*form);
  // Any result other than 1 counts as no choice. The form itself is returned because callers still
  // read the selected record from its data sets.
  return form->ShowModal() == 1 ? form : ComPtr<IModalForm>();
}

class TLayerParamEvents : public ComImplements<TParamEvents> {
 public:
  using ComImplements::ComImplements;

 protected:
  // The parameter shows the layer's name while its tag holds the layer's ID. A new name is
  // therefore turned into a tag through the pick list, and the parameters of the previous layer
  // are exchanged for those of the new one.
  void ValueChanged(IParam& param, Variant& value) override {
    TspLayer* owner = Owner();
    const std::string text = TextOf(value);
    if (text == kClear) {
      value = Variant(std::string());
      if (owner) {
        owner->RemoveAddedParams();
        // Only the parameter named "$Layer" sets the panel's own layer; other layer parameters
        // clear just their text, the added parameters and the layer type.
        if (param.Name() == "$Layer") owner->SetLayerId(Variant::Null());
        owner->GetLayerTypeParam()->SetValue("");
      }
      Store(param, value);
      return;
    }
    // Plain empty text is stored without removing the added parameters; only the clear caption
    // does that.
    if (text.empty()) return Store(param, value);
    // EditButtonClick holds the tag at -1 while it sets the name, so a change event raised by that
    // assignment stops here and the layer's parameters are not added twice.
    if (param.Tag() == -1 || !owner) return;
    for (int32_t i = 0; i < param.PickListCount(); ++i) {
      const std::string item = param.PickListItem(i);
      if (!SameText(ExtractPairName(item), text)) continue;
      int32_t id = -1;
      // A code that is not a 32-bit integer gives -1.
      param.SetTag(TryStrToInt32(ExtractPairValue(item, false), id) ? id : -1);
      break;
    }
    // Removal comes first so that the two layers' parameters do not mix. The new ones take this
    // parameter's name as their prefix and start right after it: with index 3 they go in from 4.
    // The handlers run last, when the parameters exist.
    owner->RemoveAddedParams();
    owner->AddParams(Variant(param.Tag()), "", param.Name(), param.Index() + 1, 1);
    owner->RunEventHandlers(txhAddParams);
    Store(param, value);
  }

  void EditButtonClick(IParam& param) override {
    TspLayer* owner = Owner();
    if (!owner) return;
    ComPtr<IModalForm> form = ChooseLayer(*owner, "Справочник слоев");
    const Variant id = form ? form->GetDataSetValue(kModalFormDetail, "ID") : Variant();
    // Covers both a cancelled dialog and a record without an ID; nothing has been changed yet at
    // this point.
    if (id.IsNullOrEmpty()) return;
    // The order matters: -1 silences ValueChanged during SetValue, and the real ID goes in before
    // the pick list is refreshed and the parameters are added.
    param.SetTag(-1);
    param.SetValue(TextOf(form->GetDataSetValue(kModalFormDetail, "NAME")));
    param.SetTag(id.AsInt32());
    owner->RefreshLayerPickList(param);
    owner->RemoveAddedParams();
    owner->AddParams(Variant(id.AsInt32()), "", param.Name(), param.Index() + 1, 1);
    owner->RunEventHandlers(txhAddParams);
  }

  // The report needs the ID, not the shown name. The tag can outlive a cleared text, so an empty
  // value gives an empty result whatever the tag is.
  void GetResult(IParam& param, Variant& result) override {
    result = param.Value().empty() ? Variant(std::string()) : Variant(param.Tag());
  }
};

class TLayerTypeParamEvents : public ComImplements<TParamEvents> {
 public:
  using ComImplements::ComImplements;

 protected:
  // Changing the type drops the chosen layer, unless the tag is -1 or the layer parameter is
  // marked to be kept. The parameters are removed explicitly because TLayerParamEvents leaves them
  // in place when it is given empty text.
  void ValueChanged(IParam& param, Variant&) override {
    TspLayer* owner = Owner();
    if (!owner || param.Tag() == -1) return;
    const ComPtr<IParam>& layerParam = owner->LayerParam();
    if (!layerParam || layerParam->Keep()) return;
    layerParam->SetValue("");
    owner->SetLayerId(Variant::Null());
    owner->RemoveAddedParams();
  }

  void EditButtonClick(IParam& param) override {
    TspLayer* owner = Owner();
    if (!owner) return;
    ComPtr<IModalForm> form = ChooseLayer(*owner, "Слои");
    // This uses the same handbook as the layer choice but reads the ID from the "ssCaption" data
    // set, so the result is a type rather than a layer.
    const Variant layerType = form ? form->GetDataSetValue("ssCaption", "ID") : Variant();
    if (!layerType.IsNullOrEmpty()) param.SetValue(FormatCLS(layerType.AsInt64(), "99.99.99.99", true));
  }
};

// T needs the two-argument constructor of TParamEvents, which the kinds inherit. The returned
// pointer takes its own reference before the temporary from MakeCom releases its one.
template <class T>
ComPtr<IUnknown> Make(TspLayerLink link, std::string fieldName) {
  return ComPtr<IUnknown>(static_cast<IDispatchParams*>(MakeCom<T>(std::move(link), std::move(fieldName)).Get()));
}
}  // namespace

// Parses in 64 bits and then checks the range, so 3000000000 is refused. `value` is left unchanged
// on failure.
bool TryStrToInt32(std::string_view text, int32_t& value) {
  int64_t number = 0;
  if (!TryStrToInt(text, number) || number < INT32_MIN || number > INT32_MAX) return false;
  value = static_cast<int32_t>(number);
  return true;
}

// Validates without reformatting: "1,2,3" comes back as it was, while "1,x" and "1.5" give "".
// Each item must fit 32 bits by itself.
std::string IntegerParamText(const std::string& text) {
  int32_t number = 0;
  auto whole = [&number](std::string_view item) { return TryStrToInt32(item, number); };
  if (whole(text)) return text;
  if (text.find(',') == std::string::npos) return {};
  for (const auto& item : SplitText(text, ','))
    if (!whole(item)) return {};
  return text;
}

std::string FloatParamText(const std::string& text) {
  std::string trimmed = Trim(text);
  // The first point is taken, or the first comma when there is no point, and replaced with the
  // process's decimal separator. With a comma as separator "1.5" becomes "1,5". Empty text stays
  // empty, and text that still does not parse is blanked.
  size_t separator = trimmed.find('.');
  if (separator == std::string::npos) separator = trimmed.find(',');
  if (separator != std::string::npos) trimmed[separator] = ProcessNumberFormat().decimalSeparator;
  double number = 0;
  if (!trimmed.empty() && !TryParseNumber(trimmed, number)) return {};
  return trimmed;
}

// Three outcomes: "Не ограничивать" gives empty text, "Да" gives 1, and everything else, an empty
// value included, gives 0.
Variant FlagParamResult(const std::string& value) {
  if (SameText(value, "Не ограничивать")) return Variant(std::string());
  return Variant(int32_t{SameText(value, "Да") ? 1 : 0});
}

ComPtr<IUnknown> MakeParamEvents(TParamEventsKind kind, TspLayerLink link, std::string fieldName) {
  switch (kind) {
    case TParamEventsKind::Int:
      return Make<TIntParamEvents>(std::move(link), std::move(fieldName));
    case TParamEventsKind::Float:
      return Make<TFloatParamEvents>(std::move(link), std::move(fieldName));
    case TParamEventsKind::Flag:
      return Make<TFlagParamEvents>(std::move(link), std::move(fieldName));
    case TParamEventsKind::Enum:
      return Make<TEnumParamEvents>(std::move(link), std::move(fieldName));
    case TParamEventsKind::EnumPickList:
      return Make<TEnumPickListParamEvents>(std::move(link), std::move(fieldName));
    case TParamEventsKind::Cls:
      return Make<TClsParamEvents>(std::move(link), std::move(fieldName));
    case TParamEventsKind::Layer:
      return Make<TLayerParamEvents>(std::move(link), std::move(fieldName));
    case TParamEventsKind::LayerType:
      return Make<TLayerTypeParamEvents>(std::move(link), std::move(fieldName));
    // Plain leaves the switch and gets the base sink, as would a value outside the listed kinds.
    case TParamEventsKind::Plain:
      break;
  }
  return Make<TParamEvents>(std::move(link), std::move(fieldName));
}

}  // namespace mv
