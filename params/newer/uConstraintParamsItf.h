#pragma once
// The newer parameter panel as interfaces: the panel model (IConstraintParams), its typed
// parameters (IParamDescription) and their two metadata definitions (IConstraintParamsDef,
// IParamDescriptionDef).
//
// A panel keeps its parameters and other components by name and joins the parameters' results
// into one restriction: a variables collection whose entries ("$Layer.<field>",
// "$Layer.<field>.Ограничение", "Condition", "$GroupClause", ...) a layer opened with it reads
// into its context. Almost all behaviour of a parameter comes from the controllers connected to
// its named events; the parameter keeps its data, its children and the event protocol.
//
// Threads: the host thread; nothing is locked. Errors: exceptions of connected controllers pass
// through the operation that fired the event.

#include <cstdint>
#include <string>

#include "engine/components/uCoreEntitiesDef.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uEntityItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

inline constexpr const char* kConstraintParamsDefsLayer = "Платформа.ПараметрыОграничений.ОписаниеПараметров";
inline constexpr const char* kParamDescriptionDefsLayer = "Платформа.ПараметрыОграничений.Параметр.Описание";

// The suffix of a parameter's operation child: its name + ".Ограничение".
inline constexpr const char* kOperationSuffix = ".Ограничение";

struct IParamDescription : virtual IObject {
  MV_INTERFACE("{74DB9982-23D9-42D8-A3C2-9449AEA8DCA0}", IObject);
  // The plain data of the parameter; setting them fires nothing.
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual int32_t GetValueType() = 0;
  virtual void SetValueType(int32_t type) = 0;
  virtual std::string GetMask() = 0;
  virtual void SetMask(const std::string& mask) = 0;
  virtual int32_t GetLevel() = 0;
  virtual void SetLevel(int32_t level) = 0;
  virtual int32_t GetPosition() = 0;
  virtual void SetPosition(int32_t position) = 0;
  virtual bool GetActive() = 0;
  virtual void SetActive(bool active) = 0;
  virtual bool GetReadOnly() = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  // The pick list as comma text.
  virtual std::string GetValueList() = 0;
  // An empty text clears the list; any other becomes the list, or is appended after ",".
  virtual void AddValueListItem(const std::string& item) = 0;
  virtual Variant GetValue() = 0;
  // Stores the value and spreads it to the owner's children that describe handbook fields of
  // the same record (uParamValuePropagation.h).
  virtual void SetValue(const Variant& value) = 0;
  virtual bool GetIsHandbook() = 0;
  virtual bool GetIsList() = 0;
  // The parameter's own context, into which every read copies its owner's context first.
  virtual ComPtr<IVariables> GetContext() = 0;
  // The children by name and in the order of adding (the live collections).
  virtual ComPtr<IStringKeyMap> GetChildrenMap() = 0;
  virtual ComPtr<IList> GetChildren() = 0;
  virtual int32_t GetCheckState() = 0;
  virtual void SetCheckState(int32_t state) = 0;
  // The named properties ("Имя", "Значение", "НаборПараметров", ...).
  virtual Variant GetPropValue(const std::string& name) = 0;
  virtual void SetPropValue(const std::string& name, const Variant& value) = 0;
  virtual bool GetExpandable() = 0;
  virtual void SetExpandable(bool expandable) = 0;
  // A new bare child of that name; nil, changing nothing, when the name is taken. Fires nothing.
  virtual ComPtr<IParamDescription> AddChild(const std::string& name) = 0;
  // Keeps the child under its name; answers the child it replaced (nil when none). Only a new
  // name fires "ДобавлениеПодчиненногоПараметра".
  virtual ComPtr<IParamDescription> AttachChild(IParamDescription* child) = 0;
  // Fires "УдалениеПодчиненногоПараметра" and forgets the child; answers it (nil when not held).
  virtual ComPtr<IParamDescription> DetachChild(IParamDescription* child) = 0;
  // The parameter that answers this one's "ПолучитьВладелца"; nil when none.
  virtual ComPtr<IParamDescription> GetOwner() = 0;
  // Fires "УдалениеПодчиненногоПараметра" for, unhooks and finalizes every child.
  virtual void ClearChildren() = 0;
  // Fires "ДоИнициализации", then "ПослеИнициализации".
  virtual void Initialize(IUnknown* argument) = 0;
  // The parameter's restriction: the "Результат" of its "ПолучитьРезультат", or, when nobody
  // answers, its name with its value (nothing for a Null value).
  virtual ComPtr<IVariables> GetResult() = 0;
  virtual bool GetBusy() = 0;
  virtual void SetBusy(bool busy) = 0;
  // A new collection of the owners' entries followed by this one's; nil only once finalized.
  virtual ComPtr<IVariables> GetParamSet() = 0;
  // Stores the entry unless the parameter set (owners included) has the name already.
  virtual void SetParamSetValue(const std::string& name, const Variant& value) = 0;
};

