/*
 * Lets layout managers size and re-parent controls through interfaces, passing calls on a wrapper
 * to the control behind it while that still lives. A container reaches a child by asking the given
 * layout control for its TControl, and leaves the arranging to its manager. Control sources are
 * kept by name in an interface map.
 */
#include "platform/controls/uLayoutControls.h"

namespace mv {

TControl* ControlOf(ILayoutControl* control) {
  auto holder = QueryAs<IControlLayoutControl>(control);
  return holder ? holder->GetControl() : nullptr;
}

TLayoutControl::TLayoutControl(TControl* control, bool owns) : control_(control), owns_(owns) {
  if (!control) return;
  // Taken once: later resizes show in Get_Size, while the preferred size stays as it is.
  preferred_ = TDimension(control->Width(), control->Height());
  const TSizeConstraints& constraints = control->Constraints();
  minimum_ = TDimension(constraints.minWidth, constraints.minHeight);
}

TLayoutControl::~TLayoutControl() {
  if (owns_ && control_) delete control_->Widget();
}

std::string TLayoutControl::Get_Name() { return control_ ? control_->Name() : std::string(); }

TDimension TLayoutControl::Get_Size() {
  return control_ ? TDimension(control_->Width(), control_->Height()) : TDimension();
}

void TLayoutControl::SetSize(int32_t width, int32_t height) {
  if (control_) control_->SetBounds(control_->Left(), control_->Top(), width, height);
}

TLayoutContainer::~TLayoutContainer() {
  // The move empties manager_ first, so DoLayout does nothing while the manager is released; the
  // base destructor deletes an owned widget only afterwards.
  ComPtr<ILayoutManager> manager = std::move(manager_);
}

void TLayoutContainer::AddLayoutControl(ILayoutControl* control) {
  TControl* child = ControlOf(control);
  if (child && WinControl()) child->SetParent(WinControl());
}

void TLayoutContainer::RemoveLayoutControl(ILayoutControl* control) {
  TControl* child = ControlOf(control);
  // A control that has since moved to another parent is left there.
  if (child && WinControl() && child->Parent() == WinControl()) child->SetParent(nullptr);
}

void TLayoutContainer::DoLayout() {
  if (manager_) manager_->LayoutContainer(this);
}

TComponentOrientation TLayoutContainer::Get_ComponentOrientation() {
  const bool rightToLeft = WinControl() && WinControl()->Widget()->layoutDirection() == Qt::RightToLeft;
  return rightToLeft ? TComponentOrientation::RightToLeft : TComponentOrientation::LeftToRight;
}

void TLayoutControlsManager::RegisterSource(const std::string& name, ComPtr<ILayoutControlSource> source) {
  sources_->Put(name, ComPtr<IUnknown>(source.Get()));
}

ComPtr<ILayoutControlSource> TLayoutControlsManager::FindSource(const std::string& name) {
  // The map holds plain IUnknown, so the source interface is queried again.
  return QueryAs<ILayoutControlSource>(sources_->Get(name));
}

}  // namespace mv
