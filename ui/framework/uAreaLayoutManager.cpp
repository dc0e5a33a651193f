/*
 * Routes controls into named areas of a layout. TParentLayoutManager passes the general layout
 * calls on to a parent manager, and TAreaLayoutManager adds the areas: the constraint given with a
 * control is an area's name, not layout properties. The area found puts the control into its
 * container and hands it to its receiver, the manager that really places it, with the properties
 * declared for the area. The parent has to be set before areas are added, because AddArea fixes
 * the receiver at that moment.
 */
#include "ui/framework/uAreaLayoutManager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/belmaro/uText.h"

namespace mv {

// --- TParentLayoutManager ---

double TParentLayoutManager::GetLayoutAlignmentX(ILayoutContainer* container) {
  // Without a parent the alignment is the middle, 0.5, and the size queries below give no value.
  return parent_ ? parent_->GetLayoutAlignmentX(container) : 0.5;
}

double TParentLayoutManager::GetLayoutAlignmentY(ILayoutContainer* container) {
  return parent_ ? parent_->GetLayoutAlignmentY(container) : 0.5;
}

void TParentLayoutManager::ClearLayout(ILayoutContainer* container) {
  if (parent_) parent_->ClearLayout(container);
}

std::optional<TDimension> TParentLayoutManager::MinimumLayoutSize(ILayoutContainer* container) {
  return parent_ ? parent_->MinimumLayoutSize(container) : std::nullopt;
}

std::optional<TDimension> TParentLayoutManager::PreferredLayoutSize(ILayoutContainer* container) {
  return parent_ ? parent_->PreferredLayoutSize(container) : std::nullopt;
}

std::optional<TDimension> TParentLayoutManager::MaximumLayoutSize(ILayoutContainer* container) {
  return parent_ ? parent_->MaximumLayoutSize(container) : std::nullopt;
}

void TParentLayoutManager::LayoutContainer(ILayoutContainer* container) {
  if (parent_) parent_->LayoutContainer(container);
}

// --- TLayoutArea ---

TLayoutArea::TLayoutArea(std::string name, ComPtr<ILayoutManager> receiver, ILayoutContainer* container,
                         std::string layoutProperties, bool multiple)
    : name_(std::move(name)),
      layoutProperties_(std::move(layoutProperties)),
      receiver_(std::move(receiver)),
      container_(container),
      multiple_(multiple) {}

// Destroying an area takes its controls off the container and lays it out again, so the container
// must still be usable then.
TLayoutArea::~TLayoutArea() { Clear(); }

// An area that is not multiple gives up its present control first. Additions above 0 are written
// into the control itself: alignment 0.5 with an addition of 0.25 becomes 0.75. The layout runs
// last, when container and receiver both know the control.
void TLayoutArea::Add(ILayoutControl* control) {
  if (!multiple_) Clear();
  if (additionX_ > 0) control->Set_AlignmentX(control->Get_AlignmentX() + additionX_);
  if (additionY_ > 0) control->Set_AlignmentY(control->Get_AlignmentY() + additionY_);
  container_->AddLayoutControl(control);
  if (receiver_) receiver_->AddLayoutControl(control, layoutProperties_);
  controls_->Add(ComPtr<IUnknown>(control));
  container_->DoLayout();
}

// False tells the manager that the control is not in this area, so it goes on to the next.
bool TLayoutArea::Remove(ILayoutControl* control) {
  const int32_t index = controls_->IndexOf(control);
  if (index < 0) return false;
  RemoveAt(index);
  return true;
}

// Removing from the end leaves the indexes of the remaining controls unchanged; the container is
// laid out after each removal.
void TLayoutArea::Clear() {
  while (controls_->Size() > 0) RemoveAt(controls_->Size() - 1);
}

void TLayoutArea::RemoveAt(int32_t index) {
  auto control = QueryAs<ILayoutControl>(controls_->Get(index));
  container_->RemoveLayoutControl(control.Get());
  if (receiver_) receiver_->RemoveLayoutControl(control.Get());
  controls_->Delete(index);
  container_->DoLayout();
}

// --- TAreaLayoutManager ---

TAreaLayoutManager::~TAreaLayoutManager() = default;

std::vector<std::unique_ptr<TLayoutArea>>::iterator TAreaLayoutManager::Find(const std::string& name) {
  return std::find_if(areas_.begin(), areas_.end(), [&](const auto& area) { return SameText(area->Name(), name); });
}

void TAreaLayoutManager::AddLayoutControl(ILayoutControl* control, const std::string& constraint) {
  auto area = Find(constraint);
  if (area == areas_.end())
    throw std::runtime_error("TAreaLayoutManager.AddLayoutControl: не найдена область с именем: " + constraint);
  (*area)->Add(control);
}

void TAreaLayoutManager::RemoveLayoutControl(ILayoutControl* control) {
  for (auto& area : areas_)
    if (area->Remove(control)) return;
}

// The areas lose their controls but stay declared, so they can be filled again by name. Every area
// is emptied, whichever container it belongs to; `container` matters just to the parent.
void TAreaLayoutManager::ClearLayout(ILayoutContainer* container) {
  TParentLayoutManager::ClearLayout(container);
  for (auto& area : areas_) area->Clear();
}

// The copy carries over neither the parent nor the areas.
ComPtr<ILayoutManager> TAreaLayoutManager::CreateCopy() { return MakeCom<TAreaLayoutManager>(); }

void TAreaLayoutManager::AddArea(const std::string& name, bool multiple, const std::string& layoutProperties,
                                 ILayoutContainer* container, double alignmentX, double alignmentY) {
  // An area declared again under its name replaces the old one, whose controls leave their
  // container at this point.
  RemoveArea(name);
  ComPtr<ILayoutManager> current = container->Get_LayoutManager();
  // If this manager were the receiver, the area's layout properties would come back to
  // AddLayoutControl as an area name. The parent stands in for it; a nested container's own
  // manager is used as it is.
  ComPtr<ILayoutManager> receiver =
      SameObject(current.Get(), static_cast<ILayoutManager*>(this)) ? Get_ParentManager() : current;
  auto area = std::make_unique<TLayoutArea>(name, receiver, container, layoutProperties, multiple);
  area->SetAlignmentAdditions(alignmentX, alignmentY);
  areas_.push_back(std::move(area));
}

void TAreaLayoutManager::RemoveArea(const std::string& name) {
  auto area = Find(name);
  if (area != areas_.end()) areas_.erase(area);
}

// --- TLayoutDescriptionArea ---

ComPtr<IObject> TLayoutDescriptionArea::Clone() {
  auto copy = MakeCom<TLayoutDescriptionArea>();
  copy->Assign(this, true);
  return ComPtr<IObject>(static_cast<IObject*>(copy.Get()));
}

void TLayoutDescriptionArea::Assign(ILayoutDescriptionItem* source, bool deep) {
  TLayoutDescriptionItem::Assign(source, deep);
  // A source that is not an area has no such flag, so the present value stays.
  if (auto area = QueryAs<ILayoutDescriptionArea>(source)) multiple_ = area->Get_Multiple();
}

}  // namespace mv
