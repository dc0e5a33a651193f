/*
 * Translates between the text shown in a host parameter and the result it yields, with six
 * automation classes on one shared base. The base binds the event names to virtual methods that by
 * default pass the parameter's value through, and a derived class overrides just the events it
 * changes. Text and result travel as a Variant reference taken from the event's second argument,
 * so a handler answers by overwriting it and keeps the incoming content by leaving it alone. Init
 * must come before the user handler's button event, which reads the project, and the script
 * handler runs its scripts only after InitPath.
 */
#include "params/com/uParamEventsHandlers.h"

#include <memory>

#include "com/automation/uAutomationObject.h"
#include "engine/components/uAblControllers.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uModalFormItf.h"
#include "platform/host/uParamsCollectionItf.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv {

namespace {
// Null and empty variants become an empty text here, so the handlers below can compare texts
// without testing the variant first.
std::string TextOf(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// The callers dereference the returned pointer inside one full expression, so the temporary keeps
// its reference to the parameter until the handler method has returned.
ComPtr<IParam> ParamArgument(const Variant& value) {
  auto param = value.AsInterface<IParam>();
  if (!param)
    throw EIllegalArgumentException("TParamEventsHandler", "Аргумент не является параметром", "ParamArgument");
  return param;
}

// The base of the six handlers: the project, its query manager and the five event operations,
// bound to the members of the handler's library interface.
template <class Derived>
class TParamEventsHandler : public ComImplements<TAutomationObject<Derived>> {
  using Args = TAutomationArgs;

 public:
  // A derived class may hide this constant. The table below reads it through Derived, so the
  // hiding value is the one that gets bound.
  static constexpr const char* kInterface = "IParamEventsHandler";

  // Built on the first call, once for each Derived. Member and Extend hand back references to a
  // temporary table, and the plain auto copies it before that temporary dies; a reference here
  // would dangle.
  static const TAutomationTable<Derived>& AutomationMembers() {
    static const auto table = Derived::Extend(
        TAutomationTable<Derived>(Derived::kInterface)
            .Member("OnEditButtonClick", [](Derived& self, Args args) { self.EditButtonClick(*ParamArgument(args[0])); })
            .Member("Init", [](Derived& self, Args args) { self.Init(args[0].AsUnknown()); })
            .Member("OnGetValue", [](Derived& self, Args args) { self.GetValue(*ParamArgument(args[0]), args[1]); })
            .Member("OnSetValue", [](Derived& self, Args args) { self.SetValue(*ParamArgument(args[0]), args[1]); })
            .Member("OnGetResult", [](Derived& self, Args args) { self.GetResult(*ParamArgument(args[0]), args[1]); })
            .Member("OnSetCheckState",
                    [](Derived& self, Args args) { self.SetCheckState(*ParamArgument(args[0]), args[1]); }));
    return table;
  }
  // The hook is found statically through Derived, not by a virtual call. A class that adds no
  // members inherits this version, which returns the table unchanged.
  static TAutomationTable<Derived>& Extend(TAutomationTable<Derived>& table) { return table; }

  virtual void EditButtonClick(IParam&) {}
  virtual void SetValue(IParam&, Variant&) {}
  // This default and the one for GetResult overwrite the argument with the parameter's value,
  // while the empty defaults around them leave the argument as it came.
  virtual void GetValue(IParam& param, Variant& openText) { openText = Variant(param.Value()); }
  virtual void GetResult(IParam& param, Variant& result) { result = Variant(param.Value()); }
  virtual void SetCheckState(IParam&, Variant&) {}
  // A null project and a project without IHostQuery end in the same exception. Both members are
  // assigned after that check, so a failed Init keeps an earlier binding.
  virtual void Init(ComPtr<IUnknown> project) {
    auto host = project ? project.As<IHostQuery>() : ComPtr<IHostQuery>();
    if (!host)
      throw EBaseException("TParamEventsHandler", "TParamEventsHandler.Init: Не могу получить интерфейс IQueryManager",
                           "Init");
    queries_ = MakeCom<TQueryManager>(std::move(host));
    project_ = std::move(project);
  }

 protected:
  const ComPtr<IUnknown>& Project() const { return project_; }

 private:
  ComPtr<IUnknown> project_;
  // Held for the handler's life; the handlers themselves do not query.
  ComPtr<TQueryManager> queries_;
};

// The parameter's value is the masked text, and the result is the code with the mask taken off.
// The two overrides are the two directions of that conversion.
class TMaskParamEventsHandler : public ComImplements<TParamEventsHandler<TMaskParamEventsHandler>> {
 public:
  void GetResult(IParam& param, Variant& result) override {
    const std::string value = param.Value();
    // An empty value leaves the result as the caller passed it, so no code is made up for a
    // parameter that holds nothing.
    if (!value.empty()) result = Variant(UnFormatCLS(value, param.Mask()));
  }
  void SetValue(IParam& param, Variant& openText) override {
    const std::string text = TextOf(openText);
    // A dot marks text that already has its mask, so formatting it again is avoided. Without a
    // mask there is nothing to format by, and the typed text stays.
    if (text.empty() || text.find('.') != std::string::npos || param.Mask().empty()) return;
    int64_t code = 0;
    // The code is set back to zero on failure, so the outcome does not depend on what a failed
    // conversion left in it. Text such as "abc" is therefore shown as the formatted code 0.
    if (!Variant(text).TryAsInt64(code)) code = 0;
    openText = Variant(FormatCLS(code, param.Mask(), true));
  }
};

// Only the typed text is changed: "1 2" becomes "1_2". The result is the base's plain value, so
// the underscores stay in it.
class TStrMaskParamEventsHandler : public ComImplements<TParamEventsHandler<TStrMaskParamEventsHandler>> {
 public:
  void SetValue(IParam&, Variant& openText) override {
    std::string text = TextOf(openText);
    for (char& c : text)
      if (c == ' ') c = '_';
    openText = Variant(text);
  }
};

// The choice lives in the marks of the check parameters, not in the parameter's own text. Each
// check carries its code in the tag, and GetResult lists the tags of the marked ones in pick list
// order.
class TEnumParamEventsHandler : public ComImplements<TParamEventsHandler<TEnumParamEventsHandler>> {
 public:
  void GetResult(IParam& param, Variant& result) override {
    std::vector<std::string> codes;
    ForEachCheck(param, [&](const std::string&, IParam& check) {
      if (check.Marked()) codes.push_back(std::to_string(check.Tag()));
    });
    result = Variant(CommaText(codes));
  }
  void SetValue(IParam& param, Variant& openText) override {
    // The commas at both ends make whole names match: "Red,Blue" becomes ",Red,Blue,", in which
    // ",Red," is found but ",Re," is not. Items that the text does not name lose their mark.
    const std::string text = "," + TextOf(openText) + ",";
    ForEachCheck(param, [&](const std::string& itemName, IParam& check) {
      check.SetMarked(text.find("," + itemName + ",") != std::string::npos);
    });
    // The names have moved into the marks, so the parameter's own text is emptied.
    openText = Variant(std::string());
  }

 private:
  // The check parameters "<name>.<item name>" of the pick list that the owning collection holds.
  template <class F>
  static void ForEachCheck(IParam& param, F&& visit) {
    // A parameter without an owner visits nothing, and an item whose check parameter does not
    // exist is passed over.
    ComPtr<IParamsCollection> owner = param.Owner();
    for (int32_t i = 0; owner && i < param.PickListCount(); ++i) {
      const std::string itemName = ExtractPairName(param.PickListItem(i));
      const std::string name = param.Name() + "." + itemName;
      if (owner->Exists(name)) visit(itemName, *owner->ParamByName(name));
    }
  }
};

class TPickListValParamEventsHandler : public ComImplements<TParamEventsHandler<TPickListValParamEventsHandler>> {
 public:
  void GetResult(IParam& param, Variant& result) override {
    // The items are read again for each event, so a pick list changed in between is matched in its
    // present state.
    Load(param);
    const std::string value = param.Value();
    // Empty is the answer when no caption equals the value. With the item "Red=1" the value "Red"
    // gives "1", and the first of several equal captions wins.
    result = Variant(std::string());
    for (const auto& item : items_)
      if (ExtractPairName(item) == value) {
        result = Variant(ExtractPairValue(item, false));
        break;
      }
  }
  void SetValue(IParam& param, Variant& openText) override {
    Load(param);
    const std::string code = "=" + TextOf(openText);
    for (const auto& item : items_) {
      const size_t at = item.find(code);
      // The code must reach the end of the item. For the code "1", "Red=1" matches because 3 + 2
      // is its length 5, while "Red=12" has length 6 and does not. Without a match the text stays
      // as typed.
      if (at != std::string::npos && at + code.size() == item.size()) {
        openText = Variant(item.substr(0, at));
        return;
      }
    }
  }

 private:
  void Load(IParam& param) {
    items_.clear();
    for (int32_t i = 0; i < param.PickListCount(); ++i) items_.push_back(param.PickListItem(i));
  }
  std::vector<std::string> items_;
};

// The tag holds the user's ID and the value holds the text shown. A tag of -1 stands for no user.
class TUserParamEventsHandler : public ComImplements<TParamEventsHandler<TUserParamEventsHandler>> {
 public:
  void EditButtonClick(IParam& param) override {
    auto forms = Project() ? Project().As<IModalFormX>() : ComPtr<IModalFormX>();
    if (!forms)
      throw EBaseException("TUserParamEventsHandler", "TUserParamEventsHandler.EditButtonClick: Не могу получить IModalFormX",
                           "EditButtonClick");
    ComPtr<IModalForm> form = forms->CreateForm(Class_fUserHandbook_Budget);
    form->SetCaption("Выбор пользователя");
    PrepareModalForm(*form);
    // Any modal result other than 1, or a chosen row without an ID, leaves both value and tag as
    // they were.
    if (form->ShowModal() != 1) return;
    const Variant id = form->GetDataSetValue(kModalFormDetail, "ID");
    if (id.IsNullOrEmpty()) return;
    param.SetValue(Trim(TextOf(form->GetDataSetValue(kModalFormDetail, "FullName"))) +
                   Trim(TextOf(form->GetDataSetValue(kModalFormDetail, "OrgName"))));
    param.SetTag(id.AsInt32());
  }
  void GetResult(IParam& param, Variant& result) override {
    result = param.Tag() == -1 ? Variant(std::string()) : Variant(param.Tag());
  }
  void SetValue(IParam& param, Variant& openText) override {
    // The clearing text must match exactly, including case. Other text leaves the tag alone, so
    // the result still names the user chosen last.
    if (TextOf(openText) != "Очистить") return;
    param.SetTag(-1);
    openText = Variant(std::string());
  }
};

// Each event first takes the base's answer and then runs its script, which finds that answer under
// the given name and can replace it.
class TAblParamEventsHandler : public ComImplements<TParamEventsHandler<TAblParamEventsHandler>> {
  using Base = TParamEventsHandler<TAblParamEventsHandler>;

 public:
  static constexpr const char* kInterface = "IAblParamEventsHandler";
  static TAutomationTable<TAblParamEventsHandler>& Extend(TAutomationTable<TAblParamEventsHandler>& table) {
    return table.Member("InitPath", [](TAblParamEventsHandler& self, TAutomationArgs args) { self.InitPath(args[0].AsString()); });
  }

  void InitPath(const std::string& path) {
    // The event name serves as the delegate's event and as the last part of its path: the path "A"
    // gives "A\УстановкаЗначения". The second text names the value the script may give back.
    auto make = [&](const char* event, const char* outputs) {
      return MakeCom<TABLControllerDelegate>(event, outputs, path + "\\" + event);
    };
    editButton_ = make("ВызовСправочника", "");
    setValue_ = make("УстановкаЗначения", "Текст");
    getValue_ = make("ПолучениеЗначения", "Текст");
    getResult_ = make("ПолучениеРезультата", "Результат");
    setCheckState_ = make("УстановкаЗначенияЧек", "Результат");
  }

  void EditButtonClick(IParam& param) override {
    Base::EditButtonClick(param);
    // Run needs a variant to refer to, but with a null name it neither reads nor writes it.
    Variant none;
    Run(editButton_, param, nullptr, none);
  }
  void SetValue(IParam& param, Variant& openText) override {
    Base::SetValue(param, openText);
    Run(setValue_, param, "Текст", openText);
  }
  void GetValue(IParam& param, Variant& openText) override {
    Base::GetValue(param, openText);
    Run(getValue_, param, "Текст", openText);
  }
  void GetResult(IParam& param, Variant& result) override {
    Base::GetResult(param, result);
    Run(getResult_, param, "Результат", result);
  }
  void SetCheckState(IParam& param, Variant& result) override {
    Base::SetCheckState(param, result);
    Run(setCheckState_, param, "Результат", result);
  }

 private:
  // Runs the scripts of `delegate` with "Параметр" and, when `name` is given, the value under it,
  // which comes back into `value`.
  static void Run(const ComPtr<TABLControllerDelegate>& delegate, IParam& param, const char* name, Variant& value) {
    // Until InitPath has been called the delegates are null and the base's answer stands.
    if (!delegate) return;
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(&param)));
    if (name) params->Set_Value(name, value);
    delegate->Perform(params.Get());
    // The value is read back after Perform has returned, so an exception from the script leaves
    // the caller's value unchanged.
    if (name) value = params->Get_Value(name);
  }

