/*
 * Adapts the older parameter inspector: the view keeps a list of row adapters, and each adapter
 * reaches its row through a handle. AddParam fills the list, FindParam and DeleteParam search it
 * by the name read from the live row, and DeleteParam announces the removal before the row is
 * freed. An adapter's Finalize deletes its row, whereas the view's Finalize only drops the list,
 * so which of the two runs decides whether rows survive.
 */
#include "ui/layer/adapters/uParamsInspectorView.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "ui/layer/adapters/uParamsRowEvents.h"

namespace mv {

namespace {

// Names handled by the view with plain delegates. The code here fires only the last one, from
// DeleteParam.
constexpr std::string_view kPanelEvents[] = {
    "ДобавлениеПараметра",          "ДобавлениеПараметраСлой",        "ДобавлениеПараметраКлассификатор",
    "ДобавлениеПараметраЦелое",     "ДобавлениеПараметраДробное",     "ДобавлениеПараметраСтрока",
    "ДобавлениеПараметраДата",      "ДобавлениеПараметраФлаг",        "ДобавлениеПараметраПикЛистРасш",
    "ДобавлениеПараметраФлагРасш",  "ДобавлениеПараметраПеречисление", "УдалениеПараметра"};

constexpr TViewEvent kStdEvents[] = {{"ДвойнойКлик", TStdEvent::DblClick},
                                     {"НажатиеКнопкиМыши", TStdEvent::MouseDown},
                                     {"ОтпусканиеКнопкиМыши", TStdEvent::MouseUp},
                                     {"ПеремещениеМыши", TStdEvent::MouseMove}};

// The older row events: all but the check-state query and the collapse.
constexpr int kOlderRowEvents = 11;

// Raises when the object lacks the interface. The callers test for null first, so for them null
// means "none" and not a failed cast.
template <class I>
ComPtr<I> Require(IUnknown* object, const char* name) {
  auto typed = QueryAs<I>(object);
  if (!typed) RaiseInvalidCast(object ? "IUnknown" : "nil", name);
  return typed;
}

}  // namespace

// --- the row adapter ---

TParamsPropertyAdapter::TParamsPropertyAdapter(TParamsProperty& row, ComPtr<IParamBase> parameter,
                                               ComPtr<IViewControl> view)
    : row_(row.ObjectHandle()), parameter_(std::move(parameter)), view_(std::move(view)) {}

// Gives nullptr when the handle no longer resolves, or resolves to something other than a row.
TParamsProperty* TParamsPropertyAdapter::Row() const { return dynamic_cast<TParamsProperty*>(ResolveHandle(row_)); }

TParamsProperty& TParamsPropertyAdapter::LiveRow() const {
  TParamsProperty* row = Row();
  if (!row) RaiseBadHandle(row_);
  return *row;
}

// The handle stops resolving once the row is deleted, so a repeated call finds no row and deletes
// nothing more.
void TParamsPropertyAdapter::Finalize() {
  if (TParamsProperty* row = Row()) row->Inspector().DeleteRow(row);
  TEventedObject::Finalize();
}

// Null clears the parameter. An object of the wrong interface raises before the assignment, so the
// old parameter is kept.
void TParamsPropertyAdapter::SetParameter(IUnknown* parameter) {
  parameter_ = parameter ? Require<IParamBase>(parameter, "IParamBase") : ComPtr<IParamBase>();
}

std::string TParamsPropertyAdapter::MapPropName(const std::string& name) {
  return SameText(name, "Свернуть") ? "Collapsed" : name;
}

// Reading leaves the caller's value: the collapsed flag is listed, not read.
Variant TParamsPropertyAdapter::Get_PropValue(const std::string&) { return Variant(); }

// "Collapsed" raises if the row has been freed; other names go on to the base class untranslated.
void TParamsPropertyAdapter::Set_PropValue(const std::string& name, const Variant& value) {
  if (MapPropName(name) == "Collapsed") return LiveRow().SetCollapsed(value.AsBool());
  TEventedObject::Set_PropValue(name, value);
}

// This list is where the collapsed state can be seen, because Get_PropValue does not return it.
ComPtr<IList> TParamsPropertyAdapter::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  list->Add(MakePropDescription("Свернуть", pkBoolean, Variant(LiveRow().Collapsed())));
  return list;
}

// Searching only the first 11 entries keeps the index valid as an event number for the full table
// while hiding the later events: index 10 is the last accepted. Both an unlisted name and a
// refused Bind fall back to the base class.
ComPtr<IControllerDelegate> TParamsPropertyAdapter::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, std::span(kParamsRowEvents).first(kOlderRowEvents));
  if (event < 0) return TEventedObject::CreateDelegateForEvent(eventName);
  auto wrapper = MakeCom<TParamsRowEventWrapper>(std::string(kParamsRowEvents[event]), TRowEventDialect::Older);
  if (!TParamsRowEventWrapper::Bind(wrapper, LiveRow(), event)) return TEventedObject::CreateDelegateForEvent(eventName);
  return wrapper;
}

