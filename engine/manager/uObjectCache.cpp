/*
 * Stores a component's values and objects by name, finalizes those it owns, and fills such a store
 * from composition definitions. TObjectCache keeps two structures in step: the values by name and
 * a separate list of owned objects. The filler takes definitions by priority, reads each value
 * from its source, puts it into the cache and then sets the object up against that cache.
 * Definitions handled earlier can therefore be reached by the paths and placeholders of later
 * ones.
 */
#include "engine/manager/uObjectCache.h"

#include <algorithm>

#include "engine/components/uComponentSetup.h"
#include "engine/components/uControllerConnections.h"
#include "engine/components/uCoreEntitiesDef.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uStdObjectsBind.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr const char* kFillerSender = "TObjectCacheFiller";

// Empty for plain values and for interfaces that do not offer IObject; callers treat both as
// nothing to finalize or connect.
ComPtr<IObject> ObjectIn(const Variant& value) {
  return value.IsUnknown() ? QueryAs<IObject>(value.AsUnknown().Get()) : ComPtr<IObject>();
}

// A null list adds nothing, so results of connection calls can be passed in directly.
void AddAll(IList& target, IList* items) {
  for (int32_t i = 0; items && i < items->Size(); ++i) target.Add(items->Get(i));
}

// The value of `source` at the (substituted) retrieval string of the definition.
Variant ReadFromSource(IObjectCompositionDef& definition, IObjectCache& cache, IParamValues* params) {
  const std::string source = definition.Get_SourceName();
  const std::string retrieval = definition.Get_RetrievalPath();
  // A constant is returned literally: its "%name%" parts are not substituted.
  if (SameText(source, "Константа")) return Variant(retrieval);
  const Variant cacheValue{ComPtr<IUnknown>(static_cast<IObjectCache*>(&cache))};
  Variant root;
  if (SameText(source, "Контейнер"))
    root = cacheValue;
  else if (SameText(source, "Параметры"))
    root = Variant(ComPtr<IUnknown>(params));
  else if (SameText(source, "Фабрика"))
    root = Variant(ComPtr<IUnknown>(ObjectFactory()));
  else
    throw EBaseException(kFillerSender,
                         "TObjectCacheFiller: источник объектов с именем \"" + source + "\" не поддерживается", "Execute");
  // Placeholders are looked up in the cache whichever root is read. With "Параметры" as source and
  // "A" cached under "Имя", the string "Слой.%Имя%" reads the path "Слой.A" from the parameters.
  return GetValueByPath(root, SubstituteCachePaths(retrieval, cacheValue));
}
}  // namespace

// --- TObjectCache ---

TObjectCache::TObjectCache() : values_(MakeCom<TParamValues>()) {}

TObjectCache::~TObjectCache() { Clear(); }

void TObjectCache::Put(const std::string& name, const Variant& value, bool owned) {
  // Removing first finalizes an owned object held under this name before the new value takes its
  // place.
  Remove(name);
  values_->Set_Value(name, value);
  if (!owned) return;
  ComPtr<IObject> object = ObjectIn(value);
  // An object already owned is not listed again, so Clear finalizes it once even when several
  // names hold it. Inserting at the front gives the newest-first order.
  if (object && std::find(owned_.begin(), owned_.end(), object) == owned_.end()) owned_.insert(owned_.begin(), object);
}

void TObjectCache::PutAll(IParamValues* values) {
  for (const std::string& name : values->Names()) Put(name, values->Get_Value(name), false);
}

Variant TObjectCache::Get(const std::string& name) { return values_->Get_Value(name); }

bool TObjectCache::Contains(const std::string& name) { return values_->HasValue(name) && !Get(name).IsNull(); }

void TObjectCache::Remove(const std::string& name) {
  if (Contains(name))
    if (ComPtr<IObject> object = ObjectIn(Get(name))) {
      // Ownership is found by object, not by name: any name that holds an owned object leads to
      // its entry here.
      auto it = std::find(owned_.begin(), owned_.end(), object);
      if (it != owned_.end()) {
        // The entry goes before Finalize runs, so a call back into the cache no longer finds the
        // object owned; the local `object` keeps it alive meanwhile.
        owned_.erase(it);
        object->Finalize();
      }
    }
  values_->Set_Value(name, Variant::Null());
}

void TObjectCache::Clear() {
  // The list is emptied before the objects are finalized, so calls back into the cache cannot
  // disturb the loop, and a second Clear, as from the destructor after Finalize, finds nothing to
  // finalize again. The values stay readable until the loop ends.
  std::vector<ComPtr<IObject>> owned = std::exchange(owned_, {});
  for (const ComPtr<IObject>& object : owned) object->Finalize();
  values_ = MakeCom<TParamValues>();
}

ComPtr<IParamValues> TObjectCache::GetValues() {
  auto copy = MakeCom<TParamValues>();
  copy->Assign(values_.Get());
  return copy;
}

ComPtr<IObject> TObjectCache::GetOwnedObject(int32_t index) {
  if (index < 0 || index >= GetOwnedCount())
    throw EIllegalArgumentException(ClassName(), "Индекс вне диапазона: " + std::to_string(index), "GetOwnedObject");
  return owned_[static_cast<size_t>(index)];
}

