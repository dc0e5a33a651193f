#pragma once
// The older parameter panel as interfaces: one assembly of typed parameters (IParamsConstraint)
// and its parameters (IParamBase) with their styles (IParamBaseStyle), and the three metadata
// definitions they are made from (IParamsAssemblyDef, IParamBaseDef, IParamBaseStyleDef).
//
// The model does no work on screen. The panel's controllers show its parameters as rows of the
// parameter inspector, connect themselves to the parameters' named events and turn what the user
// does into calls of the operations below; the parameters' restriction results are read back
// through the same events.
//
// Threads: the host thread; nothing is locked. Errors: exceptions of connected controllers pass
// through the operation that fired the event.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

inline constexpr const char* kParamsAssemblyDefsLayer = "Платформа.ПанельПараметров.СборкаПараметров";
inline constexpr const char* kParamBaseDefsLayer = "Платформа.ПанельПараметров.ПараметрыОграничений";
inline constexpr const char* kParamBaseStyleDefsLayer = "Платформа.ПанельПараметров.СтилиПараметров";

// A row of "Платформа.ПанельПараметров.СтилиПараметров", or a style made in memory.
struct IParamBaseStyleDef : virtual IEntity {
  MV_INTERFACE("{D931AE86-1CF0-401F-9C88-357CEE45A13D}", IEntity);
  virtual int32_t GetID() = 0;
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  // Comma text of edit-button style names ("ebsCheck,ebsEllipsis").
  virtual std::string GetEditStyle() = 0;
  virtual void SetEditStyle(const std::string& style) = 0;
  // Comma text of row option names ("poPickListNames").
  virtual std::string GetOptions() = 0;
  virtual void SetOptions(const std::string& options) = 0;
};

// A row of "Платформа.ПанельПараметров.ПараметрыОграничений" (writes change the list's
// in-memory data only), or a definition made in memory for a parameter without a row.
struct IParamBaseDef : virtual IEntity {
  MV_INTERFACE("{9FA4046B-5F68-43D8-A6BB-C3A41D1A3E58}", IEntity);
  virtual int32_t GetID() = 0;
  virtual void SetID(int32_t id) = 0;
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual Variant GetValue() = 0;
  virtual void SetValue(const Variant& value) = 0;
  // A layer field-type code; the panel groups the codes into kinds (uParamKinds.h).
  virtual int32_t GetValueType() = 0;
  virtual void SetValueType(int32_t type) = 0;
  virtual int32_t GetLevel() = 0;
  virtual void SetLevel(int32_t level) = 0;
  virtual std::string GetMask() = 0;
  virtual void SetMask(const std::string& mask) = 0;
  virtual bool GetEditable() = 0;
  virtual void SetEditable(bool editable) = 0;
  virtual int32_t GetPosition() = 0;
  virtual void SetPosition(int32_t position) = 0;
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool GetVisible() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual int32_t GetTag() = 0;
  virtual void SetTag(int32_t tag) = 0;
  virtual std::string GetValueList() = 0;
  virtual void SetValueList(const std::string& list) = 0;
  // The style the definition names; nil when it names none.
  virtual ComPtr<IParamBaseStyleDef> GetStyle() = 0;
  // Names the style (nil: none).
  virtual void SetStyle(IParamBaseStyleDef* style) = 0;
  // The handler-connection definitions (IControllerConnectionDef) of the parameter.
  virtual ComPtr<IList> GetHandlerDefs() = 0;
  virtual std::string GetConstraintType() = 0;
  virtual void SetConstraintType(const std::string& type) = 0;
};

// A row of "Платформа.ПанельПараметров.СборкаПараметров": one panel by its name.
struct IParamsAssemblyDef : virtual IEntity {
  MV_INTERFACE("{0C69D59E-B2B2-44E7-B347-B80EA978D70B}", IEntity);
  virtual int32_t GetID() = 0;
  virtual void SetID(int32_t id) = 0;
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  // The parameter definitions (IParamBaseDef) whose "ИДСборки" is this assembly's "ИД", in the
  // order of their list.
  virtual ComPtr<IList> GetParamDefs() = 0;
};

// A parameter's style as the parameter keeps it: a copy taken from its definition once.
struct IParamBaseStyle : virtual IObject {
  MV_INTERFACE("{54DF1DD3-1F94-4094-9054-F84C8843F273}", IObject);
  virtual int32_t GetID() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetEditStyle() = 0;
  virtual std::string GetOptions() = 0;
};

struct IParamsConstraint;

