/*
 * Finds list items by object identity, and keeps a keyed map in two structures that must agree: a
 * vector holding the entries in order and a hash index from key to vector position. Lookups go
 * through the index into the vector, so a change that moves entries has to renumber the index.
 */
#include "platform/orvanta/uInterfaceCollections.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

int32_t TInterfaceListEx::IndexOf(IUnknown* item) {
  for (int32_t i = 0; i < Size(); ++i)
    if (SameObject(Get(i).Get(), item)) return i;
  return -1;
}

void TInterfaceListEx::Insert(int32_t index, ComPtr<IUnknown> item) {
  if (index < 0 || index > Size())
    throw EIndexOutOfBoundsException(ClassName(), "Индекс вне границ списка: " + std::to_string(index), "Insert");
  // Opens an empty slot at the end, then shifts from the back so no item is overwritten before it
  // has moved: X at 1 in [A, B] goes [A, B, null], [A, B, B], [A, X, B].
  Add(nullptr);
  for (int32_t i = Size() - 1; i > index; --i) Set(i, Get(i - 1));
  Set(index, std::move(item));
}

int32_t TInterfaceListEx::Remove(IUnknown* item) {
  const int32_t index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

ComPtr<IObject> TInterfaceListEx::Clone() {
  auto copy = MakeCom<TInterfaceListEx>();
  for (int32_t i = 0; i < Size(); ++i) copy->Add(Get(i));
  return copy;
}

void TInterfaceMap::Put(const std::string& key, ComPtr<IUnknown> value) {
  if (auto found = index_.find(key); found != index_.end()) {
    // Only the value changes: after keys "A" then "a", Key still answers "A".
    entries_[found->second].second = std::move(value);
    return;
  }
  index_.emplace(key, entries_.size());
  entries_.emplace_back(key, std::move(value));
}

ComPtr<IUnknown> TInterfaceMap::Get(const std::string& key) {
  auto found = index_.find(key);
  return found == index_.end() ? ComPtr<IUnknown>() : entries_[found->second].second;
}

void TInterfaceMap::Remove(const std::string& key) {
  auto found = index_.find(key);
  if (found == index_.end()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(found->second));
  // The erase moved later entries down by one, so their stored positions are stale.
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

void TInterfaceMap::Clear() {
  entries_.clear();
  index_.clear();
}

Variant TInterfaceMap::Get_PropValue(const std::string& name) {
  auto value = Get(name);
  // An absent key and a key holding an empty pointer both read as Null.
  return value ? Variant(value) : Variant::Null();
}

std::pair<std::string, ComPtr<IUnknown>>& TInterfaceMap::Entry(int32_t index) {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException(ClassName(), "Индекс вне границ списка: " + std::to_string(index), "Entry");
  return entries_[static_cast<size_t>(index)];
}

}  // namespace mv
