/*
 * Walks a layout description and builds the matching tree of layout controls inside a container.
 * FillContainer leads to FillLayoutContainer, which settles the container's manager and passes the
 * items to FillItem one by one; a control item ends there, while a container item comes back to
 * FillLayoutContainer with its own description. The fills under way share filling_, a stack that
 * stops a layout from containing itself or nesting too deep. A factory must be set before a fill
 * that has to choose a manager.
 */
#include "ui/framework/uLayoutConstructor.h"

#include <stdexcept>

#include "platform/orvanta/uLayoutDescriptions.h"

namespace mv {

std::string LayoutNameOf(ILayoutDescription* description) {
  if (auto style = QueryAs<ILayoutStyle>(description)) return style->Get_Name();
  return description ? description->Get_LayoutManager() : std::string();
}

void RaiseLayoutNestingError(ILayoutDescription* layout) {
  throw std::runtime_error("TLayoutConstructor.FillContainer: раскладка \"" + LayoutNameOf(layout) +
                           "\" содержит саму себя или вложена глубже " + std::to_string(kMaxLayoutNesting) +
                           " уровней");
}

void TLayoutConstructor::FillContainer(ILayoutContainer* container, ILayoutDescription* description, bool force) {
  FillLayoutContainer(container, description, force);
}

void TLayoutConstructor::FillLayoutContainer(ILayoutContainer* container, ILayoutDescription* description,
                                             bool force) {
  // Leaves before anything is pushed or changed, so without a description the container keeps its
  // manager even under `force`.
  if (!description) return;
  // Nested fills come back here: a description that contains itself must end in an error.
  if (static_cast<int>(filling_.size()) >= kMaxLayoutNesting) RaiseLayoutNestingError(filling_.front().Get());
  filling_.emplace_back(description);
  // Every control placed would align all those placed before it: the container aligns once, as
  // the fill ends, so a fill takes time in proportion to its items.
  TWinControl* windowed = dynamic_cast<TWinControl*>(ControlOf(container));
  if (windowed) windowed->DisableAlign();
  // The destructor also runs when an item throws, so the stack and the align state are restored at
  // each level as the error passes up. It is declared after the push and DisableAlign because it
  // undoes both.
  struct TPop {
    std::vector<ComPtr<ILayoutDescription>>& filling;
    TWinControl* windowed;
    ~TPop() {
      filling.pop_back();
      if (windowed) windowed->EnableAlign();
    }
  } pop{filling_, windowed};

  // When the container keeps its own manager, the description's manager parameters are not applied
  // either.
  if (force || !container->Get_LayoutManager()) {
    ComPtr<ILayoutManager> manager = FindLayoutManager(description->Get_LayoutManager());
    manager->SetContextParams(description->Get_LayoutManagerParams());
    container->Set_LayoutManager(manager);
  }
  ComPtr<ILayoutDescriptionItemList> items = description->Get_Items();
  const int32_t count = items ? items->Count() : 0;
  for (int32_t i = 0; i < count; ++i) FillItem(container, items->Item(i).Get());
}

void TLayoutConstructor::FillItem(ILayoutContainer* container, ILayoutDescriptionItem* item) {
  // The container test must come first: a container item is also a control item, and the other
  // order would place its control but never fill its contents. An item that answers neither
  // interface is passed over.
  if (auto nested = QueryAs<ILayoutDescriptionContainer>(item))
    FillContainerItem(container, nested.Get());
  else if (auto control = QueryAs<ILayoutDescriptionControl>(item))
    FillControlItem(container, control.Get());
}

void TLayoutConstructor::FillControlItem(ILayoutContainer* container, ILayoutDescriptionControl* item) {
  TControl* control = nullptr;
  ComPtr<ILayoutControl> layoutControl;
  GetControlFormSource(item, control, layoutControl);
  // A wrapper supplied by the source wins; a plain control is wrapped here.
  if (!layoutControl) layoutControl = MakeCom<TLayoutControl>(control, false);
  ApplyItemSizes(layoutControl.Get(), item);
  AddToContainer(container, layoutControl.Get(), item->Get_LayoutProperties());
}

void TLayoutConstructor::FillContainerItem(ILayoutContainer* container, ILayoutDescriptionContainer* item) {
  ComPtr<ILayoutDescription> contents = item->Get_LayoutDescription();
  // Runs before the control is fetched, so a loop raises without placing the repeated container.
  // With A holding B and B holding A, filling_ is [A, B] when B's item names A; the match at A
  // raises the error. Equal descriptions held in different objects are left to the depth limit.
  for (const auto& filling : filling_)
    if (SameObject(filling.Get(), contents.Get())) RaiseLayoutNestingError(filling_.front().Get());
  TControl* control = nullptr;
  ComPtr<ILayoutControl> layoutControl;
  GetControlFormSource(item, control, layoutControl);
  ComPtr<ILayoutContainer> nested;
  // A wrapper that is not a container is not replaced by one made from the control: `nested` stays
  // empty and the error below follows.
  if (layoutControl)
    nested = QueryAs<ILayoutContainer>(layoutControl);
  else if (auto* windowed = dynamic_cast<TWinControl*>(control))
    nested = MakeCom<TLayoutContainer>(windowed, false);
  if (!nested)
    throw std::runtime_error("TLayoutConstructor.FillContainerItem: класс " + item->Get_ControlClass() +
                             " не может являться контейнером");
  ApplyItemSizes(nested.Get(), item);
  AddToContainer(container, nested.Get(), item->Get_LayoutProperties());
  // `force` is true, so a nested container takes the manager of its own description even if it
  // already has one.
  FillLayoutContainer(nested.Get(), contents.Get(), true);
}

void TLayoutConstructor::GetControlFormSource(ILayoutDescriptionControl* item, TControl*& control,
                                              ComPtr<ILayoutControl>& layoutControl) {
  const std::string sourceName = item->Get_Source();
  ComPtr<ILayoutControlSource> source;
  // A constructor without sources ends in the same error as an unknown source name. After a normal
  // return `control` is set, while `layoutControl` may be empty and the callers must handle that.
  if (sources_) source = sources_->FindSource(sourceName);
  if (!source)
    throw std::runtime_error("TLayoutConstructor.GetControlFormSource: неизвестный источник элементов управления: " +
                             sourceName);
  const std::string name = item->Get_Name(), controlClass = item->Get_ControlClass();
  control = source->GetControl(name, controlClass);
  if (!control)
    throw std::runtime_error("TLayoutConstructor.GetControlFormSource: не удалось получить элемент управления " +
                             name + " из источника " + sourceName);
  layoutControl = source->GetLayoutControl(name, controlClass);
}

void TLayoutConstructor::ApplyItemSizes(ILayoutControl* control, ILayoutDescriptionItem* item) {
  // Works on the control's own dimension, one side at a time: height 20 with width -1 sets the
  // height and leaves the width as it was. Zero counts as a given size.
  auto apply = [](TDimension& size, int32_t height, int32_t width) {
    if (height >= 0) size.Set_Height(height);
    if (width >= 0) size.Set_Width(width);
  };
  apply(control->Get_MinimumSize(), item->Get_MinHeight(), item->Get_MinWidth());
  apply(control->Get_MaximumSize(), item->Get_MaxHeight(), item->Get_MaxWidth());
  apply(control->Get_PreferredSize(), item->Get_PreferredHeight(), item->Get_PreferredWidth());
  if (item->Get_AlignmentX() > -1) control->Set_AlignmentX(item->Get_AlignmentX());
  if (item->Get_AlignmentY() > -1) control->Set_AlignmentY(item->Get_AlignmentY());
}

ComPtr<ILayoutManager> TLayoutConstructor::FindLayoutManager(const std::string& name) {
  return factory_->GetLayoutManager(name);
}

void TLayoutConstructor::AddToContainer(ILayoutContainer* container, ILayoutControl* control,
                                        const std::string& properties) {
  container->AddLayoutControl(control);
  // Needs a manager in the container; FillLayoutContainer sees to that before it walks the items.
  container->Get_LayoutManager()->AddLayoutControl(control, properties);
}

}  // namespace mv
