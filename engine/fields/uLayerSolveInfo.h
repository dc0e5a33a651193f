#pragma once
// The compiled form of a layer's field formulas (its solve information) and the table of
// operations it holds. The layer solver (uLayerSolver.h) builds, caches and drops them; the
// executor (uSolverExecutor.h) runs the operations.
//
// Operation types: 1 pump or grouping, 2 division-by-zero check, 3 expression (a grouping
// produced by a formula), 4 positional code. Operations run in ascending GroupLevel.
//
// Threads: the calculating thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace SolveOperation {
inline constexpr int32_t Group = 1;
inline constexpr int32_t CheckZero = 2;
inline constexpr int32_t Expression = 3;
inline constexpr int32_t PositionalCode = 4;
}  // namespace SolveOperation

// The operations table: an open, empty set of the columns OperationID, OperationType,
// FieldName, SourceLayerName, SourceFieldName, Keys, InsertFlag, Operand1, Operand2, Operand3,
// FieldsMapping, Position, GroupLevel, CheckZeroFieldName. Every appended row gets the next
// OperationID (1, 2, ...).
class TLayerSolveOperations : public TStaticSet {
 public:
  TLayerSolveOperations();

  int32_t GetOperationType() const;
  bool GetInsertFlag() const;
  std::string GetFieldName() const;
  std::string GetSourceLayerName() const;
  std::string GetSourceFieldName() const;
  std::string GetKeys() const;
  std::string GetOperand1() const;
  std::string GetOperand2() const;
  std::string GetFieldsMapping() const;
  // Makes the next OperationID follow the highest present one (after the table was refilled).
  void RenumberFrom(int32_t next) { nextID_ = next; }

 protected:
  void DoBeforePost() override;

 private:
  int32_t nextID_ = 1;
};

// OperationID of the current row of any set with that column.
int32_t GetOperationID(const TStaticSet& dataset);

struct ILayerSolveInfo;

class TLayerSolveInfo;

// How a layer holds a solve information it owns (one built for its own context).
struct ILayerSolveInfo : virtual IUnknown {
  MV_INTERFACE("{6A0B3B0E-3C53-4E55-9B0A-5B8E7C5D2F11}", IUnknown);
  virtual TLayerSolveInfo& Info() = 0;
};

class TLayerSolveInfo : public ComImplements<TBaseObject, ILayerSolveInfo> {
 public:
  // A shared entry holds its layer; one the layer owns itself (`holdLayer` false) does not, or
  // the two would keep each other alive.
  TLayerSolveInfo(ILayer* layer, bool holdLayer);
  ~TLayerSolveInfo() override;
  TLayerSolveInfo& Info() override { return *this; }

  // The layer it was built for: the prototype of the ID, or the layer itself.
  ILayer& Layer() const { return *layer_; }
  TLayerSolveOperations& Operations() { return *operations_; }
  TStaticSet& FieldTemplate() { return *fieldTemplate_; }

  // Source layers (prototypes or clones of them) by upper-cased name.
  void AddSourceLayer(ILayer* layer, const std::string& name);
  ComPtr<ILayer> FindSourceLayer(const std::string& name);
  int32_t SourceLayerCount() { return sources_->Count(); }
  ComPtr<ILayer> GetSourceLayerByIndex(int32_t index);
  std::string GetSourceLayerName(int32_t index) { return sources_->Key(index); }

  // Merges the "$Layer.<source>=$Layer.<own>" pairs the keys give into the source's mapping.
  void AddKeyParamMapping(const std::string& sourceName, const std::string& keys);
  // The comma text of the source's pairs; empty when none.
  std::string GetParamMapping(const std::string& sourceName) const;
  void SetParamMapping(const std::string& sourceName, const std::string& mapping);
  const std::vector<std::pair<std::string, std::string>>& ParamMappings() const { return paramMappings_; }

  // Field name = mask of every money field.
  std::vector<std::pair<std::string, std::string>>& MoneyMasks() { return moneyMasks_; }

  bool HasExtraFields() const { return hasExtraFields_; }
  void SetHasExtraFields(bool on) { hasExtraFields_ = on; }
  bool IsContextDependent() const { return contextDependent_; }
  void SetContextDependent(bool on) { contextDependent_ = on; }

 private:
  ComPtr<IInterfaceMap> sources_;
  ILayer* layer_;
  ComPtr<ILayer> heldLayer_;
  std::unique_ptr<TLayerSolveOperations> operations_;
  std::unique_ptr<TStaticSet> fieldTemplate_;
  std::vector<std::pair<std::string, std::string>> paramMappings_;  // source name (any case) = mapping
  std::vector<std::pair<std::string, std::string>> moneyMasks_;
  bool hasExtraFields_ = false;
  bool contextDependent_ = false;
};

}  // namespace mv
