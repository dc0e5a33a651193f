#pragma once
// TParamDescription: one typed input of the newer parameter panel (IParamDescription) with its
// 14 named events, 15 named properties, children, context and parameter set.
//
// Events, in the order EnumConnectionPoints lists them after the inherited ones:
//   "УстановитьЗначение", "ПолучитьЗначение", "ДоИнициализации", "ПослеИнициализации",
//   "ВызватьСправочник", "ПолучитьВладелца", "ПолучитьСостояниеЧек", "УстановитьСостояниеЧек",
//   "ПолучитьРезультат", "СвернутьРазвернутьПараметры", "ДобавлениеПодчиненногоПараметра",
//   "УдалениеПодчиненногоПараметра", "РаскрытьСписок", "ПередДобавлениемПодчиненногоПараметра".
// The two initialisation events log their listeners (TControllerDelegate, number 1); the others
// call them directly (TDirectControllerDelegate, number 3).
//
// Properties: "Имя", "Название", "ТипЗначения", "Маска", "Уровень", "Позиция", "Значение"
// (written through SetValue), "ЭтоСправочник", "ПараметрАктивен", "ТолькоЧтение", "ЭтоСписок",
// "СостояниеЧек", "СписокЗначений" (written through AddValueListItem), "Контекст" (read only),
// "НаборПараметров" (written as "name=value": the text before the first "=" is the name, no "="
// gives an empty name and the whole text as value) and the write-only "СкрытьНаУРМ" (1 makes
// the parameter inactive in the remote-workplace host, nothing elsewhere).
//
// Ownership: a parameter owns its children; a child finds its owner through its
// "ПолучитьВладелца", which the owner's TGetOwnerParamListener answers. Owner and listener hold
// each other until the owner clears its children or is finalized, so an owner must be
// finalized by whoever holds it. Owner chains are walked at most kMaxParamNesting deep (a chain
// that loops raises instead of recursing for ever).
//
// Threads: the host thread. Errors: those of connected controllers pass through; walking a
// chain deeper than kMaxParamNesting raises EBaseException "Слишком глубокая вложенность
// параметров ограничений".

#include <string>

#include "platform/orvanta/uEventedObject.h"
#include "params/newer/uConstraintParamsItf.h"

namespace mv {

inline constexpr int kMaxParamNesting = 64;

class TGetOwnerParamListener;

class TParamDescription : public ComImplements<TEventedObject, IParamDescription> {
 public:
  // A bare parameter: texts empty, numbers 0, no value, active, no connections.
  TParamDescription();
  ~TParamDescription() override;

  // A parameter from its definition, its handler connections made (the parameter being the
  // root of their paths and their container). The creation parameters are not used.
  static ComPtr<TParamDescription> Create(IParamDescriptionDef* definition, IParamValues* creationParams);
  // A parameter from the definition row of that "НаименованиеКомпонента"; nil without the row.
  static ComPtr<TParamDescription> CreateOfKind(const std::string& componentName);

  std::string GetName() override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  std::string GetCaption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  int32_t GetValueType() override { return valueType_; }
  void SetValueType(int32_t type) override { valueType_ = type; }
  std::string GetMask() override { return mask_; }
  void SetMask(const std::string& mask) override { mask_ = mask; }
  int32_t GetLevel() override { return level_; }
  void SetLevel(int32_t level) override { level_ = level; }
  int32_t GetPosition() override { return position_; }
  void SetPosition(int32_t position) override { position_ = position; }
  bool GetActive() override { return active_; }
  void SetActive(bool active) override { active_ = active; }
  bool GetReadOnly() override { return readOnly_; }
  void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
  std::string GetValueList() override { return valueList_; }
  void AddValueListItem(const std::string& item) override;
  Variant GetValue() override { return value_; }
  void SetValue(const Variant& value) override;
  bool GetIsHandbook() override { return isHandbook_; }
  bool GetIsList() override { return isList_; }
  ComPtr<IVariables> GetContext() override;
  ComPtr<IStringKeyMap> GetChildrenMap() override { return childrenMap_; }
  ComPtr<IList> GetChildren() override { return children_; }
  int32_t GetCheckState() override { return checkState_; }
  void SetCheckState(int32_t state) override { checkState_ = state; }
  Variant GetPropValue(const std::string& name) override { return Get_PropValue(name); }
  void SetPropValue(const std::string& name, const Variant& value) override { Set_PropValue(name, value); }
  bool GetExpandable() override { return expandable_; }
  void SetExpandable(bool expandable) override { expandable_ = expandable; }
  ComPtr<IParamDescription> AddChild(const std::string& name) override;
  ComPtr<IParamDescription> AttachChild(IParamDescription* child) override;
  ComPtr<IParamDescription> DetachChild(IParamDescription* child) override;
  ComPtr<IParamDescription> GetOwner() override;
  void ClearChildren() override;
  void Initialize(IUnknown* argument) override;
  ComPtr<IVariables> GetResult() override;
  bool GetBusy() override { return busy_; }
  void SetBusy(bool busy) override { busy_ = busy; }
  ComPtr<IVariables> GetParamSet() override;
  void SetParamSetValue(const std::string& name, const Variant& value) override;

  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;
  // Disconnects the definition's connections, clears the children, drops context and set.
  void Finalize() override;

  // The value as stored, without propagation (the propagation's own writes).
  void StoreValue(const Variant& value) { value_ = value; }

 protected:
  const PropertyTable& Properties() const override;

 private:
  void CopyFromDefinition(IParamDescriptionDef& definition);
  ComPtr<IController> OwnerListener();
  // Fires `eventName` with "Параметр" = the child and "Владелец" = this parameter.
  void FireChildEvent(const char* eventName, IParamDescription* child);

  ComPtr<IList> connections_;
  std::string name_, caption_, mask_, valueList_;
  int32_t valueType_ = 0, level_ = 0, position_ = 0, checkState_ = 0;
  bool active_ = true, readOnly_ = false, isHandbook_ = false, isList_ = false, expandable_ = false, busy_ = false;
  Variant value_;
  ComPtr<IVariables> context_;
  ComPtr<IStringKeyMap> childrenMap_;
  ComPtr<IList> children_;
  ComPtr<IController> ownerListener_;
  ComPtr<IVariables> paramSet_;
};

// A new parameter from the definition row whose "НаименованиеКомпонента" is `componentName`,
// initialised (Initialize(nullptr)), named and captioned; nil when no such row exists.
ComPtr<TParamDescription> CreateParamOfKind(const std::string& componentName, const std::string& name,
                                            const std::string& caption);

// Answers a child's "ПолучитьВладелца" with its owner ("Владелец").
class TGetOwnerParamListener : public ComImplements<TBaseObject, IController> {
 public:
  explicit TGetOwnerParamListener(ComPtr<IParamDescription> owner) : owner_(std::move(owner)) {}
  void Execute(IParamValues* params) override;

 private:
  ComPtr<IParamDescription> owner_;
};

}  // namespace mv
