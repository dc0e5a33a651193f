#pragma once
// The base of every view adapter: TControlView wraps one control as a view (IView, IViewControl,
// IObjectPropsAccessor) and is an evented object whose events controllers connect to.
//
// Properties. An adapter maps its Russian names to English ones (MapPropName) and answers its
// own names itself; every other name comes here: the base maps it through the adapter's
// MapPropName and reads or writes the control's published property of that name (the control
// class's table, uPublishedProps.h). A name in no table raises
// "Свойство \"<name>\" не найдено у <class>".
//
// Object references in parameters and property values are object handles (uObjectHandles.h),
// never addresses: an unknown or dead handle raises "Неверная ссылка на объект: <handle>".
//
// Layout. A view is also its control's layout control (ILayoutControl), so layout managers place
// views; a composite view over a windowed control is a layout container (its manager places its
// controls), the control source of its child views' controls by child name, and the storage of
// the controls a layout made for it. Naming a view (SetInternalObjectName) names its control with
// the transliterated name, as layouts name controls.
//
// Events. The standard wrapper (TDelegateStdEventWrapper) is a delegate whose connectors become
// a control's handlers; they give the listeners the names of ViewParam below. A view binds at
// most one handler to each control event.
//
// Threads: the GUI thread.

#include <QPointer>
#include <string>

#include "platform/orvanta/uControllerDelegate.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/controls/uControls.h"
#include "platform/controls/uLayoutControls.h"

