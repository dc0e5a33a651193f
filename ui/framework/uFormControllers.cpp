/*
 * Implements the script operations on user interfaces and their forms: creating, showing,
 * captioning, closing with a result, attaching aspects and replacing hints. Each controller checks
 * its parameters, reaches the view or control behind the interface it was given, and writes any
 * answer into the same parameter set. Connecting and disconnecting aspects form a pair: the list
 * the first writes is what the second expects. The controllers declare no fields of their own, so
 * what passes between calls travels in the parameters.
 */
#include "ui/framework/uFormControllers.h"

#include <array>
#include <string_view>

#include "engine/components/uObjectPaths.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "ui/layer/registration/uLayerModalForm.h"

namespace mv {

namespace {

// The control of a view, or nullptr when the view has none.
TControl* ControlOfView(IUnknown* view) {
  // Empty has two causes: the view does not offer IViewControl, or it does but holds no control.
  // Callers that treat these differently query IViewControl themselves first.
  auto viewControl = QueryAs<IViewControl>(view);
  return viewControl ? viewControl->GetControl() : nullptr;
}

TForm& FormOf(TControl& control) {
  auto* form = dynamic_cast<TForm*>(&control);
  if (!form) RaiseInvalidCast(control.ClassName(), "TForm");
  return *form;
}

// Holds the interface in a layer modal form while it is shown.
class TShownInterface {
 public:
  // For a form that is not a TLayerModalForm the cast gives null, and both constructor and
  // destructor do nothing.
  TShownInterface(TControl& control, IUserInterface* ui) : form_(dynamic_cast<TLayerModalForm*>(&control)) {
    if (form_) form_->SetUserInterface(ComPtr<IUserInterface>(ui));
  }
  // Clearing in the destructor releases the interface also when ShowModal raises.
  ~TShownInterface() {
    if (form_) form_->SetUserInterface(nullptr);
  }
  TShownInterface(const TShownInterface&) = delete;
  TShownInterface& operator=(const TShownInterface&) = delete;

 private:
  // A QPointer becomes null if the form is destroyed while it is shown, so the destructor then
  // skips it.
  QPointer<TLayerModalForm> form_;
};

// The modal result a word stands for.
int32_t ModalResultOf(const std::string& word) {
  // The order is the value: the result is the index plus one, so "Отмена" at index 1 gives 2 and
  // "Нет" at index 6 gives 7. Reordering the words changes the results.
  static constexpr std::array<std::string_view, 7> kWords = {"ОК", "Отмена", "Прервать", "Повторить",
                                                              "Игнорировать", "Да", "Нет"};
  for (size_t i = 0; i < kWords.size(); ++i)
    if (word == kWords[i]) return static_cast<int32_t>(i) + 1;
  throw EBaseException("TReturnModalResult", "Неверное значение для свойства \"МодальныйРезультат\": " + word);
}

// The text form of a value: an object's ToString.
std::string TextOf(const Variant& value) {
  // An interface value that is not an IObject, or is empty, gives "" rather than going through
  // AsString.
  if (auto object = QueryAs<IObject>(value.IfUnknown())) return object->ToString();
  return value.IsUnknown() ? std::string() : value.AsString();
}

// A missing property list counts as not having the property, and entries that are not parameter
// sets are skipped.
bool HasProperty(IObjectPropsAccessor& accessor, const char* name) {
  ComPtr<IList> props = accessor.EnumPropsList();
  for (int32_t i = 0; props && i < props->Size(); ++i)
    if (auto prop = QueryAs<IParamValues>(props->Get(i)))
      if (SameText(prop->Get_AsString(AccPropParams::Name), name)) return true;
  return false;
}

// The view's own description: its property "Описание" where it has one.
std::string DescriptionOf(IObjectPropsAccessor& accessor) {
  // The listing is consulted first so that GetPropValue is not asked for a property the view does
  // not list.
  return HasProperty(accessor, "Описание") ? accessor.GetPropValue("Описание").AsString() : std::string();
}

void SetHint(IObjectPropsAccessor& accessor, const std::string& hint) {
  accessor.SetPropValue("Hint", Variant(hint));
  if (HasProperty(accessor, "ShowHint")) accessor.SetPropValue("ShowHint", Variant(true));
}

}  // namespace

void TShowModalForm::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Форма"});
  auto ui = SupportsOrRaise<IUserInterface>(params->Get_Value("Форма").AsUnknown().Get(), "IUserInterface");
  ComPtr<IUnknown> view = ui->GetView();
  // A view without IViewControl ends the call quietly with no result written, while one that
  // offers it but holds no control raises a cast error below.
  if (!QueryAs<IViewControl>(view.Get())) return;
  TControl* control = ControlOfView(view.Get());
  if (!control) RaiseInvalidCast("nil", "TForm");
  TForm& form = FormOf(*control);
  // Must stay a named local: it holds the interface in the form until ShowModal has returned and
  // the result is stored.
  TShownInterface shown(form, ui.Get());
  params->Set_AsInteger("МодальныйРезультат", form.ShowModal());
}

