#pragma once
// Process-wide property stores.
//
// SystemProperties: text values by name ("ТипСистемы", "Debug.SenderSaveXML", the rows of
// "Платформа.Свойства"). ContextualProperties: values that depend on a context, gathered from
// added sources; a context object names its context through its property "Контекст"
// (IObjectPropsAccessor); its own context's values win over the common ones ("" context), and
// earlier sources win over later ones. The sources' maps are read on first need and kept until Refresh.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uNoCaseNameMap.h"
#include "platform/belmaro/uText.h"

namespace mv {

class TSystemProperties {
 public:
  // "" for a name never set.
  std::string Get(std::string_view name) const;
  std::optional<std::string> Find(std::string_view name) const;
  void Set(const std::string& name, const std::string& value);
  void Clear();
  // Grows with every Set and Clear, so a reader may keep a value it derived from the store for
  // as long as the count stays the same.
  uint64_t ChangeCount() const { return changeCount_; }

 private:
  std::unordered_map<std::string, std::string, TextHashNoCase, TextEqualNoCase> values_;
  uint64_t changeCount_ = 0;
};

class TContextualProperties {
 public:
  void AddSource(ComPtr<IContextualPropertiesSource> source);
  void ClearSources();
  // The value of `name` for the context of `contextObject`, or `defaultValue`.
  std::string Get(const std::string& name, IUnknown* contextObject, const std::string& defaultValue);
  // As Get for each of `names`, in order; the object's context is asked for once.
  std::vector<std::string> GetEach(const std::vector<std::string>& names, IUnknown* contextObject,
                                   const std::string& defaultValue);
  // As GetEach, into values[i] for names[i] (values.size() must equal names.size(), else
  // std::invalid_argument): for callers that keep their values' room.
  void GetEach(std::span<const std::string> names, IUnknown* contextObject, const std::string& defaultValue,
               std::span<std::string> values);
  // Drops what was read from the sources; they are read again on next need.
  void Refresh();
  // A common value the process keeps for itself (a list computed once, say); it wins over the
  // sources for every context and survives Refresh. ClearSources forgets it.
  void Set(const std::string& name, const std::string& value);
  // As Set, for the context of `contextObject` only (the common value without a context).
  void SetInContext(const std::string& name, IUnknown* contextObject, const std::string& value);
  // Every name some source or own value gives for the context of `contextObject` or in common,
  // in name order, each with the value Get answers.
  std::vector<std::pair<std::string, std::string>> ValuesIn(IUnknown* contextObject);

 private:
  const std::vector<ComPtr<IStringKeyMap>>& Maps();
  // The context of `contextObject` as far as reading values goes: "" while no value is kept for
  // any context but the common one, without asking the object.
  std::string ContextToRead(IUnknown* contextObject);
  const std::string* FindOwn(const std::string& context, const std::string& name) const;
  std::string GetInContext(const std::string& name, const std::string& context, const std::string& defaultValue);
  std::vector<ComPtr<IContextualPropertiesSource>> sources_;
  std::optional<std::vector<ComPtr<IStringKeyMap>>> maps_;
  bool mapsHoldContexts_ = false;  // some map of maps_ has a context other than ""
  std::unordered_map<std::string, TNoCaseNameMap<std::string>> ownValues_;  // by context, "" for the common ones
  // The names GetEach was asked for last and their values, while all were common values of the
  // process's own (a source cannot override those): handlers ask for the same few at every posted
  // row. Dropped whenever an own value changes.
  struct TCommonValues {
    std::vector<std::string> names, values;
  };
  std::optional<TCommonValues> lastCommon_;
};

TSystemProperties& SystemProperties();
TContextualProperties& ContextualProperties();
// The store of ContextualProperties() behind the object interface.
ComPtr<IContextualProperties> ContextualPropertiesObject();
// Empties both stores (part of FreeGlobalVars).
void ResetPropertyStores();

}  // namespace mv
