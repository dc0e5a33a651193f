#include "platform/belmaro/uCollections.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
// Walks any IList by index; Remove deletes the item the last Next returned.
class TListIterator : public ComImplements<ComObjectRoot, IIterator> {
 public:
  explicit TListIterator(ComPtr<IList> list) : list_(std::move(list)) {}
  bool HasNext() override { return next_ < list_->Size(); }
  ComPtr<IUnknown> Next() override {
    if (!HasNext()) throw EIndexOutOfBoundsException("TListIterator", "Нет следующего элемента списка", "Next");
    current_ = next_++;
    return list_->Get(current_);
  }
  void Remove() override {
    if (current_ < 0) throw EIllegalArgumentException("TListIterator", "Нет текущего элемента списка", "Remove");
    list_->Delete(current_);
    next_ = current_;
    current_ = -1;
  }

 private:
  ComPtr<IList> list_;
  int32_t next_ = 0;
  int32_t current_ = -1;
};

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

ComPtr<IIterator> TAbstractList::Iterator() { return MakeCom<TListIterator>(ComPtr<IList>(this)); }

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

TListToSetAdapter::TListToSetAdapter(ComPtr<IList> list) : list_(list ? std::move(list) : MakeCom<TArrayList>()) {}

void TListToSetAdapter::Add(ComPtr<IUnknown> item) {
  if (list_->IndexOf(item.Get()) < 0) list_->Add(std::move(item));
}

ComPtr<IUnknown> TStringKeyMap::Get(const std::string& key) {
  auto it = values_.find(key);
  return it == values_.end() ? ComPtr<IUnknown>() : it->second;
}

void TStringKeyMap::Put(const std::string& key, ComPtr<IUnknown> value) {
  auto [it, inserted] = values_.insert_or_assign(key, std::move(value));
  if (inserted) order_.push_back(key);
}

bool TStringKeyMap::ContainsKey(const std::string& key) { return values_.count(key) != 0; }

void TStringKeyMap::Remove(const std::string& key) {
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

bool TVariantValue::Equals(IObject* other) {
  auto box = QueryAs<IValueBox>(other);
  return box && box->Value() == value_;
}

int32_t TVariantValue::HashCode() { return static_cast<int32_t>(value_.Hash()); }

int32_t TStringValue::HashOf(std::string_view text) {
  uint32_t h = 2166136261u;  // FNV-1a: the same value in every process
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return static_cast<int32_t>(h);
}

ComPtr<IUnknown> PackValue(const Variant& value) {
  switch (value.Type()) {
    case VarType::Unknown: return value.AsUnknown();
    case VarType::String: return MakeCom<TStringValue>(value.AsString());
    case VarType::Int32:
    case VarType::Int64: return MakeCom<TIntegerValue>(value.AsInt64());
    default: return MakeCom<TVariantValue>(value);
  }
}

Variant UnpackValue(IUnknown* object) {
  if (!object) return Variant::Null();
  if (auto box = QueryAs<IValueBox>(object)) return box->Value();
  return Variant(ComPtr<IUnknown>(object));
}

int IndexOfString(std::string_view text, std::span<const std::string_view> items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (SameText(text, items[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace mv
