/*
 * Wraps a control so that other code can reach its properties, layout and events by name. A
 * property read or write maps the name, finds it in the control's published table and calls the
 * getter or setter stored there. The composite view adds a map of named children and a list of
 * those it holds without owning, and Finalize needs both to choose which children to finalize.
 * Event connectors pack handler arguments into a fresh parameter collection, run the listeners
 * through Perform, and copy answers back into arguments passed by reference.
 */
#include "platform/controls/uControlView.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uTransliterate.h"

namespace mv {

void RaiseBadHandle(int64_t handle) {
  throw EBaseException("TControlView", "Неверная ссылка на объект: " + std::to_string(handle), "ObjectOfHandle");
}

int64_t HandleOfValue(const Variant& value) { return value.IsNullOrEmpty() ? 0 : value.AsInt64(); }

int64_t LiveHandleOfValue(const Variant& value) {
  const int64_t handle = HandleOfValue(value);
  // Zero means "no object" and passes unchecked; only a non-zero handle has to resolve.
  if (handle != 0 && !ResolveHandle(handle)) RaiseBadHandle(handle);
  return handle;
}

void RaiseInvalidCast(const std::string& actual, const std::string& wanted) {
  throw EBaseException("TControlView", "Неверное приведение типа: " + actual + " не является " + wanted, "ControlAs");
}

TControlView::TControlView(TControl* control, bool owns) : control_(control), owns_(owns) {
  // The choice made here is final: Container() later finds the container by dynamic_cast, and over
  // a control that is not windowed it gives null, which turns the composite's layout calls into
  // no-ops. The static_cast relies on IsWindowed being true only for a TWinControl.
  if (control && control->IsWindowed()) layout_ = MakeCom<TLayoutContainer>(static_cast<TWinControl*>(control), false);
  else layout_ = MakeCom<TLayoutControl>(control, false);
}

void TControlView::SetInternalObjectName(const std::string& name) {
  TEventedObject::SetInternalObjectName(name);
  if (control_) control_->SetName(TransliterateText(name));
}

TControlView::~TControlView() {
  // control_ is a QPointer and reads null once the control has been destroyed elsewhere, so an
  // owning view then has nothing left to delete.
  if (owns_ && control_) delete control_->Widget();
}

TControl* TControlView::RequireControl() const {
  if (!control_) throw EBaseException("TControlView", "Элемент управления представления уничтожен", "GetControl");
  return control_;
}

std::string TControlView::MapThroughTable(const std::string& name, std::span<const std::string_view> russian,
                                          std::span<const std::string_view> english) {
  const int index = IndexOfString(name, russian);
  // The second bound covers an `english` table shorter than `russian`: a name found past its end
  // is returned unchanged, like one not found at all.
  return index >= 0 && index < static_cast<int>(english.size()) ? std::string(english[index]) : name;
}

Variant TControlView::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  TControl* control = RequireControl();
  const TPublishedProp* prop = control->Published().Find(mapped);
  // The message carries the name the caller wrote, not the mapped one, so it can be found in the
  // caller's own text.
  if (!prop)
    throw EBaseException(ClassName(), "Свойство \"" + name + "\" не найдено у " + control->ClassName(), "Get_PropValue");
  return prop->get(*control);
}

void TControlView::Set_PropValue(const std::string& name, const Variant& value) {
  const std::string mapped = MapPropName(name);
  TControl* control = RequireControl();
  const TPublishedProp* prop = control->Published().Find(mapped);
  if (!prop)
    throw EBaseException(ClassName(), "Свойство \"" + name + "\" не найдено у " + control->ClassName(), "Set_PropValue");
  // An empty setter marks a read-only property. It is tested apart from the lookup, so the caller
  // learns that the name exists but cannot be written.
  if (!prop->set)
    throw EBaseException(ClassName(), "Свойство \"" + name + "\" только для чтения", "Set_PropValue");
  prop->set(*control, value);
}

