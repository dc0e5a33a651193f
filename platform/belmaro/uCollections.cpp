/*
 * Implements lists, two maps that remember insertion order, and boxed values, with free functions
 * that add inserting, slicing and bulk removal to an IList. Lists and THashMap compare items
 * through ItemsEqual, so a boxed value is found by its content, not its address. Each map pairs a
 * hash index with an ordered sequence, and the two must change together. PackValue and UnpackValue
 * convert between Variant and the objects these containers hold.
 */
#include "platform/belmaro/uCollections.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
// Walks any IList by index in both directions; Remove and Set act on the item the last Next or
// Previous returned.
class TListIterator : public ComImplements<ComObjectRoot, IListIterator> {
 public:
  TListIterator(ComPtr<IList> list, int32_t start) : list_(std::move(list)), next_(start) {
    if (start < 0 || start > list_->Size())
      throw EIndexOutOfBoundsException("TListIterator", "Индекс списка вне границ: " + std::to_string(start),
                                       "ListIterator");
  }
  bool HasNext() override { return next_ < list_->Size(); }
  ComPtr<IUnknown> Next() override {
    if (!HasNext()) throw EIndexOutOfBoundsException("TListIterator", "Нет следующего элемента списка", "Next");
    current_ = next_++;
    return list_->Get(current_);
  }
  bool HasPrevious() override { return next_ > 0; }
  ComPtr<IUnknown> Previous() override {
    if (!HasPrevious())
      throw EIndexOutOfBoundsException("TListIterator", "Нет предыдущего элемента списка", "Previous");
    current_ = --next_;
    return list_->Get(current_);
  }
  int32_t NextIndex() override { return next_; }
  int32_t PreviousIndex() override { return next_ - 1; }
  void Remove() override {
    CheckCurrent("Remove");
    list_->Delete(current_);
    // After Next the deleted item lay before the cursor, which must step back or skip an item:
    // with current_ 0 and next_ 1, the following item moves to 0 and so does the cursor. After
    // Previous both are equal and the cursor already stands right.
    if (current_ < next_) --next_;
    current_ = -1;
  }
  void Set(ComPtr<IUnknown> item) override {
    CheckCurrent("Set");
    list_->Set(current_, std::move(item));
  }
  void Insert(ComPtr<IUnknown> item) override {
    // The cursor steps past the new item's position, so iteration goes on with what stood there
    // before.
    ListInsert(*list_, next_++, std::move(item));
    current_ = -1;
  }

 private:
  void CheckCurrent(const char* method) const {
    if (current_ < 0) throw EIllegalArgumentException("TListIterator", "Нет текущего элемента списка", method);
  }

  ComPtr<IList> list_;
  int32_t next_;
  // -1 means no current item: before the first move, and again after Remove or Insert, until Next
  // or Previous is called.
  int32_t current_ = -1;
};

void CheckListIndex(IList& list, int32_t index, int32_t last, const char* method) {
  if (index < 0 || index > last)
    throw EIndexOutOfBoundsException("TAbstractList", "Индекс списка вне границ: " + std::to_string(index), method);
}

// Objects that do not both answer IObject match only by identity. Callers pass the stored item
// first, so its Equals is the one asked.
bool ItemsEqual(IUnknown* a, IUnknown* b) {
  if (SameObject(a, b)) return true;
  auto x = QueryAs<IObject>(a);
  auto y = QueryAs<IObject>(b);
  return x && y && x->Equals(y.Get());
}
}  // namespace

void TAbstractList::Add(ComPtr<IUnknown>) { throw ENotImplemented(ClassName(), "Список не поддерживает добавление", "Add"); }
void TAbstractList::Set(int32_t, ComPtr<IUnknown>) {
  throw ENotImplemented(ClassName(), "Список не поддерживает замену элементов", "Set");
}
void TAbstractList::Delete(int32_t) { throw ENotImplemented(ClassName(), "Список не поддерживает удаление", "Delete"); }
// Deletes from the end, so no remaining index shifts. In a subclass without Delete this raises
// ENotImplemented unless the list is empty.
void TAbstractList::Clear() {
  while (Size() > 0) Delete(Size() - 1);
}

void TAbstractList::AddAll(IList* items) {
  if (!items) return;
  const int32_t count = items->Size();  // read first: adding a list to itself must terminate
  for (int32_t i = 0; i < count; ++i) Add(items->Get(i));
}

int32_t TAbstractList::IndexOf(IUnknown* item) {
  for (int32_t i = 0, n = Size(); i < n; ++i)
    if (ItemsEqual(Get(i).Get(), item)) return i;
  return -1;
}

ComPtr<IIterator> TAbstractList::Iterator() { return ListIterator(ComPtr<IList>(this)); }

void TAbstractList::CheckIndex(int32_t index) {
  if (index < 0 || index >= Size())
    throw EIndexOutOfBoundsException(ClassName(), "Индекс списка вне границ: " + std::to_string(index), "Get");
}

void TArrayList::Add(ComPtr<IUnknown> item) { items_.push_back(std::move(item)); }

