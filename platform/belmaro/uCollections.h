#pragma once
// Lists, maps and boxed values passed between subsystems.

#include <list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uBaseObject.h"

namespace mv {

// Base of lists whose subclasses supply the element operations; changing operations a
// subclass does not supply raise ENotImplemented. Iteration, IndexOf and AddAll are built here.
class TAbstractList : public ComImplements<TBaseObject, IList> {
 public:
  void Add(ComPtr<IUnknown> item) override;
  void Set(int32_t index, ComPtr<IUnknown> item) override;
  void Delete(int32_t index) override;
  void Clear() override;
  void AddAll(IList* items) override;
  // By Equals for objects that answer IObject, by identity otherwise; -1 when absent.
  int32_t IndexOf(IUnknown* item) override;
  bool IsEmpty() override { return Size() == 0; }
  ComPtr<IIterator> Iterator() override;

 protected:
  // Raises EIndexOutOfBoundsException for an index outside 0..Size()-1.
  void CheckIndex(int32_t index);
};

class TArrayList : public ComImplements<TAbstractList> {
 public:
  TArrayList() = default;
  void Add(ComPtr<IUnknown> item) override;
  ComPtr<IUnknown> Get(int32_t index) override;
  void Set(int32_t index, ComPtr<IUnknown> item) override;
  void Delete(int32_t index) override;
  int32_t Size() override { return static_cast<int32_t>(items_.size()); }
  void Clear() override { items_.clear(); }
  ComPtr<IObject> Clone() override;  // a new list of the same items
  // Puts `item` at `index` (0..Size(), checked by the caller: ListInsert).
  void Insert(int32_t index, ComPtr<IUnknown> item) { items_.insert(items_.begin() + index, std::move(item)); }

 private:
  std::vector<ComPtr<IUnknown>> items_;
};

// A set view of a list: adding an item the list already holds (by Equals) does nothing.
class TListToSetAdapter : public ComImplements<TAbstractList> {
 public:
  explicit TListToSetAdapter(ComPtr<IList> list);
  void Add(ComPtr<IUnknown> item) override;
  ComPtr<IUnknown> Get(int32_t index) override { return list_->Get(index); }
  void Delete(int32_t index) override { list_->Delete(index); }
  int32_t Size() override { return list_->Size(); }
  void Clear() override { list_->Clear(); }

 private:
  ComPtr<IList> list_;
};

class TStringKeyMap : public ComImplements<TBaseObject, IStringKeyMap> {
 public:
  ComPtr<IUnknown> Get(const std::string& key) override;
  void Put(const std::string& key, ComPtr<IUnknown> value) override;
  bool ContainsKey(const std::string& key) override;
  void Remove(const std::string& key) override;
  void Clear() override;
  int32_t Size() override { return static_cast<int32_t>(order_.size()); }
  ComPtr<IIterator> Values() override;
  std::vector<std::string> Keys() override { return order_; }

 private:
  std::unordered_map<std::string, ComPtr<IUnknown>> values_;
  std::vector<std::string> order_;
};

// Operations any IList answers through its own, for callers that need more than IList gives.
// Items compare as IndexOf compares them. Indexes outside the list raise EIndexOutOfBoundsException.

// Puts `item` at `index` (0..Size()), moving the items from there one place on (a set that
// holds the item already keeps it where it was).
void ListInsert(IList& list, int32_t index, ComPtr<IUnknown> item);
// Puts the items of `items` at `index`, in their order; whether the list grew.
bool ListInsertAll(IList& list, int32_t index, IList* items);
// The index of the last item equal to `item`, or -1.
int32_t ListLastIndexOf(IList& list, IUnknown* item);
// Deletes the first item equal to `item`; whether one was there.
bool ListRemoveItem(IList& list, IUnknown* item);
bool ListContainsAll(IList& list, IList* items);
// Deletes every item that `items` holds / does not hold; whether the list changed.
bool ListRemoveAll(IList& list, IList* items);
bool ListRetainAll(IList& list, IList* items);
// A new list of the items from `from` up to, not including, `to`.
ComPtr<IList> SubList(IList& list, int32_t from, int32_t to);
// An iterator over `list` whose cursor stands before the item at `start` (0..Size()).
ComPtr<IListIterator> ListIterator(ComPtr<IList> list, int32_t start = 0);

// One key and value; a snapshot that setting the value does not change.
class TMapEntry : public ComImplements<TBaseObject, IMapEntry> {
 public:
  TMapEntry(ComPtr<IObject> key, ComPtr<IObject> value) : key_(std::move(key)), value_(std::move(value)) {}
  ComPtr<IObject> GetKey() override { return key_; }
  ComPtr<IObject> GetValue() override { return value_; }
  void SetValue(ComPtr<IObject>) override {}