ComPtr<IList> TControlView::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  // With the control gone the list holds just the base class's properties; unlike Get_PropValue,
  // this does not raise. Each getter runs here, so the descriptions carry the values of this
  // moment.
  if (TControl* control = control_)
    for (const TPublishedProp* prop : control->Published().All())
      list->Add(MakePropDescription(prop->name, prop->kind, prop->get(*control)));
  return list;
}

ComPtr<IParamValues> TControlView::EventParams(TControl* sender) {
  auto params = MakeCom<TParamValues>();
  // An explicit sender wins over the view's own control; with neither, the handle is 0.
  TControl* object = sender ? sender : control_.data();
  params->Set_Value(ViewParam::Object, Variant(object ? object->ObjectHandle() : 0));
  return params;
}

// --- the composite view ---

namespace {

bool Holds(const std::vector<IView*>& views, IView* view) { return std::ranges::find(views, view) != views.end(); }

}  // namespace

// The manager has to go in this body, while children_ and placed_ still exist: members are
// destroyed only after it ends, and areas emptying themselves call back into this view.
TControlCompositeView::~TControlCompositeView() { Set_LayoutManager({}); }

void TControlCompositeView::PutView(const std::string& name, ComPtr<IView> view, bool owned) {
  // Taken before the move below empties `view`; from here on it serves as an address to compare.
  IView* added = view.Get();
  children_->Put(name, std::move(view));
  // Clearing the old mark first lets the latest call decide ownership: a view placed under "a" and
  // then added under "a" becomes owned.
  std::erase(placed_, added);
  if (!owned && added) placed_.push_back(added);
  // A replaced child may have been a placed one: keep only views still held.
  std::erase_if(placed_, [this](IView* placed) {
    // Example: `v` is placed under "a", then `w` is added under "a". The map no longer holds `v`,
    // so its raw pointer is dropped here; left behind, it could match a later view created at the
    // same address and keep that one from being finalized.
    for (int32_t i = 0; i < children_->Count(); ++i)
      if (QueryAs<IView>(children_->Value(i).Get()).Get() == placed) return false;
    return true;
  });
}

void TControlCompositeView::RemoveView(IView* view) {
  // Runs from the end because a removal shifts the entries after it. The loop does not stop at the
  // first match, so a view held under several names loses them all.
  for (int32_t i = children_->Count() - 1; i >= 0; --i)
    if (QueryAs<IView>(children_->Value(i).Get()).Get() == view) children_->Remove(children_->Key(i));
  // The removals above may have released the last reference, so `view` is used only as an address
  // here.
  std::erase(placed_, view);
}

void TControlCompositeView::Finalize() {
  // A new empty map takes the old one's place because other methods use children_ without a null
  // check. The local reference keeps the children alive until this method returns.
  ComPtr<TInterfaceMap> children = std::exchange(children_, MakeCom<TInterfaceMap>());
  const std::vector<IView*> placed = std::exchange(placed_, {});
  std::vector<IView*> finalized;
  for (int32_t i = 0; i < children->Count(); ++i) {
    ComPtr<IView> child = QueryAs<IView>(children->Value(i).Get());
    // Skips values that are no view, children held without ownership, and a child already
    // finalized under another name.
    if (!child || Holds(placed, child.Get()) || Holds(finalized, child.Get())) continue;
    finalized.push_back(child.Get());
    child->Finalize();
  }
  // The base comes last, so children that call back while finalizing meet a view that has not yet
  // been through its own base finalization.
  TControlView::Finalize();
}

Variant TControlCompositeView::Get_PropValue(const std::string& name) {
  // These two names are answered before the control is asked for, so they work even after it is
  // gone.
  if (SameText(name, "ChildViews") || SameText(name, "Элемент")) return Variant(ComPtr<IUnknown>(children_));
  return TControlView::Get_PropValue(name);
}

void TControlCompositeView::AddLayoutControl(ILayoutControl* control) {
  if (TLayoutContainer* container = Container()) container->AddLayoutControl(control);
}

