#pragma once
// TButtonEditView ("Платформа.Представления.КнопкаРедактор", over a TButtonEdit).
//
// "Стиль" = "EditStyle": written as a comma-separated list of button names ("чек",
// "выпадающийсписок", "справочник", "вверхниз", "списокчек", "календарь"; any letter case, no
// blanks), it adds those buttons to the ones the edit has; a number goes to the edit's own
// property. Events (each gives "Объект" and "Список", the edit's and its list's handles, and
// "Индекс"): "ПолучитьЧекВСписке" answers the item's "Состояние" (0 when nobody sets it),
// "УстановитьЧекВСписке" tells "Состояние", "ЗакрытьСписок" answers "Обработано" (true when any
// listener says so; each answers on its own copy) and may give the edit a new "Текст" (the last
// listener that gives one decides).

#include "platform/zelmar5/qt/uButtonEdit.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/adapters/uCopyingDelegate.h"

namespace mv {

class TDelegateButtonEditEventWrapper : public ComImplements<TCopyingDelegate> {
 public:
  explicit TDelegateButtonEditEventWrapper(std::string eventName) : ComImplements(std::move(eventName), 1) {}
  int GetCheckStateConnector(TButtonEdit& edit, TListBox& list, int index);
  void SetCheckStateConnector(TButtonEdit& edit, TListBox& list, int index, int state);
  bool CloseUpConnector(TButtonEdit& edit, TListBox& list, int index);
};

class TButtonEditView : public ComImplements<TControlView> {
 public:
  using ComImplements::ComImplements;
  std::string MapPropName(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  TButtonEdit& Edit() const { return ControlAs<TButtonEdit>("TButtonEdit"); }
};

// The button bits a list of names adds ("чек,календарь" → ebCheck | ebCalendar).
int EditButtonsOfText(const std::string& text);

}  // namespace mv
