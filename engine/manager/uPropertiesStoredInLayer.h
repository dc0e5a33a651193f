#pragma once
// Key-value properties kept in the metadata layer "Платформа.Свойства" (one record per property,
// "Ключ" and "Значение"): the layer's entity list reads and writes them by key. A property set
// here lives in memory only: it is never a pending change of the layer.

#include <string>

#include "engine/manager/uLayerEntityList.h"

namespace mv {

struct IPropertiesStorage : virtual IUnknown {
  MV_INTERFACE("{C4F75EA5-1ADD-43C3-B92A-A54B1FEE7DEF}", IUnknown);
  // The value stored under the key; empty when there is none.
  virtual std::string GetProperty(const std::string& key) = 0;
  virtual std::string GetPropertyDefault(const std::string& key, const std::string& defaultValue) = 0;
  // Changes the stored value, or adds a record for a new key, leaving no pending change.
  virtual void SetProperty(const std::string& key, const std::string& value) = 0;
};

class TPropertiesStoredInLayer : public ComImplements<TIndexedLayerEntityList, IPropertiesStorage> {
 public:
  using ComImplements::ComImplements;

  std::string GetProperty(const std::string& key) override { return GetPropertyDefault(key, {}); }
  std::string GetPropertyDefault(const std::string& key, const std::string& defaultValue) override;
  void SetProperty(const std::string& key, const std::string& value) override;

 protected:
  void InitIndex(const std::string& alias) override;

 private:
  TSector key_;
  TSector value_;
};

// Maps "Платформа.Свойства" to TPropertiesStoredInLayer in "Layers.EntityListFactory".
void RegisterPropertiesStoredInLayer();

}  // namespace mv