void TInterfaceCreate::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяИнтерфейса"});
  const std::string name = params->Get_AsString("ИмяИнтерфейса");
  // Stays empty without "Параметры"; a value that is present but of another kind raises instead of
  // being dropped.
  ComPtr<IParamValues> creation;
  if (params->HasValue("Параметры"))
    creation = SupportsOrRaise<IParamValues>(params->Get_Value("Параметры").AsUnknown().Get(), "IParamValues");
  auto ui = CreateObjectAs<IUserInterface>(name, creation.Get());
  if (!ui) throw EBaseException(ClassName(), "Интерфейс с именем \"" + name + "\" не зарегистрирован");
  params->Set_AsItf("Представление", ui);
}

void TSetFormCaption::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Форма", "Заголовок"});
  const Variant given = params->Get_Value("Форма");
  ComPtr<IUnknown> view;
  // An interface is tried first; if it yields no view, the given object itself is tried as a view.
  if (auto ui = QueryAs<IUserInterface>(given.IfUnknown())) view = ui->GetView();
  if (!view) view = QueryAs<IView>(given.IfUnknown());
  if (!view) throw EBaseException(ClassName(), "Не могу установить заголовок формы: " + TextOf(given));
  if (!QueryAs<IViewControl>(view.Get())) return;
  // A null control also makes the cast null, so a view control holding nothing raises the same
  // error as one that is not a form.
  auto* form = dynamic_cast<TForm*>(ControlOfView(view.Get()));
  if (!form) throw EBaseException(ClassName(), "Переданный параметр \"Форма\" не является потомком класса TForm");
  form->SetCaption(QString::fromStdString(params->Get_AsString("Заголовок")));
}

void TAspectConnection::Execute(IParamValues* params) {
  // Tested before the required parameters, so without an aspect list even "Интерфейс" may be
  // missing and no answer is written.
  if (!params->HasValue("СписокАспектов")) return;
  CheckRequiredParams(ClassName(), params, {"СписокАспектов", "Интерфейс"});
  const std::vector<std::string> names = ReadCommaList(params->Get_AsString("СписокАспектов"));
  ComPtr<IList> connected;
  // For an empty text the list stays null, and that null is what the answer receives.
  if (!names.empty()) connected = MakeCom<TArrayList>();
  // The aspects connected so far are answered even when a later one fails.
  struct TAnswer {
    IParamValues* params;
    ComPtr<IList>& list;
    // Runs on normal exit and on an exception alike. It holds the list by reference, so it writes
    // the aspects added up to that moment.
    ~TAnswer() { params->Set_AsItf("СписокПодключенныхАспектов", list); }
  } answer{params, connected};
  for (const std::string& name : names) {
    auto aspect = CreateObjectAs<IObjectsBind>(name);
    if (!aspect) throw EBaseException(ClassName(), "Не могу создать аспект \"" + name + "\"");
    // The interface is handed over before Connect, so the aspect already has its object when it
    // connects.
    aspect->Set_Obj("Объект", QueryAs<IObject>(params->Get_Value("Интерфейс").IfUnknown()));
    aspect->Connect();
    // Added only after Connect has returned. With "A,B,C" and B failing to connect, the answer
    // holds A alone and C is not created.
    connected->Add(aspect);
  }
}