struct IConstraintParams : virtual IObject {
  MV_INTERFACE("{A011C62A-9829-4B55-9FD6-DDA5835037CC}", IObject);
  // "Кэш" (any letter case) is the panel's object cache; any other name its entry of that name.
  virtual Variant GetPropValue(const std::string& name) = 0;
  // Stores the value in the cache under the name, not owned ("Кэш" included).
  virtual void SetPropValue(const std::string& name, const Variant& value) = 0;
  // Keeps the parameter (owned) under its name, removing the one held there first; fires
  // "ДобавлениеПараметра".
  virtual void AddParam(IParamDescription* param) = 0;
  // Fires "УдалениеПараметра" and removes (finalizing) the entry; nothing for a name not held.
  virtual void RemoveParam(const std::string& name) = 0;
  // Fires "ДоИнициализации", initializes every parameter held, fires "ПослеИнициализации".
  virtual void Initialize(IUnknown* argument) = 0;
  // A new collection of every parameter's result, in the order of the cache's names.
  virtual ComPtr<IVariables> GetResult() = 0;
};

// A row of "Платформа.ПараметрыОграничений.ОписаниеПараметров": a panel by name.
struct IConstraintParamsDef : virtual IEntity {
  MV_INTERFACE("{5F7C4309-2740-4834-9D91-53B724072D39}", IEntity);
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  // A panel definition has no connections of its own here: raises ENotImplemented (method
  // "Get_ConnectionPoints"); its component definition (GetComponentDef) hands them out.
  virtual ComPtr<IList> GetHandlerConnections() = 0;
  // The rows of "Платформа.Компоненты.ОписаниеСтруктурыКомпонента" of the panel.
  virtual ComPtr<IList> GetComponentStructure() = 0;
  // The row as a component definition: its handler connections, property settings and aspects.
  virtual ComPtr<IEventedObjectDef> GetComponentDef() = 0;
  // The rows of "Платформа.Контроллеры.Конвейеры.ОписаниеСтруктурыКонвейера" of the panel.
  virtual ComPtr<IList> GetPipelineSteps() = 0;
};

// A row of "Платформа.ПараметрыОграничений.Параметр.Описание": the initial data of a parameter
// and, through IEventedObjectDef, its handler connections. Writes change the list's in-memory
// data only.
struct IParamDescriptionDef : virtual IEventedObjectDef {
  MV_INTERFACE("{0AEA4DA9-2C57-400C-9B6B-2B211A3D5B3A}", IEventedObjectDef);
  virtual std::string GetComponentName() = 0;
  virtual int32_t GetID() = 0;
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual int32_t GetValueType() = 0;
  virtual void SetValueType(int32_t type) = 0;
  virtual std::string GetMask() = 0;
  virtual void SetMask(const std::string& mask) = 0;
  virtual bool GetActive() = 0;
  virtual void SetActive(bool active) = 0;
  virtual bool GetReadOnly() = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual int32_t GetCheckState() = 0;
  virtual void SetCheckState(int32_t state) = 0;
  virtual std::string GetValueList() = 0;
  virtual void SetValueList(const std::string& list) = 0;
  virtual Variant GetValue() = 0;
  virtual void SetValue(const Variant& value) = 0;
  virtual bool GetIsHandbook() = 0;
  virtual bool GetIsList() = 0;
  // The rows of the same layer whose "ИДЗаголовка" is this row's "ИД".
  virtual ComPtr<IList> GetChildDefs() = 0;
};

}  // namespace mv