  ComPtr<TABLControllerDelegate> editButton_, setValue_, getValue_, getResult_, setCheckState_;
};

template <class T>
ComPtr<IUnknown> MakeHandler() {
  // The cast picks the IDispatch base for the conversion to IUnknown. The new pointer takes its
  // own reference before the temporary from MakeCom is released.
  return ComPtr<IUnknown>(static_cast<IDispatch*>(MakeCom<T>().Get()));
}
}  // namespace

// Each of these calls makes a separate handler without a project; Init has to supply one.
ComPtr<IUnknown> MakeMaskParamEventsHandler() { return MakeHandler<TMaskParamEventsHandler>(); }
ComPtr<IUnknown> MakeStrMaskParamEventsHandler() { return MakeHandler<TStrMaskParamEventsHandler>(); }
ComPtr<IUnknown> MakeEnumParamEventsHandler() { return MakeHandler<TEnumParamEventsHandler>(); }
ComPtr<IUnknown> MakePickListValParamEventsHandler() { return MakeHandler<TPickListValParamEventsHandler>(); }
ComPtr<IUnknown> MakeUserParamEventsHandler() { return MakeHandler<TUserParamEventsHandler>(); }
ComPtr<IUnknown> MakeAblParamEventsHandler() { return MakeHandler<TAblParamEventsHandler>(); }

}  // namespace mv
