#pragma once
// IView: a screen control offered to controllers as a view. Its properties are read and written
// by name through IObjectPropsAccessor (Russian and English names), and its events are the
// connection points of the evented object that implements it (IEventedObject); the view lists
// both (EnumPropsList, EnumConnectionPoints). ICompositeView holds named child views and
// finalizes, when it is finalized, those it owns.
//
// Errors: an unknown property name raises EBaseException; what a control's property accepts is
// the view's.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct IView : virtual IObject {
  MV_INTERFACE("{D3408784-8BF4-4746-8479-7421D6F0393E}", IObject);
  // The object handle of the wrapped control (0 once the control is gone).
  virtual int32_t Get_ControlHandle() = 0;
};

struct ICompositeView : virtual IView {
  MV_INTERFACE("{63B1DC20-857C-485A-8765-2F7C040AA818}", IView);
  // Replaces a child of the same name (any letter case). The composite owns the child:
  // finalizing the composite finalizes it.
  virtual void AddView(const std::string& name, ComPtr<IView> view) = 0;
  // Holds a view that another object owns (a cache, a holder of buttons) as the child of that
  // name: found and removed as other children are, never finalized by the composite. The last
  // addition of a view decides whether the composite owns it.
  virtual void PlaceView(const std::string& name, ComPtr<IView> view) = 0;
  // Empty for a name no child has.
  virtual ComPtr<IView> GetView(const std::string& name) = 0;
  // Drops every child entry that holds the view; a view it does not hold is no error.
  virtual void RemoveView(IView* view) = 0;
};

}  // namespace mv