void TControlCompositeView::RemoveLayoutControl(ILayoutControl* control) {
  if (TLayoutContainer* container = Container()) container->RemoveLayoutControl(control);
}

void TControlCompositeView::DoLayout() {
  if (TLayoutContainer* container = Container()) container->DoLayout();
}

ComPtr<ILayoutManager> TControlCompositeView::Get_LayoutManager() {
  TLayoutContainer* container = Container();
  return container ? container->Get_LayoutManager() : ComPtr<ILayoutManager>();
}

void TControlCompositeView::Set_LayoutManager(ComPtr<ILayoutManager> manager) {
  if (TLayoutContainer* container = Container()) container->Set_LayoutManager(std::move(manager));
}

TComponentOrientation TControlCompositeView::Get_ComponentOrientation() {
  TLayoutContainer* container = Container();
  return container ? container->Get_ComponentOrientation() : TComponentOrientation::LeftToRight;
}

// The class argument is ignored: the child's name alone decides.
TControl* TControlCompositeView::GetControl(const std::string& name, const std::string&) {
  auto child = GetView(name).As<IViewControl>();
  return child ? child->GetControl() : nullptr;
}

ComPtr<ILayoutControl> TControlCompositeView::GetLayoutControl(const std::string& name, const std::string&) {
  return GetView(name).As<ILayoutControl>();
}

void TControlCompositeView::AddControl(TControl* control) {
  // Stored as a QPointer, so the list does not own the control and an entry turns null when the
  // control is destroyed.
  if (control) stored_.emplace_back(control);
}

TControl* TControlCompositeView::FindControl(const std::string& name) {
  // Dead entries are skipped, and among controls of the same name the one stored first wins. The
  // comparison is exact, letter case included.
  for (const QPointer<TControl>& control : stored_)
    if (control && control->Name() == name) return control;
  return nullptr;
}

// --- the standard wrapper ---

int32_t ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  // The bits add up: Ctrl with Shift gives 4 | 1 = 5.
  return ((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::AltModifier) ? 2 : 0) |
         ((modifiers & Qt::ControlModifier) ? 4 : 0);
}

namespace {

ComPtr<TParamValues> SenderParams(TControl* sender) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(ViewParam::Object, Variant(sender ? sender->ObjectHandle() : 0));
  return params;
}

int32_t ButtonNumber(Qt::MouseButton button) {
  // Buttons other than right and middle, side buttons included, are reported as 0, the same as
  // left.
  if (button == Qt::RightButton) return 1;
  return button == Qt::MiddleButton ? 2 : 0;
}

}  // namespace

void TDelegateStdEventWrapper::NotifyEventConnector(TControl* sender) { Perform(SenderParams(sender).Get()); }

void TDelegateStdEventWrapper::MouseEventConnector(TControl* sender, Qt::MouseButton button,
                                                   Qt::KeyboardModifiers shift, QPoint at) {
  auto params = SenderParams(sender);
  params->Set_AsInteger(ViewParam::Button, ButtonNumber(button));
  params->Set_AsInteger(ViewParam::Shift, ShiftStateOf(shift));
  params->Set_AsInteger(ViewParam::X, at.x());
  params->Set_AsInteger(ViewParam::Y, at.y());
  Perform(params.Get());
}

void TDelegateStdEventWrapper::MouseMoveEventConnector(TControl* sender, Qt::KeyboardModifiers shift, QPoint at) {
  auto params = SenderParams(sender);
  params->Set_AsInteger(ViewParam::Shift, ShiftStateOf(shift));
  params->Set_AsInteger(ViewParam::X, at.x());
  params->Set_AsInteger(ViewParam::Y, at.y());
  Perform(params.Get());
}

