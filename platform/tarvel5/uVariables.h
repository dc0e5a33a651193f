#pragma once
// The variables collection of projects, layers and scripts: named values in the order they were
// first set, names compared without regard to case. Values may be interfaces; a value that is
// the collection itself or holds it is refused (uValueCollections.h). A plain COM collection: its
// values are reached by name through its own operations, not as properties.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/belmaro/uNoCaseNameMap.h"
#include "platform/belmaro/uValueCollections.h"
#include "platform/com/uComObject.h"
#include "platform/com/uVariant.h"

namespace mv {

struct IVariables : virtual IUnknown {
  MV_INTERFACE("{6BB402A0-922E-11D5-9B6E-5254AB1A8A09}", IUnknown);
  // Null for a name not set.
  virtual Variant Get(std::string_view name) = 0;
  virtual void Set(std::string_view name, const Variant& value) = 0;
  virtual void Remove(std::string_view name) = 0;
  virtual bool Has(std::string_view name) = 0;
  virtual int32_t Count() = 0;
  // By position in order; EIndexOutOfBoundsException outside 0..Count()-1.
  virtual std::string NameAt(int32_t index) = 0;
  virtual Variant ValueAt(int32_t index) = 0;
  virtual void Clear() = 0;
  // Replaces the contents by those of `source` (an empty source empties this collection).
  virtual void Assign(IVariables* source) = 0;
};

class TVariables : public ComImplements<ComObjectRoot, IVariables, IValueCollection> {
 public:
  Variant Get(std::string_view name) override;
  void Set(std::string_view name, const Variant& value) override;
  void Remove(std::string_view name) override;
  bool Has(std::string_view name) override { return Find(name) != entries_.end(); }
  int32_t Count() override { return static_cast<int32_t>(entries_.size()); }
  std::string NameAt(int32_t index) override { return Entry(index).first; }
  Variant ValueAt(int32_t index) override { return Entry(index).second; }
  void Clear() override;
  void Assign(IVariables* source) override;
  void VisitValues(const std::function<void(const std::string& name, const Variant& value)>& visit) override;

 private:
  using Entries = std::vector<std::pair<std::string, Variant>>;
  Entries::iterator Find(std::string_view name);
  std::pair<std::string, Variant>& Entry(int32_t index);
  void Reindex();
  Entries entries_;  // in the order the names were first set
  // Position of each name in `entries_`, so a large collection is filled and read in linear time;
  // most names asked of a context are absent, which the map mostly answers without folding them.
  TNoCaseNameMap<size_t> positions_;
};

// Copies every variable of `source` into `target` (a name `target` holds takes the source's
// value; its other variables stay). Nothing for a nil collection on either side.
void CopyVariables(IVariables* source, IVariables* target);

// The creator of variables collections.
struct CoVariables {
  static ComPtr<IVariables> Create() { return MakeCom<TVariables>(); }
};

}  // namespace mv
