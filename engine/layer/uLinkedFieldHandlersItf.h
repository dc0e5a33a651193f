#pragma once
// What a layer customizer asks of the linked-field handlers of the field-types subsystem and of
// the layer solver.
//
// The handler factory is found in the object factory under kLinkedFieldHandlerFactoryName; as
// long as nothing is registered there, layers simply have no linked-field handlers. The solver
// is found under kLayerSolverName; without it, layers have no calculated fields from formulas.
// Threads: the layer's thread. Errors: EBaseException family.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct ILayer;

inline constexpr const char* kLinkedFieldHandlerFactoryName = "TLinkedFieldInfoFactory";
inline constexpr const char* kLayerSolverName = "TLayerSolver";

// One handler name the factory serves: its name in metadata ("HandlerName"), a caption for
// people and the class that implements it.
struct LinkedFieldHandlerEntry {
  std::string name;
  std::string caption;
  std::string className;
};

struct ILinkedFieldHandlerFactory : virtual IUnknown {
  MV_INTERFACE("{6C1F0E52-3B7A-4D8E-A5C4-9E2B7F1D3A60}", IUnknown);
  // Registers each entry whose name is not served yet.
  virtual void RegisterHandlers(const std::vector<LinkedFieldHandlerEntry>& entries) = 0;
  // A new handler of the class registered under the name; empty for an unknown name.
  virtual ComPtr<IUnknown> CreateHandler(const std::string& name) = 0;
};

// Flag bits of a link.
namespace LinkFlags {
// A change of the linked field recomputes the main field.
inline constexpr int32_t Reverse = 1;
}  // namespace LinkFlags

// One link of a handler: the value named `source` in the handler's source and the dataset field
// that receives or gives it.
struct LinkedFieldLink {
  std::string source;
  std::string field;
  int32_t flags = 0;
};

// A linked-field handler: the main field and the fields that follow from it (forward fill) or
// recompute it (reverse links).
struct ILinkedFieldHandler : virtual IUnknown {
  MV_INTERFACE("{9A4C2E71-5B3D-4F86-A0E2-7C1D8B6F3E59}", IUnknown);
  virtual std::string GetMainFieldName() = 0;
  virtual void SetMainFieldName(const std::string& name) = 0;
  virtual void AddLink(const std::string& source, int32_t flags, const std::string& field) = 0;
  // The links in the order they were added.
  virtual std::vector<LinkedFieldLink> GetLinks() = 0;
  // Whether the field (without regard to case) is linked with LinkFlags::Reverse.
  virtual bool IsReverseLink(const std::string& field) = 0;
  // A named parameter ("Formula" of an expression, "ClsName" of a classifier); others ignored.
  virtual void SetParam(const std::string& name, const Variant& value) = 0;
  // The forward fill of the dataset's current record from the main field.
  virtual void FillCurrentRecord(TStaticSet& dataset) = 0;
  // The reverse recalculation of the main field after `field` changed.
  virtual void FieldChanged(TStaticSet& dataset, const std::string& field) = 0;
  // Whether the current record's `field` is valid; else false and the message.
  virtual bool ValidateField(TStaticSet& dataset, const std::string& field, std::string& message) = 0;
  // Whether the handler lets the user choose the value (a handbook dialog).
  virtual bool OffersChoice() = 0;
  // Lets the user choose the value of `field` in the dataset's current record; `grid` is the
  // grid the choice was asked from (may be empty).
  virtual void ShowChoice(TStaticSet& dataset, const std::string& field, IUnknown* grid) = 0;
};

// A handler that works with the host project and the layer's query manager.
struct ILinkedFieldHandlerEx : virtual ILinkedFieldHandler {
  MV_INTERFACE("{1E7B3D95-C2A4-4B60-8F31-D5E9A7C24B18}", ILinkedFieldHandler);
  virtual void SetContext(ComPtr<IUnknown> project, ComPtr<IQueryManager> queryManager) = 0;
};

// What the customizer asks of the layer solver.
struct ILayerFieldsSolver : virtual IUnknown {
  MV_INTERFACE("{C85F1A2E-6D47-4B93-9E0C-3A7B5D2F8E61}", IUnknown);
  // The operations table of the layer's solve information (columns OperationID,
  // OperationType, FieldName, SourceLayerName, Keys, InsertFlag, FieldsMapping); owned by the
  // solver, valid while the layer lives.
  virtual TStaticSet* GetSolveOperations(ILayer* layer) = 0;
  // Recomputes one operation on the dataset's current record of the layer.
  virtual void RecomputeOperation(ILayer* layer, int32_t operationID, TStaticSet& dataset) = 0;
};

}  // namespace mv
