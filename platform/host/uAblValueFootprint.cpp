#include "platform/host/uAblValueFootprint.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uAblNativeLibraries.h"

namespace mv {

namespace {
// What an entry of a collection or an item of an array costs besides its value.
constexpr size_t kEntryBytes = sizeof(Variant) + 2 * sizeof(void*);
}  // namespace

void TAblFootprint::Add(const Variant& value) {
  work_.push_back(value);
  while (!work_.empty() && !Over()) {
    const Variant next = std::move(work_.back());
    work_.pop_back();
    Count(next);
  }
  work_.clear();
}

void TAblFootprint::Count(const Variant& value) {
  if (value.IsString()) {
    bytes_ += value.AsString().size();  // a copy for the length: variants lend no text
  } else if (value.IsArray()) {
    const std::vector<Variant>& items = value.Array().Items();
    bytes_ += items.size() * kEntryBytes;
    work_.insert(work_.end(), items.begin(), items.end());
  } else if (value.IfUnknown()) {
    const Variant plain = AblUnwrap(value);  // a library object counts as what it wraps
    if (IUnknown* object = plain.IfUnknown()) CountObject(object);
  }
}

void TAblFootprint::CountObject(IUnknown* object) {
  const ComPtr<IUnknown> identity = QueryAs<IUnknown>(object);
  if (!identity || !seen_.insert(identity.Get()).second) return;
  try {
    if (auto* list = dynamic_cast<TArrayList*>(object)) {
      const int32_t size = list->Size();
      bytes_ += static_cast<size_t>(size) * kEntryBytes;
      for (int32_t i = 0; i < size && !Over(); ++i) work_.push_back(UnpackValue(list->Get(i).Get()));
    } else if (auto* map = dynamic_cast<TStringKeyMap*>(object)) {
      for (const std::string& key : map->Keys()) bytes_ += key.capacity() + kEntryBytes;
      for (auto values = map->Values(); values->HasNext() && !Over();) work_.push_back(UnpackValue(values->Next().Get()));
    } else if (auto* params = dynamic_cast<TParamValues*>(object)) {
      for (const std::string& name : params->Names()) {
        bytes_ += name.capacity() + kEntryBytes;
        if (!Over()) work_.push_back(params->Get_Value(name));
      }
    } else if (auto* objects = dynamic_cast<THashMap*>(object)) {
      work_.push_back(Variant(objects->Keys()));
      work_.push_back(Variant(objects->Values()));
    }
  } catch (const std::exception&) {
    // An object that cannot tell what it holds counts what was read of it.
  }
}

}  // namespace mv
