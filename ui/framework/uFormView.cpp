/*
 * Adapts a form to metadata that addresses it by Russian names. Property names are first mapped to
 * internal ones, which the getter and setter then compare; event names are looked up in a table
 * whose index becomes a TFormEvent, and that value decides which handler of the form is bound.
 * Several tables are therefore matched purely by position and must change together. Names and
 * events not handled here go to the base view classes.
 */
#include "ui/framework/uFormView.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "ui/framework/uBorderLayout.h"
#include "ui/layer/adapters/uStdEventFilter.h"

namespace mv {

namespace {

// Paired by index with kEnglishProps: "Высота" at index 3 maps to "Height". An entry added to one
// table needs its partner at the same place in the other.
constexpr std::string_view kRussianProps[] = {"Заголовок", "Представление", "ПозицияНаЭкране",
                                              "Высота",    "Ширина",        "МодальныйРезультат"};
constexpr std::string_view kEnglishProps[] = {"Caption", "Control", "Position", "Height", "Width", "ModalResult"};

// The index is cast straight to TPosition, so the order must follow that enumeration;
// "ЦентрЭкрана" sets the value 4.
constexpr std::string_view kPositions[] = {"Разработка",           "ПоУмолчанию",
                                           "ПоУмолчаниюТолькоПозиция", "ПоУмолчаниюТолькоРазмер",
                                           "ЦентрЭкрана",          "ЦентрРабочегоСтола",
                                           "ПоЦентруГлавнойФормы", "ПоЦентруФормыВладельца"};

// The form's listing gives its caption and content under this kind.
constexpr auto kFormValueKind = static_cast<PropKind>(6);

// Values are the indices of kEvents: "СкрытиеФормы" is entry 10 there and Hide is 10 here.
// Inserting an event in only one of the two shifts the meaning of those after it.
enum class TFormEvent {
  Click, MouseDown, MouseUp, MouseMove, KeyUp, KeyDown, KeyPress, DblClick, ContextPopup, Change, Hide, Show, Close,
  Activate, CanResize, CloseQuery, AlignPosition, Create, Destroy, Deactivate, MouseWheel, MouseWheelDown,
  MouseWheelUp, Paint, Resize
};

// These texts are lookup keys, so a changed spelling stops metadata that uses the present one from
// finding its event.
constexpr std::string_view kEvents[] = {
    "Клик",           "НажатиеКнопкиМыши", "ОтпусканиеКнопкиМыши",        "ПеремещениеМыши",  "ОтпусканиеКнопки",
    "НажатиеКнопки",  "ПечатьСимвола",     "ДвойнойКлик",                 "ВызовМеню",        "Изменение",
    "СкрытиеФормы",   "ОтображениеФормы",  "ЗакрытиеФормы",               "ПолучениеФокуса",  "ВозможностьИмененияРазмеров",
    "ЗапросНаЗакрытие", "ИзменениеРазмеровЭлементов", "ПриСоздании",      "ПриУдалении",      "ПотереяФокуса",
    "КолесоМыши",     "НажатиеНаКолесоМыши", "ОтпусканиеКолесаМыши",      "Отрисовка",        "ИзменениеРазмеров"};

// The standard input events of the form's table.
bool StdEventOf(TFormEvent event, TStdEvent& input) {
  // On false, input is left as it was, so callers must test the answer before using it.
  switch (event) {
    case TFormEvent::Click: input = TStdEvent::Click; return true;
    case TFormEvent::MouseDown: input = TStdEvent::MouseDown; return true;
    case TFormEvent::MouseUp: input = TStdEvent::MouseUp; return true;
    case TFormEvent::MouseMove: input = TStdEvent::MouseMove; return true;
    case TFormEvent::KeyUp: input = TStdEvent::KeyUp; return true;
    case TFormEvent::KeyDown: input = TStdEvent::KeyDown; return true;
    case TFormEvent::KeyPress: input = TStdEvent::KeyPress; return true;
    case TFormEvent::DblClick: input = TStdEvent::DblClick; return true;
    case TFormEvent::ContextPopup: input = TStdEvent::ContextPopup; return true;
    default: return false;
  }
}

// The form's own handler an event binds; nullptr for events the form does not have.
std::function<void(TForm&)>* NotifyHandlerOf(TForm& form, TFormEvent event) {
  // Answers the address of the form's own member, so the caller can assign through it; it is valid
  // only while the form lives.
  switch (event) {
    case TFormEvent::Hide: return &form.OnHide;
    case TFormEvent::Show: return &form.OnShow;
    case TFormEvent::Activate: return &form.OnActivate;
    case TFormEvent::Deactivate: return &form.OnDeactivate;
    case TFormEvent::Destroy: return &form.OnDestroy;
    case TFormEvent::Resize: return &form.OnResize;
    default: return nullptr;
  }
}

// Events in this group have a name in the table but no binding in this class; the base view is
// asked for their delegate.
bool IsBaseEvent(TFormEvent event) {
  switch (event) {
    case TFormEvent::Change:
    case TFormEvent::CanResize:
    case TFormEvent::AlignPosition:
    case TFormEvent::MouseWheel:
    case TFormEvent::MouseWheelDown:
    case TFormEvent::MouseWheelUp:
    case TFormEvent::Paint: return true;
    default: return false;
  }
}

}  // namespace

TFormView::TFormView(TControl* control, bool owns) : ComImplements(control, owns) {
  // Set during construction, so a form view has a layout manager before views are added to it.
  Set_LayoutManager(MakeCom<TBorderLayout>());
}

std::string TFormView::MapPropName(const std::string& name) {
  const int index = IndexOfString(name, kRussianProps);
  return index >= 0 ? std::string(kEnglishProps[index]) : TControlCompositeView::MapPropName(name);
}

TControl* TFormView::Content() const {
  // If several children bear the mark, the first in the form's control order wins.
  for (TControl* child : Form().Controls())
    if (child->Tag() == kFormContentTag) return child;
  return nullptr;
}

Variant TFormView::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  if (mapped == "Caption") return Variant(Form().Caption().toStdString());
  if (mapped == "Control") {
    TControl* content = Content();
    return Variant(content ? content->ObjectHandle() : int32_t{0});
  }
  if (mapped == "ModalResult") return Variant(int32_t{Form().ModalResult()});
  // Position, height and width have no branch above, so reading them is left to the base view,
  // which gets the original name.
  return TControlCompositeView::Get_PropValue(name);
}