void TAspectDisconnection::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СписокПодключенныхАспектов"});
  // A value that is not a list gives null here, and the loop does not run.
  auto aspects = QueryAs<IList>(params->Get_Value("СписокПодключенныхАспектов").IfUnknown());
  for (int32_t i = 0; aspects && i < aspects->Size(); ++i) {
    auto aspect = SupportsOrRaise<IObjectsBind>(aspects->Get(i).Get(), "IAspect");
    // Each aspect is disconnected before it is finalised, while it is still usable.
    aspect->Disconnect();
    aspect->Finalize();
  }
}

void TReturnModalResult::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "МодальныйРезультат"});
  auto view = SupportsOrRaise<IView>(params->Get_Value("Представление").AsUnknown().Get(), "IView");
  if (!QueryAs<IViewControl>(view.Get())) return;
  // Climbs to the outermost parent, so a view nested in panels still reaches its form: button,
  // panel, form ends at the form.
  TControl* top = ControlOfView(view.Get());
  while (top && top->Parent()) top = top->Parent();
  // Converted before the form is tested, so an unknown word raises even when the topmost control
  // is no form.
  const int32_t result = ModalResultOf(params->Get_AsString("МодальныйРезультат"));
  if (auto* form = dynamic_cast<TForm*>(top)) form->SetModalResult(result);
}

void TInterfaceReplaceHints::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Форма"});
  // Without "Обратить" the flag is false, which selects descriptions rather than names.
  const bool names = params->HasValue("Обратить") && params->Get_AsBoolean("Обратить");
  const Variant formValue = params->Get_Value("Форма");
  // Only composite views have children to walk; for anything else the call does nothing.
  if (!QueryAs<ICompositeView>(formValue.IfUnknown())) return;
  auto children = QueryAs<IInterfaceMap>(GetValueByPath(formValue, "ChildViews").IfUnknown());
  for (int32_t i = 0; children && i < children->Count(); ++i) {
    ComPtr<IUnknown> child = children->Value(i);
    if (QueryAs<ICompositeView>(child.Get())) {
      // The recursive call reads its input from parameters, so each nested composite gets a fresh
      // set with itself as "Форма" and the same flag. The caller's set stays unchanged.
      auto nested = MakeCom<TParamValues>();
      nested->Set_AsItf("Форма", child);
      nested->Set_AsBoolean("Обратить", names);
      Execute(nested.Get());
    } else if (!QueryAs<IViewControl>(child.Get())) {
      // Children that are neither composite nor backed by a control get no hint. A composite falls
      // through after its recursion and gets its own.
      continue;
    }
    auto accessor = QueryAs<IObjectPropsAccessor>(child.Get());
    if (!accessor) continue;
    if (names) {
      SetHint(*accessor, QueryAs<IObject>(child.Get())->GetInternalObjectName());
    } else if (std::string description = DescriptionOf(*accessor); !description.empty()) {
      SetHint(*accessor, description);
    }
  }
}

// Registers one instance per name, and callers of that name share it, so per-call state must stay
// in locals or parameters.
void RegisterFormControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Интерфейсы.МодальнаяФорма.ПоказатьФормуМодально", MakeCom<TShowModalForm>());
  registrator->RegisterInstance("Платформа.Интерфейсы.СоздатьИнтерфейсПоИмени", MakeCom<TInterfaceCreate>());
  registrator->RegisterInstance("Платформа.Интерфейсы.МодальнаяФорма.УстановитьЗаголовокФормы",
                                MakeCom<TSetFormCaption>());
  registrator->RegisterInstance("Платформа.Интерфейсы.ПодключитьАспекты", MakeCom<TAspectConnection>());
  registrator->RegisterInstance("Платформа.Интерфейсы.ОтключитьАспекты", MakeCom<TAspectDisconnection>());
  registrator->RegisterInstance("Платформа.Интерфейсы.МодальнаяФорма.УстановитьМодальныйРезультат",
                                MakeCom<TReturnModalResult>());
  registrator->RegisterInstance("Платформа.Интерфейсы.ЗаменитьХинтыНаИмена", MakeCom<TInterfaceReplaceHints>());
}

}  // namespace mv
