#pragma once
// The assign-params event: the argument of the event "ПередачаПараметров", through which
// parameters pass from one context to another (a layer's context to a detail layer, a layer to
// a form, a document to its new version). Its listeners copy values from the source collection
// to the target collection; the object is the one on whose behalf the passing happens, the
// assignment variant tells the listeners which kind of passing this is (1 when a layer creates a
// new context), and an optional rename mapping gives names new names on the way.
//
// The event is reachable natively (IAssignParamsEvent), as named properties for scripts and
// object paths, and as an automation object (ILayerImplementator). The object factory makes new
// empty events under "System.AssignParamsEvent".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

struct IAssignParamsEvent : virtual IUnknown {
  MV_INTERFACE("{7B09B13C-5E16-42DF-9E3E-59DE28A5CE33}", IUnknown);
  virtual ComPtr<IVariables> GetSourceParams() = 0;
  virtual ComPtr<IVariables> GetTargetParams() = 0;
  virtual ComPtr<IObject> GetObject() = 0;
  virtual int32_t GetAssignVariant() = 0;
  virtual void SetSourceParams(ComPtr<IVariables> params) = 0;
  virtual void SetTargetParams(ComPtr<IVariables> params) = 0;
  virtual void SetObject(ComPtr<IObject> object) = 0;
  virtual void SetAssignVariant(int32_t variant) = 0;
  // The mapping's lines ("name=new name"); none when it was never set.
  virtual std::optional<std::vector<std::string>> GetRenameMapping() = 0;
  // Replaces the mapping's lines by the items of a comma text (items may be double-quoted).
  virtual void SetRenameMapping(const std::string& commaText) = 0;
  // The new name the mapping gives `name` (names compared without regard to case), else `name`.
  virtual std::string MapName(const std::string& name) = 0;
};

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
