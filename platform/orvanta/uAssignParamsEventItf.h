#pragma once
// The parameter-passing event: the argument "ОписаниеПередачи" of the event "ПередачаПараметров",
// through which parameters pass from one context to another (a layer's context to a detail
// layer, a layer to a form, a document to its new version). Its listeners copy values from the
// source collection to the target collection; the object is the one on whose behalf the passing
// happens, the assignment variant tells the listeners which kind of passing this is (1 when a
// layer creates a new context), and an optional rename mapping gives names new names on the way.
// The engine's class of it is TAssignParamsEvent (engine/components/uAssignParamsDelegate.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"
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

}  // namespace mv