ComPtr<IUnknown> TArrayList::Get(int32_t index) {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)];
}

void TArrayList::Set(int32_t index, ComPtr<IUnknown> item) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)] = std::move(item);
}

void TArrayList::Delete(int32_t index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

ComPtr<IObject> TArrayList::Clone() {
  auto copy = MakeCom<TArrayList>();
  copy->items_ = items_;
  return copy;
}

// A null list is replaced by an empty TArrayList, so the forwarding methods can use list_
// unchecked.
TListToSetAdapter::TListToSetAdapter(ComPtr<IList> list) : list_(list ? std::move(list) : MakeCom<TArrayList>()) {}

// Duplicates already in the wrapped list stay. Set is not overridden and raises ENotImplemented,
// so it cannot bring one in.
void TListToSetAdapter::Add(ComPtr<IUnknown> item) {
  if (list_->IndexOf(item.Get()) < 0) list_->Add(std::move(item));
}

// An absent key and a key stored with null both give an empty pointer; ContainsKey tells them
// apart.
ComPtr<IUnknown> TStringKeyMap::Get(const std::string& key) {
  auto it = values_.find(key);
  return it == values_.end() ? ComPtr<IUnknown>() : it->second;
}

void TStringKeyMap::Put(const std::string& key, ComPtr<IUnknown> value) {
  auto [it, inserted] = values_.insert_or_assign(key, std::move(value));
  // Replacing a value keeps the key's place: putting a, b, then a again leaves the order a, b.
  if (inserted) order_.push_back(key);
}

bool TStringKeyMap::ContainsKey(const std::string& key) { return values_.count(key) != 0; }

void TStringKeyMap::Remove(const std::string& key) {
  // order_ holds exactly the keys of values_, so after a successful erase the find must hit;
  // erasing at end() would be undefined.
  if (values_.erase(key)) order_.erase(std::find(order_.begin(), order_.end(), key));
}

void TStringKeyMap::Clear() {
  values_.clear();
  order_.clear();
}

ComPtr<IIterator> TStringKeyMap::Values() {
  auto list = MakeCom<TArrayList>();
  for (const auto& key : order_) list->Add(values_[key]);
  return list->Iterator();
}

void ListInsert(IList& list, int32_t index, ComPtr<IUnknown> item) {
  CheckListIndex(list, index, list.Size(), "Insert");
  if (auto* array = dynamic_cast<TArrayList*>(&list)) return array->Insert(index, std::move(item));
  // IList appends only: the items from the index on are taken off and put back after the item.
  std::vector<ComPtr<IUnknown>> tail;
  // Taking items from the end keeps lower indexes valid. Inserting x at 1 into a, b, c fills tail
  // with c, b; adding x and then walking tail backwards gives a, x, b, c.
  for (int32_t i = list.Size() - 1; i >= index; --i) {
    tail.push_back(list.Get(i));
    list.Delete(i);
  }
  list.Add(std::move(item));
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) list.Add(std::move(*it));
}

bool ListInsertAll(IList& list, int32_t index, IList* items) {
  CheckListIndex(list, index, list.Size(), "InsertAll");
  if (!items) return false;
  std::vector<ComPtr<IUnknown>> taken;  // read first: inserting a list into itself must terminate
  for (int32_t i = 0, n = items->Size(); i < n; ++i) taken.push_back(items->Get(i));
  // The index advances with each item; a fixed one would reverse their order.
  for (auto& item : taken) ListInsert(list, index++, std::move(item));
  return !taken.empty();
}

int32_t ListLastIndexOf(IList& list, IUnknown* item) {
  for (int32_t i = list.Size() - 1; i >= 0; --i)
    if (ItemsEqual(list.Get(i).Get(), item)) return i;
  return -1;
}

bool ListRemoveItem(IList& list, IUnknown* item) {
  const int32_t index = list.IndexOf(item);
  if (index < 0) return false;
  list.Delete(index);
  return true;
}

// Repeats do not matter: a, a is contained in a list with a single a. Null `items` counts as
// empty.
bool ListContainsAll(IList& list, IList* items) {
  if (!items) return true;
  for (int32_t i = 0, n = items->Size(); i < n; ++i)
    if (list.IndexOf(items->Get(i).Get()) < 0) return false;
  return true;
}

namespace {
// Deletes the items whose being held by `items` equals `drop`; from the end, so that a list
// compared with itself sees every item once.
bool DeleteWhere(IList& list, IList* items, bool drop) {
  bool changed = false;
  for (int32_t i = list.Size() - 1; i >= 0; --i) {
    // With null `items` nothing is held, so ListRemoveAll changes nothing while ListRetainAll
    // empties the list.
    const bool held = items && items->IndexOf(list.Get(i).Get()) >= 0;
    if (held == drop) {
      list.Delete(i);
      changed = true;
    }
  }
  return changed;
}
}  // namespace

bool ListRemoveAll(IList& list, IList* items) { return DeleteWhere(list, items, true); }
bool ListRetainAll(IList& list, IList* items) { return DeleteWhere(list, items, false); }