namespace mv {

// The parameter names the standard connectors pass.
namespace ViewParam {
inline constexpr const char* Object = "Объект";
inline constexpr const char* Button = "Кнопка";
inline constexpr const char* X = "X";
inline constexpr const char* Y = "Y";
inline constexpr const char* Key = "Клавиша";
inline constexpr const char* Shift = "Shift";
inline constexpr const char* Source = "Источник";
inline constexpr const char* State = "Состояние";
inline constexpr const char* Accept = "Принять";
inline constexpr const char* Handled = "Обработано";
inline constexpr const char* CloseAction = "Действие";
inline constexpr const char* CanClose = "МожноЗакрыть";
}  // namespace ViewParam

// The control behind a view.
struct IViewControl : virtual IUnknown {
  MV_INTERFACE("{B0C6E2B4-6A57-4F0E-9D61-3E1A4F0C2D77}", IUnknown);
  // nullptr once the control is gone.
  virtual TControl* GetControl() = 0;
};

// The object behind a handle, of class T. Raises "Неверная ссылка на объект: <handle>" for an
// unknown or dead handle and the invalid-cast error for an object of another class; 0 gives
// nullptr.
template <class T>
T* ObjectOfHandle(int64_t handle, const char* className);
void RaiseBadHandle(int64_t handle);
// The object handle a property value carries: 0 for Null or empty.
int64_t HandleOfValue(const Variant& value);
// The same, raising "Неверная ссылка на объект" for a handle of no live object.
int64_t LiveHandleOfValue(const Variant& value);
void RaiseInvalidCast(const std::string& actual, const std::string& wanted);

// Refreshing a view refreshes its control (TControl::Refresh); a view whose control is gone has
// nothing to refresh.
class TControlView
    : public ComImplements<TEventedObject, IView, IViewControl, ILayoutControl, IControlLayoutControl, IRefreshable> {
 public:
  // `owns`: the view deletes the control's widget when it goes.
  TControlView(TControl* control, bool owns);
  ~TControlView() override;

  // IViewControl / IView
  TControl* GetControl() override { return control_; }
  void SetInternalObjectName(const std::string& name) override;
  int32_t Get_ControlHandle() override { return control_ ? control_->ObjectHandle() : 0; }
  // IRefreshable
  void Refresh() override {
    if (control_) control_->Refresh();
  }
  // The control as its class; the invalid-cast error for another class, and an error once the
  // control is gone.
  template <class T>
  T& ControlAs(const char* className) const;

  // Published properties of the control under the mapped name.
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  std::string GetClass() override { return ClassName(); }

  // ILayoutControl, over the control's layout wrapper.
  std::string Get_Name() override { return layout_->Get_Name(); }
  TDimension& Get_MinimumSize() override { return layout_->Get_MinimumSize(); }
  TDimension& Get_MaximumSize() override { return layout_->Get_MaximumSize(); }
  TDimension& Get_PreferredSize() override { return layout_->Get_PreferredSize(); }
  double Get_AlignmentX() override { return layout_->Get_AlignmentX(); }
  double Get_AlignmentY() override { return layout_->Get_AlignmentY(); }
  void Set_AlignmentX(double value) override { layout_->Set_AlignmentX(value); }
  void Set_AlignmentY(double value) override { layout_->Set_AlignmentY(value); }
  bool Get_Visible() override { return layout_->Get_Visible(); }
  TDimension Get_Size() override { return layout_->Get_Size(); }
  void SetSize(int32_t width, int32_t height) override { layout_->SetSize(width, height); }

 protected:
  // The name at `index` of `english`, when `name` is found in `russian` (any letter case); else
  // the name unchanged. Adapters' MapPropName use it over their tables.
  static std::string MapThroughTable(const std::string& name, std::span<const std::string_view> russian,
                                     std::span<const std::string_view> english);
  // The view's own parameter collection for an event: "Объект" = the control's handle.
  ComPtr<IParamValues> EventParams(TControl* sender = nullptr);
  TControl* RequireControl() const;

 private:
  QPointer<TControl> control_;
  bool owns_;

 protected:
  // A layout container for a windowed control, else a layout control; it never owns the control.
  ComPtr<TLayoutControl> layout_;
};

// A view that holds named child views.
class TControlCompositeView
    : public ComImplements<TControlView, ICompositeView, ILayoutContainer, ILayoutControlSource, IControlStorage> {
 public:
  using ComImplements::ComImplements;
  // Lets the layout manager go first: the areas of an area manager empty themselves into the
  // view they were declared on.
  ~TControlCompositeView() override;
  void AddView(const std::string& name, ComPtr<IView> view) override { PutView(name, std::move(view), true); }
  void PlaceView(const std::string& name, ComPtr<IView> view) override { PutView(name, std::move(view), false); }
  ComPtr<IView> GetView(const std::string& name) override { return QueryAs<IView>(children_->Get(name).Get()); }
  void RemoveView(IView* view) override;

  // Lets go of every child and finalizes, once each, those the view owns: their controllers may
  // hold this view back (a tool bar's buttons clicking into it), and nested composites let go of
  // theirs in turn. The children are taken out first, so a cycle back here finds none.
  void Finalize() override;

  // "ChildViews" and "Элемент" are the child views by name (IInterfaceMap), so object paths step
  // into them ("Элемент[Кнопка]"); other names are the control's.
  Variant Get_PropValue(const std::string& name) override;

  // ILayoutContainer: nothing happens (and no manager is kept) over a control that is not windowed.
  void AddLayoutControl(ILayoutControl* control) override;
  void RemoveLayoutControl(ILayoutControl* control) override;
  void DoLayout() override;
  ComPtr<ILayoutManager> Get_LayoutManager() override;
  void Set_LayoutManager(ComPtr<ILayoutManager> manager) override;
  TComponentOrientation Get_ComponentOrientation() override;

  // ILayoutControlSource: the control of the child view of that name, and the child view itself.
  TControl* GetControl(const std::string& name, const std::string& controlClass) override;
  ComPtr<ILayoutControl> GetLayoutControl(const std::string& name, const std::string& controlClass) override;
  TControl* GetControl() override { return TControlView::GetControl(); }

  // IControlStorage.
  void AddControl(TControl* control) override;
  TControl* FindControl(const std::string& name) override;

 private:
  TLayoutContainer* Container() const { return dynamic_cast<TLayoutContainer*>(layout_.Get()); }
  void PutView(const std::string& name, ComPtr<IView> view, bool owned);

  ComPtr<TInterfaceMap> children_ = MakeCom<TInterfaceMap>();
  // The children held without ownership (PlaceView); every entry is among children_.
  std::vector<IView*> placed_;
  std::vector<QPointer<TControl>> stored_;
};

// The delegate of one control event, with the connectors that turn the control's handler
// arguments into parameters; listeners run on one parameter collection.
class TDelegateStdEventWrapper : public ComImplements<TDirectControllerDelegate> {
 public:
  TDelegateStdEventWrapper(std::string eventName) : ComImplements(std::move(eventName), 1) {}
  // "Объект".
  void NotifyEventConnector(TControl* sender);
  // "Объект", "Кнопка" (0 left, 1 right, 2 middle), "Shift", "X", "Y".
  void MouseEventConnector(TControl* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
  // "Объект", "Shift", "X", "Y".
  void MouseMoveEventConnector(TControl* sender, Qt::KeyboardModifiers shift, QPoint at);
  // "Объект", "Клавиша" (virtual-key code, read back: 0 swallows the key), "Shift".
  void KeyEventConnector(TControl* sender, int& key, Qt::KeyboardModifiers shift);
  // "Объект", "Клавиша" (the typed character as text, read back: empty swallows it).
  void KeyPressEventConnector(TControl* sender, QString& key);
  // "Объект", "Хинт" (read back).
  void HintShow(TControl* sender, QString& hint);
  // "Объект", "X", "Y", "Обработано" (false; read back: true keeps the control's own menu away).
  void ContextPopupEventConnector(TControl* sender, QPoint at, bool& handled);
  // "Объект", "Источник" (the dragged control's handle, 0 for a drag from elsewhere), "X", "Y",
  // "Состояние" (0 entering, 1 leaving, 2 moving), "Принять" (read back into `accept`).
  void DragOverEventConnector(TControl* sender, TControl* source, QPoint at, int state, bool& accept);
  // "Объект", "Источник", "X", "Y".
  void DragDropEventConnector(TControl* sender, TControl* source, QPoint at);
  // "Объект", "Действие" (a TCloseAction of uForm.h; read back: 0 keeps the form open).
  void FormCloseEventConnecter(TControl* sender, int& action);
  // "Объект", "МожноЗакрыть" (true; read back: false keeps the form open).
  void FormCloseQueryEventConnecter(TControl* sender, bool& canClose);
};

// The Shift set as the integer the connectors pass: 1 Shift, 2 Alt, 4 Ctrl.
int32_t ShiftStateOf(Qt::KeyboardModifiers modifiers);

// --- templates ---

template <class T>
T* ObjectOfHandle(int64_t handle, const char* className) {
  if (handle == 0) return nullptr;
  HandleOwner* object = ResolveHandle(handle);
  if (!object) RaiseBadHandle(handle);
  T* typed = dynamic_cast<T*>(object);
  if (!typed) RaiseInvalidCast(typeid(*object).name(), className);
  return typed;
}

template <class T>
T& TControlView::ControlAs(const char* className) const {
  TControl* control = RequireControl();
  T* typed = dynamic_cast<T*>(control);
  if (!typed) RaiseInvalidCast(control->ClassName(), className);
  return *typed;
}

}  // namespace mv
