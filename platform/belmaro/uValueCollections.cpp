#include "platform/belmaro/uValueCollections.h"

#include <unordered_set>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
// Collections nest at most this deep; a deeper one is refused like a cycle.
constexpr size_t kMaxCollectionNesting = 200;

// The walk of one value about to be set into the collection that starts the trail.
class TSelfHoldingWalk {
 public:
  explicit TSelfHoldingWalk(IUnknown* collection) : outermost_(trail_, collection, {}) {}

  void Walk(const Variant& value, const std::string& name) {
    if (!value.IsUnknown()) return;
    const ComPtr<IUnknown> object = value.AsUnknown();
    const auto values = object ? object.As<IValueCollection>() : ComPtr<IValueCollection>();
    if (!values) return;
    const ComPtr<IUnknown> identity = object.As<IUnknown>();
    if (walked_.contains(identity.Get())) return;
    const TCollectionTrail::TEntered entered(trail_, object.Get(), name);
    values->VisitValues([this](const std::string& inner, const Variant& held) { Walk(held, inner); });
    walked_.insert(identity.Get());
  }

 private:
  TCollectionTrail trail_;
  const TCollectionTrail::TEntered outermost_;
  // Collections walked to the end without meeting the outermost one; each is held by the value,
  // so none goes away during the walk.
  std::unordered_set<IUnknown*> walked_;
};
}  // namespace

TCollectionTrail::TEntered::TEntered(TCollectionTrail& trail, IUnknown* collection, const std::string& name)
    : trail_(trail) {
  // Every interface of the object model derives virtually from one IUnknown, so the IUnknown
  // pointer is the object's identity. Comparing without QueryInterface matters: the outermost
  // collection may still be under construction with a count of zero, and a QueryInterface and
  // Release pair would free it.
  for (const auto& [entered, _] : trail.entries_)
    if (entered == collection)
      throw EBaseException({}, "Коллекция значений содержит саму себя: " + trail.PathTo(name));
  if (trail.entries_.size() >= kMaxCollectionNesting)
    throw EBaseException({}, "Слишком глубокая вложенность коллекций значений (больше " +
                                 std::to_string(kMaxCollectionNesting) + "): " + trail.PathTo(name));
  trail.entries_.emplace_back(collection, name);
}

std::string TCollectionTrail::PathTo(const std::string& name) const {
  std::string path;
  for (size_t i = 1; i < entries_.size(); ++i) path += entries_[i].second + ".";
  return path + name;
}

void RefuseSelfHolding(IUnknown* collection, std::string_view name, const Variant& value) {
  if (!value.IsUnknown()) return;
  // Only a collection can hold another: most values set are other objects, asked once.
  const ComPtr<IUnknown> object = value.AsUnknown();
  if (!object || !object.As<IValueCollection>()) return;
  TSelfHoldingWalk(collection).Walk(value, std::string(name));
}

}  // namespace mv
