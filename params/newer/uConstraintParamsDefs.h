#pragma once
// The definitions of newer parameter panels, read from their metadata layers:
//   "Платформа.ПараметрыОграничений.ОписаниеПараметров"  TConstraintParamsDef: a panel by its
//       "Наименование"; the panel's inner components, property settings, handler connections,
//       aspects and creation pipeline are rows of the component layers whose "ИДЗаголовка" is
//       the panel's "ИД";
//   "Платформа.ПараметрыОграничений.Параметр.Описание"  TParamDescriptionDef: the initial data of
//       one parameter by its "НаименованиеКомпонента", its handler connections (rows of
//       "Платформа.Компоненты.ОписаниеПодключенийОбработчиков" with its "ИД") and child rows.
// Child lists are read on first use and kept until their layer's list changes.
//
// Threads: the thread of the system entity manager. Errors: those of the entity lists; a list
// refuses, when it is made, a layer that lacks a column its rows read.

#include <string>

#include "engine/manager/uRecordAdapter.h"
#include "params/newer/uConstraintParamsItf.h"

namespace mv {

class TConstraintParamsDef : public ComImplements<TRecordAdapter, IConstraintParamsDef> {
 public:
  TConstraintParamsDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}

  std::string GetName() override;
  void SetName(const std::string& name) override;
  ComPtr<IList> GetHandlerConnections() override;
  ComPtr<IList> GetComponentStructure() override;
  ComPtr<IEventedObjectDef> GetComponentDef() override;
  ComPtr<IList> GetPipelineSteps() override;

  // What the component face hands out (kept like the lists above).
  ComPtr<IList> ComponentConnections();
  ComPtr<IList> ComponentPropertyValues();
  ComPtr<IList> ComponentAspects();

 private:
  ComPtr<IList> structure_, pipeline_, connections_, propertyValues_, aspects_;
};

class TParamDescriptionDef : public ComImplements<TRecordAdapter, IParamDescriptionDef> {
 public:
  TParamDescriptionDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}

  // IEventedObjectDef: a parameter has handler connections only.
  ComPtr<IList> GetHandlerConnections() override;
  ComPtr<IList> GetPropertyValues() override;
  ComPtr<IList> GetAspectConnections() override;
  ComPtr<IList> GetChildDefinitions() override { return {}; }

  std::string GetComponentName() override;
  int32_t GetID() override;
  std::string GetName() override;
  void SetName(const std::string& name) override;
  std::string GetCaption() override;
  void SetCaption(const std::string& caption) override;
  int32_t GetValueType() override;
  void SetValueType(int32_t type) override;
  std::string GetMask() override;
  void SetMask(const std::string& mask) override;
  bool GetActive() override;
  void SetActive(bool active) override;
  bool GetReadOnly() override;
  void SetReadOnly(bool readOnly) override;
  int32_t GetCheckState() override;
  void SetCheckState(int32_t state) override;
  std::string GetValueList() override;
  void SetValueList(const std::string& list) override;
  Variant GetValue() override;
  void SetValue(const Variant& value) override;
  bool GetIsHandbook() override;
  bool GetIsList() override;
  ComPtr<IList> GetChildDefs() override;

 private:
  ComPtr<IList> connections_;
};

// The panel definition whose "Наименование" is `name` (any letter case; the first the list
// finds); nil when none, or before the engine has its entity manager.
ComPtr<IConstraintParamsDef> FindConstraintParamsDef(const std::string& name);
// The parameter definition whose "НаименованиеКомпонента" is `componentName`, likewise.
ComPtr<IParamDescriptionDef> FindParamDescriptionDef(const std::string& componentName);

// Maps the two layers to their list classes in "Layers.EntityListFactory".
void RegisterConstraintParamsDefLists();

}  // namespace mv
