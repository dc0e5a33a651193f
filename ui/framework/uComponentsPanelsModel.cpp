/*
 * Gives panels and groups their by-name property access over plain item lists. Reads and writes
 * look an item up by name; a write checks the value first, then replaces the match or appends, and
 * only a group announces an appended item with an event. Property and event descriptions extend
 * the lists of the base classes, so that the items appear beside the object's own entries.
 */
#include "ui/framework/uComponentsPanelsModel.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

namespace {

// The position of the first item named `name` (any letter case), -1 when none.
template <class I>
int32_t IndexOfNamed(IList& items, const std::string& name) {
  for (int32_t i = 0; i < items.Size(); ++i)
    if (auto item = QueryAs<I>(items.Get(i)); item && SameText(item->GetName(), name)) return i;
  return -1;
}

template <class I>
Variant ItemValue(IList& items, const std::string& name) {
  const int32_t index = IndexOfNamed<I>(items, name);
  return index < 0 ? Variant::Null() : Variant(items.Get(index));
}

// The item a property value carries; anything else is refused before the list changes.
template <class I>
ComPtr<I> ItemOfValue(const std::string& sender, const Variant& value) {
  // Null is refused like any other non-interface value, so writing Null to a name does not remove
  // its item.
  ComPtr<I> item = value.Type() == VarType::Unknown ? value.AsInterface<I>() : nullptr;
  if (!item) throw EBaseException(sender, "Не верный тип свойства.", "Установка свойства");
  return item;
}

// Replaces the item of that name in place; false when there is none.
template <class I>
bool ReplaceNamed(IList& items, const std::string& name, const ComPtr<I>& item) {
  const int32_t index = IndexOfNamed<I>(items, name);
  if (index < 0) return false;
  items.Set(index, ComPtr<IUnknown>(item.Get()));
  return true;
}

// The object's own property descriptions, then one object property per item.
template <class I>
ComPtr<IList> DescriptionsWithItems(ComPtr<IList> own, IList& items) {
  // The base's list is extended in place; a null one is first replaced by a new list.
  if (!own) own = MakeCom<TArrayList>();
  for (int32_t i = 0; i < items.Size(); ++i)
    if (auto item = QueryAs<I>(items.Get(i)))
      own->Add(MakePropDescription(item->GetName(), pkObject, Variant(items.Get(i))));
  return own;
}

}  // namespace

ComPtr<IControllerDelegate> TComponentsPanelElement::CreateDelegateForEvent(const std::string& eventName) {
  return MakeCom<TDirectControllerDelegate>(eventName, 1);
}

// --- a panel ---

Variant TComponentsPanel::Get_PropValue(const std::string& name) {
  return ItemValue<IComponentsPanelElement>(*elements_, name);
}

void TComponentsPanel::Set_PropValue(const std::string& name, const Variant& value) {
  auto element = ItemOfValue<IComponentsPanelElement>(ClassName(), value);
  // The lookup uses the property name, not the element's own: an element named "B" written to "A"
  // takes over A's place and from then on is found as "B".
  if (!ReplaceNamed(*elements_, name, element)) elements_->Add(ComPtr<IUnknown>(element.Get()));
}

ComPtr<IList> TComponentsPanel::EnumProps() {
  return DescriptionsWithItems<IComponentsPanelElement>(TBaseObject::EnumProps(), *elements_);
}

// --- a group ---

Variant TComponentsPanels::Get_PropValue(const std::string& name) { return ItemValue<IComponentsPanel>(*panels_, name); }

void TComponentsPanels::Set_PropValue(const std::string& name, const Variant& value) {
  auto panel = ItemOfValue<IComponentsPanel>(ClassName(), value);
  if (ReplaceNamed(*panels_, name, panel)) return;
  // The panel joins the list before the event is fired, so handlers can already find it through
  // the group; a replacement has returned above without an event.
  panels_->Add(ComPtr<IUnknown>(panel.Get()));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Модель", Variant(ComPtr<IComponentsPanels>(this)));
  params->Set_Value("Панель", Variant(panel));
  FireEvent(kAfterPanelInsertEvent, params.Get());
}

ComPtr<IList> TComponentsPanels::EnumProps() {
  return DescriptionsWithItems<IComponentsPanel>(TEventedObject::EnumProps(), *panels_);
}

ComPtr<IList> TComponentsPanels::EnumConnectionPoints() {
  ComPtr<IList> points = TEventedObject::EnumConnectionPoints();
  auto setup = MakeCom<TParamValues>();
  setup->Set_Value("Name", std::string(kButtonSetupEvent));
  points->Add(ComPtr<IUnknown>(setup.Get()));
  return points;
}

ComPtr<IControllerDelegate> TComponentsPanels::CreateDelegateForEvent(const std::string& eventName) {
  // The name matches in any letter case; other events, "ПослеВставки" among them, are left to the
  // base class.
  if (SameText(eventName, kButtonSetupEvent)) return MakeCom<TDirectControllerDelegate>(eventName, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

}  // namespace mv
