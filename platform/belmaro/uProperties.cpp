#include "platform/belmaro/uProperties.h"

#include "platform/belmaro/uCollections.h"

namespace mv {

std::string TSystemProperties::Get(std::string_view name) const { return Find(name).value_or(std::string()); }

std::optional<std::string> TSystemProperties::Find(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void TSystemProperties::Set(const std::string& name, const std::string& value) { values_[name] = value; }

void TContextualProperties::AddSource(ComPtr<IContextualPropertiesSource> source) {
  if (!source) return;
  sources_.push_back(std::move(source));
  maps_.reset();
}

void TContextualProperties::ClearSources() {
  sources_.clear();
  ownValues_.clear();
  maps_.reset();
}

void TContextualProperties::Refresh() { maps_.reset(); }

void TContextualProperties::Set(const std::string& name, const std::string& value) { ownValues_[name] = value; }

const std::vector<ComPtr<IStringKeyMap>>& TContextualProperties::Maps() {
  if (!maps_) {
    maps_.emplace();
    for (const auto& source : sources_)
      if (auto map = source->GetProperties()) maps_->push_back(map);
  }
  return *maps_;
}

namespace {
std::string ContextOf(IUnknown* contextObject) {
  auto accessor = QueryAs<IObjectPropsAccessor>(contextObject);
  if (!accessor) return {};
  const Variant context = accessor->GetPropValue("Контекст");
  return context.IsNullOrEmpty() || context.IsUnknown() ? std::string() : context.AsString();
}

bool Lookup(IStringKeyMap* contexts, const std::string& context, const std::string& name, std::string& value) {
  auto properties = QueryAs<IStringKeyMap>(contexts->Get(context).Get());
  if (!properties || !properties->ContainsKey(name)) return false;
  value = UnpackValue(properties->Get(name).Get()).AsString();
  return true;
}
}  // namespace

std::string TContextualProperties::Get(const std::string& name, IUnknown* contextObject, const std::string& defaultValue) {
  if (auto own = ownValues_.find(name); own != ownValues_.end()) return own->second;
  const std::string context = ContextOf(contextObject);
  std::string value;
  for (const auto& map : Maps())
    if ((!context.empty() && Lookup(map.Get(), context, name, value)) || Lookup(map.Get(), "", name, value)) return value;
  return defaultValue;
}

TSystemProperties& SystemProperties() {
  static TSystemProperties* store = new TSystemProperties;
  return *store;
}

TContextualProperties& ContextualProperties() {
  static TContextualProperties* store = new TContextualProperties;
  return *store;
}

void ResetPropertyStores() {
  SystemProperties().Clear();
  ContextualProperties().ClearSources();
}

}  // namespace mv
