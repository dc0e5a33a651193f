#pragma once
// An iterator over the named values of a parameter collection that hold objects: each step
// answers a map entry (the name as a boxed text, the object), or nil for a name whose value is
// no object. The names are taken when the iterator is made; Remove does nothing.
// Threads: the caller's.

#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TParamValueMapEntry : public ComImplements<TBaseObject, IMapEntry> {
 public:
  TParamValueMapEntry(const std::string& key, ComPtr<IObject> value);
  ComPtr<IObject> GetKey() override { return key_; }
  ComPtr<IObject> GetValue() override { return value_; }
  void SetValue(ComPtr<IObject>) override {}

 private:
  ComPtr<IObject> key_;
  ComPtr<IObject> value_;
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
