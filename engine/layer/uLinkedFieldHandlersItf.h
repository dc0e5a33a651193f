#pragma once
// What a layer customizer asks of the linked-field handlers of the field-types subsystem.
//
// The handler factory is found in the object factory under kLinkedFieldHandlerFactoryName; as
// long as nothing is registered there, layers simply have no linked-field handlers.
// Threads: the layer's thread. Errors: EBaseException family.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

class TStaticSet;

inline constexpr const char* kLinkedFieldHandlerFactoryName = "TLinkedFieldInfoFactory";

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

// Bits of a link's flags.
namespace LinkFlags {
inline constexpr int32_t Reverse = 1;        // a change of the linked field recalculates the main field
inline constexpr int32_t FillEmptyOnly = 2;  // fill only an empty target (numeric: 0, other: null)
inline constexpr int32_t NeverEmpty = 4;     // never write an empty value (nor "0" into a number)
inline constexpr int32_t ReadOnly = 16;      // the linked field is read-only
inline constexpr int32_t NullTargetOnly = 32;  // write only into a null target (tested first)
}  // namespace LinkFlags

// One linked-field handler: the main field of a record and its links from named sources to other
// fields of the same record. The customizer adds the links, then calls the handler from the
// dataset's field notifications. The dataset passed is the layer's; the handler works on its
// current record.
struct ILinkedFieldHandler : virtual IUnknown {
  MV_INTERFACE("{9B4E2A71-5C3D-4F80-A1E6-7D2C8B3F5E14}", IUnknown);
  virtual std::string GetMainFieldName() = 0;
  virtual void SetMainFieldName(const std::string& name) = 0;
  // Appends a link (duplicates stay; lookups by source find the first).
  virtual void AddLink(const std::string& sourceName, int32_t flags, const std::string& fieldName) = 0;
  // Whether the field is linked with LinkFlags::Reverse; names without regard to case.
  virtual bool IsReverseLink(const std::string& fieldName) = 0;
  virtual bool IsMainField(const std::string& name) = 0;
  // The source names of the links, one per line.
  virtual std::string GetLinksText() = 0;
  // The grouping options that pump a source keyed by `sourceKey` into the layer's data:
  // "keys=Main;Main=Key;Field=Source;..." without a closing ";".
  virtual std::string GetPumpOptions(const std::string& sourceKey) = 0;

  // Forward fill of the current record from the main field's value.
  virtual void FillCurrentRecord(TStaticSet& data) = 0;
  // Forward fill of every record (controls off, position kept).
  virtual void FillDataSet(TStaticSet& data) = 0;
  // Reverse recalculation: the main field from a changed linked field.
  virtual void FieldChanged(TStaticSet& data, const std::string& fieldName) = 0;
  // Whether the field's value of the current record is acceptable; `message` says why not.
  // Never raises for an invalid value.
  virtual bool ValidateField(TStaticSet& data, const std::string& fieldName, std::string& message) = 0;
  virtual bool IsFieldReadOnly(const std::string& fieldName) = 0;
  virtual bool IsModalHandler() = 0;
  // Offers the handler's handbook for the field; `grid` is the grid column's owner or nil.
  virtual void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) = 0;
  // Called after chosen values were appended to a dataset; 0.
  virtual int32_t AfterValuesAppended(TStaticSet& data) = 0;
  // Takes the handler's parameters from a property source.
  virtual void ApplyProperties(IObjectPropsAccessor* source) = 0;
  // A named parameter ("Formula", "ClsName"); unknown names are ignored.
  virtual void SetParam(const std::string& name, const Variant& value) = 0;
};

// Handlers that reach the host or the database: the customizer gives them the host project and
// the layer's query manager right after creating them.
struct ILinkedFieldHandlerEx : virtual IUnknown {
  MV_INTERFACE("{2E7D9C43-8A15-4B6F-9E02-C5F1A7B3D869}", IUnknown);
  virtual void SetContext(ComPtr<IUnknown> context) = 0;
  virtual void SetQueryManager(ComPtr<IQueryManager> queries) = 0;
};

}  // namespace mv
