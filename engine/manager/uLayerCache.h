#pragma once
// The layer cache of an entity manager: the opened copies of one metadata layer, one per context
// of data-changing variables (the "$Layer." restrictions but "$Layer.LayerRef", and the seven
// system variables that choose the data: see DataChangingVariables). In the new versioning mode
// the data version of a versioned layer is settled in the request's variables first
// (through the settler the versioning unit sets: SetCachedDataVersionSettler), so each data version
// has a copy of its own. Every later request with
// an equal context is served from its copy without reading the database. The records that open
// layers of the same name added and have not saved yet are folded into the copy served; the
// cache empties itself when such a layer saves or cancels, when the table's freshness stamp
// (max(UpdateDate), count(*)) moves, or on demand.
//
// Threads: the host thread; nothing is locked. Errors: those of creating, opening and pumping
// layers; the freshness stamp never raises.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

inline constexpr const char* kApplyRestrictionsFilterController =
    "Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям";

struct ILayerCache : virtual IObject {
  MV_INTERFACE("{A7A6E1F0-18D2-4E8E-8DC9-A26B38D16B0C}", IObject);
  // The copy for the context (nil: the empty context), opened on first need; the unsaved new
  // records of the pending layers that pass the copy's context filter are folded in.
  virtual ComPtr<ILayer> GetLayer(IVariables* variables) = 0;
  // The stored copy of the context, opening nothing; empty when none.
  virtual ComPtr<ILayer> FindLayer(IVariables* variables) = 0;
  virtual void PutLayer(IVariables* variables, ILayer* layer) = 0;
  // The layer name in the spelling of the first request.
  virtual std::string GetAlias() = 0;
  // Appends the records of an open layer of this name that its context's copy lacks ("ID").
  virtual void MergeLayer(ILayer* layer) = 0;
  // A new list of the entities of the context's copy that pass the restriction its handlers
  // answer to "ПолучениеОграниченийДляСлоя".
  virtual ComPtr<IList> GetEntities(IVariables* variables) = 0;
  // A layer with unsaved changes: folded into the copies until it saves or cancels. Empties the cache.
  virtual void AddPendingLayer(ILayerStub* stub) = 0;
  virtual void SetOptions(uint8_t options) = 0;
  virtual uint8_t GetOptions() = 0;
  // Drops every copy (the pending and registered layers stay).
  virtual void Invalidate() = 0;
  // Invalidates when the freshness stamp of the table moved since it was taken.
  virtual void RefreshIfChanged() = 0;
  // Whether the registered layers have been merged into the copies.
  virtual bool IsMerged() = 0;
};

// Equal for variables with equal names (any case) and values.
std::string ContextKeyOf(IVariables* variables);

// Settles the data version a request for a versioned layer leaves unsaid in its variables, while
// `inForce` answers that the versioning mode wants it. The versioning unit sets both when it
// registers; unset, a versioned layer's copies are keyed by the variables as given. Set before
// the first layers manager is made; read on the host thread.
struct TDataVersionSettler {
  bool (*inForce)() = nullptr;
  void (*settle)(ILayer* prototype, IVariables* variables) = nullptr;
};
void SetCachedDataVersionSettler(TDataVersionSettler settler);

class TLayerCache;

// Empties its cache; connected to the save and cancel events of the pending layers.
class TRefreshLayerCacheController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TRefreshLayerCacheController(TLayerCache* cache) : cache_(cache) {}
  void Execute(IParamValues* params) override;
  void Finalize() override;

 private:
  TLayerCache* cache_;  // plain reference: the cache finalizes this controller before it goes
};

class TLayerCache : public ComImplements<TBaseObject, ILayerCache> {
 public:
  using LayerMaker = std::function<ComPtr<ILayer>()>;
  // `makeLayer` makes a new, unopened layer of `alias` for the manager; `registeredLayers`
  // (stubs) is shared with the manager.
  TLayerCache(ILayersManager& layersManager, LayerMaker makeLayer, ComPtr<IList> registeredLayers, uint8_t options,
              std::string alias);
  ~TLayerCache() override;

  ComPtr<ILayer> GetLayer(IVariables* variables) override;
  ComPtr<ILayer> FindLayer(IVariables* variables) override;
  void PutLayer(IVariables* variables, ILayer* layer) override;
  std::string GetAlias() override { return alias_; }
  void MergeLayer(ILayer* layer) override;
  ComPtr<IList> GetEntities(IVariables* variables) override;
  void AddPendingLayer(ILayerStub* stub) override;
  void SetOptions(uint8_t options) override { options_ = options; }
  uint8_t GetOptions() override { return options_; }
  void Invalidate() override;
  void RefreshIfChanged() override;
  bool IsMerged() override { return merged_; }
  // Drops every copy and finalizes them (a copy may hold itself through its connections).
  void DropLayers();

 private:
  // The data-changing variables of `variables` (see the header comment); `restricted` leaves out
  // every "$Layer." name. `indicator`, when given, becomes -1 when a kept "$Layer." name restricts
  // a field of role 3 or 4 of a layer that is not calculated, else 0.
  ComPtr<IVariables> DataChangingVariables(IVariables* variables, bool restricted, int32_t* indicator);
  // Whether the layer's field is of role 3 or 4 (false for a calculated layer); the roles are read
  // once from the prototype.
  bool RestrictsComputedField(const std::string& fieldName);
  // Whether "$Layer.FacialAccCls" stays out of the key: the layer has generalised personal
  // accounts (asked once).
  bool DropsFacialAccounts();
  // Whether the layer's description says it is versioned (asked once).
  bool Versioned();
  ComPtr<ILayer> Stored(const std::string& key);
  ComPtr<ILayer> OpenCopy(IVariables* keyVariables, ILayer* source);
  void MergeRegisteredLayers();
  void FoldPendingLayers(ILayer& answer);
  void TakeStamp();
  void DisconnectRefresh(ILayer& layer);

  ILayersManager* layersManager_;  // outlives its entity managers and their caches
  LayerMaker makeLayer_;
  ComPtr<IList> registeredLayers_;
  uint8_t options_;
  std::string alias_;
  std::unordered_map<std::string, ComPtr<ILayer>> layers_;
  ComPtr<IList> pendingLayers_;
  ComPtr<TRefreshLayerCacheController> refreshController_;
  std::optional<std::unordered_map<std::string, int32_t>> computedFields_;  // upper-cased name to role 3 or 4
  std::optional<bool> dropsFacialAccounts_;
  std::optional<bool> versioned_;
  bool merged_ = false;
  bool stamped_ = false;
  // The stamp could not be read (a table without "UpdateDate"): not asked again until the copies
  // are emptied, so that requests served from them cost no statement each.
  bool stampUnreadable_ = false;
  double stampDate_ = 0;
  int64_t stampCount_ = 0;
};

}  // namespace mv
