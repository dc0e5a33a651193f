#pragma once
// The model of a components panel group: a group (IComponentsPanels) holds panels
// (IComponentsPanel) in display order, a panel holds elements (IComponentsPanelElement, one tool
// button each) in button order. The model carries no controls: the panel controllers turn its
// elements into button views. Each owns its list (and an element its property collection).
//
// Metadata reaches panels and elements by name through the named properties of a group and a
// panel (names compare without regard to case): reading a name answers the first panel or
// element of that name as an interface value, Null when none; writing one replaces the item of
// that name in place, or appends the new item (a group then fires "ПослеВставки" with "Модель" =
// the group and "Панель" = the new panel). A value that is no panel (element) raises
// EBaseException "Не верный тип свойства." (method "Установка свойства") and changes nothing.
// Property descriptions list one object property per item after the object's own.
//
// A group declares the event "НастройкаКнопки" (its handlers write the button settings into the
// collection it is fired with); an element takes handlers for any event name ("Клик", ...) and
// keeps them until a button view takes them over. Both events run their listeners directly.
// Threads: the host thread.

#include <string>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

inline constexpr const char* kButtonSetupEvent = "НастройкаКнопки";
inline constexpr const char* kAfterPanelInsertEvent = "ПослеВставки";
inline constexpr const char* kPanelButtonViewKind = "Платформа.Представления.ПанельИнструментов.Кнопка";

struct IComponentsPanelElement : virtual IEventedObject {
  MV_INTERFACE("{C4A7604B-C571-4379-A95E-9C0520C301E2}", IEventedObject);
  // The element's position in its panel ("Индекс").
  virtual int32_t GetIndex() = 0;
  virtual void SetIndex(int32_t index) = 0;
  virtual void SetName(const std::string& name) = 0;
  // View property names and values applied to the button's view when it is created.
  virtual void SetProperties(ComPtr<IParamValues> properties) = 0;
  virtual std::string GetName() = 0;
  virtual ComPtr<IParamValues> GetProperties() = 0;
  // The name the button's view is created by.
  virtual void SetViewKind(const std::string& kind) = 0;
  virtual std::string GetViewKind() = 0;
};

struct IComponentsPanel : virtual IObject {
  MV_INTERFACE("{78C56D08-37B8-40EC-9717-2C73DCC8F758}", IObject);
  // The position at which the group loaded the panel.
  virtual int32_t GetIndex() = 0;
  virtual void SetIndex(int32_t index) = 0;
  // IComponentsPanelElement items.
  virtual void SetElements(ComPtr<IList> elements) = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual ComPtr<IList> GetElements() = 0;
  virtual std::string GetName() = 0;
};

struct IComponentsPanels : virtual IObject {
  MV_INTERFACE("{6F0350F9-5D45-4DFC-A6DC-47841D1CE2FF}", IObject);
  virtual void SetName(const std::string& name) = 0;
  // IComponentsPanel items.
  virtual void SetPanels(ComPtr<IList> panels) = 0;
  virtual std::string GetName() = 0;
  virtual ComPtr<IList> GetPanels() = 0;
};

class TComponentsPanelElement : public ComImplements<TEventedObject, IComponentsPanelElement> {
 public:
  int32_t GetIndex() override { return index_; }
  void SetIndex(int32_t index) override { index_ = index; }
  void SetName(const std::string& name) override { name_ = name; }
  void SetProperties(ComPtr<IParamValues> properties) override { properties_ = std::move(properties); }
  std::string GetName() override { return name_; }
  ComPtr<IParamValues> GetProperties() override { return properties_; }
  void SetViewKind(const std::string& kind) override { viewKind_ = kind; }
  std::string GetViewKind() override { return viewKind_; }
  std::string GetInternalObjectName() override { return name_; }

  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;

 private:
  std::string name_, viewKind_;
  int32_t index_ = 0;
  ComPtr<IParamValues> properties_ = MakeCom<TParamValues>();
};

class TComponentsPanel : public ComImplements<TBaseObject, IComponentsPanel> {
 public:
  int32_t GetIndex() override { return index_; }
  void SetIndex(int32_t index) override { index_ = index; }
  void SetElements(ComPtr<IList> elements) override { elements_ = std::move(elements); }
  void SetName(const std::string& name) override { name_ = name; }
  ComPtr<IList> GetElements() override { return elements_; }
  std::string GetName() override { return name_; }
  std::string GetInternalObjectName() override { return name_; }

  Variant Get_PropValue(const std::string& name) override;
  // Appends without an event.
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 private:
  std::string name_;
  int32_t index_ = 0;
  ComPtr<IList> elements_ = MakeCom<TArrayList>();
};

class TComponentsPanels : public ComImplements<TEventedObject, IComponentsPanels> {
 public:
  void SetName(const std::string& name) override { name_ = name; }
  void SetPanels(ComPtr<IList> panels) override { panels_ = std::move(panels); }
  std::string GetName() override { return name_; }
  ComPtr<IList> GetPanels() override { return panels_; }
  std::string GetInternalObjectName() override { return name_; }

  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IList> EnumConnectionPoints() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;

 private:
  std::string name_;
  ComPtr<IList> panels_ = MakeCom<TArrayList>();
};

}  // namespace mv
