#pragma once
// The assign-params event (IAssignParamsEvent, platform/orvanta/uAssignParamsEventItf.h): the
// argument of the event "ПередачаПараметров".
//
// The event is reachable natively (IAssignParamsEvent), as named properties for scripts and
// object paths, and as an automation object (ILayerImplementator). The object factory makes new
// empty events under "System.AssignParamsEvent".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/orvanta/uAssignParamsEventItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

class TAssignParamsEvent
    : public ComImplements<ComObjectRoot, IObjectPropsAccessor, ILayerImplementator, IAssignParamsEvent> {
 public:
  TAssignParamsEvent() = default;
  TAssignParamsEvent(ComPtr<IObject> object, ComPtr<IVariables> sourceParams, ComPtr<IVariables> targetParams,
                     int32_t assignVariant);

  // IAssignParamsEvent
  ComPtr<IVariables> GetSourceParams() override { return source_; }
  ComPtr<IVariables> GetTargetParams() override { return target_; }
  ComPtr<IObject> GetObject() override { return object_; }
  int32_t GetAssignVariant() override { return assignVariant_; }
  void SetSourceParams(ComPtr<IVariables> params) override { source_ = std::move(params); }
  void SetTargetParams(ComPtr<IVariables> params) override { target_ = std::move(params); }
  void SetObject(ComPtr<IObject> object) override { object_ = std::move(object); }
  void SetAssignVariant(int32_t variant) override { assignVariant_ = variant; }
  std::optional<std::vector<std::string>> GetRenameMapping() override { return mapping_; }
  void SetRenameMapping(const std::string& commaText) override;
  std::string MapName(const std::string& name) override;

  // IObjectPropsAccessor: "ПараметрыИсточника", "ПараметрыПриемника", "Объект",
  // "ВариантПрисвоения", "МаппингПереименования"; other names read as Null and take nothing.
  Variant GetPropValue(const std::string& name) override;
  void SetPropValue(const std::string& name, const Variant& value) override;
  bool GetPropAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override { return false; }
  ComPtr<IList> EnumPropsList() override;

  // ILayerImplementator: a new variables collection holding the properties (the object in its
  // outside form, the mapping only when there is one); natively, the event itself.
  Variant GetImplementator() override;
  Variant GetNativeLayer() override;

 private:
  std::string MappingText() const;

  ComPtr<IVariables> source_;
  ComPtr<IVariables> target_;
  ComPtr<IObject> object_;
  int32_t assignVariant_ = 0;
  std::optional<std::vector<std::string>> mapping_;
};

// Makes a new empty event for every request.
class TAssignParamsEventFactory : public ComImplements<TAbstractObjectFactory> {
 protected:
  ComPtr<IUnknown> DoCreateObject(const std::string& name, IParamValues* params) override;
};

// Registers the factory in the object factory under "System.AssignParamsEvent".
void RegisterAssignParamsDelegate();

}  // namespace mv
