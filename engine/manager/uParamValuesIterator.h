#pragma once
// An iterator over the named values of a parameter collection that hold objects: each step
// answers a map entry (the name as a boxed text, the object), or nil for a name whose value is
// no object. The names are taken when the iterator is made; Remove does nothing.
// Threads: the caller's.

#include <string>
#include <vector>

#include "platform/belmaro/uCollections.h"

namespace mv {

// An entry whose key is a name (a boxed text).
class TParamValueMapEntry : public TMapEntry {
 public:
  TParamValueMapEntry(const std::string& key, ComPtr<IObject> value);
};

class TParamValuesIterator : public ComImplements<TBaseObject, IIterator> {
 public:
  explicit TParamValuesIterator(ComPtr<IParamValues> values);
  bool HasNext() override { return position_ < names_.size(); }
  // Nil at the end, and for a name whose value is no object.
  ComPtr<IUnknown> Next() override;
  void Remove() override {}

 private:
  ComPtr<IParamValues> values_;
  std::vector<std::string> names_;
  size_t position_ = 0;
};

}  // namespace mv