ComPtr<IList> TParamsPropertyAdapter::EnumConnectionPoints() {
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), std::span(kParamsRowEvents).first(kOlderRowEvents));
}

// --- the view ---

TParamsObjectInspectorView::TParamsObjectInspectorView(TControl* control, bool owns)
    : ComImplements(control, owns), parameters_(MakeCom<TArrayList>()) {
  // The order matters: the last setFocus wins, so the editor must come after the inspector. A row
  // without an editor leaves the focus on the inspector itself.
  Inspector().OnPropertyFocus = [](TParamsObjectInspector& inspector, TParamsProperty& row) {
    inspector.Widget()->setFocus();
    if (QWidget* editor = row.Editor()) editor->setFocus();
  };
}

std::string TParamsObjectInspectorView::MapPropName(const std::string& name) {
  return MapThroughTable(name, std::initializer_list<std::string_view>{"ТолькоЧтение", "Опции", "РазмерРазделителя"},
                         std::initializer_list<std::string_view>{"ReadOnly", "Options", "SplitSize"});
}

std::span<const TViewEvent> TParamsObjectInspectorView::Events() const { return kStdEvents; }

// Panel events are looked up first; the mouse events from kStdEvents are left to the base class.
ComPtr<IControllerDelegate> TParamsObjectInspectorView::CreateDelegateForEvent(const std::string& eventName) {
  const int event = IndexOfString(eventName, kPanelEvents);
  if (event < 0) return TStdEventsView::CreateDelegateForEvent(eventName);
  return MakeCom<TDirectControllerDelegate>(std::string(kPanelEvents[event]), 1);
}

ComPtr<IList> TParamsObjectInspectorView::EnumConnectionPoints() {
  return AppendEventNames(TStdEventsView::EnumConnectionPoints(), kPanelEvents);
}

// Clearing the list only drops references and does not run the adapters' Finalize, which is what
// deletes a row. An adapter still held elsewhere goes on reaching its row by handle.
void TParamsObjectInspectorView::Finalize() {
  // The rows stay with the control: the adapters go without freeing them.
  parameters_->Clear();
  TStdEventsView::Finalize();
}

// The interface checks come first, so a wrong parameter or view raises with `adapter` and the list
// unchanged.
void TParamsObjectInspectorView::AddParam(TParamsProperty& row, IUnknown* parameter,
                                          ComPtr<IParamsPropertyItf>& adapter, IUnknown* view) {
  auto made = MakeCom<TParamsPropertyAdapter>(
      row, parameter ? Require<IParamBase>(parameter, "IParamBase") : ComPtr<IParamBase>(),
      view ? Require<IViewControl>(view, "IViewControl") : ComPtr<IViewControl>());
  // Set before the list is touched, so the caller holds the adapter even if Add throws.
  adapter = ComPtr<IParamsPropertyItf>(made);
  try {
    parameters_->Add(adapter);
  } catch (const std::exception&) {
    throw EBaseException("TParamsObjectInspectorView", "AddParamtoList: не могу добавить параметр в список" + row.Name(),
                         "AddParam");
  }
}

// Entries without IParamsPropertyItf are skipped. The adapters passed on the way need live rows,
// because GetName raises for a freed one.
ComPtr<IParamsPropertyItf> TParamsObjectInspectorView::FindParam(const std::string& name) {
  for (int32_t i = 0; i < parameters_->Size(); ++i) {
    auto adapter = QueryAs<IParamsPropertyItf>(parameters_->Get(i).Get());
    if (adapter && adapter->GetName() == name) return adapter;
  }
  return {};
}

// Matching ignores case, unlike FindParam: with rows "Width" and "width" in that order,
// FindParam("width") gives the second, while DeleteParam("width") removes the first.
bool TParamsObjectInspectorView::DeleteParam(const std::string& name) {
  for (int32_t i = 0; i < parameters_->Size(); ++i) {
    auto adapter = QueryAs<IParamsPropertyItf>(parameters_->Get(i).Get());
    if (!adapter || !SameText(adapter->GetName(), name)) continue;
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(adapter)));
    // Fired while the row still exists, so a handler can read its name and value through the
    // adapter.
    FireEvent("УдалениеПараметра", params.Get());
    // Frees the row. The local `adapter` reference keeps the adapter itself alive until after it
    // has left the list.
    adapter->Finalize();
    parameters_->Delete(i);
    return true;
  }
  return false;
}

}  // namespace mv
