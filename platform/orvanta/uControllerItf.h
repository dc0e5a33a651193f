#pragma once
// Controllers and the objects that fire named events into them.
//
// A controller has one operation that takes a parameter collection and writes its answers into
// it. An evented object keeps, per event name, a delegate holding the connected controllers
// (its listeners) in order; firing the event runs them synchronously with the caller's collection.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/orvanta/uControllersDefItf.h"
#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct IController : virtual IObject {
  MV_INTERFACE("{FCA2957E-A7B7-4333-8956-8F4CCC625581}", IObject);
  virtual void Execute(IParamValues* params) = 0;
};

// What "System.Controllers" offers besides plain object creation.
struct IControllerFactory : virtual IObject {
  MV_INTERFACE("{A9BC8216-29E2-4262-9F1C-6D393CF9152D}", IObject);
  // Raises EControllerNotRegistered when nothing answers the name.
  virtual ComPtr<IController> CreateController(const std::string& name) = 0;
};

struct DelegateListener {
  ComPtr<IController> controller;
  int32_t priority = 0;
};

// The listeners of one event. Higher priorities run first; equal priorities in connection order.
struct IControllerDelegate : virtual IController {
  MV_INTERFACE("{3C1B7E52-9A4D-4F60-8E27-61D5B0A4C913}", IController);
  virtual void Perform(IParamValues* params) = 0;
  virtual void AddListener(ComPtr<IController> listener, int32_t priority) = 0;
  // Removes the first connection of that very controller; false when it is not connected.
  virtual bool RemoveListener(IController* listener) = 0;
  virtual std::vector<DelegateListener> Listeners() = 0;
  virtual int32_t ListenerCount() = 0;
  virtual std::string Get_EventName() = 0;
  virtual bool Get_Disabled() = 0;
  virtual void Set_Disabled(bool disabled) = 0;
};

// The named events of an object. Event names compare without regard to case.
struct IConnectionPoints : virtual IUnknown {
  MV_INTERFACE("{1589E578-CEF4-40CE-B37B-4FEEE2406ECB}", IUnknown);
  virtual void ConnectController(std::string_view eventName, ComPtr<IController> controller, int32_t priority = 0) = 0;
  virtual void DisconnectController(std::string_view eventName, IController* controller) = 0;
  // Runs the event's listeners, then those of the aspects; `params` may be empty.
  virtual void FireEvent(std::string_view eventName, IParamValues* params) = 0;
  // The event's delegate, or empty when nothing was ever connected to it.
  virtual ComPtr<IControllerDelegate> FindDelegate(std::string_view eventName) = 0;
  // Every delegate, in the order the events were first connected.
  virtual std::vector<ComPtr<IControllerDelegate>> Delegates() = 0;
  // Makes the object-factory class `delegateName` the event's delegate (see TEventedObject).
  virtual void AddDelegate(std::string_view eventName, const std::string& delegateName) = 0;
};

struct IEventedObject : virtual IObject {
  MV_INTERFACE("{C4B806EE-EC9D-4F37-B4AA-2842131BB4B3}", IObject);
  virtual void ConnectController(std::string_view eventName, ComPtr<IController> controller, int32_t priority = 0) = 0;
  // Connects the definition's controller, wrapped in a caller over `container`, to this object's
  // event named by the definition; answers the caller (empty for a disabled definition).
  virtual ComPtr<IController> ConnectController(IControllerConnectionDef* definition, IObject* container) = 0;
  virtual void DisconnectController(std::string_view eventName, IController* controller) = 0;
  // The aspect's listeners run after the object's own whenever the object fires an event.
  virtual void AddAspect(ComPtr<IEventedObject> aspect) = 0;
  virtual void RemoveAspect(IEventedObject* aspect) = 0;
  virtual ComPtr<IConnectionPoints> Get_ConnectionPoints() = 0;
  // Event names as comma text; a disabled event fires nothing, its aspects' listeners included.
  virtual void DisableEvents(std::string_view eventNames) = 0;
  virtual void EnableEvents(std::string_view eventNames) = 0;
};

}  // namespace mv
