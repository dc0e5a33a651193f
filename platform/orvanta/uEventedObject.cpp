/*
 * Connects controllers to named events and runs them when an event fires. Each event name has at
 * most one point in points_, holding a disabled flag and, once somebody connects, a delegate with
 * the listeners. Points are looked up through a small cache of recent names, then by exact
 * spelling, then in any letter case, and these caches must be kept in step whenever a point is
 * added. Firing runs the object's own delegate first and then its aspects with the same
 * parameters. Changes that can alter the answer of HasHandlers call EventsChanged, which makes
 * remembered answers out of date.
 */
#include "platform/orvanta/uEventedObject.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerCaller.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

namespace {
constexpr std::string_view kResult = "Результат";

// Puts the collection's "Результат" back as it was when the firing began.
class ResultKeeper {
 public:
  // Keeps a bare pointer, so the collection must outlive the keeper.
  explicit ResultKeeper(IParamValues* params) : params_(params), present_(params->HasValue(kResult)) {
    if (present_) value_ = params->Get_Value(kResult);
  }
  // A result that was absent is removed, not set to null, so HasValue answers as it did before the
  // firing.
  void Restore() const {
    if (present_)
      params_->Set_Value(kResult, value_);
    else
      params_->RemoveValue(kResult);
  }

 private:
  IParamValues* params_;
  bool present_;
  Variant value_;
};
}  // namespace

// The pointer leads into points_ and is good only until the next point is added, since the vector
// may then move its elements.
TEventedObject::EventPoint* TEventedObject::FindPoint(std::string_view eventName) {
  if (points_.empty()) return nullptr;
  if (!recentNames_) recentNames_ = std::make_unique<RecentNames>();
  // A constant name always comes from the same text, so where it lies picks its pair of entries
  // well; the pair keeps two names that fall on it, the one asked last first.
  RecentNames& recent = *recentNames_;
  const auto address = reinterpret_cast<uintptr_t>(eventName.data());
  // Clearing the lowest bit gives the even start of a pair: a remainder of 13 becomes 12, so
  // entries 12 and 13 are used. The table size must be even, or first + 1 could fall outside it.
  // The address only picks the place; the text comparison decides, so a reused address cannot give
  // a wrong point.
  const size_t first = ((address ^ (address >> 5) ^ eventName.size()) % recent.size()) & ~size_t{1};
  if (recent[first].text == eventName) return PointAt(recent[first].index);
  // The second entry is the one asked longer ago, so it is overwritten, and the swap then puts the
  // new name first. With A, B in the pair, asking for C leaves C, A; asking for B leaves B, A.
  // Names without a point are remembered too, with index -1.
  if (recent[first + 1].text != eventName) {
    recent[first + 1].text.assign(eventName);
    recent[first + 1].index = SearchPoint(eventName);
  }
  std::swap(recent[first], recent[first + 1]);
  return PointAt(recent[first].index);
}

// Returns the index of the point, or -1 if no spelling of the name has one.
int TEventedObject::SearchPoint(std::string_view eventName) {
  // Names are mostly written the same way everywhere: try the exact spelling first.
  for (size_t i = 0; i < points_.size(); ++i) {
    const std::string& name = points_[i].name;
    if (name.size() == eventName.size() && std::memcmp(name.data(), eventName.data(), eventName.size()) == 0)
      return static_cast<int>(i);
  }
  // A name the filter rules out has no point in any letter case, which saves both the map lookup
  // and the scan.
  if (!pointNames_.MayHold(eventName)) return -1;
  auto known = otherSpellings_.find(eventName);
  if (known == otherSpellings_.end()) {
    constexpr size_t kMaxSpellings = 256;  // names made up at run time must not grow it for ever
    // Only remembered answers are lost, and a later scan finds them again. With 256 spellings
    // held, the next new one empties the map and is then its only entry.
    if (otherSpellings_.size() >= kMaxSpellings) otherSpellings_.clear();
    auto found = std::find_if(points_.begin(), points_.end(), [&](const auto& p) { return SameText(p.name, eventName); });
    const int index = found == points_.end() ? -1 : static_cast<int>(found - points_.begin());
    known = otherSpellings_.emplace(std::string(eventName), index).first;
  }
  return known->second;
}

