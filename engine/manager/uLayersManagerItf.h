#pragma once
// The layers manager as the rest of the engine reaches it: the one engine root of the process
// (GetLayersManager, uLayersManager.h), kept in the object factory under "TLayersManager".
//
// Threads: every operation runs on the calling host thread; nothing is locked. Errors are
// EBaseException with the engine's messages.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dataaccess/uLayerDataAccessItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

class TEnumStore;

// The layer that keeps the fixed restrictions every other layer gets once it exists.
inline constexpr const char* kConstantRestrictionsLayer = "Платформа.Слои.ОписаниеПостоянныхОграничений";

// The switches of section "Layers" of the host's initialisation file (GetLayersIniSetting).
namespace LayersIniSwitch {
inline constexpr int ShowDocStateRef = 1;
inline constexpr int ShowNaturalKey = 2;
inline constexpr int ShowAcceptDate = 3;
inline constexpr int ShowRejectDate = 4;
inline constexpr int ShowHiddenColumns = 5;
inline constexpr int ShowFacialAcc = 6;
inline constexpr int SenderSaveXML = 7;
inline constexpr int InterfaceProperties = 8;
inline constexpr int ShowUpdateGroupIndex = 9;
inline constexpr int ShowBudgetRef = 10;
inline constexpr int GatherAllErrors = 11;
inline constexpr int ShowRVersion = 12;
inline constexpr int EDSSaveXML = 13;
inline constexpr int SolverStack = 14;
inline constexpr int LayerCommitProgress = 15;
}  // namespace LayersIniSwitch

struct ILayersManager : virtual IUnknown {
  MV_INTERFACE("{6D0C2E8B-5A41-4F7E-9B3D-2C81F0A4E917}", IUnknown);

  // The query manager all SQL of the engine runs through; empty before a project is bound.
  virtual ComPtr<IQueryManager> GetQueryManager() = 0;

  // Holders of the manager. ReleaseUser frees the engine (every cache, the object factory and
  // the property stores) when the count goes from 1 to 0; the next GetLayersManager starts afresh.
  virtual void AddUser() = 0;
  virtual void ReleaseUser() = 0;

  // Drops every cache (alias index, prototypes, descriptions) so that metadata is read again.
  // The query manager, the data access and the registered factories survive.
  virtual void RefreshCache() = 0;

  // The entity manager of the system's metadata layers, one per layers manager; definitions
  // (controllers, connections, formulas) are read through it.
  virtual ComPtr<ILayersEntityManager> GetSystemEntityManager() = 0;

  // --- The alias index (every layer of the table Layers, plus registered in-memory ones) ---
  // The ID of the layer with that alias (any letter case); -1 when unknown. With `reload` an
  // unknown alias rereads the index from the database once (in-memory rows survive).
  virtual int32_t GetLayerID(const std::string& alias, bool reload) = 0;
  // GetLayerID with reload / without reload is not -1.
  virtual bool LayerExists(const std::string& alias) = 0;
  virtual bool HasLayer(const std::string& alias) = 0;
  // Every alias as written, ordered by its upper-case form.
  virtual std::vector<std::string> GetLayerAliases() = 0;

  // The engine's cache of enumerations (read through the query manager; emptied by RefreshCache).
  virtual TEnumStore& GetEnumStore() = 0;

  // --- Settings ---
  // The switch `index` (LayersIniSwitch, 1 to 15) of section "Layers" of the host's
  // initialisation file: a boolean, or the text "1" / "" for SenderSaveXML; Null outside 1 to 15.
  // `context` is a layer's own request for LayerCommitProgress (1 on, -1 off, else none).
  // Without a file every switch reads its default (off; LayerCommitProgress on).
  virtual Variant GetLayersIniSetting(int index, const Variant& context) = 0;
  // 1 when the database behind `queries` (nil: the engine's query manager) stores the empty text
  // as NULL, else 0; asked once for the manager's life, whatever query manager later calls pass.
  virtual int32_t GetDBType(IQueryManager* queries) = 0;

