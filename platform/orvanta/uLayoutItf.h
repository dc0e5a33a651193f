#pragma once
// The layout framework without any widget toolkit: layout managers place layout controls (a
// wrapper around one screen control with its size wishes and alignments) inside layout
// containers (a layout control that holds others). Layout descriptions say, in data, which
// manager a container gets and which items it holds; a layout constructor turns a description
// into a filled container. The toolkit side (platform/controls) implements the control and container
// wrappers; managers and descriptions are written against these interfaces only.
//
// Sizes are pixels; -1 means "not given". Alignments are fractions (0 left/top .. 1 right/bottom).
// Threads: the thread that owns the screen controls. Errors: EBaseException or a plain exception
// with the message each implementation states.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

// A width and a height; -1 in either means "not given".
class TDimension {
 public:
  TDimension() = default;
  TDimension(int32_t width, int32_t height) : width_(width), height_(height) {}
  int32_t Get_Width() const { return width_; }
  int32_t Get_Height() const { return height_; }
  void Set_Width(int32_t width) { width_ = width; }
  void Set_Height(int32_t height) { height_ = height; }
  friend bool operator==(const TDimension&, const TDimension&) = default;

 private:
  int32_t width_ = -1;
  int32_t height_ = -1;
};

// The reading direction of a container; controls' own placement rules never swap with it.
enum class TComponentOrientation { LeftToRight, RightToLeft };
inline bool IsLeftToRight(TComponentOrientation orientation) {
  return orientation == TComponentOrientation::LeftToRight;
}

struct ILayoutContainer;

// One screen control as a layout manager sees it. The size wishes are live: writing into the
// dimension a getter returns changes the control's wish.
struct ILayoutControl : virtual IUnknown {
  MV_INTERFACE("{84F1E0E6-5645-4871-A9F5-49CC89E951D3}", IUnknown);
  virtual std::string Get_Name() = 0;
  virtual TDimension& Get_MinimumSize() = 0;
  virtual TDimension& Get_MaximumSize() = 0;
  // Starts as the control's size when it was wrapped.
  virtual TDimension& Get_PreferredSize() = 0;
  virtual double Get_AlignmentX() = 0;
  virtual double Get_AlignmentY() = 0;
  virtual void Set_AlignmentX(double value) = 0;
  virtual void Set_AlignmentY(double value) = 0;
  virtual bool Get_Visible() = 0;
  // The control's current size, and a new one (its position stays).
  virtual TDimension Get_Size() = 0;
  virtual void SetSize(int32_t width, int32_t height) = 0;
};

// Places the controls of a container. A constraint is a plain text whose meaning is the
// manager's; each manager states the texts it accepts and its error for the others.
struct ILayoutManager : virtual IUnknown {
  MV_INTERFACE("{D01A837B-FD32-4594-BCC3-14CA93DF9321}", IUnknown);
  virtual void AddLayoutControl(ILayoutControl* control, const std::string& constraint) = 0;
  virtual double GetLayoutAlignmentX(ILayoutContainer* container) = 0;
  virtual double GetLayoutAlignmentY(ILayoutContainer* container) = 0;
  virtual void ClearLayout(ILayoutContainer* container) = 0;
  // Forgets the control; a control it does not hold is no error.
  virtual void RemoveLayoutControl(ILayoutControl* control) = 0;
  // Empty when the manager has no answer.
  virtual std::optional<TDimension> MinimumLayoutSize(ILayoutContainer* container) = 0;
  virtual std::optional<TDimension> PreferredLayoutSize(ILayoutContainer* container) = 0;
  virtual std::optional<TDimension> MaximumLayoutSize(ILayoutContainer* container) = 0;
  virtual void LayoutContainer(ILayoutContainer* container) = 0;
  // The value of one context parameter ("" when absent) and the whole text ("name=value" items
  // separated by ";").
  virtual std::string ContextParam(const std::string& name) = 0;
  virtual void SetContextParams(const std::string& text) = 0;
  // A new, empty manager of the same class.
  virtual ComPtr<ILayoutManager> CreateCopy() = 0;
};

// A control that shows other controls and lays them out with its manager.
struct ILayoutContainer : virtual ILayoutControl {
  MV_INTERFACE("{F5EBBBFD-92E1-4A45-99BE-EEC03383104D}", ILayoutControl);
  // Makes the control a child of this container (it is not handed to the manager: callers do).
  virtual void AddLayoutControl(ILayoutControl* control) = 0;
  // Takes the control out of this container; one it does not hold is no error.
  virtual void RemoveLayoutControl(ILayoutControl* control) = 0;
  // Asks the manager to place the controls again (nothing without a manager).
  virtual void DoLayout() = 0;
  virtual ComPtr<ILayoutManager> Get_LayoutManager() = 0;
  virtual void Set_LayoutManager(ComPtr<ILayoutManager> manager) = 0;
  virtual TComponentOrientation Get_ComponentOrientation() = 0;
};