// Creates the point without a delegate if needed, so an event can be marked disabled before anyone
// connects to it. The reference lasts until the next point is added.
TEventedObject::EventPoint& TEventedObject::PointFor(std::string_view eventName) {
  if (EventPoint* point = FindPoint(eventName)) return *point;
  return AddPoint(std::string(eventName), nullptr);
}

// The caller must already know that no point has this name in any letter case; nothing is checked
// here, and a second point would not be found.
TEventedObject::EventPoint& TEventedObject::AddPoint(std::string eventName, ComPtr<IControllerDelegate> delegate) {
  // Must come before the next line, which moves the name away.
  pointNames_.Add(eventName);
  points_.push_back(EventPoint{std::move(eventName), std::move(delegate), false});
  // Points are only ever added at the end, so every point a name was found at is still where it
  // was: only the names found to have no point may name the new one.
  std::erase_if(otherSpellings_, [](const auto& known) { return known.second < 0; });
  if (recentNames_)
    for (RecentName& recent : *recentNames_)
      if (recent.index < 0) recent.text.clear();
  EventsChanged();
  return points_.back();
}

IControllerDelegate& TEventedObject::DelegateFor(std::string_view eventName) {
  if (EventPoint* point = FindPoint(eventName); point && point->delegate) return *point->delegate;
  // Made before the point is, so an event the class refuses leaves no empty point behind.
  auto delegate = CreateDelegateForEvent(std::string(eventName));
  if (!delegate)
    throw EIllegalArgumentException(ClassName(), "Событие не поддерживается: " + std::string(eventName),
                                    "CreateDelegateForEvent");
  EventPoint& point = PointFor(eventName);
  // The event may have been disabled while it had no delegate; the new one takes over that state.
  delegate->Set_Disabled(point.disabled);
  point.delegate = std::move(delegate);
  // PointFor reports a change only when it adds a point. A delegate given to an existing point
  // also changes HasHandlers, so it is reported here.
  EventsChanged();
  return *point.delegate;
}

void TEventedObject::ConnectController(std::string_view eventName, ComPtr<IController> controller, int32_t priority) {
  if (!controller) throw EIllegalArgumentException(ClassName(), "Не задан контроллер", "ConnectController");
  DelegateFor(eventName).AddListener(std::move(controller), priority);
}

// Builds the controller named by the definition and wraps it in a caller that applies the mappings
// and the condition. The caller, not the controller inside, becomes the listener, so the returned
// object is the one to pass to DisconnectController. A disabled definition creates nothing and
// gives an empty pointer.
ComPtr<IController> TEventedObject::ConnectController(IControllerConnectionDef* definition, IObject* container) {
  if (!definition) throw EIllegalArgumentException(ClassName(), "Не задано описание подключения", "ConnectController");
  if (definition->Get_Disabled()) return {};
  const std::string controllerName = definition->Get_ControllerName();
  auto controller = CreateObjectAs<IController>(controllerName);
  if (!controller) throw EClassNotSupported(controllerName);
  auto caller = MakeControllerCaller(container, controller);
  caller->SetInternalObjectName(controller->GetInternalObjectName());
  caller->AddParamsMapping(definition->Get_ParamMappings().Get());
  caller->AddCondition(definition->Get_Condition());
  // Connected last, so a failure while setting up mappings or the condition leaves no
  // half-prepared listener on the event.
  ConnectController(definition->Get_ConnectionPointName(), caller, definition->Get_Priority());
  return caller;
}

// An event without a delegate is ignored. The delegate stays after its last listener goes, so
// HasHandlers may still answer true.
void TEventedObject::DisconnectController(std::string_view eventName, IController* controller) {
  if (EventPoint* point = FindPoint(eventName); point && point->delegate) point->delegate->RemoveListener(controller);
}

