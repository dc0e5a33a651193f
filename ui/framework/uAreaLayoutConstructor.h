#pragma once
// The layout constructor for descriptions with area items. A description that holds an area
// item anywhere (nested containers included) puts a TAreaLayoutManager in front of the top-level
// container's manager (or reuses the area manager the container has, unless forced); each area
// item declares its area in that one manager, with the container being filled as the area's
// container. Controls added while filling bypass the area manager and go to its parent.
// A description without area items is filled as by TLayoutConstructor.
//
// Errors: those of TLayoutConstructor; the search for area items in a description that contains
// itself raises its nesting error.

#include "ui/framework/uAreaLayoutManager.h"
#include "ui/framework/uLayoutConstructor.h"

namespace mv {

class TAreaLayoutConstructor : public ComImplements<TLayoutConstructor> {
 public:
  using ComImplements::ComImplements;

  void FillContainer(ILayoutContainer* container, ILayoutDescription* description, bool force) override;

 protected:
  void AddToContainer(ILayoutContainer* container, ILayoutControl* control, const std::string& properties) override;
  void FillItem(ILayoutContainer* container, ILayoutDescriptionItem* item) override;
  virtual void FillAreaItem(ILayoutContainer* container, ILayoutDescriptionArea* item);

 private:
  ComPtr<IAreaLayoutManager> current_;
};

// Whether the description, or a container item in it at any depth, holds an area item.
bool HasAreaItems(ILayoutDescription* description);

}  // namespace mv
