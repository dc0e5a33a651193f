#pragma once
// The host's parameter collection: the parameters of a panel the host shows itself, filled by
// engine objects. A parameter tells its connected sinks what the user does through the outgoing
// event interface kParamEventsIID, called by dispatch ID in the raw call form
// (platform/com/uDispatchParams.h); the sender is always the parameter itself.
//
// Host thread; no locks. Failures of the collection are EBaseException with a Russian message.

#include <cstdint>
#include <string>

#include "platform/com/uComPtr.h"
#include "platform/com/uDispatchParams.h"
#include "platform/com/uGuid.h"
#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"

namespace mv {

constexpr GUID kParamEventsIID = GuidLiteral("{F07D59D1-B21C-11D4-9543-008048C7055B}");

// Dispatch IDs of the parameter events (arguments in declaration order).
enum TParamEventId : int32_t {
  peValueChanged = 1,     // sender, value (text, by reference): the user entered a value
  peEvent2 = 2,           // sender, value (by reference)
  peEditButtonClick = 3,  // sender
  peGetResult = 4,        // sender, result (by reference; comes in as the value text)
  peEvent5 = 5,           // sender, an interface, an integer
  peSetCheckState = 6,    // sender, state (integer)
  peGetCheckState = 7,    // sender, state (integer, by reference)
};

// Value mode of a parameter that holds a list of values.
constexpr int32_t kParamValueModeList = 16;

struct IParamsCollection;

struct IParam : virtual IUnknown {
  MV_INTERFACE("{6CFAE097-B17A-11D4-9540-008048C7055B}", IUnknown);
  // Position in the owning collection.
  virtual int32_t Index() = 0;
  virtual std::string Caption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Value() = 0;
  virtual void SetValue(const std::string& value) = 0;
  virtual bool Marked() = 0;
  virtual void SetMarked(bool marked) = 0;
  virtual int32_t Tag() = 0;
  virtual void SetTag(int32_t tag) = 0;
  virtual std::string Name() = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual void SetListOnly(bool listOnly) = 0;
  virtual bool Visible() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetLevel(int32_t level) = 0;
  virtual int32_t EditorKind() = 0;
  virtual void SetEditorKind(int32_t kind) = 0;
  // The pick list: "caption=code" items or plain items.
  virtual int32_t PickListCount() = 0;
  virtual std::string PickListItem(int32_t index) = 0;
  virtual void ClearPickList() = 0;
  virtual void AddPickListItem(const std::string& item) = 0;
  virtual int32_t ValueMode() = 0;
  virtual void SetValueMode(int32_t mode) = 0;
  virtual std::string Mask() = 0;
  virtual void SetMask(const std::string& mask) = 0;
  // The collection that holds the parameter; null once it was deleted from it.
  virtual ComPtr<IParamsCollection> Owner() = 0;
  // Whether a change of the layer type leaves the parameter in place.
  virtual bool Keep() = 0;
  // What the parameter gives as its result: its value text as the connected sinks answer it.
  virtual std::string ResultText() = 0;
  // Named properties: "DynStore", "ValueType", "EditStyle", "Options", "NameStyle".
  virtual Variant Property(const std::string& name) = 0;
  virtual void SetProperty(const std::string& name, const Variant& value) = 0;
  // Connects a sink of kParamEventsIID; the parameter holds it for its own life. Raises
  // EIllegalArgumentException for an object that does not answer kParamEventsIID.
  virtual void ConnectEvents(IUnknown* sink) = 0;
};

struct IParamsCollection : virtual IUnknown {
  MV_INTERFACE("{6CFAE096-B17A-11D4-9540-008048C7055B}", IUnknown);
  // A new parameter at `index` (clamped to 0..count).
  virtual ComPtr<IParam> Insert(int32_t index) = 0;
  // Deletes the parameter of `name`; raises when there is none.
  virtual void Delete(const std::string& name) = 0;
  // Paired around bulk changes.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual bool Exists(const std::string& name) = 0;
  // Raises when there is none.
  virtual ComPtr<IParam> ParamByName(const std::string& name) = 0;
  // The value of the parameter of `name`: its result text; Null when there is none.
  virtual Variant ParamValue(const std::string& name) = 0;
};

}  // namespace mv
