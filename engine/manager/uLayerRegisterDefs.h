#pragma once
// Definitions of the layer metadata read as entity lists: the layers handbook
// "Платформа.Слои.ОписанияСлоев" (with the handler and aspect connections attached to each
// layer), the accounting registers "Платформа.Слои.Регистры.Регистры" (dimensions, document
// states, import schemes) and the register import schemes "Платформа.Слои.Регистры.СхемыИмпорта"
// (state mapping, grouped import operations).
//
// Items read their columns through the sectors their list resolved once; references to other
// metadata layers are child collections fetched through the layer's entity manager and fetched
// again when that layer's list changed.
//
// Threads: the layer's thread. Errors: GetDimensionFields raises "Для измерения <name> в
// регистре <alias> не задано ни одного поля"; unknown names and codes answer 0 or empty.

#include <string>

#include "engine/manager/uLayerEntityList.h"

namespace mv {

// The metadata layer of the accounting registers; its list finds a register by "Алиас".
inline constexpr const char* kRegisterDefsLayer = "Платформа.Слои.Регистры.Регистры";

struct ILayersHandbookLCDef : virtual IEntity {
  MV_INTERFACE("{029C5BFE-8209-45EF-AF48-D3EE8F78F8B4}", IEntity);
  virtual int32_t GetID() = 0;
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual std::string Get_LayerAlias() = 0;
  virtual void Set_LayerAlias(const std::string& alias) = 0;
  virtual ComPtr<IList> GetHandlerConnections() = 0;
  virtual ComPtr<IList> GetAspectConnections() = 0;
};

struct ILayerRegisterDimension : virtual IUnknown {
  MV_INTERFACE("{21EDA1A2-1CBD-4D6A-BCB3-C1DDA4792B6A}", IUnknown);
  virtual std::string GetName() = 0;
  virtual std::string GetIndexField() = 0;
  virtual bool GetIsDefault() = 0;
  virtual std::string GetFields() = 0;  // comma text
};

struct ILayerRegisterImportOperation : virtual IUnknown {
  MV_INTERFACE("{6366B6F1-82DC-4F1E-8428-66A65CA51849}", IUnknown);
  virtual std::string GetMapping() = 0;
  virtual std::string GetKeys() = 0;
  virtual std::string GetFilter() = 0;
  virtual int32_t GetNumber() = 0;
};

struct ILayerRegisterImportDetail : virtual IUnknown {
  MV_INTERFACE("{347F9751-D665-461A-924F-36FB47A254CF}", IUnknown);
  virtual std::string GetName() = 0;
  // By number; equal numbers in the order they were added.
  virtual ComPtr<IList> GetOperations() = 0;
  // The smallest number of its operations; -1 while it has none.
  virtual int32_t GetMinNumber() = 0;
  virtual void AddOperation(const std::string& mapping, const std::string& keys, const std::string& filter,
                            int32_t number) = 0;
};

struct ILayerRegisterDef : virtual IEntity {
  MV_INTERFACE("{6E09863F-368B-4A24-9830-E2530FCA5671}", IEntity);
  virtual int32_t GetID() = 0;
  virtual std::string GetAlias() = 0;
  virtual std::string GetStorageLayer() = 0;
  virtual std::string GetSumFields() = 0;
  // The "Код" of the state named so (any letter case); 0 when none is.
  virtual int32_t GetStateCode(const std::string& stateName) = 0;
  virtual ComPtr<IList> GetHandlerConnections() = 0;
  virtual ComPtr<IList> GetDimensions() = 0;  // of ILayerRegisterDimension
  // The states by ascending "Код" (of equal codes, the later row first).
  virtual ComPtr<IList> GetStates() = 0;
  // Every scheme for an empty alias; else those for the alias, or the one generic scheme.
  virtual ComPtr<IList> GetImportSchemes(const std::string& layerAlias) = 0;
  virtual std::string GetStateName(int32_t code) = 0;
  // The fields of the named dimensions (all for an empty list), their index fields when asked
  // and given, each once, comma-separated.
  virtual std::string GetDimensionFields(const std::string& dimensionNames, bool useIndex) = 0;
};

struct ILayerRegisterImportDef : virtual IEntity {
  MV_INTERFACE("{4FB7F890-1CEB-4762-9BE0-7AE122D0BBBB}", IEntity);
  virtual std::string GetLayerAlias() = 0;
  virtual std::string GetMapping() = 0;
  // "Имя" of each state row of the scheme to its "СостояниеРегКод" as text; built once.
  virtual ComPtr<IStringKeyMap> GetStateMap() = 0;
  // The grouped import operations, ordered by their smallest number; built once.
  virtual ComPtr<IList> GetDetails() = 0;
};

class TLayersHandbookLCDefList : public ComImplements<TIndexedLayerEntityList> {
 public:
  using ComImplements::ComImplements;
  TSector id, name, layerAlias;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

class TLayerRegisterDefList : public ComImplements<TIDIndexedLayerEntityList> {
 public:
  using ComImplements::ComImplements;
  TSector alias, storageLayer, sumFields;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& layerAlias) override;
};

class TLayerRegisterImportDefList : public ComImplements<TIDIndexedLayerEntityList> {
 public:
  using ComImplements::ComImplements;
  TSector layerAlias, mapping;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

// Maps the three metadata layers to their list classes in "Layers.EntityListFactory".
void RegisterLayerDefinitionLists();

}  // namespace mv
