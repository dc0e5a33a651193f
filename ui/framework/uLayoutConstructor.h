#pragma once
// Fills a layout container from a layout description: the container gets the manager the
// description names (from the layout factory), each control item its control from the control
// source it names, wrapped for layout, sized by the item's wishes (-1: not given) and handed to
// the container's manager under the item's layout properties; container items are filled in
// turn from their own descriptions. Area items are left to TAreaLayoutConstructor. A windowed
// container aligns its children once, when its fill ends (not once per control placed), so a fill
// takes time in proportion to its items.
//
// Errors (plain exceptions; controls placed before a failure stay):
// - "TLayoutConstructor.GetControlFormSource: неизвестный источник элементов управления: <source>"
// - "TLayoutConstructor.GetControlFormSource: не удалось получить элемент управления <item> из
//   источника <source>"
// - "TLayoutConstructor.FillContainerItem: класс <class> не может являться контейнером"
// - a container whose description is one being filled, or containers nested deeper than 64:
//   "TLayoutConstructor.FillContainer: раскладка \"<layout>\" содержит саму себя или вложена
//   глубже 64 уровней" (the layout is the one the fill started with)

#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uLayoutItf.h"
#include "platform/controls/uLayoutControls.h"

namespace mv {

struct ILayoutConstructor : virtual IUnknown {
  MV_INTERFACE("{39D5CEFF-8323-4A4E-9BFB-E79EC82B6371}", IUnknown);
  // Nothing for no description. With `force`, or when the container has no manager, the
  // container gets the description's manager; else it keeps its own.
  virtual void FillContainer(ILayoutContainer* container, ILayoutDescription* description, bool force) = 0;
  virtual ComPtr<ILayoutControlsManager> Get_ControlSource() = 0;
  virtual ComPtr<ILayoutFactory> Get_LayoutFactory() = 0;
  virtual void Set_ControlSource(ComPtr<ILayoutControlsManager> sources) = 0;
  virtual void Set_LayoutFactory(ComPtr<ILayoutFactory> factory) = 0;
};

// The name a layout is known by in messages: a style's name, else the manager it names.
std::string LayoutNameOf(ILayoutDescription* description);
// Raises the nesting error above for the layout.
[[noreturn]] void RaiseLayoutNestingError(ILayoutDescription* layout);

class TLayoutConstructor : public ComImplements<TBaseObject, ILayoutConstructor> {
 public:
  TLayoutConstructor(ComPtr<ILayoutFactory> factory, ComPtr<ILayoutControlsManager> sources)
      : factory_(std::move(factory)), sources_(std::move(sources)) {}

  void FillContainer(ILayoutContainer* container, ILayoutDescription* description, bool force) override;
  ComPtr<ILayoutControlsManager> Get_ControlSource() override { return sources_; }
  ComPtr<ILayoutFactory> Get_LayoutFactory() override { return factory_; }
  void Set_ControlSource(ComPtr<ILayoutControlsManager> sources) override { sources_ = std::move(sources); }
  void Set_LayoutFactory(ComPtr<ILayoutFactory> factory) override { factory_ = std::move(factory); }

 protected:
  // Copies the sizes of 0 or more and the alignments above -1 onto the layout control.
  virtual void ApplyItemSizes(ILayoutControl* control, ILayoutDescriptionItem* item);
  virtual ComPtr<ILayoutManager> FindLayoutManager(const std::string& name);
  // Adds the control to the container and to the container's manager.
  virtual void AddToContainer(ILayoutContainer* container, ILayoutControl* control, const std::string& properties);
  virtual void GetControlFormSource(ILayoutDescriptionControl* item, TControl*& control,
                                    ComPtr<ILayoutControl>& layoutControl);
  virtual void FillItem(ILayoutContainer* container, ILayoutDescriptionItem* item);
  virtual void FillControlItem(ILayoutContainer* container, ILayoutDescriptionControl* item);
  virtual void FillContainerItem(ILayoutContainer* container, ILayoutDescriptionContainer* item);
  // The fill itself; FillContainer of the interface calls it.
  virtual void FillLayoutContainer(ILayoutContainer* container, ILayoutDescription* description, bool force);

 private:
  ComPtr<ILayoutFactory> factory_;
  ComPtr<ILayoutControlsManager> sources_;
  // The descriptions being filled, outermost first.
  std::vector<ComPtr<ILayoutDescription>> filling_;
};

}  // namespace mv
