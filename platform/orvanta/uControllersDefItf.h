#pragma once
// Definitions of controllers, pipelines, handler connections and parameter passing, as the
// callers, connections and pipelines read them. Metadata rows and the in-memory value classes
// (uControllersDefImpl) answer the same interfaces.

#include <cstdint>
#include <string>

#include "platform/orvanta/uEntityItf.h"

namespace mv {

// How a mapped value travels between its source and the controller's parameter.
enum ParamDirection : int32_t {
  pdIn = 0,     // read from the source before the call
  pdOut = 1,    // written back to the source after the call
  pdInOut = 2,  // both
};

// A stored direction as callers read it: 0 and 1 as they are, anything else both ways.
inline int32_t ParamDirectionOf(int32_t stored) { return stored == pdIn || stored == pdOut ? stored : pdInOut; }

struct IControllerParamDef : virtual IEntity {
  MV_INTERFACE("{A53B7962-6A7C-4B73-9376-8BE85AD3793A}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual std::string Get_TypeName() = 0;
  virtual void Set_TypeName(const std::string& typeName) = 0;
  virtual int32_t Get_Direction() = 0;
  virtual void Set_Direction(int32_t direction) = 0;
  virtual std::string Get_DefaultValue() = 0;
  virtual void Set_DefaultValue(const std::string& value) = 0;
  virtual bool Get_Required() = 0;
  virtual void Set_Required(bool required) = 0;
};

struct IControllerDef : virtual IEntity {
  MV_SHARED_ID_INTERFACE(IControllerDef, "{EDF82B86-D7C4-4DF6-83FE-DA41628DE072}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  // IControllerParamDef rows.
  virtual ComPtr<IList> Get_Params() = 0;
  virtual int32_t Get_Debug() = 0;
};

struct IPipelineDef : virtual IControllerDef {
  MV_INTERFACE("{C57FF3F3-48DE-40F5-9C74-CB57EDA5F2C3}", IControllerDef);
  // IPipelineStepDef rows.
  virtual ComPtr<IList> Get_Steps() = 0;
};

// Answering it marks a definition as a script controller.
struct IABLControllerDef : virtual IControllerDef {
  MV_INTERFACE("{37F30D9A-F0BD-4473-812C-D88466EF6379}", IControllerDef);
};

struct ICallerParamMappingDef : virtual IEntity {
  MV_INTERFACE("{6B40E297-7435-42EE-AB11-917B457B93CB}", IEntity);
  virtual std::string Get_ParamName() = 0;
  virtual void Set_ParamName(const std::string& name) = 0;
  virtual std::string Get_SourceName() = 0;
  virtual void Set_SourceName(const std::string& name) = 0;
  virtual std::string Get_SourceString() = 0;
  virtual void Set_SourceString(const std::string& text) = 0;
  // A ParamDirection.
  virtual int32_t Get_Direction() = 0;
  virtual void Set_Direction(int32_t direction) = 0;
  virtual std::string Get_ConverterName() = 0;
  virtual void Set_ConverterName(const std::string& name) = 0;
};

struct IPipelineStepDef : virtual IEntity {
  MV_INTERFACE("{EFA22BA7-1E4C-4405-8EC1-A8B3058C4FAD}", IEntity);
  virtual std::string Get_ControllerName() = 0;
  virtual void Set_ControllerName(const std::string& name) = 0;
  virtual std::string Get_Identifier() = 0;
  virtual void Set_Identifier(const std::string& identifier) = 0;
  virtual int32_t Get_Priority() = 0;
  virtual void Set_Priority(int32_t priority) = 0;
  // ICallerParamMappingDef items.
  virtual ComPtr<IList> Get_ParamMappings() = 0;
  virtual void Set_Condition(const std::string& condition) = 0;
  virtual std::string Get_Condition() = 0;
};

struct IControllerConnectionDef : virtual IObject {
  MV_INTERFACE("{6536BE3B-94DF-4A7E-B298-7205F1419395}", IObject);
  virtual std::string Get_ObjectPath() = 0;
  virtual void Set_ObjectPath(const std::string& path) = 0;
  virtual std::string Get_ConnectionPointName() = 0;
  virtual void Set_ConnectionPointName(const std::string& name) = 0;
  virtual std::string Get_ControllerName() = 0;
  virtual void Set_ControllerName(const std::string& name) = 0;
  // ICallerParamMappingDef items.
  virtual ComPtr<IList> Get_ParamMappings() = 0;
  virtual bool Get_Disabled() = 0;
  virtual void Set_Disabled(bool disabled) = 0;
  virtual int32_t Get_Priority() = 0;
  virtual void Set_Priority(int32_t priority) = 0;
  virtual std::string Get_Condition() = 0;
  virtual void Set_Condition(const std::string& condition) = 0;
};

}  // namespace mv
