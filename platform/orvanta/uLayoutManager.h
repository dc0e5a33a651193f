#pragma once
// The base of layout managers: keeps the context parameters a layout description hands to its
// manager ("name=value" items separated by ";", names compared without regard to case) and
// answers the container's own wishes where a manager has nothing better. Subclasses place the
// controls (AddLayoutControl, RemoveLayoutControl, LayoutContainer, CreateCopy).

#include <string>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uLayoutItf.h"

namespace mv {

class TLayoutManager : public ComImplements<TBaseObject, ILayoutManager> {
 public:
  // The container's own alignment, and its own minimum, preferred and maximum sizes.
  double GetLayoutAlignmentX(ILayoutContainer* container) override { return container->Get_AlignmentX(); }
  double GetLayoutAlignmentY(ILayoutContainer* container) override { return container->Get_AlignmentY(); }
  std::optional<TDimension> MinimumLayoutSize(ILayoutContainer* container) override {
    return container->Get_MinimumSize();
  }
  std::optional<TDimension> PreferredLayoutSize(ILayoutContainer* container) override {
    return container->Get_PreferredSize();
  }
  std::optional<TDimension> MaximumLayoutSize(ILayoutContainer* container) override {
    return container->Get_MaximumSize();
  }
  void ClearLayout(ILayoutContainer*) override {}

  std::string ContextParam(const std::string& name) override;
  void SetContextParams(const std::string& text) override;

 private:
  std::vector<std::pair<std::string, std::string>> params_;
};

}  // namespace mv
