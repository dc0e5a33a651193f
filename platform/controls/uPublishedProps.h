#pragma once
// The published properties of a control class: the names metadata and controllers use for a
// control's properties ("Caption", "Visible", "Width", "Dimensions.RowHeight"…), with their kind
// and how they are read and written. A class's table extends its parent's: a name is looked for
// in the class's own rows first, then up the chain; names compare without regard to case.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

// The kind of a property whose value is an object passed as an integer handle (uObjectHandles.h).
inline constexpr PropKind pkObjectRef = static_cast<PropKind>(6);

class TControl;

struct TPublishedProp {
  std::string name;
  PropKind kind;
  std::function<Variant(TControl&)> get;
  std::function<void(TControl&, const Variant&)> set;  // empty: read-only
};

class TPublishedProps {
 public:
  explicit TPublishedProps(const TPublishedProps* parent = nullptr) : parent_(parent) {}

  template <class C, class Get, class Set>
  TPublishedProps& Add(std::string name, PropKind kind, Get get, Set set) {
    rows_.push_back({std::move(name), kind, [get](TControl& c) { return Variant(get(static_cast<C&>(c))); },
                     [set](TControl& c, const Variant& v) { set(static_cast<C&>(c), v); }});
    return *this;
  }
  template <class C, class Get>
  TPublishedProps& AddReadOnly(std::string name, PropKind kind, Get get) {
    rows_.push_back({std::move(name), kind, [get](TControl& c) { return Variant(get(static_cast<C&>(c))); }, {}});
    return *this;
  }

  // nullptr for a name in no table of the chain.
  const TPublishedProp* Find(std::string_view name) const;
  // Every row of the chain, the parent's first.
  std::vector<const TPublishedProp*> All() const;

 private:
  const TPublishedProps* parent_;
  std::vector<TPublishedProp> rows_;
};

}  // namespace mv