void TFormView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  TForm& form = Form();
  if (mapped == "Caption") return form.SetCaption(QString::fromStdString(value.AsString()));
  if (mapped == "Control") {
    // The type is tested before conversion, so text, null or another non-integer value is ignored
    // instead of raising.
    if (value.Type() != VarType::Int32 && value.Type() != VarType::Int64) return;
    if (auto* control = ObjectOfHandle<TControl>(LiveHandleOfValue(value), "TControl")) {
      control->SetParent(&form);
      // The mark is what lets Content() find this control again; being a child of the form is not
      // enough.
      control->SetTag(kFormContentTag);
    }
    return;
  }
  if (mapped == "Position") {
    // An unknown text gives a negative index, which must not reach the cast.
    const int index = IndexOfString(value.AsString(), kPositions);
    if (index >= 0) form.SetPosition(static_cast<TPosition>(index));
    return;
  }
  // SetBounds takes all four values, so the others are passed back as they are: writing height 400
  // to an 800 by 600 form gives 800 by 400.
  if (mapped == "Height") return form.SetBounds(form.Left(), form.Top(), form.Width(), value.AsInt32());
  if (mapped == "Width") return form.SetBounds(form.Left(), form.Top(), value.AsInt32(), form.Height());
  TControlView::Set_PropValue(name, value);
}

ComPtr<IList> TFormView::EnumProps() {
  ComPtr<IList> list = TControlCompositeView::EnumProps();
  // The values are read now, so the list describes the form at the time of the call.
  list->Add(MakePropDescription("Заголовок", kFormValueKind, Get_PropValue("Caption")));
  list->Add(MakePropDescription("Представление", kFormValueKind, Get_PropValue("Control")));
  list->Add(MakePropDescription("МодальныйРезультат", pkInteger, Get_PropValue("ModalResult")));
  return list;
}

ComPtr<IControllerDelegate> TFormView::CreateDelegateForEvent(const std::string& eventName) {
  const int index = IndexOfString(eventName, kEvents);
  // The negative index is tested first, so only a valid one is cast to an event.
  if (index < 0 || IsBaseEvent(static_cast<TFormEvent>(index)))
    return TControlCompositeView::CreateDelegateForEvent(eventName);
  const auto event = static_cast<TFormEvent>(index);
  // Each call makes a new wrapper. The handlers below capture it by value, so the form keeps it
  // alive, and assigning a handler drops the one bound before.
  auto wrapper = MakeCom<TDelegateStdEventWrapper>(std::string(kEvents[index]));
  TForm& form = Form();
  TStdEvent input{};
  if (StdEventOf(event, input)) {
    BindStdEvent(form, input, wrapper);
  } else if (std::function<void(TForm&)>* handler = NotifyHandlerOf(form, event)) {
    *handler = [wrapper](TForm& sender) { wrapper->NotifyEventConnector(&sender); };
  } else if (event == TFormEvent::Close) {
    // The connecter takes the action as an int, so it goes through a local copy; without the
    // assignment back, the controller's choice would not reach the form.
    form.OnClose = [wrapper](TForm& sender, TCloseAction& action) {
      int code = action;
      wrapper->FormCloseEventConnecter(&sender, code);
      action = static_cast<TCloseAction>(code);
    };
  } else if (event == TFormEvent::CloseQuery) {
    // Passed on by reference, so the controller can refuse the closing directly.
    form.OnCloseQuery = [wrapper](TForm& sender, bool& canClose) { wrapper->FormCloseQueryEventConnecter(&sender, canClose); };
  }
  // "ПриСоздании" matches none of the branches and arrives here with its wrapper unbound.
  return wrapper;
}

ComPtr<IList> TFormView::EnumConnectionPoints() {
  // Adds the whole table, including the events whose delegates come from the base view.
  return AppendEventNames(TControlCompositeView::EnumConnectionPoints(), kEvents);
}

}  // namespace mv