ComPtr<IList> SubList(IList& list, int32_t from, int32_t to) {
  // Checking `to` first and then `from` against it ensures 0 <= from <= to <= Size(); equal bounds
  // give an empty list.
  CheckListIndex(list, to, list.Size(), "SubList");
  CheckListIndex(list, from, to, "SubList");
  auto part = MakeCom<TArrayList>();
  for (int32_t i = from; i < to; ++i) part->Add(list.Get(i));
  return part;
}

ComPtr<IListIterator> ListIterator(ComPtr<IList> list, int32_t start) {
  return MakeCom<TListIterator>(std::move(list), start);
}

// Equals is tried only on keys with the same HashCode, so equal keys must hash alike, and a key's
// hash must not change while it is in the map.
THashMap::EntryList::iterator THashMap::Find(IObject* key) {
  if (!key) throw EIllegalArgumentException("THashMap", "Ключ карты не задан", "Find");
  auto [first, last] = byHash_.equal_range(key->HashCode());
  for (auto it = first; it != last; ++it)
    if (ItemsEqual(it->second->key.Get(), key)) return it->second;
  return entries_.end();
}

ComPtr<IUnknown> THashMap::Get(IObject* key) {
  auto it = Find(key);
  return it == entries_.end() ? ComPtr<IUnknown>() : it->value;
}

ComPtr<IUnknown> THashMap::Put(ComPtr<IObject> key, ComPtr<IUnknown> value) {
  auto it = Find(key.Get());
  // The entry keeps its original key object and its place; only the value changes, and the old one
  // is returned.
  if (it != entries_.end()) return std::exchange(it->value, std::move(value));
  const int32_t hash = key->HashCode();
  entries_.push_back({std::move(key), std::move(value)});
  // std::list iterators stay valid while other entries come and go, which lets byHash_ store them.
  byHash_.emplace(hash, std::prev(entries_.end()));
  return {};
}

ComPtr<IUnknown> THashMap::Remove(IObject* key) {
  auto it = Find(key);
  if (it == entries_.end()) return {};
  // Different keys can share a hash, so the slot is matched by iterator. This must happen before
  // the entry is erased, while `it` is still valid.
  auto [first, last] = byHash_.equal_range(key->HashCode());
  for (auto slot = first; slot != last; ++slot)
    if (slot->second == it) {
      byHash_.erase(slot);
      break;
    }
  ComPtr<IUnknown> removed = std::move(it->value);
  entries_.erase(it);
  return removed;
}

bool THashMap::ContainsKey(IObject* key) { return Find(key) != entries_.end(); }

bool THashMap::ContainsValue(IUnknown* value) {
  for (const auto& entry : entries_)
    if (ItemsEqual(entry.value.Get(), value)) return true;
  return false;
}

void THashMap::Clear() {
  byHash_.clear();
  entries_.clear();
}

ComPtr<IList> THashMap::Keys() {
  auto list = MakeCom<TArrayList>();
  for (const auto& entry : entries_) list->Add(entry.key);
  return list;
}

ComPtr<IList> THashMap::Values() {
  auto list = MakeCom<TArrayList>();
  for (const auto& entry : entries_) list->Add(entry.value);
  return list;
}

ComPtr<IList> THashMap::Entries() {
  auto list = MakeCom<TArrayList>();
  // A value that does not answer IObject appears in its entry as an empty pointer.
  for (const auto& entry : entries_) list->Add(MakeCom<TMapEntry>(entry.key, QueryAs<IObject>(entry.value.Get())));
  return list;
}

bool TVariantValue::Equals(IObject* other) {
  auto box = QueryAs<IValueBox>(other);
  return box && box->Value() == value_;
}

int32_t TVariantValue::HashCode() { return static_cast<int32_t>(value_.Hash()); }

int32_t TStringValue::HashOf(std::string_view text) {
  uint32_t h = 2166136261u;  // FNV-1a: the same value in every process
  // Bytes are read as unsigned so that those above 127 are not sign-extended, and the product
  // wraps modulo 2^32. For "a" the result is 0xE40C292C, returned as -468965076.
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return static_cast<int32_t>(h);
}

ComPtr<IUnknown> PackValue(const Variant& value) {
  switch (value.Type()) {
    case VarType::Unknown: return value.AsUnknown();
    case VarType::String: return MakeCom<TStringValue>(value.AsString());
    case VarType::Int32:
    // Both widths are boxed as Int64, so a 32-bit 5 and a 64-bit 5 make equal keys; unpacking
    // gives Int64 for either.
    case VarType::Int64: return MakeCom<TIntegerValue>(value.AsInt64());
    default: return MakeCom<TVariantValue>(value);
  }
}

Variant UnpackValue(IUnknown* object) {
  if (!object) return Variant::Null();
  // The box test comes first because a box is itself an interface and would otherwise be wrapped
  // whole.
  if (auto box = QueryAs<IValueBox>(object)) return box->Value();
  return Variant(ComPtr<IUnknown>(object));
}

int IndexOfString(std::string_view text, std::span<const std::string_view> items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (SameText(text, items[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace mv
