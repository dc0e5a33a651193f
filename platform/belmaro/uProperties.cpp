/*
 * Keeps text settings in two process-wide stores, one looked up by name alone, the other by
 * context and name. A contextual read first settles the context, then tries the values set by the
 * process itself, and only then the maps of the sources, which Maps reads on first need. Two
 * caches must be dropped at the right moments: maps_ when the sources change or Refresh is called,
 * lastCommon_ when an own value changes. The object at the end has no state and forwards to the
 * shared contextual store.
 */
#include "platform/belmaro/uProperties.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "platform/belmaro/uCollections.h"

namespace mv {

// A name set to "" and a name never set look the same here; Find tells them apart.
std::string TSystemProperties::Get(std::string_view name) const { return Find(name).value_or(std::string()); }

std::optional<std::string> TSystemProperties::Find(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void TSystemProperties::Set(const std::string& name, const std::string& value) {
  // A name already present in another case is overwritten and keeps its first spelling. The count
  // grows even when the value is the same.
  values_[name] = value;
  ++changeCount_;
}

void TSystemProperties::Clear() {
  values_.clear();
  // The count goes on rather than restarting at 0, otherwise a reader could meet its remembered
  // count again over different contents.
  ++changeCount_;
}

void TContextualProperties::AddSource(ComPtr<IContextualPropertiesSource> source) {
  if (!source) return;
  sources_.push_back(std::move(source));
  // The kept maps lack the new source, so all are read again on next need. lastCommon_ may stay,
  // because it holds only own values, which win over any source.
  maps_.reset();
}

void TContextualProperties::ClearSources() {
  sources_.clear();
  // Own values go together with the sources, so lastCommon_, which was copied from them, must go
  // too.
  ownValues_.clear();
  lastCommon_.reset();
  maps_.reset();
}

void TContextualProperties::Refresh() { maps_.reset(); }

void TContextualProperties::Set(const std::string& name, const std::string& value) {
  ownValues_[""][name] = value;
  lastCommon_.reset();
}

// Reads all sources at once, in the order they were added, which is their priority; a source
// without a map is skipped. The reference is good only until maps_ is reset.
const std::vector<ComPtr<IStringKeyMap>>& TContextualProperties::Maps() {
  if (!maps_) {
    maps_.emplace();
    mapsHoldContexts_ = false;
    for (const auto& source : sources_)
      if (auto map = source->GetProperties()) {
        maps_->push_back(map);
        // The outer keys of a source's map are contexts, "" being the common one, so a single
        // non-empty key means that objects must be asked for theirs.
        for (const std::string& context : map->Keys()) mapsHoldContexts_ = mapsHoldContexts_ || !context.empty();
      }
  }
  return *maps_;
}

namespace {
// An object without a property accessor, or whose context is null, empty or an interface, counts
// as having the common context "".
std::string ContextOf(IUnknown* contextObject) {
  auto accessor = QueryAs<IObjectPropsAccessor>(contextObject);
  if (!accessor) return {};
  static const std::string kContext = "Контекст";  // asked at every posted row by some handlers
  const Variant context = accessor->GetPropValue(kContext);
  return context.IsNullOrEmpty() || context.IsUnknown() ? std::string() : context.AsString();
}

// Goes through two levels, context to properties and name to packed value. ContainsKey separates a
// stored empty value from a missing one, so an empty value in an earlier source still hides later
// sources. On false `value` is left untouched.
bool Lookup(IStringKeyMap* contexts, const std::string& context, const std::string& name, std::string& value) {
  auto properties = QueryAs<IStringKeyMap>(contexts->Get(context).Get());
  if (!properties || !properties->ContainsKey(name)) return false;
  value = UnpackValue(properties->Get(name).Get()).AsString();
  return true;
}
}  // namespace

// Handlers read settings for a layer at every posted row, and asking an object for its context
// costs more than the reads: while every kept value is known to be common, no object is asked.
// The sources' maps are kept until Refresh, so which contexts they hold cannot change meanwhile;
// they are not read for this (a source is read only when a value is not found before it).
std::string TContextualProperties::ContextToRead(IUnknown* contextObject) {
  const bool ownContexts =
      std::any_of(ownValues_.begin(), ownValues_.end(), [](const auto& own) { return !own.first.empty(); });
  // Until the maps are read, having any source counts as possibly having contexts. With one source
  // that holds only "", objects are asked until a read first needs the maps, and no longer after
  // that.
  const bool mapsMayHoldContexts = maps_ ? mapsHoldContexts_ : !sources_.empty();
  return ownContexts || mapsMayHoldContexts ? ContextOf(contextObject) : std::string();
}

const std::string* TContextualProperties::FindOwn(const std::string& context, const std::string& name) const {
  // Uses find, since operator[] would add an empty scope for a context merely read, and
  // ContextToRead would then take it for a kept context and ask every object.
  auto values = ownValues_.find(context);
  return values == ownValues_.end() ? nullptr : values->second.Find(name);
}

std::string TContextualProperties::Get(const std::string& name, IUnknown* contextObject, const std::string& defaultValue) {
  return GetInContext(name, ContextToRead(contextObject), defaultValue);
}

std::vector<std::string> TContextualProperties::GetEach(const std::vector<std::string>& names, IUnknown* contextObject,
                                                        const std::string& defaultValue) {
  std::vector<std::string> values(names.size());
  GetEach(names, contextObject, defaultValue, values);
  return values;
}

void TContextualProperties::GetEach(std::span<const std::string> names, IUnknown* contextObject,
                                    const std::string& defaultValue, std::span<std::string> values) {
  if (values.size() != names.size()) throw std::invalid_argument("GetEach: значений не столько, сколько имён");
  const std::string context = ContextToRead(contextObject);
  // The names must be the same, in the same order and the same spelling; another case only misses
  // the kept list and is looked up in full.
  if (context.empty() && lastCommon_ && std::ranges::equal(lastCommon_->names, names)) {
    std::ranges::copy(lastCommon_->values, values.begin());
    return;
  }
  // Without a context a common own value is the answer (it wins over the sources): whether all
  // are such is learned on the way.
  bool allCommonOwn = context.empty();
  for (size_t i = 0; i < names.size(); ++i) {
    // The first name without a common own value ends the shortcut for the rest. With own values
    // for A and C only, names {A, B, C} take A directly, while B and C go through GetInContext and
    // nothing is kept.
    const std::string* own = allCommonOwn ? FindOwn("", names[i]) : nullptr;
    allCommonOwn = own != nullptr;
    values[i] = own ? *own : GetInContext(names[i], context, defaultValue);
  }
  if (allCommonOwn)
    lastCommon_ = TCommonValues{{names.begin(), names.end()}, {values.begin(), values.end()}};
}

// Own values come first, even a common one before a source's value for the context. Then each
// source is tried in turn, its context before its common values: if the first source has A=1 in
// common and the second has A=2 for context X, reading A in X gives 1.
std::string TContextualProperties::GetInContext(const std::string& name, const std::string& context,
                                                const std::string& defaultValue) {
  if (const std::string* own = context.empty() ? nullptr : FindOwn(context, name)) return *own;
  if (const std::string* own = FindOwn("", name)) return *own;
  std::string value;
  for (const auto& map : Maps())
    if ((!context.empty() && Lookup(map.Get(), context, name, value)) || Lookup(map.Get(), "", name, value)) return value;
  return defaultValue;
}

void TContextualProperties::SetInContext(const std::string& name, IUnknown* contextObject, const std::string& value) {
  // Asks ContextOf and not ContextToRead, which answers "" while no context has values: the first
  // value set for a context would then land among the common ones.
  ownValues_[ContextOf(contextObject)][name] = value;
  lastCommon_.reset();
}

std::vector<std::pair<std::string, std::string>> TContextualProperties::ValuesIn(IUnknown* contextObject) {
  const std::string context = ContextOf(contextObject);
  // Only names are gathered here, from the context and the common scope; each value is then read
  // through Get, so the result follows the same priorities. A name met in several spellings keeps
  // the first one met.
  std::unordered_set<std::string, TextHashNoCase, TextEqualNoCase> seen;  // one spelling per name
  for (const std::string& scope : {context, std::string()}) {
    if (auto own = ownValues_.find(scope); own != ownValues_.end())
      own->second.ForEach([&](const std::string& name, const std::string&) { seen.insert(name); });
    for (const auto& map : Maps())
      if (auto properties = QueryAs<IStringKeyMap>(map->Get(scope).Get()))
        for (const auto& name : properties->Keys()) seen.insert(name);
  }
  std::vector<std::pair<std::string, std::string>> result;
  for (const std::string& name : seen) result.emplace_back(name, Get(name, contextObject, std::string()));
  // The set has no order of its own. Sorting is by bytes, so "B" comes before "a".
  std::sort(result.begin(), result.end());
  return result;
}

namespace {
class TContextualPropertiesObject : public ComImplements<ComObjectRoot, IContextualProperties> {
 public:
  std::string GetValue(const std::string& name, const std::string& defaultValue) override {
    return ContextualProperties().Get(name, nullptr, defaultValue);
  }
  void SetValue(const std::string& name, const std::string& value) override { ContextualProperties().Set(name, value); }
  std::string GetValueInContext(const std::string& name, IUnknown* context, const std::string& defaultValue) override {
    return ContextualProperties().Get(name, context, defaultValue);
  }
  void SetValueInContext(const std::string& name, IUnknown* context, const std::string& value) override {
    ContextualProperties().SetInContext(name, context, value);
  }
  // The map is a snapshot: values set later do not reach it, and changes to it do not reach the
  // store.
  ComPtr<IStringKeyMap> GetParametersInContext(IUnknown* context) override {
    auto map = MakeCom<TStringKeyMap>();
    for (const auto& [name, value] : ContextualProperties().ValuesIn(context)) map->Put(name, PackValue(value));
    return map;
  }
  void Refresh() override { ContextualProperties().Refresh(); }
};
}  // namespace

ComPtr<IContextualProperties> ContextualPropertiesObject() { return MakeCom<TContextualPropertiesObject>(); }

TSystemProperties& SystemProperties() {
  // Created on first use and never deleted, so the store can still be used by destructors of
  // static objects at process exit. The contextual store below is kept the same way.
  static TSystemProperties* store = new TSystemProperties;
  return *store;
}

TContextualProperties& ContextualProperties() {
  static TContextualProperties* store = new TContextualProperties;
  return *store;
}

// Empties the stores but keeps the objects, so references to them stay valid. The change count of
// the system store grows, which tells readers to drop what they derived from it.
void ResetPropertyStores() {
  SystemProperties().Clear();
  ContextualProperties().ClearSources();
}

}  // namespace mv