void TEventedObject::FireEvent(std::string_view eventName, IParamValues* params) {
  if (points_.empty() && aspects_.empty()) return;
  const EventPoint* point = FindPoint(eventName);
  // Disabling an event here also keeps it from the aspects, not just from this object's own
  // listeners.
  if (point && point->disabled) return;
  // A handler may add points or replace the delegate while the event runs, which would leave the
  // point pointer dangling; this reference keeps the delegate alive, and the point is not used
  // again below.
  ComPtr<IControllerDelegate> delegate = point ? point->delegate : nullptr;
  if (!delegate && aspects_.empty()) return;

  ComPtr<IParamValues> own;
  if (!params) {
    own = MakeCom<TParamValues>();
    params = own.Get();
  }
  const ResultKeeper result(params);
  const auto aspects = aspects_;  // handlers may add or remove aspects while the event runs
  try {
    if (delegate) delegate->Perform(params);
    // Aspects run in the order they were attached and see what earlier handlers left in the
    // parameters.
    for (const auto& aspect : aspects) aspect->Get_ConnectionPoints()->FireEvent(eventName, params);
  } catch (...) {
    // Only the result is put back; other values changed by handlers before the failure stay
    // changed.
    result.Restore();
    throw;
  }
}

ComPtr<IControllerDelegate> TEventedObject::FindDelegate(std::string_view eventName) {
  const EventPoint* point = FindPoint(eventName);
  return point ? point->delegate : nullptr;
}

// True means the event may be handled: an attached aspect or a delegate without listeners is
// enough. False means FireEvent would return without calling anything.
bool TEventedObject::HasHandlers(std::string_view eventName) {
  if (points_.empty() && aspects_.empty()) return false;
  const EventPoint* point = FindPoint(eventName);
  if (point && point->disabled) return false;
  return (point && point->delegate) || !aspects_.empty();
}

bool TEventedObject::HasHandlers(std::string_view eventName, THandlersMemo& memo) {
  // The memo does not hold the event name, so callers need a separate memo for each event.
  if (memo.state != eventsState_) memo = {eventsState_, HasHandlers(eventName)};
  return memo.handled;
}

uint64_t TEventedObject::NextEventsState() {
  // One counter serves all objects and is atomic, so no two calls get the same number; the first
  // number given is 1.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// Includes disabled delegates and those without listeners, but not points that only hold a
// disabled flag.
std::vector<ComPtr<IControllerDelegate>> TEventedObject::Delegates() {
  std::vector<ComPtr<IControllerDelegate>> delegates;
  for (const auto& point : points_)
    if (point.delegate) delegates.push_back(point.delegate);
  return delegates;
}

void TEventedObject::AddDelegate(std::string_view eventName, const std::string& delegateName) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ИмяСобытия", std::string(eventName));
  auto delegate = CreateObjectAs<IControllerDelegate>(delegateName, params.Get());
  if (!delegate) throw EClassNotSupported(delegateName);
  InstallDelegate(eventName, std::move(delegate));
}

void TEventedObject::InstallDelegate(std::string_view eventName, ComPtr<IControllerDelegate> delegate) {
  if (!delegate) throw EIllegalArgumentException(ClassName(), "Не задан делегат", "InstallDelegate");
  EventPoint& point = PointFor(eventName);
  // Existing listeners are carried over with their priorities before the old delegate is let go,
  // so replacing a delegate disconnects nobody.
  if (point.delegate)
    for (auto& listener : point.delegate->Listeners()) delegate->AddListener(listener.controller, listener.priority);
  delegate->Set_Disabled(point.disabled);
  point.delegate = std::move(delegate);
  EventsChanged();
}

// Searches depth first and ends because AddAspect refuses cycles. Aspects of another
// implementation are compared with the target but not looked into.
bool TEventedObject::ReachesThroughAspects(IEventedObject* target) {
  for (const auto& aspect : aspects_) {
    if (SameObject(aspect.Get(), target)) return true;
    auto* evented = dynamic_cast<TEventedObject*>(aspect.Get());
    if (evented && evented->ReachesThroughAspects(target)) return true;
  }
  return false;
}

void TEventedObject::AddAspect(ComPtr<IEventedObject> aspect) {
  if (!aspect) throw EIllegalArgumentException(ClassName(), "Не задан аспект", "AddAspect");
  auto* self = static_cast<IEventedObject*>(this);
  auto* evented = dynamic_cast<TEventedObject*>(aspect.Get());
  // If B is already an aspect of A, adding A to B is refused: firing would otherwise pass from one
  // to the other without end.
  if (SameObject(aspect.Get(), self) || (evented && evented->ReachesThroughAspects(self)))
    throw EIllegalArgumentException(ClassName(), "Объект не может быть аспектом самого себя", "AddAspect");
  // Adding the same aspect again does nothing, otherwise each event would run in it twice.
  if (std::any_of(aspects_.begin(), aspects_.end(), [&](const auto& a) { return SameObject(a.Get(), aspect.Get()); }))
    return;
  aspects_.push_back(std::move(aspect));
  EventsChanged();
}

