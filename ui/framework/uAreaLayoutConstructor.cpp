/*
 * Fills a container from a layout description and puts an area manager in front when the
 * description holds area items. FillContainer picks the way and sets current_; the base class then
 * does the filling, with FillItem and AddToContainer overridden to use current_. That field is set
 * just for the time of such a filling.
 */
#include "ui/framework/uAreaLayoutConstructor.h"

#include <vector>

namespace mv {

namespace {

// `path`: the descriptions searched into, outermost first; one met again is a cycle.
bool HasAreaItems(ILayoutDescription* description, std::vector<ILayoutDescription*>& path) {
  if (!description) return false;
  for (ILayoutDescription* searched : path)
    if (SameObject(searched, description)) RaiseLayoutNestingError(path.front());
  // The limit is tested before the push, so the path never holds more than kMaxLayoutNesting
  // descriptions.
  if (static_cast<int>(path.size()) >= kMaxLayoutNesting) RaiseLayoutNestingError(path.front());
  path.push_back(description);
  ComPtr<ILayoutDescriptionItemList> items = description->Get_Items();
  bool found = false;
  for (int32_t i = 0; !found && items && i < items->Count(); ++i) {
    ComPtr<ILayoutDescriptionItem> item = items->Item(i);
    if (QueryAs<ILayoutDescriptionArea>(item))
      found = true;
    else if (auto container = QueryAs<ILayoutDescriptionContainer>(item))
      found = HasAreaItems(container->Get_LayoutDescription().Get(), path);
  }
  // Leaving a description takes it off the path, so one used by two sibling containers is not
  // mistaken for a cycle.
  path.pop_back();
  return found;
}

}  // namespace

bool HasAreaItems(ILayoutDescription* description) {
  std::vector<ILayoutDescription*> path;
  return HasAreaItems(description, path);
}

void TAreaLayoutConstructor::FillContainer(ILayoutContainer* container, ILayoutDescription* description, bool force) {
  if (!HasAreaItems(description)) {
    TLayoutConstructor::FillContainer(container, description, force);
    return;
  }
  // The destructor empties current_ on an exception too, so a failed filling leaves no manager
  // behind for the next one.
  struct TClear {
    ComPtr<IAreaLayoutManager>& current;
    ~TClear() { current.Reset(); }
  } clear{current_};
  if (!force) current_ = QueryAs<IAreaLayoutManager>(container->Get_LayoutManager());
  if (force || !current_) {
    ComPtr<ILayoutManager> manager = FindLayoutManager(description->Get_LayoutManager());
    manager->SetContextParams(description->Get_LayoutManagerParams());
    auto areas = MakeCom<TAreaLayoutManager>();
    // The parent goes in before the container gets the manager, because without a parent the area
    // manager's layout calls do nothing.
    areas->Set_ParentManager(manager);
    container->Set_LayoutManager(areas);
    current_ = areas;
  }
  FillLayoutContainer(container, description, false);
}

void TAreaLayoutConstructor::FillItem(ILayoutContainer* container, ILayoutDescriptionItem* item) {
  if (auto area = QueryAs<ILayoutDescriptionArea>(item))
    FillAreaItem(container, area.Get());
  else
    TLayoutConstructor::FillItem(container, item);
}

void TAreaLayoutConstructor::FillAreaItem(ILayoutContainer* container, ILayoutDescriptionArea* item) {
  // current_ is set here, since an area item is met just when HasAreaItems found one. Of two items
  // with the same name the later wins, as AddArea removes the earlier.
  current_->AddArea(item->Get_Name(), item->Get_Multiple(), item->Get_LayoutProperties(), container,
                    item->Get_AlignmentX(), item->Get_AlignmentY());
}

void TAreaLayoutConstructor::AddToContainer(ILayoutContainer* container, ILayoutControl* control,
                                            const std::string& properties) {
  container->AddLayoutControl(control);
  ComPtr<ILayoutManager> manager = container->Get_LayoutManager();
  // The area manager would take `properties` for an area name and throw, so its parent gets the
  // control. A nested container with a manager of its own takes the other branch.
  if (current_ && SameObject(manager.Get(), current_.Get()))
    current_->Get_ParentManager()->AddLayoutControl(control, properties);
  else
    manager->AddLayoutControl(control, properties);
}

}  // namespace mv