void TDelegateStdEventWrapper::KeyEventConnector(TControl* sender, int& key, Qt::KeyboardModifiers shift) {
  auto params = SenderParams(sender);
  params->Set_AsInteger(ViewParam::Key, key);
  params->Set_AsInteger(ViewParam::Shift, ShiftStateOf(shift));
  Perform(params.Get());
  // The value is read back only after Perform has returned. If a listener removed the parameter,
  // HasValue is false and the caller's key stays as it was.
  if (params->HasValue(ViewParam::Key)) key = params->Get_AsInteger(ViewParam::Key);
}

void TDelegateStdEventWrapper::KeyPressEventConnector(TControl* sender, QString& key) {
  auto params = SenderParams(sender);
  // Both conversions use UTF-8, so a Cyrillic character survives the trip to the listeners and
  // back.
  params->Set_AsString(ViewParam::Key, key.toStdString());
  Perform(params.Get());
  if (params->HasValue(ViewParam::Key)) key = QString::fromStdString(params->Get_AsString(ViewParam::Key));
}

void TDelegateStdEventWrapper::ContextPopupEventConnector(TControl* sender, QPoint at, bool& handled) {
  auto params = SenderParams(sender);
  params->Set_AsInteger(ViewParam::X, at.x());
  params->Set_AsInteger(ViewParam::Y, at.y());
  // The incoming value is passed in first, so when no listener changes it the caller gets its own
  // value back.
  params->Set_AsBoolean(ViewParam::Handled, handled);
  Perform(params.Get());
  if (params->HasValue(ViewParam::Handled)) handled = params->Get_AsBoolean(ViewParam::Handled);
}

void TDelegateStdEventWrapper::DragOverEventConnector(TControl* sender, TControl* source, QPoint at, int state,
                                                      bool& accept) {
  auto params = SenderParams(sender);
  // A drag that did not start from a control has no source, and listeners see handle 0.
  params->Set_AsInteger(ViewParam::Source, source ? source->ObjectHandle() : 0);
  params->Set_AsInteger(ViewParam::X, at.x());
  params->Set_AsInteger(ViewParam::Y, at.y());
  params->Set_AsInteger(ViewParam::State, state);
  params->Set_AsBoolean(ViewParam::Accept, accept);
  Perform(params.Get());
  // Listeners share one collection, so the last one to write the answer decides what is read here.
  if (params->HasValue(ViewParam::Accept)) accept = params->Get_AsBoolean(ViewParam::Accept);
}

void TDelegateStdEventWrapper::DragDropEventConnector(TControl* sender, TControl* source, QPoint at) {
  auto params = SenderParams(sender);
  params->Set_AsInteger(ViewParam::Source, source ? source->ObjectHandle() : 0);
  params->Set_AsInteger(ViewParam::X, at.x());
  params->Set_AsInteger(ViewParam::Y, at.y());
  Perform(params.Get());
}

void TDelegateStdEventWrapper::FormCloseEventConnecter(TControl* sender, int& action) {
  auto params = SenderParams(sender);
  // The proposed action goes in as the starting value, so a form whose listeners leave it alone
  // closes the way it was going to.
  params->Set_AsInteger(ViewParam::CloseAction, action);
  Perform(params.Get());
  if (params->HasValue(ViewParam::CloseAction)) action = params->Get_AsInteger(ViewParam::CloseAction);
}

void TDelegateStdEventWrapper::FormCloseQueryEventConnecter(TControl* sender, bool& canClose) {
  auto params = SenderParams(sender);
  params->Set_AsBoolean(ViewParam::CanClose, canClose);
  Perform(params.Get());
  if (params->HasValue(ViewParam::CanClose)) canClose = params->Get_AsBoolean(ViewParam::CanClose);
}

void TDelegateStdEventWrapper::HintShow(TControl* sender, QString& hint) {
  auto params = SenderParams(sender);
  // This name is written out here instead of coming from ViewParam; the two reads below must keep
  // the same spelling, or the listener's text would not reach `hint`.
  params->Set_AsString("Хинт", hint.toStdString());
  Perform(params.Get());
  if (params->HasValue("Хинт")) hint = QString::fromStdString(params->Get_AsString("Хинт"));
}

}  // namespace mv
