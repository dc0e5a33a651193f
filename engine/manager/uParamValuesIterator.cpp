/*
 * Walks the names of a parameter collection and fetches each value only when Next reaches it. A
 * nil answer therefore does not prove the end; HasNext does.
 */
#include "engine/manager/uParamValuesIterator.h"

#include "platform/belmaro/uCollections.h"

namespace mv {

TParamValueMapEntry::TParamValueMapEntry(const std::string& key, ComPtr<IObject> value)
    : TMapEntry(MakeCom<TStringValue>(key), std::move(value)) {}

// The names are read through values_ because the argument has already been moved from, so values_
// must stay declared before names_.
TParamValuesIterator::TParamValuesIterator(ComPtr<IParamValues> values)
    : values_(std::move(values)), names_(values_->Names()) {}

ComPtr<IUnknown> TParamValuesIterator::Next() {
  if (!HasNext()) return {};
  // The position moves on before the value is checked, so a name without an object is not tried
  // again.
  const std::string& name = names_[position_++];
  const Variant value = values_->Get_Value(name);
  ComPtr<IObject> object = value.IsUnknown() ? QueryAs<IObject>(value.AsUnknown().Get()) : nullptr;
  if (!object) return {};
  return ComPtr<IUnknown>(static_cast<IMapEntry*>(MakeCom<TParamValueMapEntry>(name, object).Get()));
}

}  // namespace mv