// Layout managers by registered name.
struct ILayoutFactory : virtual IUnknown {
  MV_INTERFACE("{3E934273-F8A2-40E5-BDF7-03EB03D1428A}", IUnknown);
  // Raises EBaseException for a name it does not know.
  virtual ComPtr<ILayoutManager> GetLayoutManager(const std::string& name) = 0;
};

// --- descriptions ---

// One item of a layout description. Clone (of IObject) answers an independent copy that answers
// this interface; Assign copies another item's values (`deep` is kept for callers that copy
// nested descriptions too).
struct ILayoutDescriptionItem : virtual IObject {
  MV_INTERFACE("{5F916836-DABE-4B56-A491-200F4C429C1C}", IObject);
  virtual void Assign(ILayoutDescriptionItem* source, bool deep) = 0;
  virtual std::string Get_LayoutProperties() = 0;
  virtual int32_t Get_MaxHeight() = 0;
  virtual int32_t Get_MaxWidth() = 0;
  virtual int32_t Get_MinHeight() = 0;
  virtual int32_t Get_MinWidth() = 0;
  virtual std::string Get_Name() = 0;
  virtual int32_t Get_PreferredHeight() = 0;
  virtual int32_t Get_PreferredWidth() = 0;
  // -1.0 when not given.
  virtual double Get_AlignmentX() = 0;
  virtual double Get_AlignmentY() = 0;
  virtual void Set_LayoutProperties(const std::string& value) = 0;
  virtual void Set_MaxHeight(int32_t value) = 0;
  virtual void Set_MaxWidth(int32_t value) = 0;
  virtual void Set_MinHeight(int32_t value) = 0;
  virtual void Set_MinWidth(int32_t value) = 0;
  virtual void Set_PreferredHeight(int32_t value) = 0;
  virtual void Set_PreferredWidth(int32_t value) = 0;
  virtual void Set_Name(const std::string& value) = 0;
  virtual void Set_AlignmentX(double value) = 0;
  virtual void Set_AlignmentY(double value) = 0;
};

// An item that takes a control of a class from a named control source.
struct ILayoutDescriptionControl : virtual ILayoutDescriptionItem {
  MV_INTERFACE("{C92E3F86-E524-4ACE-9DF9-3F9298C01624}", ILayoutDescriptionItem);
  virtual std::string Get_ControlClass() = 0;
  virtual std::string Get_Source() = 0;
  virtual void Set_ControlClass(const std::string& value) = 0;
  virtual void Set_Source(const std::string& value) = 0;
};

struct ILayoutDescription;

// A control item whose control is itself a container, filled from its own description.
struct ILayoutDescriptionContainer : virtual ILayoutDescriptionControl {
  MV_INTERFACE("{1B54A0F6-B9D3-4AA1-AA3B-9F0284C2C3B1}", ILayoutDescriptionControl);
  // Never empty: a container without contents answers an empty description.
  virtual ComPtr<ILayoutDescription> Get_LayoutDescription() = 0;
};

// A named slot of a container into which other code drops controls later.
struct ILayoutDescriptionArea : virtual ILayoutDescriptionItem {
  MV_INTERFACE("{7537FCA7-FBA7-49B2-839A-6989103B7DB6}", ILayoutDescriptionItem);
  // Whether the area holds more than one control.
  virtual bool Get_Multiple() = 0;
  virtual void Set_Multiple(bool value) = 0;
};

struct ILayoutDescriptionItemList : virtual IUnknown {
  MV_INTERFACE("{A203244E-98F4-4955-9603-B130744A9CEA}", IUnknown);
  virtual int32_t Count() = 0;
  // Raises EIndexOutOfBoundsException outside 0..Count()-1.
  virtual ComPtr<ILayoutDescriptionItem> Item(int32_t index) = 0;
  virtual void Add(ComPtr<ILayoutDescriptionItem> item) = 0;
};

// The manager's name and the items of one container. Clone (of IObject) answers an independent
// copy that answers this interface.
struct ILayoutDescription : virtual IObject {
  MV_INTERFACE("{77176663-3373-44B6-BB90-81EC3772B0DA}", IObject);
  virtual ComPtr<ILayoutDescriptionItemList> Get_Items() = 0;
  virtual std::string Get_LayoutManager() = 0;
  virtual void Set_LayoutManager(const std::string& name) = 0;
  virtual void Assign(ILayoutDescription* source, bool deep) = 0;
  virtual std::string Get_LayoutManagerParams() = 0;
};

// A layout description under a name, with the version of its format.
struct ILayoutStyle : virtual ILayoutDescription {
  MV_INTERFACE("{A5ADBC38-8E64-4219-B6FD-BC5355829B48}", ILayoutDescription);
  virtual std::string Get_Name() = 0;
  virtual int32_t Get_StyleVersion() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual void Set_StyleVersion(int32_t version) = 0;
};

}  // namespace mv
