/*
 * Keeps object references in a list of slots that the constructor fills once, so their names and
 * order stay fixed. Get_Obj, Set_Obj and property access all look names up through FindSlot,
 * without regard to case. On a miss, Slot raises an exception, while property access falls back to
 * the base class.
 */
#include "platform/orvanta/uObjectsBind.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

TAbstractObjectsBind::TAbstractObjectsBind(const TBindObjectNames& names) {
  for (const auto& name : names) slots_.emplace_back(name, nullptr);
}

// The pointer leads into slots_, which does not grow after construction, so it stays valid while
// the bind lives.
ComPtr<IObject>* TAbstractObjectsBind::FindSlot(const std::string& name) {
  for (auto& [slotName, object] : slots_)
    if (SameText(slotName, name)) return &object;
  return nullptr;
}

ComPtr<IObject>& TAbstractObjectsBind::Slot(const std::string& name) {
  if (ComPtr<IObject>* slot = FindSlot(name)) return *slot;
  throw EIllegalArgumentException(ClassName(), "Объект \"" + name + "\" не входит в соединение", "Get_Obj");
}

void TAbstractObjectsBind::Clear() {
  // Must come before the reset, so that a DoDisconnect override can still reach the objects.
  Disconnect();
  for (auto& [name, object] : slots_) object.Reset();
}

void TAbstractObjectsBind::Finalize() {
  // Unlike Clear, this releases the references without running DoDisconnect.
  for (auto& [name, object] : slots_) object.Reset();
  TEventedObject::Finalize();
}

Variant TAbstractObjectsBind::Get_PropValue(const std::string& name) {
  if (ComPtr<IObject>* slot = FindSlot(name)) return *slot ? Variant(*slot) : Variant::Null();
  return TEventedObject::Get_PropValue(name);
}

void TAbstractObjectsBind::Set_PropValue(const std::string& name, const Variant& value) {
  // A value that holds no interface empties the slot.
  if (ComPtr<IObject>* slot = FindSlot(name)) {
    *slot = value.IsUnknown() ? value.AsInterface<IObject>() : nullptr;
    return;
  }
  TEventedObject::Set_PropValue(name, value);
}

ComPtr<IList> TAbstractObjectsBind::EnumProps() {
  auto list = TEventedObject::EnumProps();
  for (const auto& [name, object] : slots_)
    list->Add(MakePropDescription(name, pkObject, object ? Variant(object) : Variant::Null()));
  return list;
}

TBindObjectNames TAbstractObjectsBind::ObjectNames() const {
  TBindObjectNames names;
  for (const auto& [name, object] : slots_) names.push_back(name);
  return names;
}

}  // namespace mv