ComPtr<IList> TObjectCache::GetOwnedObjects() {
  auto list = MakeCom<TArrayList>();
  for (const ComPtr<IObject>& object : owned_) list->Add(object);
  return list;
}

std::string TObjectCache::GetOwnedObjectNames() {
  std::string names;
  for (const ComPtr<IObject>& object : owned_) {
    const std::string name = object->GetInternalObjectName();
    if (name.empty()) continue;
    // The separator precedes every name but the first: "A", an empty name and "B" give "A;B".
    names += (names.empty() ? "" : ";") + name;
  }
  return names;
}

void TObjectCache::Finalize() {
  Clear();
  TBaseObject::Finalize();
}

ComPtr<IList> TObjectCache::EnumProps() {
  auto list = MakeCom<TArrayList>();
  for (const std::string& name : values_->Names()) list->Add(MakePropDescription(name, pkObject, Get(name)));
  return list;
}

// --- TInitCache ---

void TInitCache::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Владелец", "ПутьККэшу"});
  ComPtr<IObjectCache> cache = MakeCom<TObjectCache>();
  SetValueByPath(params->Get_Value("Владелец"), params->Get_AsString("ПутьККэшу"), Variant(ComPtr<IUnknown>(cache)));
}

// --- TObjectCacheFiller ---

std::string SubstituteCachePaths(const std::string& text, const Variant& container) {
  std::string result;
  size_t from = 0;
  while (from < text.size()) {
    const size_t open = text.find('%', from);
    const size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
    // Covers both no "%" left and a lone one: "50%" leaves the loop here and is appended whole
    // below.
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 1, close - open - 1);
    const Variant value = GetValueByPath(container, name);
    // Numbers and Null are refused, not converted to text.
    if (!value.IsString())
      throw EBaseException(kFillerSender,
                           "Параметр с именем \"" + name +
                               "\" не содержит строкового значения, и не может быть использован в подстановке",
                           "Execute");
    result.append(text, from, open - from);
    result += value.AsString();
    // Scanning resumes in the source text after the closing "%". For "A%x%B" with x = "1%2",
    // `from` becomes 4 and the result is "A1%2B".
    from = close + 1;
  }
  result.append(text, from);
  return result;
}

void TObjectCacheFiller::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Кэш", "Описание", "ЗаменятьСуществующие"});
  ComPtr<IObjectCache> cache = QueryAs<IObjectCache>(params->Get_AsItf("Кэш"));
  ComPtr<IList> definitions = QueryAs<IList>(params->Get_AsItf("Описание"));
  if (!cache || !definitions)
    throw EIllegalArgumentException(kFillerSender, "TObjectCacheFiller: неверный кэш или описание", "Execute");
  const bool replace = params->Get_AsBoolean("ЗаменятьСуществующие");

  std::vector<ComPtr<IObjectCompositionDef>> ordered;
  for (int32_t i = 0; i < definitions->Size(); ++i)
    if (auto definition = QueryAs<IObjectCompositionDef>(definitions->Get(i))) ordered.push_back(definition);
  // The sort must be stable to keep list order among equals: priorities 5, 10, 5 run as the 10,
  // then the first 5, then the second.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a->Get_Priority() > b->Get_Priority(); });

  auto connections = MakeCom<TArrayList>();
  for (const ComPtr<IObjectCompositionDef>& definition : ordered) {
    const std::string name = definition->Get_ObjectName();
    auto component = QueryAs<IEventedObjectDef>(definition.Get());
    // A name holding Null counts as missing, so it is read again even without replacing.
    if (cache->Contains(name) && !replace) {
      if (ComPtr<IObject> object = ObjectIn(cache->Get(name)); object && component)
        AddAll(*connections, ConnectControllers(object.Get(), cache.Get(), component->GetHandlerConnections().Get(), false).Get());
      continue;
    }
    // The value is read before Put removes the old one, so a failed read leaves the old entry in
    // place. Put comes before SetupComponent so that set-up can already reach the object through
    // the cache.
    const Variant value = ReadFromSource(*definition, *cache, params);
    cache->Put(name, value, definition->Get_IsInner());
    if (ComPtr<IObject> object = ObjectIn(value); object && component)
      AddAll(*connections, SetupComponent(cache.Get(), object.Get(), component.Get()).Get());
  }
  // Set only after all definitions succeed; the list is empty when nothing was connected.
  params->Set_Value("ПодключенияОбработчиков", ComPtr<IUnknown>(static_cast<IList*>(connections.Get())));
}

void RegisterObjectCache() {
  // One shared instance serves all calls, which works because TInitCache keeps no state between
  // them.
  ControllersFactory()->Registrator()->RegisterInstance(kInitCacheControllerName, MakeCom<TInitCache>());
  // Object binds make their caches of children by this class name.
  ObjectFactory()->Registrator()->RegisterClass(kObjectCacheClassName,
                                                [](IParamValues*) { return ComPtr<IUnknown>(MakeCom<TObjectCache>()); });
}

}  // namespace mv