void TEventedObject::RemoveAspect(IEventedObject* aspect) {
  auto found = std::find_if(aspects_.begin(), aspects_.end(), [&](const auto& a) { return SameObject(a.Get(), aspect); });
  if (found == aspects_.end()) return;
  aspects_.erase(found);
  EventsChanged();
}

void TEventedObject::SetEventsDisabled(std::string_view eventNames, bool disabled) {
  // Names are trimmed and empty pieces skipped, so "A, ,B" affects A and B. A name without a point
  // gets one, to hold the flag until a delegate appears.
  for (const auto& item : SplitText(eventNames, ',')) {
    const std::string_view name = TrimView(item);
    if (name.empty()) continue;
    EventPoint& point = PointFor(name);
    point.disabled = disabled;
    if (point.delegate) point.delegate->Set_Disabled(disabled);
    EventsChanged();
  }
}

void TEventedObject::Finalize() {
  auto points = std::move(points_);  // released after the object's state is consistent again
  auto aspects = std::move(aspects_);
  points_.clear();
  pointNames_.Clear();
  otherSpellings_.clear();
  recentNames_.reset();
  aspects_.clear();
  EventsChanged();
  // An aspect is attached to this one object; it goes with it, letting go of its own connections.
  for (const auto& aspect : aspects) aspect->Finalize();
  // The points and aspects moved out above are still held here and are released only on return.
  TBaseObject::Finalize();
}

// Accepts any event name. An override can return null to refuse one, which DelegateFor and
// CopyConnectionsFrom turn into an exception.
ComPtr<IControllerDelegate> TEventedObject::CreateDelegateForEvent(const std::string& eventName) {
  return MakeCom<TControllerDelegate>(eventName, 1);
}

ComPtr<IList> TEventedObject::EnumConnectionPoints() { return MakeCom<TArrayList>(); }

// Adds to the given list itself, which must not be null, and returns it so that calls can be
// chained.
ComPtr<IList> TEventedObject::AppendEventNames(ComPtr<IList> list, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    auto point = MakeCom<TParamValues>();
    point->Set_AsString("Name", std::string(name));
    list->Add(point);
  }
  return list;
}

// Copies listeners with their priorities; the controllers themselves are shared, not cloned.
// Aspects and disabled flags of the source are not copied, and a null source does nothing.
void TEventedObject::CopyConnectionsFrom(IConnectionPoints* source) {
  if (!source) return;
  // An object with no events yet copying another evented object (a layer made from its
  // prototype) takes the source's event names as they stand: they are one per event already, so
  // none needs looking up in any letter case.
  const bool fresh = points_.empty() && dynamic_cast<TEventedObject*>(source) != nullptr;
  for (const auto& delegate : source->Delegates()) {
    if (delegate->ListenerCount() == 0) continue;
    const std::string eventName = delegate->Get_EventName();
    IControllerDelegate* target = nullptr;
    // Settled before the loop, so it stays true after the first point has been added.
    if (fresh) {
      ComPtr<IControllerDelegate> created = CreateDelegateForEvent(eventName);
      if (!created)
        throw EIllegalArgumentException(ClassName(), "Событие не поддерживается: " + eventName, "CreateDelegateForEvent");
      created->Set_Disabled(false);
      // The bare pointer stays valid after the move below, because the new point then owns the
      // delegate.
      target = created.Get();
      AddPoint(eventName, std::move(created));
      // A new delegate of our own kind takes the source's list whole: it is in priority order
      // and holds no empty controller already.
      auto* from = dynamic_cast<TControllerDelegate*>(delegate.Get());
      auto* to = dynamic_cast<TControllerDelegate*>(target);
      if (from && to && to->ListenerCount() == 0) {
        to->ShareListenersOf(*from);
        continue;
      }
    } else {
      // Listeners already connected here stay, and the source's are added to them.
      target = &DelegateFor(eventName);
    }
    for (const auto& listener : delegate->Listeners()) {
      if (!listener.controller)
        throw EIllegalArgumentException(ClassName(), "Не задан контроллер", "ConnectController");
      target->AddListener(listener.controller, listener.priority);
    }
  }
}

}  // namespace mv
