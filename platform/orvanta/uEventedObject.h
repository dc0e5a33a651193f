#pragma once
// TEventedObject: the base of objects with named events (layers, binds, workflow objects, views).
//
// The first connection to an event name asks CreateDelegateForEvent for the event's delegate
// (subclasses choose the kind, or refuse names they do not have); the delegate then keeps the
// event's listeners. Firing runs the event's delegate, then the same event of every aspect in
// the order they were added. Firing an event nobody listens to costs a lookup at most, and
// nothing at all on an object without connections and aspects.
//
// When a listener raises, the exception reaches the firer unchanged and the collection's
// "Результат" is put back as it was before the firing, so a half-made answer is never read as
// the event's answer.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uNoCaseNameFilter.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TEventedObject : public ComImplements<TBaseObject, IEventedObject, IConnectionPoints> {
 public:
  void ConnectController(std::string_view eventName, ComPtr<IController> controller, int32_t priority = 0) override;
  // The definition's path is not followed: the event is this object's own. Its controller comes
  // from the object factory (EClassNotSupported when nothing answers) and is wrapped in the
  // caller of MakeControllerCaller with its mappings, condition and priority.
  ComPtr<IController> ConnectController(IControllerConnectionDef* definition, IObject* container) override;
  void DisconnectController(std::string_view eventName, IController* controller) override;
  void FireEvent(std::string_view eventName, IParamValues* params) override;
  ComPtr<IControllerDelegate> FindDelegate(std::string_view eventName) override;
  // Whether firing the event would reach anything (an enabled delegate or an aspect), so that a
  // firer can skip building the parameters of an event nobody listens to.
  bool HasHandlers(std::string_view eventName);
  // What a firer keeps of HasHandlers for one event name it asks about at every record or field
  // change. Asked with its memo, the answer comes from the memo while nothing has changed since it
  // was written: no event connected, installed, enabled or disabled, no aspect added or removed.
  // A memo stands for one event name; one asked of another object is simply written again.
  struct THandlersMemo {
    uint64_t state = 0;  // the object's events state the answer was read in; 0 before any
    bool handled = false;
  };
  bool HasHandlers(std::string_view eventName, THandlersMemo& memo);
  std::vector<ComPtr<IControllerDelegate>> Delegates() override;
  // Creates `delegateName` through the object factory as an IControllerDelegate, handing it the
  // parameter "ИмяСобытия" = the event name (EClassNotSupported when nothing answers), and makes
  // it the event's delegate; the listeners and the disabled state of the delegate it replaces
  // carry over.
  void AddDelegate(std::string_view eventName, const std::string& delegateName) override;
  // An object cannot be its own aspect, directly or through other aspects; adding an aspect
  // twice keeps one.
  void AddAspect(ComPtr<IEventedObject> aspect) override;
  void RemoveAspect(IEventedObject* aspect) override;
  ComPtr<IConnectionPoints> Get_ConnectionPoints() override { return ComPtr<IConnectionPoints>(this); }
  void DisableEvents(std::string_view eventNames) override { SetEventsDisabled(eventNames, true); }
  void EnableEvents(std::string_view eventNames) override { SetEventsDisabled(eventNames, false); }

  // Drops every delegate and aspect (they may hold this object through their controllers).
  void Finalize() override;

  // The delegate for an event connected for the first time; empty refuses the name. By default
  // every name gets a TControllerDelegate with the number 1.
  virtual ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName);
  // Descriptions of the connectable events (parameter collections with "Name"); none by default.
  virtual ComPtr<IList> EnumConnectionPoints();

  // Connects every listener of every event of `source` here, in the source's order and with
  // the same priorities (the controllers are shared, not copied).
  void CopyConnectionsFrom(IConnectionPoints* source);

 protected:
  // Appends one record per event name, each holding "Name" (what EnumConnectionPoints lists).
  static ComPtr<IList> AppendEventNames(ComPtr<IList> list, std::span<const std::string_view> names);
  void InstallDelegate(std::string_view eventName, ComPtr<IControllerDelegate> delegate);

 private:
  struct EventPoint {
    std::string name;
    ComPtr<IControllerDelegate> delegate;  // empty for an event disabled before anything was connected
    bool disabled = false;
  };
  EventPoint* FindPoint(std::string_view eventName);
  EventPoint& PointFor(std::string_view eventName);
  EventPoint& AddPoint(std::string eventName, ComPtr<IControllerDelegate> delegate);
  IControllerDelegate& DelegateFor(std::string_view eventName);
  void SetEventsDisabled(std::string_view eventNames, bool disabled);
  bool ReachesThroughAspects(IEventedObject* target);
  // Called on every change that may change what HasHandlers answers: the memos read before it
  // no longer answer.
  void EventsChanged() { eventsState_ = NextEventsState(); }
  static uint64_t NextEventsState();

  struct SpellingHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  // A name asked before, with its point's index or -1.
  struct RecentName {
    std::string text;
    int index = -1;
  };
  using RecentNames = std::array<RecentName, 32>;
  EventPoint* PointAt(int index) { return index < 0 ? nullptr : &points_[static_cast<size_t>(index)]; }
  int SearchPoint(std::string_view eventName);

  std::vector<EventPoint> points_;
  // The names of points_: a name no point has in any letter case (most events a new object is
  // asked about before anything is connected to them) is mostly told so without comparing it
  // with every point's name.
  TNoCaseNameFilter pointNames_;
  // Names fired in a spelling no point has exactly (another letter case, or no such event):
  // the index of their point, or -1. The names without a point are forgotten whenever a point
  // is added.
  std::unordered_map<std::string, int, SpellingHash, std::equal_to<>> otherSpellings_;
  // Event names are mostly constants asked for again and again, each from the same text: the
  // names asked recently, placed by where their text lies, answer without walking the points
  // or hashing the name. An entry keeps its text, so a name made at run time whose text reuses
  // an address is still compared by its letters. Made at the first look-up once a point exists;
  // the names without a point are forgotten whenever a point is added.
  std::unique_ptr<RecentNames> recentNames_;
  std::vector<ComPtr<IEventedObject>> aspects_;
  // Taken from one counter for all objects, so that no two states of any objects are the same.
  uint64_t eventsState_ = NextEventsState();
};

}  // namespace mv
