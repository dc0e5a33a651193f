#pragma once
// TTabControlView ("Платформа.Представления.ПанельЗакладок", over a TTabControl).
//
// Properties: "Картинки" = "Images", "Многострочный" = "MultiLine", "МножественныйВыбор" =
// "MultiSelect", "Стиль" = "Style" (set from "Закладки", "Кнопки", "ПлоскиеКнопки", or a
// number), "ВысотаЗакладок" = "TabHeight", "ШиринаЗакладок" = "TabWidth",
// "РасположениеЗакладок" = "TabPosition" (set from "Вверху", "Внизу", "Слева", "Справа", or a
// number), "ТекущаяЗакладка" = "TabIndex", "Закладки" = "Tabs" (set from comma text; read as
// lines), "ТекущийОбъект" = "CurrentObject": the handle of the current tab's object (Null when
// the control is not placed or no tab is current, 0 when the tab has no object or it is gone);
// writing it sets the current tab's object.
//
// Events: kTabControlEvents. "ЗапросНаПереключениеЗакладки" asks "РазрешитьДействие";
// "ПолучениеИндексаКартинки" gives "ИндексЗакладки" and reads "ИндексКартинки" (each listener
// answers on its own copy, the last answer wins); "ПрорисовкаЗакладки" gives "ИндексЗакладки",
// "Область.Верх", "Область.Низ", "Область.Лево", "Область.Право" and "ЗакладкаАктивна".

#include <array>
#include <string_view>

#include "platform/controls/uControlView.h"
#include "platform/controls/uStdControls.h"
#include "ui/layer/adapters/uCopyingDelegate.h"

namespace mv {

inline constexpr std::array<std::string_view, 11> kTabControlEvents = {
    "ВызовМеню",     "НажатиеКнопкиМыши",    "ОтпусканиеКнопкиМыши",         "ПеремещениеМыши",
    "БуксировкаУзла", "ПарковкаУзла",        "ПереключениеЗакладки",         "ЗапросНаПереключениеЗакладки",
    "ПолучениеИндексаКартинки", "ПрорисовкаЗакладки", "Ввод"};

class TTCChangingEventWrapper : public ComImplements<TBoolResultControllerDelegate> {
 public:
  explicit TTCChangingEventWrapper(std::string eventName)
      : ComImplements(std::move(eventName), "РазрешитьДействие", 1) {}
  void Connector(TTabControl& tabs, bool& allow);
};

class TTCGetImageIndexEventWrapper : public ComImplements<TCopyingDelegate> {
 public:
  explicit TTCGetImageIndexEventWrapper(std::string eventName) : ComImplements(std::move(eventName), 1) {}
  void Perform(IParamValues* params) override;
  void Connector(TTabControl& tabs, int tab, int& imageIndex);
};

class TTCDrawTabEventWrapper : public ComImplements<TControllerDelegate> {
 public:
  explicit TTCDrawTabEventWrapper(std::string eventName) : ComImplements(std::move(eventName), 1) {}
  void Connector(TTabControl& tabs, int tab, const QRect& rect, bool active);
};

class TTabControlView : public ComImplements<TControlCompositeView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  TTabControl& Tabs() const { return ControlAs<TTabControl>("TTabControl"); }
};

}  // namespace mv
