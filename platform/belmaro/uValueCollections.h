#pragma once
// Collections of named values (parameter collections, variables collections) may hold each other.
// One that held itself, directly or through others, would be a reference cycle never freed, and
// any walk through its values would go on without end. So a collection refuses a value that
// would close such a cycle, and walks through nested collections keep the trail they are on.
//
// Both refuse with EBaseException naming the way round, the names from the outer collection's
// value down to the one met again ("Коллекция значений содержит саму себя: А.Б"), and refuse
// nesting deeper than 200 collections ("Слишком глубокая вложенность коллекций значений
// (больше 200): А.Б").

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/uComPtr.h"
#include "platform/com/uVariant.h"

namespace mv {

// A collection whose values a walk may go through.
struct IValueCollection : virtual IUnknown {
  MV_INTERFACE("{69A6AC1D-DAF3-4C90-A22D-531F4C70C80E}", IUnknown);
  // Calls `visit` with the name and value of every entry, in order; `visit` changes nothing here.
  virtual void VisitValues(const std::function<void(const std::string& name, const Variant& value)>& visit) = 0;
};

// The collections a walk is inside, from the outermost, with the name each stands under.
class TCollectionTrail {
 public:
  // Keeps a collection on the trail while its values are walked; raises (see above) when it is on
  // the trail already or the trail is as deep as the limit.
  class TEntered {
   public:
    TEntered(TCollectionTrail& trail, IUnknown* collection, const std::string& name);
    ~TEntered() { trail_.entries_.pop_back(); }
    TEntered(const TEntered&) = delete;
    TEntered& operator=(const TEntered&) = delete;

   private:
    TCollectionTrail& trail_;
  };

 private:
  // The names that lead from the outermost collection to `name`, joined with dots.
  std::string PathTo(const std::string& name) const;
  std::vector<std::pair<IUnknown*, std::string>> entries_;
};

// Raises (see above) when `value`, about to be set under `name` into `collection`, is that
// collection or holds it through the collections inside it; any other value passes. Each nested
// collection is walked once, however many times it is held.
void RefuseSelfHolding(IUnknown* collection, std::string_view name, const Variant& value);

}  // namespace mv