 private:
  ComPtr<IObject> key_;
  ComPtr<IObject> value_;
};

class THashMap : public ComImplements<TBaseObject, IObjectMap> {
 public:
  // A nil key raises EIllegalArgumentException.
  ComPtr<IUnknown> Get(IObject* key) override;
  ComPtr<IUnknown> Put(ComPtr<IObject> key, ComPtr<IUnknown> value) override;
  ComPtr<IUnknown> Remove(IObject* key) override;
  bool ContainsKey(IObject* key) override;
  bool ContainsValue(IUnknown* value) override;
  void Clear() override;
  int32_t Size() override { return static_cast<int32_t>(entries_.size()); }
  bool IsEmpty() override { return entries_.empty(); }
  ComPtr<IList> Keys() override;
  ComPtr<IList> Values() override;
  ComPtr<IList> Entries() override;

 private:
  struct Entry {
    ComPtr<IObject> key;
    ComPtr<IUnknown> value;
  };
  using EntryList = std::list<Entry>;
  EntryList::iterator Find(IObject* key);

  EntryList entries_;  // in the order keys were first put
  std::unordered_multimap<int32_t, EntryList::iterator> byHash_;
};

// A value held as an object, so it can go into lists and maps.
struct IValueBox : virtual IObject {
  MV_INTERFACE("{0E6C3B1A-7F24-4D58-9B3E-5A1C2D4F6B80}", IObject);
  virtual Variant Value() = 0;
};

class TVariantValue : public ComImplements<TBaseObject, IValueBox> {
 public:
  explicit TVariantValue(Variant value) : value_(std::move(value)) {}
  Variant Value() override { return value_; }
  bool Equals(IObject* other) override;  // another box with an equal value
  int32_t HashCode() override;
  std::string ToString() override { return value_.IsArray() ? std::string() : value_.AsString(); }
  ComPtr<IObject> Clone() override { return MakeCom<TVariantValue>(value_); }

 protected:
  Variant value_;
};

class TStringValue : public ComImplements<TVariantValue> {
 public:
  explicit TStringValue(std::string value) : ComImplements(Variant(std::move(value))) {}
  std::string Text() const { return value_.AsString(); }
  int32_t HashCode() override { return HashOf(Text()); }
  ComPtr<IObject> Clone() override { return MakeCom<TStringValue>(Text()); }
  // The hash of a text as a string value: stable across runs and processes.
  static int32_t HashOf(std::string_view text);
};

class TIntegerValue : public ComImplements<TVariantValue> {
 public:
  explicit TIntegerValue(int64_t value) : ComImplements(Variant(value)) {}
  int64_t Number() const { return value_.AsInt64(); }
  ComPtr<IObject> Clone() override { return MakeCom<TIntegerValue>(Number()); }
};

// A string becomes a TStringValue, an integer a TIntegerValue, anything else a TVariantValue;
// an interface is handed back as it is.
ComPtr<IUnknown> PackValue(const Variant& value);
// The value of a box, the interface itself for any other object, Null for none.
Variant UnpackValue(IUnknown* object);

// The index of the first of `items` equal to `text` without regard to case, or -1.
int IndexOfString(std::string_view text, std::span<const std::string_view> items);
inline int IndexOfString(std::string_view text, std::initializer_list<std::string_view> items) {
  return IndexOfString(text, std::span<const std::string_view>(items.begin(), items.size()));
}

}  // namespace mv
