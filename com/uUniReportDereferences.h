#pragma once
// The report engine's dereference object of the layers manager: it answers the layer codes
// itself and passes every other code to the host's own dereference object, which it wraps.
//
// A layer code names a layer, its key fields and a result field, so that a report shows any
// column of a layer for a key:
//   Слои[<alias>].<field>                      the key is looked up on the layer's key fields
//                                              (FieldRole 1, in field order): one value, or
//                                              comma text when there are several;
//   Слои[<alias>@<key>,<key>...].<field>       the key is comma text, one value per key field;
//   ...[<name>=<value>,...]                    after either: parameters of the layer's context.
// A parameter value "<!--NULL-->" removes the variable; a value holding "<" and ">" is first
// expanded by the layer's constants (ILayer::ReplaceConstsInText). Parameters complete the
// variables of the source given at creation. A code is a layer code when it begins with
// "Слои"; one that does not parse, or whose layer does not open, is answered as not found (the
// reason goes to the log), and dereferencing under it fails with
// "TUniReportDereferences.SelfDereference: fCurrentCodeInfo = nil". Each layer code opens its
// layer once (through an entity manager of the object's own) until ClearCache.
//
// Scripts reach the same operations late-bound: the property "Code" and the methods
// "SelectCode"(code) -> found, "Dereference"(key) -> value, "Clone"() and "ClearCache"().
//
// Threads: the report engine's thread, one at a time. Failures reach the caller as failed
// HRESULTs with their message.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/automation/uServerObjects.h"
#include "platform/belmaro/uDispatchTable.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/host/uReportDereferencesItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

class TLayersEntityManagerImpl;

struct TLayerCode {
  std::string alias;
  std::vector<std::string> keyFields;  // none: the layer's key fields
  std::string resultField;
  std::string parameters;  // comma text of name=value items; empty for none
};

// Whether the report engine's `code` is one of the layers'.
bool IsLayerCode(std::string_view code);
// The parts of a layer code; none when it is not one or lacks its alias or result field.
std::optional<TLayerCode> ParseLayerCode(std::string_view code);

class TUniReportDereferences
    : public ComImplements<TDispatchable<TUniReportDereferences, TServerObjectRoot>, IReportDereferences> {
 public:
  // `wrapped` answers the other codes; `variablesSource` (may be nil) gives the variables the
  // layers open with.
  TUniReportDereferences(ComPtr<ILayersManager> manager, ComPtr<IReportDereferences> wrapped,
                         ComPtr<IVariables> variablesSource);

  HRESULT Get_Code(Variant& code) override;
  HRESULT Set_Code(const Variant& code) override;
  HRESULT Dereference(const Variant& key, Variant& value) override;
  HRESULT SelectCode(const Variant& code, bool& found) override;
  HRESULT Clone(ComPtr<IReportDereferences>& clone) override;
  HRESULT ClearCache() override;

  static const TDispatchTable<TUniReportDereferences>& DispatchMembers();

 private:
  struct TCodeInfo;
  bool Select(const Variant& code);
  TCodeInfo* FindOrBuild(const std::string& code);
  std::unique_ptr<TCodeInfo> BuildCodeInfo(const TLayerCode& parts);
  ComPtr<IVariables> LayerVariables(const TLayerCode& parts);
  Variant DereferenceInLayer(const Variant& key);

  ComPtr<ILayersManager> manager_;
  ComPtr<IReportDereferences> wrapped_;
  ComPtr<IVariables> variablesSource_;
  ComPtr<TLayersEntityManagerImpl> entityManager_;
  std::map<std::string, std::unique_ptr<TCodeInfo>> cache_;  // by code text
  std::optional<std::string> layerCode_;  // the selected code, when it is a layer code
  TCodeInfo* current_ = nullptr;          // its info, when it parsed and its layer opened
};

// The dereference object of the layers manager's project: the project's own report dereference
// object (the project answers IReportDereferences) wrapped, with variables completing the layer
// codes' parameters: for a `layer`, a new collection its handlers of "ПередачаПараметров" fill
// from its context (assignment variant 1); none without a layer. Raises "TLayersMan.Get_Derefernce:
// Не могу получить Pather" when the project has no report dereference object.
ComPtr<IReportDereferences> GetReportDereferences(ComPtr<ILayersManager> manager, ILayer* layer);

}  // namespace mv