// One parameter of a model. Its setters that say so fire the parameter's events (uParamBase.h);
// the other setters only store.
struct IParamBase : virtual IObject {
  MV_INTERFACE("{118B1BFE-2207-445C-8F82-15F12532F51D}", IObject);
  // The owning model; nil once the parameter is finalized.
  virtual ComPtr<IParamsConstraint> GetModel() = 0;
  virtual std::string GetCaption() = 0;
  // Fires "УстановитьЗаголовокПараметра" ("Текст").
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  // The stored value as the handlers of "ПолучитьЗначениеПараметра" leave it in "Результат"
  // (the stored value itself is not changed).
  virtual Variant GetValue() = 0;
  // Stores the value and fires "УстановитьЗначениеПараметра" ("Текст"), unheard by the
  // parameter's own metadata handlers.
  virtual void SetValue(const Variant& value) = 0;
  virtual int32_t GetValueType() = 0;
  virtual void SetValueType(int32_t type) = 0;
  virtual int32_t GetLevel() = 0;
  virtual void SetLevel(int32_t level) = 0;
  virtual std::string GetMask() = 0;
  virtual void SetMask(const std::string& mask) = 0;
  virtual bool GetEditable() = 0;
  virtual int32_t GetPosition() = 0;
  // Fires "УстановитьПозицию" ("Позиция").
  virtual void SetPosition(int32_t position) = 0;
  virtual bool GetEnabled() = 0;
  // Fires "Разблокировать" ("Значение").
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool GetVisible() = 0;
  virtual int32_t GetTag() = 0;
  virtual void SetTag(int32_t tag) = 0;
  virtual std::string GetValueList() = 0;
  // Fires "УстановитьСписокЗначенийПараметра" ("СписокЗначений").
  virtual void SetValueList(const std::string& list) = 0;
  // Nil when the parameter has no style.
  virtual ComPtr<IParamBaseStyle> GetStyle() = 0;
  virtual void SetStyle(IParamBaseStyle* style) = 0;
  // The handler-connection definitions taken from the parameter's definition.
  virtual ComPtr<IList> GetHandlerDefs() = 0;
  // The restriction code ("=", ">", "containing", "in", ...; empty at creation). Kind and type
  // are one stored value: the kind's setter only stores, the type's setter also fires
  // "УстановитьТипОграниченияПараметра" ("ТипОграничения") the way SetValue fires its event.
  virtual std::string GetConstraintKind() = 0;
  virtual void SetConstraintKind(const std::string& kind) = 0;
  virtual std::string GetConstraintType() = 0;
  virtual void SetConstraintType(const std::string& type) = 0;
  // Fires "РедактироватьПоКлику" with the given collection.
  virtual void EditButtonClick(IParamValues* params) = 0;
  // The standard requests of the panel's event dispatcher. StdSetValue and StdSetCheckState
  // require "ИмяПараметра" and fire "УстановитьЗначение" ("Текст", "Модель") and
  // "УстановитьСостояниеЧек" ("Состояние" as an integer, "Модель"); the three getters do
  // nothing here.
  virtual void StdGetResult(IParamValues* params) = 0;
  virtual void StdGetValue(IParamValues* params) = 0;
  virtual void StdSetValue(IParamValues* params) = 0;
  virtual void StdGetCheckState(IParamValues* params) = 0;
  virtual void StdSetCheckState(IParamValues* params) = 0;
  // The child parameters the panel's controllers keep by name (the live map).
  virtual ComPtr<IStringKeyMap> GetChildParams() = 0;
  // "caption=code" items the panel's controllers keep with the parameter (the live list).
  virtual std::vector<std::string>& GetValueItems() = 0;
  // Removes every child parameter from the model and empties the map.
  virtual void RemoveChildParams() = 0;
};

// The inspector property that shows a parameter. The parameter does not own it and keeps its
// handle only, so a property that is gone reads as nil instead of a dangling pointer.
struct IParamPropertyLink : virtual IUnknown {
  MV_INTERFACE("{B1DA1320-D573-4363-9DD5-9C600398B2BD}", IUnknown);
  virtual void SetProperty(HandleOwner* property) = 0;
  // The linked property while it lives; nil before linking and after the property is gone.
  virtual HandleOwner* GetProperty() = 0;
};

// One assembly of parameters (one panel).
struct IParamsConstraint : virtual IObject {
  MV_INTERFACE("{9AAF9A93-EADF-4BE0-B1EF-D38AF425DD85}", IObject);
  // The parameters (IParamBase), the live list: at creation ordered by position.
  virtual ComPtr<IList> GetParams() = 0;
  // The assembly's parameter definitions (IParamBaseDef) as taken at creation.
  virtual ComPtr<IList> GetParamDefs() = 0;
  // A new parameter for the definition, appended at the end whatever its position; fires
  // "ДобавлениеПараметраВМодель" ("МодельПараметра"). Nil for a nil definition.
  virtual ComPtr<IParamBase> AddParam(IParamBaseDef* definition) = 0;
  // Removes and finalizes one parameter: `param` itself when the model holds it, else the first
  // of its name (any letter case); fires "УдалениеПараметраИзМодели" ("МодельПараметра") with
  // it first. Nothing when no parameter matches.
  virtual void RemoveParam(IParamBase* param) = 0;
  // The last parameter of that name (any letter case); nil for an empty name or none.
  virtual ComPtr<IParamBase> FindParam(const std::string& name) = 0;
};

}  // namespace mv