  // --- Descriptions and prototypes ---
  // A layer's description, cut from the template of all layers (read once), or read from the
  // database when the template lacks the layer. A layer nobody describes gives a description
  // without rows.
  virtual ComPtr<ILayerDescription> LoadDescription(int32_t layerID, bool applyAppliedTypes) = 0;
  // The prototype of an alias (a text, any letter case) or a layer ID (any other value); empty
  // when none was built yet.
  virtual ComPtr<ILayer> FindPrototype(const Variant& aliasOrID) = 0;
  // The prototype, built on first request: description, layer, its standard controllers.
  // Raises "TLayersManager.AddPrototype: не найдено описание слоя \"<alias>\"" for an unknown alias.
  virtual ComPtr<ILayer> GetPrototype(const Variant& aliasOrID) = 0;
  // Makes an in-memory description a layer that can be created by its alias. Raises
  // "TLayersManager.RegisterPrototype: прототип с идентификатором <value> уже зарегистрирован."
  // when one is registered under its ID or alias, unless `replace`; a replaced prototype goes
  // with the solve information built over it.
  virtual ComPtr<ILayer> RegisterPrototype(ILayerDescription* description, bool replace, bool connectMetadata) = 0;
  // Connects the standard controllers of every layer to the layer's events, new instances, in a
  // fixed order per event: the restrictions ("ПолучениеОграниченийДляСлоя") of documents (state,
  // state codes, open dates; layer-data tables but "CalcData"), of the budget (multi-budget work
  // on), of the layer's fields, deletion marks and the caller's condition, and last the fixed
  // restrictions of "Платформа.Слои.ОписаниеПостоянныхОграничений" once that layer exists; the
  // save road's builders, the calculation pipeline's description and, in the budget system, the
  // sender-ID reset.
  virtual void ConnectStandardControllers(ILayer* layer) = 0;

  // Sets the statement of a dataset of layer descriptions: "[PumpData] {select <columns> from
  // Layers}" when `all`, else "... where ID in (@pID)" (the parameter bound when it opens). The
  // columns are those a description reads, cut to those the database has.
  virtual void SetLayersListSQL(TStaticSet& data, bool all) = 0;

  // --- Creating layers ---
  // A new layer from the prototype of the alias or ID, through the layers factory
  // "System.Layers"; `options` are the layer's option bits (LayerOptions). Raises the
  // factory's "Слой не найден: <name>", or "Не удалось создать слой: <name>".
  virtual ComPtr<ILayer> CreateLayer(const Variant& aliasOrID) = 0;
  virtual ComPtr<ILayer> CreateLayerEx(const Variant& aliasOrID, uint8_t options) = 0;
  // A standalone layer with the system access, not made from a prototype, restricted by its
  // fields' context values and its budget; empty for an unknown alias.
  virtual ComPtr<ILayer> CreateLayerWithConditions(const Variant& aliasOrID) = 0;
  // A standalone layer over a copy of the description, restricted by its fields' context values.
  virtual ComPtr<ILayer> CreateLayerByDescription(ILayerDescription* description) = 0;

  // --- Data access ---
  // The data access of the layer's database: the default one, or that of the additional
  // database its context ("$System.ИмяВнешнейБД", "$System.ЗаменаВнешнейБД") or its table name
  // ("database.table") names.
  virtual ComPtr<ILayerDataAccess> GetDataAccess(ILayer* layer) = 0;
  virtual ComPtr<ILayerDataAccess> GetLayerAccess(const std::string& databaseName) = 0;
  // The access that reads system layers from the manager's cache of their rows, for the layer
  // of `description` when its type is a system type (99000000 to 99999999) and this is not the
  // workplace server; empty otherwise. Only layers made with the system access read through it.
  virtual ComPtr<ILayerDataAccess> GetSystemDataAccess(ILayerDescription& description) = 0;

  // --- Applied types ---
  // Undoes the applied types of the description of layer `layerID`, so that they can be applied
  // for another context; with a `target`, the field rows as they were are merged into it. The
  // number of applied-type fields.
  virtual int32_t FillAppliedTypeFields(ILayerDescription& description, int32_t layerID, TStaticSet* target) = 0;
  // Substitutes the applied types of the description for the version context ("-1": the user's).
  virtual void ApplyAppliedTypes(ILayerDescription& description, const std::string& context) = 0;
  // The ID of the applied type with that alias; 0 when there is none.
  virtual int32_t GetAppliedTypeIDByName(const std::string& alias) = 0;
  // Substitutes the applied type of the field at the cursor of `fields` (type 21 only; the row is
  // posted) for the context. Raises "TLayersManager.ChangeAppliedTypesInDescriptor: ..." naming
  // `layerAlias` and the field when its type has no detail for the context.
  virtual void ChangeAppliedTypesInDescriptor(ILayerFieldsDescription& fields, const std::string& layerAlias,
                                              const std::string& context) = 0;
};

// A boolean switch (LayersIniSwitch) as the layers manager `manager` (a layer's GetManager)
// answers it; off when `manager` is no layers manager.
inline bool LayersIniSwitchOn(IUnknown* manager, int index) {
  auto layers = QueryAs<ILayersManager>(manager);
  return layers && layers->GetLayersIniSetting(index, Variant()).AsBoolOr(false);
}

}  // namespace mv
