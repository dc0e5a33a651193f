#pragma once
// Definitions shared by every component that metadata assembles:
//   "Платформа.Компоненты.ОписаниеСтруктурыКомпонента"  IObjectCompositionDef, one row per inner
//       object of a component, with the handler connections, property settings and aspect
//       connections attached to it (IEventedObjectDef);
//   "Платформа.Компоненты.ОписаниеНастроекСвойств"      IPropertyValueDef, one property value (as
//       text) to set on the object of its owner row ("ИДЗаголовка").
// Threads: the thread of the system entity manager. Errors: those of the entity lists.

#include <string>

#include "engine/manager/uRecordAdapter.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

inline constexpr const char* kObjectCompositionDefsLayer = "Платформа.Компоненты.ОписаниеСтруктурыКомпонента";
inline constexpr const char* kPropertyValueDefsLayer = "Платформа.Компоненты.ОписаниеНастроекСвойств";
inline constexpr const char* kAspectConnectionDefsLayer = "Платформа.Компоненты.ОписаниеПодключенийАспектов";

// A definition that hands out what is attached to the object it describes.
struct IEventedObjectDef : virtual IEntity {
  MV_INTERFACE("{637E25C7-BA72-4D79-8437-10CA10900406}", IEntity);
  // IControllerConnectionDef rows.
  virtual ComPtr<IList> GetHandlerConnections() = 0;
  // IPropertyValueDef rows.
  virtual ComPtr<IList> GetPropertyValues() = 0;
  // Rows of the aspect connections.
  virtual ComPtr<IList> GetAspectConnections() = 0;
  // Child definitions of the object; empty where a definition has none.
  virtual ComPtr<IList> GetChildDefinitions() = 0;
};

struct IObjectCompositionDef : virtual IEntity {
  MV_INTERFACE("{7CC29DB6-4DBE-49E5-8E1A-441D1AA0E6EE}", IEntity);
  virtual std::string Get_ObjectName() = 0;
  virtual void Set_ObjectName(const std::string& name) = 0;
  virtual std::string Get_SourceName() = 0;
  virtual void Set_SourceName(const std::string& name) = 0;
  virtual std::string Get_RetrievalPath() = 0;
  virtual void Set_RetrievalPath(const std::string& path) = 0;
  virtual int32_t Get_Priority() = 0;
  virtual void Set_Priority(int32_t priority) = 0;
  virtual bool Get_IsInner() = 0;
  virtual void Set_IsInner(bool inner) = 0;
};

class TObjectCompositionDef : public ComImplements<TRecordAdapter, IEventedObjectDef, IObjectCompositionDef> {
 public:
  TObjectCompositionDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}

  // Cached; read again when empty or when the settings' (connections') list has changed.
  ComPtr<IList> GetHandlerConnections() override;
  ComPtr<IList> GetPropertyValues() override;
  // Read anew on every call.
  ComPtr<IList> GetAspectConnections() override;
  ComPtr<IList> GetChildDefinitions() override { return {}; }

  std::string Get_ObjectName() override;
  void Set_ObjectName(const std::string& name) override;
  std::string Get_SourceName() override;
  void Set_SourceName(const std::string& name) override;
  std::string Get_RetrievalPath() override;
  void Set_RetrievalPath(const std::string& path) override;
  int32_t Get_Priority() override;
  void Set_Priority(int32_t priority) override;
  bool Get_IsInner() override;
  void Set_IsInner(bool inner) override;

 private:
  ComPtr<IList> CachedChildren(ComPtr<IList>& cache, const char* layer);
  ComPtr<IList> handlerConnections_;
  ComPtr<IList> propertyValues_;
};

class TPropertyValueDef : public ComImplements<TRecordAdapter, IPropertyValueDef> {
 public:
  TPropertyValueDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_PropertyName() override;
  void Set_PropertyName(const std::string& name) override;
  std::string Get_Value() override;
  void Set_Value(const std::string& value) override;
};

// Maps the two layers to their list classes in "Layers.EntityListFactory".
void RegisterCoreEntitiesDef();

}  // namespace mv
