#pragma once
// TParamBase: one parameter of an older parameter panel (IParamBase, IParamPropertyLink).
//
// A parameter is made from its definition for its model: it copies the definition's data (not
// its restriction type, which starts empty), takes a copy of the definition's style, and
// connects the definition's handler connections with itself as root and container, keeping
// those whose path does not resolve yet.
//
// Events, in the order EnumConnectionPoints lists them after the inherited ones (the add events
// are connection points only: the panel fires the same names on its inspector view):
//    0 "ДобавлениеПараметраСлой"            11 "УстановитьЗначение" (StdSetValue)
//    1 "ДобавлениеПараметраКлассификатор"   12 "УстановитьЗначениеПараметра" (SetValue)
//    2 "ДобавлениеПараметраЦелое"           13 "УстановитьТипОграниченияПараметра" (SetConstraintType)
//    3 "ДобавлениеПараметраДробное"         14 "УстановитьЗаголовокПараметра" (SetCaption)
//    4 "ДобавлениеПараметраСтрока"          15 "УстановитьСостояниеЧек" (StdSetCheckState)
//    5 "ДобавлениеПараметраДата"            16 "УстановитьПозицию" (SetPosition)
//    6 "ДобавлениеПараметраФлаг"            17 "ДобавлениеПараметраПеречисление"
//    7 "ДобавлениеПараметраПикЛистРасш"     18 "ПолучитьЗначениеПараметра" (GetValue)
//    8 "ДобавлениеПараметраФлагРасш"        19 "УстановитьСписокЗначенийПараметра" (SetValueList)
//    9 "ДобавлениеПараметра"                20 "Разблокировать" (SetEnabled)
//   10 "РедактироватьПоКлику" (EditButtonClick)
// Events 12 and 16 log their listeners (TControllerDelegate); the others call them directly.
//
// SetValue and SetConstraintType detach the parameter's own metadata handler connections while
// they store and fire, and connect them again afterwards (also when a listener raises): the
// handlers declared for the parameter do not hear its own set-value event, while controllers the
// panel connected do.
//
// Properties beside the inherited ones: "Кэш" (internal name "Cache"), the parameter's object
// cache, made on first use; "Разблокировать" ("Enable"), the enabled flag, written through
// SetEnabled. Writing any other name (the cache included) goes to the parent.
//
// Finalizing drops the cache (finalizing what it owns), the definition, model and style,
// finalizes the child parameters, drops the handler connections and the value items. A
// finalized parameter keeps answering its plain getters.
//
// Threads: the host thread. Errors: exceptions of listeners pass through; StdSetValue and
// StdSetCheckState without "ИмяПараметра" raise EIllegalArgumentException "не задано значение
// параметра: ИмяПараметра" (methods "TParamBase.StdSetValue", "TParamBase.StdSetCheckState")
// and fire nothing.

#include <functional>
#include <string>
#include <vector>

#include "engine/manager/uObjectCache.h"
#include "params/older/uParamsConstraintItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

class TParamBase : public ComImplements<TEventedObject, IParamPropertyLink, IParamBase> {
 public:
  // A parameter of `model` with the data of `definition` (either may be nil), not connected yet.
  TParamBase(IParamBaseDef* definition, IParamsConstraint* model);
  // A parameter of `model` made from `definition` as described above. Errors of connecting its
  // handlers pass through, the half-made parameter finalized.
  static ComPtr<TParamBase> Create(IParamBaseDef* definition, IParamsConstraint* model);

  ComPtr<IParamsConstraint> GetModel() override { return model_; }
  std::string GetCaption() override { return caption_; }
  void SetCaption(const std::string& caption) override;
  std::string GetName() override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  Variant GetValue() override;
  void SetValue(const Variant& value) override;
  int32_t GetValueType() override { return valueType_; }
  void SetValueType(int32_t type) override { valueType_ = type; }
  int32_t GetLevel() override { return level_; }
  void SetLevel(int32_t level) override { level_ = level; }
  std::string GetMask() override { return mask_; }
  void SetMask(const std::string& mask) override { mask_ = mask; }
  bool GetEditable() override { return editable_; }
  int32_t GetPosition() override { return position_; }
  void SetPosition(int32_t position) override;
  bool GetEnabled() override { return enabled_; }
  void SetEnabled(bool enabled) override;
  bool GetVisible() override { return visible_; }
  int32_t GetTag() override { return tag_; }
  void SetTag(int32_t tag) override { tag_ = tag; }
  std::string GetValueList() override { return valueList_; }
  void SetValueList(const std::string& list) override;
  ComPtr<IParamBaseStyle> GetStyle() override { return style_; }
  void SetStyle(IParamBaseStyle* style) override { style_ = ComPtr<IParamBaseStyle>(style); }
  ComPtr<IList> GetHandlerDefs() override { return handlerDefs_; }
  std::string GetConstraintKind() override { return constraintType_; }
  void SetConstraintKind(const std::string& kind) override { constraintType_ = kind; }
  std::string GetConstraintType() override { return constraintType_; }
  void SetConstraintType(const std::string& type) override;
  void EditButtonClick(IParamValues* params) override;
  void StdGetResult(IParamValues*) override {}
  void StdGetValue(IParamValues*) override {}
  void StdSetValue(IParamValues* params) override;
  void StdGetCheckState(IParamValues*) override {}
  void StdSetCheckState(IParamValues* params) override;
  ComPtr<IStringKeyMap> GetChildParams() override { return childParams_; }
  std::vector<std::string>& GetValueItems() override { return valueItems_; }
  void RemoveChildParams() override;

  void SetProperty(HandleOwner* property) override { propertyHandle_ = property ? property->ObjectHandle() : 0; }
  HandleOwner* GetProperty() override { return ResolveHandle(propertyHandle_); }

  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  void Finalize() override;
  // A new parameter from the same definition and model; the current values are not carried over.
  ComPtr<IObject> Clone() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  void CopyFromDefinition(IParamBaseDef& definition);
  ComPtr<IObjectCache> Cache();
  // Runs `store`, then fires `eventName`, with the parameter's own handler connections detached.
  void StoreAndFireUnheard(const std::function<void()>& store, std::string_view eventName, IParamValues* params);
  // Checks that `params` holds "ИмяПараметра" (raising for `method` otherwise) and answers a new
  // collection holding its "Модель".
  ComPtr<IParamValues> StdEventParams(IParamValues* params, const char* method);

  ComPtr<IParamBaseDef> definition_;
  ComPtr<IParamsConstraint> model_;
  std::string caption_, name_, mask_, valueList_, constraintType_;
  Variant value_;
  int32_t valueType_ = 0, level_ = 0, position_ = 0, tag_ = 0;
  bool editable_ = false, enabled_ = false, visible_ = false;
  ComPtr<IParamBaseStyle> style_;
  ComPtr<IList> handlerDefs_;
  ComPtr<IList> connections_;
  ComPtr<IStringKeyMap> childParams_;
  std::vector<std::string> valueItems_;
  ComPtr<IObjectCache> cache_;
  int32_t propertyHandle_ = 0;
};

}  // namespace mv
