#pragma once
// The definitions of older parameter panels, read from their three metadata layers:
//   "Платформа.ПанельПараметров.СборкаПараметров"     TParamsAssemblyDef: a panel by its
//       "Название"; its parameters are the rows of the next layer whose "ИДСборки" is its "ИД";
//   "Платформа.ПанельПараметров.ПараметрыОграничений"  TParamBaseDef: the initial data of one
//       parameter, its style ("КодСтиля", the "ИД" of a style row) and its handler connections
//       (rows of "Платформа.Компоненты.ОписаниеПодключенийОбработчиков" with its "ИД");
//   "Платформа.ПанельПараметров.СтилиПараметров"       TParamBaseStyleDef: a style's name and
//       its edit-style and options texts.
// The assemblies and styles are indexed by "ИД", the parameter definitions by "Имя"; child
// lists are read on first use and kept until their layer's list changes. A parameter
// definition keeps the style it found while that style's row lives.
//
// Threads: the thread of the system entity manager. Errors: those of the entity lists (a list
// refuses, when it is made, a layer that lacks a column its rows read); a style that a
// definition whose "КодСтиля" is required cannot find raises EUnresolvRef (method
// "Get_fParamStyle").

#include <string>

#include "engine/manager/uRecordAdapter.h"
#include "params/older/uParamsConstraintItf.h"

namespace mv {

class TParamsAssemblyDef : public ComImplements<TRecordAdapter, IParamsAssemblyDef> {
 public:
  TParamsAssemblyDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}

  int32_t GetID() override;
  void SetID(int32_t id) override;
  std::string GetName() override;
  void SetName(const std::string& name) override;
  ComPtr<IList> GetParamDefs() override;

 private:
  ComPtr<IList> paramDefs_;
};

class TParamBaseDef : public ComImplements<TRecordAdapter, IParamBaseDef> {
 public:
  TParamBaseDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}

  int32_t GetID() override;
  void SetID(int32_t id) override;
  std::string GetCaption() override;
  void SetCaption(const std::string& caption) override;
  std::string GetName() override;
  void SetName(const std::string& name) override;
  Variant GetValue() override;
  void SetValue(const Variant& value) override;
  int32_t GetValueType() override;
  void SetValueType(int32_t type) override;
  int32_t GetLevel() override;
  void SetLevel(int32_t level) override;
  std::string GetMask() override;
  void SetMask(const std::string& mask) override;
  bool GetEditable() override;
  void SetEditable(bool editable) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t position) override;
  bool GetEnabled() override;
  void SetEnabled(bool enabled) override;
  bool GetVisible() override;
  void SetVisible(bool visible) override;
  int32_t GetTag() override;
  void SetTag(int32_t tag) override;
  std::string GetValueList() override;
  void SetValueList(const std::string& list) override;
  // The style row whose "ИД" is "КодСтиля", kept while it lives; nil for a null "КодСтиля".
  ComPtr<IParamBaseStyleDef> GetStyle() override;
  // "КодСтиля" := the style's ID (null for nil); the style becomes the kept one.
  void SetStyle(IParamBaseStyleDef* style) override;
  ComPtr<IList> GetHandlerDefs() override;
  std::string GetConstraintType() override;
  void SetConstraintType(const std::string& type) override;

  // Forgets the kept style, then finalizes as a record adapter.
  void Finalize() override;

 private:
  ComPtr<IUnknown> style_;
  ComPtr<IList> handlerDefs_;
};

class TParamBaseStyleDef : public ComImplements<TRecordAdapter, IParamBaseStyleDef> {
 public:
  TParamBaseStyleDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}

  int32_t GetID() override;
  std::string GetName() override;
  void SetName(const std::string& name) override;
  std::string GetEditStyle() override;
  void SetEditStyle(const std::string& style) override;
  std::string GetOptions() override;
  void SetOptions(const std::string& options) override;
};

// Maps the three layers to their list classes in "Layers.EntityListFactory" (looks nothing up).
// Called once by the layers manager's start.
void RegisterParamsConstraintDefs();

}  // namespace mv
