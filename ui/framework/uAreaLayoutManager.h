#pragma once
// Named areas of containers. An area layout manager stands in front of a container's real
// layout manager (its parent): other code drops a control into an area by the area's name, and
// the area puts it into the area's container and hands it, with the area's layout properties,
// to the manager that really places it. Area names compare without regard to letter case; a
// non-multiple area holds at most one control (a new one takes the old one's place).
//
// Errors: AddLayoutControl with a name no area has raises a plain exception
// "TAreaLayoutManager.AddLayoutControl: не найдена область с именем: <name>".

#include <memory>
#include <string>
#include <vector>

#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uLayoutDescriptions.h"
#include "platform/orvanta/uLayoutManager.h"

namespace mv {

struct IParentLayoutManager : virtual ILayoutManager {
  MV_INTERFACE("{EDF225D3-408A-4936-98B9-82A94C8C307D}", ILayoutManager);
  virtual void Set_ParentManager(ComPtr<ILayoutManager> manager) = 0;
  virtual ComPtr<ILayoutManager> Get_ParentManager() = 0;
};

struct IAreaLayoutManager : virtual IParentLayoutManager {
  MV_INTERFACE("{A6CD1704-02C9-4A9C-85D7-138437AF22F4}", IParentLayoutManager);
  // Declares an area; one declared before under the name is removed with its controls first.
  // Alignment additions above 0 are added to each control's alignment as it arrives.
  virtual void AddArea(const std::string& name, bool multiple, const std::string& layoutProperties,
                       ILayoutContainer* container, double alignmentX, double alignmentY) = 0;
  // Removes the area and its controls; an unknown name is no error.
  virtual void RemoveArea(const std::string& name) = 0;
};

// Forwards every operation to the parent manager; without one, alignments are 0.5, sizes are
// empty and clearing and laying out do nothing.
class TParentLayoutManager : public ComImplements<TLayoutManager, IParentLayoutManager> {
 public:
  void Set_ParentManager(ComPtr<ILayoutManager> manager) override { parent_ = std::move(manager); }
  ComPtr<ILayoutManager> Get_ParentManager() override { return parent_; }

  double GetLayoutAlignmentX(ILayoutContainer* container) override;
  double GetLayoutAlignmentY(ILayoutContainer* container) override;
  void ClearLayout(ILayoutContainer* container) override;
  std::optional<TDimension> MinimumLayoutSize(ILayoutContainer* container) override;
  std::optional<TDimension> PreferredLayoutSize(ILayoutContainer* container) override;
  std::optional<TDimension> MaximumLayoutSize(ILayoutContainer* container) override;
  void LayoutContainer(ILayoutContainer* container) override;

 private:
  ComPtr<ILayoutManager> parent_;
};

// One named area: the container that shows its controls and the manager that places them. The
// container is held weakly: it holds the area manager, which holds the area; a container lets
// its manager go before it dies (platform/controls/uLayoutControls.h).
class TLayoutArea {
 public:
  TLayoutArea(std::string name, ComPtr<ILayoutManager> receiver, ILayoutContainer* container,
              std::string layoutProperties, bool multiple);
  // Takes the area's controls out of its container.
  ~TLayoutArea();
  TLayoutArea(const TLayoutArea&) = delete;
  TLayoutArea& operator=(const TLayoutArea&) = delete;

  const std::string& Name() const { return name_; }
  void SetAlignmentAdditions(double x, double y) {
    additionX_ = x;
    additionY_ = y;
  }
  void Add(ILayoutControl* control);
  // False when the area does not hold the control.
  bool Remove(ILayoutControl* control);
  void Clear();

 private:
  void RemoveAt(int32_t index);

  std::string name_, layoutProperties_;
  ComPtr<ILayoutManager> receiver_;
  ILayoutContainer* container_;
  bool multiple_;
  double additionX_ = 0, additionY_ = 0;
  ComPtr<TInterfaceListEx> controls_ = MakeCom<TInterfaceListEx>();
};

class TAreaLayoutManager : public ComImplements<TParentLayoutManager, IAreaLayoutManager> {
 public:
  ~TAreaLayoutManager() override;

  // `constraint` is the area's name.
  void AddLayoutControl(ILayoutControl* control, const std::string& constraint) override;
  void RemoveLayoutControl(ILayoutControl* control) override;
  void ClearLayout(ILayoutContainer* container) override;
  ComPtr<ILayoutManager> CreateCopy() override;
  void AddArea(const std::string& name, bool multiple, const std::string& layoutProperties,
               ILayoutContainer* container, double alignmentX, double alignmentY) override;
  void RemoveArea(const std::string& name) override;

 private:
  std::vector<std::unique_ptr<TLayoutArea>>::iterator Find(const std::string& name);
  std::vector<std::unique_ptr<TLayoutArea>> areas_;
};

// An area item built in code.
class TLayoutDescriptionArea : public ComImplements<TLayoutDescriptionItem, ILayoutDescriptionArea> {
 public:
  ComPtr<IObject> Clone() override;
  // The item's values, and the multiple flag when the source is an area.
  void Assign(ILayoutDescriptionItem* source, bool deep) override;
  bool Get_Multiple() override { return multiple_; }
  void Set_Multiple(bool value) override { multiple_ = value; }

 private:
  bool multiple_ = false;
};

}  // namespace mv
