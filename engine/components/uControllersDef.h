#pragma once
// Controller definitions read from their metadata layers: every row of those layers, seen through
// its entity list, answers the definition interface of uControllersDefItf.h (and IEntity for any
// column by name), so callers, pipelines and the controller factory read metadata rows and
// in-memory definitions alike.
//
//   "Платформа.Контроллеры.ОписаниеКонтроллеров"      IControllerDef; "Вид" 1 also IPipelineDef,
//                                                        "Вид" 2 also IABLControllerDef
//   "Платформа.Контроллеры.ОписаниеПараметров"        IControllerParamDef
//   "Платформа.Контроллеры.Конвейеры.ОписаниеСтруктурыКонвейера"   IPipelineStepDef
//   "Платформа.Контроллеры.Конвейеры.ОписаниеПередачиПараметров"   ICallerParamMappingDef (by "ИДДействия")
//   "Платформа.Компоненты.ОписаниеПодключенийОбработчиков"         IControllerConnectionDef
//   "Платформа.Компоненты.ОписаниеПередачиПараметров"              ICallerParamMappingDef (by "ИДПодключения")
//
// A list refuses, when it is made, a layer that lacks one of the columns its rows read (optional
// columns of the connection layer excepted). A reference column ("ИДКонтроллера", "ИДПараметра")
// answers the referenced row's "Наименование"; a reference that leads nowhere raises EUnresolvRef
// when the column is required and answers "" otherwise; reference names cannot be written
// (ENotImplemented). Direction columns read 0, 1, or 2 for any other stored value.
// Threads: the thread of the system entity manager.

#include <string>

#include "engine/manager/uLayerEntityList.h"
#include "platform/orvanta/uControllersDefItf.h"

namespace mv {

inline constexpr const char* kControllerDefsLayer = "Платформа.Контроллеры.ОписаниеКонтроллеров";
inline constexpr const char* kControllerParamDefsLayer = "Платформа.Контроллеры.ОписаниеПараметров";
inline constexpr const char* kPipelineStepDefsLayer = "Платформа.Контроллеры.Конвейеры.ОписаниеСтруктурыКонвейера";
inline constexpr const char* kPipelineParamsPassLayer = "Платформа.Контроллеры.Конвейеры.ОписаниеПередачиПараметров";
inline constexpr const char* kControllerConnectionDefsLayer = "Платформа.Компоненты.ОписаниеПодключенийОбработчиков";
inline constexpr const char* kCallerParamMappingDefsLayer = "Платформа.Компоненты.ОписаниеПередачиПараметров";

// Controller kinds of "Вид".
enum ControllerKind : int32_t { ckPipeline = 1, ckScript = 2 };

class TControllerDef : public ComImplements<TRecordAdapter, IControllerDef> {
 public:
  TControllerDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_Name() override;
  void Set_Name(const std::string& name) override;
  // The rows of the parameter layer whose "ИДКонтроллера" is this row's "ИД", read anew on every call.
  ComPtr<IList> Get_Params() override;
  int32_t Get_Debug() override;
};

class TPipelineDef : public ComImplements<TControllerDef, IPipelineDef> {
 public:
  using ComImplements::ComImplements;
  // The step rows whose "ИДЗаголовка" is this row's "ИД".
  ComPtr<IList> Get_Steps() override;
};

class TABLControllerDef : public ComImplements<TControllerDef, IABLControllerDef> {
 public:
  using ComImplements::ComImplements;
};

class TControllerParamDef : public ComImplements<TRecordAdapter, IControllerParamDef> {
 public:
  TControllerParamDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_Name() override;
  void Set_Name(const std::string& name) override;
  std::string Get_TypeName() override;
  void Set_TypeName(const std::string& typeName) override;
  int32_t Get_Direction() override;
  void Set_Direction(int32_t direction) override;
  std::string Get_DefaultValue() override;
  void Set_DefaultValue(const std::string& value) override;
  bool Get_Required() override;
  void Set_Required(bool required) override;
};

class TPipelineControllerDef : public ComImplements<TRecordAdapter, IPipelineStepDef> {
 public:
  TPipelineControllerDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_ControllerName() override;
  void Set_ControllerName(const std::string& name) override;
  std::string Get_Identifier() override;
  void Set_Identifier(const std::string& identifier) override;
  int32_t Get_Priority() override;
  void Set_Priority(int32_t priority) override;
  // Read once, on first use, and kept for the definition's life.
  ComPtr<IList> Get_ParamMappings() override;
  void Set_Condition(const std::string& condition) override;
  std::string Get_Condition() override;

 private:
  ComPtr<IList> mappings_;
};

class TCallerParamMappingDef : public ComImplements<TRecordAdapter, ICallerParamMappingDef> {
 public:
  TCallerParamMappingDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_ParamName() override;
  void Set_ParamName(const std::string& name) override;
  std::string Get_SourceName() override;
  void Set_SourceName(const std::string& name) override;
  std::string Get_SourceString() override;
  void Set_SourceString(const std::string& text) override;
  int32_t Get_Direction() override;
  void Set_Direction(int32_t direction) override;
  std::string Get_ConverterName() override;
  void Set_ConverterName(const std::string& name) override;
};

class TControllerConnectionDef : public ComImplements<TRecordAdapter, IControllerConnectionDef> {
 public:
  TControllerConnectionDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_ObjectPath() override;
  void Set_ObjectPath(const std::string& path) override;
  std::string Get_ConnectionPointName() override;
  void Set_ConnectionPointName(const std::string& name) override;
  std::string Get_ControllerName() override;
  void Set_ControllerName(const std::string& name) override;
  // The rows of "Платформа.Компоненты.ОписаниеПередачиПараметров" whose "ИДПодключения" is this row's "ИД".
  ComPtr<IList> Get_ParamMappings() override;
  // The optional columns "Отключено", "ПриоритетПодключения" and "Условие": without the column
  // the getter answers not disabled, 0 and "", the setter does nothing.
  bool Get_Disabled() override;
  void Set_Disabled(bool disabled) override;
  int32_t Get_Priority() override;
  void Set_Priority(int32_t priority) override;
  std::string Get_Condition() override;
  void Set_Condition(const std::string& condition) override;

 private:
  void SetOptional(const char* column, const Variant& value);
};

// The entity list of a definition layer through the system entity manager of the layers
// manager; empty before the manager exists or when the database has no such layer.
ComPtr<ILayerEntityList> SystemDefinitionList(const char* layerName);

// Maps the six definition layers to their list classes in "Layers.EntityListFactory".
void RegisterControllerDefLists();

}  // namespace mv
